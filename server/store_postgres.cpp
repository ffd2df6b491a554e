// The shared store: PostgreSQL through libpq, for several server instances behind a
// load balancer. Same schema and behaviour as the SQLite store; uniqueness of a
// record and the table of bests are kept by the database itself (ON CONFLICT), so
// instances need no coordination beyond it.
#include <libpq-fe.h>

#include <cstring>
#include <map>
#include <optional>

#include "server/migrations.h"
#include "server/pool.h"
#include "server/store.h"

namespace zv::server {
namespace {

// A result set, cleared when it goes.
class TResult {
 public:
  explicit TResult(PGresult* r) : R(r) {}
  ~TResult() { PQclear(R); }
  TResult(TResult&& o) noexcept : R(o.R) { o.R = nullptr; }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  int Rows() const { return PQntuples(R); }
  std::string Text(int row, int col) const { return std::string(PQgetvalue(R, row, col), PQgetlength(R, row, col)); }
  int64_t Int(int row, int col) const { return std::strtoll(PQgetvalue(R, row, col), nullptr, 10); }
  int64_t Affected() const { return std::strtoll(PQcmdTuples(R), nullptr, 10); }
  PGresult* Get() const { return R; }

 private:
  PGresult* R;
};

class TPg {
 public:
  explicit TPg(const std::string& conninfo) : Conn(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(Conn) != CONNECTION_OK) {
      const std::string why = Conn ? PQerrorMessage(Conn) : "out of memory";
      PQfinish(Conn);
      // The address may hold a password: it is not repeated in the message.
      throw TStoreError("cannot connect to PostgreSQL: " + Trim(why));
    }
    // A request never waits on the database for ever. (One round trip for both.)
    TResult set(PQexec(Conn, "SET statement_timeout = 10000; SET client_min_messages = warning"));
    if (PQresultStatus(set.Get()) != PGRES_COMMAND_OK) {
      const std::string why = PQerrorMessage(Conn);
      PQfinish(Conn);
      throw TStoreError("PostgreSQL: " + Trim(why));
    }
  }
  ~TPg() { PQfinish(Conn); }
  TPg(const TPg&) = delete;
  TPg& operator=(const TPg&) = delete;

  // A statement parsed anew each time (migrations, rare statements).
  TResult Exec(const std::string& sql, std::initializer_list<std::string> params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return Check(TResult(PQexecParams(Conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                      nullptr, nullptr, 0)));
  }

  // A statement of the request paths: prepared once per connection, then only bound.
  TResult Run(const char* sql, std::initializer_list<std::string> params = {}) {
    auto it = Prepared.find(sql);
    if (it == Prepared.end()) {
      const std::string name = "s" + std::to_string(Prepared.size());
      Check(TResult(PQprepare(Conn, name.c_str(), sql, 0, nullptr)));
      it = Prepared.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return Check(TResult(PQexecPrepared(Conn, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                        nullptr, nullptr, 0)));
  }

 private:
  TResult Check(TResult r) {
    const ExecStatusType st = PQresultStatus(r.Get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const std::string why = "database: " + Trim(PQerrorMessage(Conn));
      if (PQstatus(Conn) == CONNECTION_BAD) {
        PQreset(Conn);  // the next request gets a fresh connection, without our prepared statements
        Prepared.clear();
      }
      throw TStoreError(why);
    }
    return r;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  PGconn* Conn;
  std::map<std::string, std::string> Prepared;  // statement text -> its name
};

class TPgTransaction {
 public:
  explicit TPgTransaction(TPg& db, const char* begin = "BEGIN") : Db(db) { Db.Exec(begin); }
  ~TPgTransaction() {
    if (!Done) {
      try {
        Db.Exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
  void Commit() {
    Db.Exec("COMMIT");
    Done = true;
  }

 private:
  TPg& Db;
  bool Done = false;
};

std::string N(int64_t v) { return std::to_string(v); }

// A PostgreSQL array literal of text values.
std::string ArrayLiteral(const std::vector<std::string>& items) {
  std::string a = "{";
  for (const std::string& it : items) {
    if (a.size() > 1) a += ',';
    a += '"';
    for (char c : it) {
      if (c == '"' || c == '\\') a += '\\';
      a += c;
    }
    a += '"';
  }
  return a + "}";
}

// Writers of every instance take turns on this lock (held to the commit); the
// function that stores a batch takes it too.
const char* const kWriterLock = "SELECT pg_advisory_xact_lock(7305262)";

class TPostgresStore : public TScoreStore {
 public:
  TPostgresStore(const std::string& conninfo, int connections)
      : Pool([conninfo] { return std::make_unique<TPg>(conninfo); }, connections) {
    auto first = std::make_unique<TPg>(conninfo);
    Migrate(*first);
    Pool.Add(std::move(first));
  }

  // One statement, so one round trip and one commit for the whole batch.
  std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) override {
    std::vector<std::string> records, names, scores, ats;
    for (const TNewResult& r : batch) {
      records.push_back(r.Record);
      names.push_back(r.Name);
      scores.push_back(N(r.Score));
      ats.push_back(N(r.At));
    }
    auto db = Pool.Take();
    TResult r = db->Run("SELECT o_inserted, o_id, o_best, o_rank FROM zelvorn_add_results($1, $2, $3, $4)",
                        {ArrayLiteral(records), ArrayLiteral(names), ArrayLiteral(scores), ArrayLiteral(ats)});
    if (r.Rows() != static_cast<int>(batch.size())) throw TStoreError("database: a batch was answered in part");
    std::vector<TAddOutcome> out(batch.size());
    for (int i = 0; i < r.Rows(); ++i) {
      TAddOutcome& o = out[static_cast<size_t>(i)];
      o.Inserted = r.Text(i, 0) == "t";
      o.Id = r.Int(i, 1);
      o.Best = static_cast<int32_t>(r.Int(i, 2));
      o.Rank = r.Int(i, 3);
    }
    return out;
  }

  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override {
    auto db = Pool.Take();
    // Past the first page the first row's rank is a second query: both see one snapshot.
    std::optional<TPgTransaction> tx;
    if (offset > 0) tx.emplace(*db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    TResult r = db->Run(
        "SELECT name, score, created_at FROM best ORDER BY score DESC, created_at, name LIMIT $1 OFFSET $2",
        {N(limit), N(offset)});
    std::vector<TTableRow> rows;
    for (int i = 0; i < r.Rows(); ++i) rows.push_back({0, r.Text(i, 0), static_cast<int32_t>(r.Int(i, 1)), r.Int(i, 2)});
    if (!rows.empty()) AssignRanks(rows, offset, offset == 0 ? 1 : Rank(*db, rows[0].Score));
    if (tx) tx->Commit();
    return rows;
  }

  std::vector<TStoredResult> Latest(int64_t limit) override {
    auto db = Pool.Take();
    TResult r = db->Run("SELECT id, name, score, created_at FROM results ORDER BY id DESC LIMIT $1", {N(limit)});
    std::vector<TStoredResult> rows;
    for (int i = 0; i < r.Rows(); ++i)
      rows.push_back({r.Int(i, 0), r.Text(i, 1), static_cast<int32_t>(r.Int(i, 2)), r.Int(i, 3)});
    return rows;
  }

  int64_t CountResults() override { return Pool.Take()->Run("SELECT COUNT(*) FROM results").Int(0, 0); }
  int64_t CountNames() override { return Pool.Take()->Run("SELECT COUNT(*) FROM best").Int(0, 0); }

  bool RemoveResult(int64_t id) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    db->Exec(kWriterLock);
    TResult who = db->Exec("SELECT name FROM results WHERE id = $1", {N(id)});
    if (who.Rows() == 0) return false;
    const std::string name = who.Text(0, 0);
    db->Exec("DELETE FROM results WHERE id = $1", {N(id)});
    RebuildBest(*db, name);
    tx.Commit();
    return true;
  }

  int64_t RemoveName(const std::string& name) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    db->Exec(kWriterLock);
    const int64_t n = db->Exec("DELETE FROM results WHERE name = $1", {name}).Affected();
    RebuildBest(*db, name);
    tx.Commit();
    return n;
  }

  int SchemaVersion() override {
    auto db = Pool.Take();
    return static_cast<int>(db->Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
  }

  // A bulk load: the rows go in as arrays in one statement, the batch's bests join the
  // table of bests, the band counts are worked out again and the planner's statistics
  // renewed (only for filling a database).
  void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) override {
    std::vector<std::string> records, names, scores, ats;
    for (const TStoredResult& r : rows) {
      records.push_back(recordPrefix + N(r.Id));
      names.push_back(r.Name);
      scores.push_back(N(r.Score));
      ats.push_back(N(r.At));
    }
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    db->Exec("SET LOCAL statement_timeout = 0");  // a bulk load may take long
    db->Exec(kWriterLock);
    db->Exec(
        "WITH added AS (INSERT INTO results (record, name, score, created_at) "
        "SELECT * FROM unnest($1::text[], $2::text[], $3::int[], $4::bigint[]) RETURNING id, name, score, created_at) "
        "INSERT INTO best (name, score, created_at, result_id) SELECT DISTINCT ON (name) name, score, created_at, id "
        "FROM added ORDER BY name, score DESC, created_at, id "
        "ON CONFLICT (name) DO UPDATE SET score = excluded.score, created_at = excluded.created_at, "
        "result_id = excluded.result_id WHERE excluded.score > best.score",
        {ArrayLiteral(records), ArrayLiteral(names), ArrayLiteral(scores), ArrayLiteral(ats)});
    db->Exec("DELETE FROM rank_buckets");
    db->Exec("INSERT INTO rank_buckets (bucket, names) SELECT zelvorn_band(score), COUNT(*) FROM best GROUP BY 1");
    tx.Commit();
    // Fresh statistics, and the visibility map set so that counting inside a band
    // reads the index alone.
    db->Exec("VACUUM (ANALYZE) results, best, rank_buckets");
  }

 private:
  static std::optional<int32_t> BestOf(TPg& db, const std::string& name) {
    TResult r = db.Exec("SELECT score FROM best WHERE name = $1", {name});
    if (r.Rows() == 0) return std::nullopt;
    return static_cast<int32_t>(r.Int(0, 0));
  }

  static void Bump(TPg& db, int64_t score, int64_t by) {
    db.Exec(
        "INSERT INTO rank_buckets (bucket, names) VALUES ($1, $2) "
        "ON CONFLICT (bucket) DO UPDATE SET names = rank_buckets.names + excluded.names",
        {N(RankBucket(score)), N(by)});
  }

  static int64_t Rank(TPg& db, int64_t score) {
    const int64_t band = RankBucket(score);
    const int64_t above = db.Run("SELECT COALESCE(SUM(names), 0) FROM rank_buckets WHERE bucket > $1", {N(band)}).Int(0, 0);
    const int64_t inside =
        db.Run("SELECT COUNT(*) FROM best WHERE score > $1 AND score < $2", {N(score), N((band + 1) * kRankBand)}).Int(0, 0);
    return 1 + above + inside;
  }

  // After removals (under the writer lock): the name's best from its remaining results.
  static void RebuildBest(TPg& db, const std::string& name) {
    const std::optional<int32_t> old = BestOf(db, name);
    db.Exec("DELETE FROM best WHERE name = $1", {name});
    if (old) Bump(db, *old, -1);
    db.Exec(
        "INSERT INTO best (name, score, created_at, result_id) SELECT name, score, created_at, id FROM results "
        "WHERE name = $1 ORDER BY score DESC, created_at, id LIMIT 1",
        {name});
    if (const std::optional<int32_t> now = BestOf(db, name)) Bump(db, *now, 1);
  }

  static void Migrate(TPg& db) {
    TPgTransaction tx(db);
    // Instances starting together migrate one after the other.
    db.Exec("SELECT pg_advisory_xact_lock(7305261)");
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const int have = static_cast<int>(db.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
    const auto all = Migrations(TDialect::Postgres);
    if (have > static_cast<int>(all.size()))
      throw TStoreError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                        std::to_string(all.size()) + "; use a newer zelvorn-server");
    for (size_t v = static_cast<size_t>(have); v < all.size(); ++v) {
      for (const std::string& sql : all[v]) db.Exec(sql);
      db.Exec("INSERT INTO schema_version (version) VALUES ($1)", {N(static_cast<int64_t>(v + 1))});
    }
    tx.Commit();
  }

  TConnectionPool<TPg> Pool;
};

}  // namespace

std::unique_ptr<TScoreStore> OpenPostgresStore(const std::string& conninfo, int connections) {
  return std::make_unique<TPostgresStore>(conninfo, connections < 1 ? 1 : connections);
}

}  // namespace zv::server
