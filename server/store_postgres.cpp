// The shared store: PostgreSQL through libpq, for several server instances behind a
// load balancer. Same schema and behaviour as the SQLite store; uniqueness of a
// record and the table of bests are kept by the database itself (ON CONFLICT), so
// instances need no coordination beyond it.
#include <libpq-fe.h>

#include <cstring>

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
    // A request never waits on the database for ever.
    Exec("SET statement_timeout = 10000");
    Exec("SET client_min_messages = warning");
  }
  ~TPg() { PQfinish(Conn); }
  TPg(const TPg&) = delete;
  TPg& operator=(const TPg&) = delete;

  TResult Exec(const std::string& sql, std::initializer_list<std::string> params = {}) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    TResult r(PQexecParams(Conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0));
    const ExecStatusType st = PQresultStatus(r.Get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      if (PQstatus(Conn) == CONNECTION_BAD) PQreset(Conn);  // the next request gets a fresh connection
      throw TStoreError("database: " + Trim(PQerrorMessage(Conn)));
    }
    return r;
  }

 private:
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  PGconn* Conn;
};

class TPgTransaction {
 public:
  explicit TPgTransaction(TPg& db) : Db(db) { Db.Exec("BEGIN"); }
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

const char* const kUpsertBest =
    "INSERT INTO best (name, score, created_at, result_id) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (name) DO UPDATE SET score = excluded.score, created_at = excluded.created_at, "
    "result_id = excluded.result_id WHERE excluded.score > best.score";

class TPostgresStore : public TScoreStore {
 public:
  TPostgresStore(const std::string& conninfo, int connections) {
    auto first = std::make_unique<TPg>(conninfo);
    Migrate(*first);
    Pool.Add(std::move(first));
    for (int i = 1; i < connections; ++i) Pool.Add(std::make_unique<TPg>(conninfo));
  }

  TAddOutcome Add(const std::string& record, const std::string& name, int32_t score, int64_t at) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    TAddOutcome out;
    TResult ins = db->Exec(
        "INSERT INTO results (record, name, score, created_at) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (record) DO NOTHING RETURNING id",
        {record, name, N(score), N(at)});
    out.Inserted = ins.Rows() == 1;
    if (out.Inserted) {
      out.Id = ins.Int(0, 0);
      db->Exec(kUpsertBest, {name, N(score), N(at), N(out.Id)});
    } else {
      TResult old = db->Exec("SELECT id FROM results WHERE record = $1", {record});
      if (old.Rows() == 1) out.Id = old.Int(0, 0);
    }
    TResult best = db->Exec("SELECT score FROM best WHERE name = $1", {name});
    if (best.Rows() == 1) out.Best = static_cast<int32_t>(best.Int(0, 0));
    out.Rank = db->Exec("SELECT COUNT(*) FROM best WHERE score > $1", {N(out.Best)}).Int(0, 0) + 1;
    tx.Commit();
    return out;
  }

  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    TResult r = db->Exec(
        "SELECT name, score, created_at FROM best ORDER BY score DESC, created_at, name LIMIT $1 OFFSET $2",
        {N(limit), N(offset)});
    std::vector<TTableRow> rows;
    for (int i = 0; i < r.Rows(); ++i) rows.push_back({0, r.Text(i, 0), static_cast<int32_t>(r.Int(i, 1)), r.Int(i, 2)});
    if (!rows.empty()) {
      int64_t rank = offset == 0 ? 1
                                 : db->Exec("SELECT COUNT(*) FROM best WHERE score > $1", {N(rows[0].Score)}).Int(0, 0) + 1;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].Score != rows[i - 1].Score) rank = offset + static_cast<int64_t>(i) + 1;
        rows[i].Rank = rank;
      }
    }
    tx.Commit();
    return rows;
  }

  std::vector<TStoredResult> Latest(int64_t limit) override {
    auto db = Pool.Take();
    TResult r = db->Exec("SELECT id, name, score, created_at FROM results ORDER BY id DESC LIMIT $1", {N(limit)});
    std::vector<TStoredResult> rows;
    for (int i = 0; i < r.Rows(); ++i)
      rows.push_back({r.Int(i, 0), r.Text(i, 1), static_cast<int32_t>(r.Int(i, 2)), r.Int(i, 3)});
    return rows;
  }

  int64_t CountResults() override { return Pool.Take()->Exec("SELECT COUNT(*) FROM results").Int(0, 0); }
  int64_t CountNames() override { return Pool.Take()->Exec("SELECT COUNT(*) FROM best").Int(0, 0); }

  bool RemoveResult(int64_t id) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    TResult r = db->Exec("DELETE FROM results WHERE id = $1 RETURNING name", {N(id)});
    if (r.Rows() == 0) return false;
    const std::string name = r.Text(0, 0);
    // The name's row in the table of bests is locked by the delete below, so two
    // removals of one name take turns.
    db->Exec("DELETE FROM best WHERE name = $1", {name});
    db->Exec(
        "INSERT INTO best (name, score, created_at, result_id) SELECT name, score, created_at, id FROM results "
        "WHERE name = $1 ORDER BY score DESC, created_at, id LIMIT 1 ON CONFLICT (name) DO NOTHING",
        {name});
    tx.Commit();
    return true;
  }

  int64_t RemoveName(const std::string& name) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    const int64_t n = db->Exec("DELETE FROM results WHERE name = $1", {name}).Affected();
    db->Exec("DELETE FROM best WHERE name = $1", {name});
    tx.Commit();
    return n;
  }

  int SchemaVersion() override {
    auto db = Pool.Take();
    return static_cast<int>(db->Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
  }

  void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db);
    for (const TStoredResult& r : rows) {
      TResult ins = db->Exec(
          "INSERT INTO results (record, name, score, created_at) VALUES ($1, $2, $3, $4) RETURNING id",
          {recordPrefix + N(r.Id), r.Name, N(r.Score), N(r.At)});
      db->Exec(kUpsertBest, {r.Name, N(r.Score), N(r.At), N(ins.Int(0, 0))});
    }
    tx.Commit();
  }

 private:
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
