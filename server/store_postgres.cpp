// The shared store: PostgreSQL through libpq, for several server instances behind a
// load balancer. Same schema, statements and behaviour as the SQLite store; a
// batch of results is one call of zelvorn_add_results (migration 3). Writers of every
// instance take turns on one advisory lock in the database, so instances need no
// coordination beyond it.
#include <cstring>
#include <map>
#include <optional>

#include "server/libpq.h"
#include "server/migrations.h"
#include "server/pool.h"
#include "server/store.h"
#include "server/store_common.h"

namespace zv::server {
namespace {

// A result set, cleared when it goes.
class TResult {
 public:
  explicit TResult(PGresult* r) : R(r) {}
  ~TResult() {
    if (R) Libpq().PQclear(R);
  }
  TResult(TResult&& o) noexcept : R(o.R) { o.R = nullptr; }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  int Rows() const { return Libpq().PQntuples(R); }
  std::string Text(int row, int col) const { return std::string(Libpq().PQgetvalue(R, row, col), Libpq().PQgetlength(R, row, col)); }
  int64_t Int(int row, int col) const { return std::strtoll(Libpq().PQgetvalue(R, row, col), nullptr, 10); }
  int64_t Affected() const { return std::strtoll(Libpq().PQcmdTuples(R), nullptr, 10); }
  // A bytea column in the text form of results: "\\x" and two hex digits a byte.
  std::string Bytes(int row, int col) const {
    const std::string hex = Text(row, col);
    if (hex.size() < 2 || hex[0] != '\\' || hex[1] != 'x' || hex.size() % 2 != 0)
      throw TStoreError("database: a bytea value not in hex form");
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out(hex.size() / 2 - 1, '\0');
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<char>(digit(hex[2 + 2 * i]) * 16 + digit(hex[3 + 2 * i]));
    return out;
  }
  bool Null(int row, int col) const { return Libpq().PQgetisnull(R, row, col) != 0; }
  PGresult* Get() const { return R; }

 private:
  PGresult* R;
};

// SQLSTATEs that mean "the database cannot serve now" rather than "this statement is
// wrong": the statement timeout, a lock not granted, too many connections, the server
// shutting down or starting up.
bool Unavailable(const char* state) {
  if (!state) return false;
  for (const char* s : {"57014", "55P03", "53300", "57P01", "57P02", "57P03", "08000", "08003", "08006"})
    if (std::strcmp(state, s) == 0) return true;
  return false;
}

class TPg {
 public:
  // `first`: a query run in the same round trip as the session settings (the start-up
  // schema check); its answer is in FirstAnswer, empty when it failed.
  TPg(const std::string& conninfo, int statementTimeoutMs, const char* first = nullptr)
      // A request never waits on the database for ever. The statements of the request
      // paths are planned once per connection: by default PostgreSQL plans the games
      // page's again on every run (a LIMIT given as a parameter makes the generic plan
      // look dearer, though it is the same index scan), which cost more than running it.
      : Settings("SET statement_timeout = " + std::to_string(statementTimeoutMs) +
                 "; SET client_min_messages = warning; SET plan_cache_mode = force_generic_plan") {
    Conn = Libpq().PQconnectdb(conninfo.c_str());
    if (Libpq().PQstatus(Conn) != CONNECTION_OK) {
      const std::string why = Conn ? Libpq().PQerrorMessage(Conn) : "out of memory";
      Libpq().PQfinish(Conn);
      // The address may hold a password: it is not repeated in the message.
      throw TStoreError("cannot connect to PostgreSQL: " + Trim(why), TStoreError::TKind::Unavailable);
    }
    if (const std::string refused = PostgresVersionRefusal(Libpq().PQserverVersion(Conn)); !refused.empty()) {
      Libpq().PQfinish(Conn);
      throw TStoreError(refused);
    }
    if (first) {
      // One round trip for the settings and the query; when the query fails (a new
      // database: no table yet) the whole text is undone and the settings go alone.
      TResult r(Libpq().PQexec(Conn, (Settings + "; " + first).c_str()));
      if (Libpq().PQresultStatus(r.Get()) == PGRES_TUPLES_OK && r.Rows() == 1 && !r.Null(0, 0)) {
        FirstAnswer = r.Text(0, 0);
        return;
      }
    }
    if (!ApplySettings()) {
      const std::string why = Libpq().PQerrorMessage(Conn);
      Libpq().PQfinish(Conn);
      throw TStoreError("PostgreSQL: " + Trim(why), TStoreError::TKind::Unavailable);
    }
  }
  ~TPg() { Libpq().PQfinish(Conn); }
  TPg(const TPg&) = delete;
  TPg& operator=(const TPg&) = delete;

  // A statement parsed anew each time (migrations, rare statements).
  TResult Exec(const std::string& sql, std::initializer_list<std::string> params = {}) {
    Reconnect();
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return Check(TResult(Libpq().PQexecParams(Conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                              values.data(), nullptr, nullptr, 0)));
  }

  // A statement of the request paths: prepared once per connection, then only bound.
  TResult Run(const char* sql, std::initializer_list<TArg> args = {}) {
    Reconnect();
    auto it = Prepared.find(sql);
    if (it == Prepared.end()) {
      const std::string name = "s" + std::to_string(Prepared.size());
      Check(TResult(Libpq().PQprepare(Conn, name.c_str(), sql, 0, nullptr)));
      it = Prepared.emplace(sql, name).first;
    }
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const TArg& a : args) texts.push_back(a.IsText ? a.Text : std::to_string(a.Int));
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    bool bytes = false;
    for (size_t i = 0; i < texts.size(); ++i) {
      values.push_back(texts[i].c_str());
      const bool b = args.begin()[i].IsBytes;  // bytes go in binary form, as they are
      lengths.push_back(static_cast<int>(texts[i].size()));
      formats.push_back(b ? 1 : 0);
      bytes = bytes || b;
    }
    return Check(TResult(Libpq().PQexecPrepared(Conn, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                                bytes ? lengths.data() : nullptr, bytes ? formats.data() : nullptr, 0)));
  }

  // The shared steps' view of a connection (server/store_common.h).
  void Do(const char* sql, std::initializer_list<TArg> args) { Affected = Run(sql, args).Affected(); }
  std::optional<int64_t> One(const char* sql, std::initializer_list<TArg> args) {
    TResult r = Run(sql, args);
    if (r.Rows() == 0 || r.Null(0, 0)) return std::nullopt;
    return r.Int(0, 0);
  }
  std::optional<std::string> Text(const char* sql, std::initializer_list<TArg> args) {
    TResult r = Run(sql, args);
    if (r.Rows() == 0 || r.Null(0, 0)) return std::nullopt;
    return r.Text(0, 0);
  }
  int64_t Changes() const { return Affected; }
  std::string FirstAnswer;

 private:
  bool ApplySettings() {
    TResult set(Libpq().PQexec(Conn, Settings.c_str()));
    return Libpq().PQresultStatus(set.Get()) == PGRES_COMMAND_OK;
  }
  // A connection the server dropped (a restart, a terminated backend) is opened again
  // before its next statement, with the session settings of a new one and none of its
  // prepared statements; while the database cannot be reached the request fails as
  // "unavailable".
  void Reconnect() {
    if (Libpq().PQstatus(Conn) != CONNECTION_OK) {
      Prepared.clear();
      Libpq().PQreset(Conn);
      Fresh = true;
    }
    if (Fresh && Libpq().PQstatus(Conn) == CONNECTION_OK && ApplySettings()) Fresh = false;
    if (Fresh) throw TStoreError("cannot reach PostgreSQL: " + Trim(Libpq().PQerrorMessage(Conn)), TStoreError::TKind::Unavailable);
  }
  TResult Check(TResult r) {
    const ExecStatusType st = Libpq().PQresultStatus(r.Get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const std::string why = "database: " + Trim(Libpq().PQerrorMessage(Conn));
      const bool lost = Libpq().PQstatus(Conn) == CONNECTION_BAD;
      const bool busy = Unavailable(Libpq().PQresultErrorField(r.Get(), PG_DIAG_SQLSTATE));
      // A lost connection is opened again by the next statement (Reconnect).
      throw TStoreError(why, lost || busy ? TStoreError::TKind::Unavailable : TStoreError::TKind::Failed);
    }
    return r;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }
  std::string Settings;  // run on every new session, the first and each one after a reconnect
  bool Fresh = false;    // a session without the settings yet: no statement runs on it
  PGconn* Conn = nullptr;
  std::map<std::string, std::string> Prepared;  // statement text -> its name
  int64_t Affected = 0;                         // rows the last Do changed
};

using TPgTransaction = TTransaction<TPg>;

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

const char* const kVersionQuery = "SELECT MAX(version) FROM schema_version";

// Writers of every instance take turns on this lock (held to the commit); the
// function that stores a batch takes it too.
const char* const kWriterLock = "SELECT pg_advisory_xact_lock(7305262)";
// Held by `admin tidy` for its whole run (a session lock).
const char* const kTidyLock = "7305263";

class TPostgresStore : public TScoreStore {
 public:
  TPostgresStore(const std::string& conninfo, int connections, int statementTimeoutMs)
      : Pool([conninfo, statementTimeoutMs] { return std::make_unique<TPg>(conninfo, statementTimeoutMs); }, connections) {
    auto first = std::make_unique<TPg>(conninfo, statementTimeoutMs, kVersionQuery);
    // The common case, a database up to date, costs no round trip of its own.
    if (first->FirstAnswer != std::to_string(LatestSchemaVersion())) Migrate(*first);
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
      o.Created = batch[static_cast<size_t>(i)].At;
    }
    // A repeat's first arrival, in a round trip of its own (a repeat is rare; the
    // function's answer stays as the migrations made it).
    std::vector<std::string> repeats;
    for (const TAddOutcome& o : out)
      if (!o.Inserted) repeats.push_back(N(o.Id));
    if (!repeats.empty()) {
      TResult c = db->Run("SELECT id, created_at FROM results WHERE id = ANY($1::BIGINT[])", {ArrayLiteral(repeats)});
      std::map<int64_t, int64_t> created;
      for (int i = 0; i < c.Rows(); ++i) created[c.Int(i, 0)] = c.Int(i, 1);
      for (TAddOutcome& o : out)
        if (!o.Inserted) o.Created = created.count(o.Id) ? created[o.Id] : 0;
    }
    return out;
  }

  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override {
    auto db = Pool.Take();
    // Past the first page the first row's rank is a second query: both see one snapshot.
    std::optional<TPgTransaction> tx;
    if (offset > 0) tx.emplace(*db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::vector<TTableRow> rows;
    const std::optional<TPageStart> start = offset > 0 ? PageStart(*db, offset) : TPageStart{};
    if (start) {
      TResult r = offset > 0 ? db->Run(sql::kTopFrom, {start->Score, limit, start->Skip}) : db->Run(sql::kTop, {limit, 0});
      for (int i = 0; i < r.Rows(); ++i)
        rows.push_back({0, r.Text(i, 0), static_cast<int32_t>(r.Int(i, 1)), r.Int(i, 2), r.Null(i, 3) ? 0 : r.Int(i, 3)});
    }
    if (!rows.empty()) AssignRanks(rows, offset, offset == 0 ? 1 : RankOf(*db, rows[0].Score));
    if (tx) tx->Commit();
    return rows;
  }

  std::vector<TStoredResult> Latest(int64_t limit) override {
    auto db = Pool.Take();
    TResult r = db->Run(sql::kLatest, {limit});
    std::vector<TStoredResult> rows;
    for (int i = 0; i < r.Rows(); ++i)
      rows.push_back({r.Int(i, 0), r.Text(i, 1), static_cast<int32_t>(r.Int(i, 2)), r.Int(i, 3), r.Null(i, 4) ? 0 : r.Int(i, 4)});
    return rows;
  }

  int64_t CountResults() override { return Pool.Take()->One(sql::kCountResults, {}).value_or(0); }
  int64_t CountNames() override { return Pool.Take()->One(sql::kCountNames, {}).value_or(0); }

  bool RemoveResult(int64_t id) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db, "BEGIN");
    db->Exec(kWriterLock);
    if (!RemoveResultIn(*db, id)) return false;
    tx.Commit();
    return true;
  }

  int64_t RemoveName(const std::string& name) override {
    auto db = Pool.Take();
    TPgTransaction tx(*db, "BEGIN");
    db->Exec(kWriterLock);
    const int64_t n = RemoveNameIn(*db, name);
    tx.Commit();
    return n;
  }

  void Ping() override { Pool.Take()->Exec("SELECT 1"); }

  int SchemaVersion() override {
    auto db = Pool.Take();
    return static_cast<int>(db->Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
  }

  // Puts score_counts back in score order (new scores arrive in any order, and a
  // band's counts then lie on as many pages as there are counts) and renews the
  // planner's statistics. An empty table is left alone, as migration 4 leaves it:
  // CLUSTER or ANALYZE would record it as known to be empty, and the plans made from
  // that while it fills are slow. One tidy at a time per database (a second one, say
  // another instance's timer, skips); writers wait while CLUSTER holds the table.
  std::vector<std::string> Tidy() override {
    auto db = Pool.Take();
    if (db->Exec("SELECT pg_try_advisory_lock(" + std::string(kTidyLock) + ")").Text(0, 0) != "t")
      return {"another tidy is running on this database: skipped"};
    struct TUnlock {
      TPg& Db;
      ~TUnlock() {
        try {
          Db.Exec("SELECT pg_advisory_unlock(" + std::string(kTidyLock) + ")");
        } catch (...) {  // a broken connection has dropped the lock already
        }
      }
    } unlock{*db};
    std::vector<std::string> done;
    {
      TPgTransaction tx(*db, "BEGIN");
      db->Exec("SET LOCAL statement_timeout = 0");
      // Under the writer lock the table cannot empty between the count and CLUSTER.
      db->Exec(kWriterLock);
      const int64_t scores = db->Exec("SELECT COUNT(*) FROM score_counts").Int(0, 0);
      if (scores > 0) {
        db->Exec("CLUSTER score_counts USING score_counts_pkey");
        done.push_back("clustered score_counts in score order (" + N(scores) + " scores)");
      } else {
        done.push_back("score_counts is empty: not clustered");
      }
      tx.Commit();
    }
    std::string analyzed;
    for (const char* table : {"results", "best", "rank_buckets", "score_counts"}) {
      if (db->Exec(std::string("SELECT EXISTS (SELECT 1 FROM ") + table + ")").Text(0, 0) != "t") continue;
      TPgTransaction tx(*db, "BEGIN");
      db->Exec("SET LOCAL statement_timeout = 0");
      db->Exec(std::string("ANALYZE ") + table);
      tx.Commit();
      analyzed += (analyzed.empty() ? "" : ", ") + std::string(table);
    }
    done.push_back(analyzed.empty() ? "every table is empty: nothing analyzed" : "analyzed " + analyzed);
    return done;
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
    TPgTransaction tx(*db, "BEGIN");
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
    db->Exec("DELETE FROM score_counts");
    // In score order, as migration 4 leaves the table.
    db->Exec("INSERT INTO score_counts (score, names) SELECT score, COUNT(*) FROM best GROUP BY score ORDER BY score");
    tx.Commit();
    // Fresh statistics for the planner after a bulk load.
    db->Exec("VACUUM (ANALYZE) results, best, rank_buckets, score_counts");
  }

  // Replay writes are single statements: they touch no best or count, so they take
  // no writer lock.
  TAddReplayOutcome AddReplay(int64_t result, const std::string& body, const std::string& digest, int64_t at) override {
    auto db = Pool.Take();
    return AddReplayIn(*db, result, body, digest, at);
  }
  int64_t CountReplaysOf(int64_t result) override { return Pool.Take()->One(sql::kCountReplaysOf, {result}).value_or(0); }
  int64_t ProvenReplayOf(int64_t result) override { return Pool.Take()->One(sql::kProvenReplayOf, {result}).value_or(0); }
  std::optional<TReplayInfo> ReplayInfo(int64_t id) override {
    TResult r = Pool.Take()->Run(sql::kReplayInfo, {id});
    if (r.Rows() == 0) return std::nullopt;
    return InfoOf(r, 0);
  }
  std::optional<std::string> ReplayBody(int64_t id) override {
    TResult r = Pool.Take()->Run(sql::kReplayBody, {id});
    if (r.Rows() == 0) return std::nullopt;
    return r.Bytes(0, 0);
  }
  std::vector<int64_t> ReplaysToCheck(int64_t limit, int64_t staleBefore) override {
    TResult r = Pool.Take()->Run(sql::kReplaysToCheck, {staleBefore, limit});
    std::vector<int64_t> ids;
    for (int i = 0; i < r.Rows(); ++i) ids.push_back(r.Int(i, 0));
    return ids;
  }
  bool ClaimReplay(int64_t id, int64_t claim, int64_t now, int64_t staleBefore) override {
    return Pool.Take()->Run(sql::kClaimReplay, {now, claim, id, staleBefore}).Affected() == 1;
  }
  bool FinishReplay(int64_t id, int64_t claim, TReplayState state, const std::string& reason, int64_t frames,
                    int64_t at) override {
    return Pool.Take()->Run(sql::kFinishReplay, {static_cast<int64_t>(state), reason, frames, at, id, claim}).Affected() == 1;
  }
  std::vector<TReplayInfo> LatestReplays(int64_t limit) override {
    TResult r = Pool.Take()->Run(sql::kLatestReplays, {limit});
    std::vector<TReplayInfo> rows;
    for (int i = 0; i < r.Rows(); ++i) rows.push_back(InfoOf(r, i));
    return rows;
  }
  int64_t CountReplaysToCheck() override { return Pool.Take()->One(sql::kCountReplaysToCheck, {}).value_or(0); }
  bool RemoveReplay(int64_t id) override { return Pool.Take()->Run(sql::kDeleteReplay, {id}).Affected() == 1; }

 private:
  static TReplayInfo InfoOf(const TResult& r, int i) {
    return {r.Int(i, 0),  r.Int(i, 1), static_cast<TReplayState>(r.Int(i, 2)), r.Text(i, 3), r.Int(i, 4),
            r.Int(i, 5),  r.Int(i, 6), r.Int(i, 7), r.Text(i, 8), r.Text(i, 9), static_cast<int32_t>(r.Int(i, 10))};
  }

  static void Migrate(TPg& db) {
    TPgTransaction tx(db, "BEGIN");
    // Instances starting together migrate one after the other.
    db.Exec("SELECT pg_advisory_xact_lock(7305261)");
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const int have = static_cast<int>(db.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0));
    zv::server::Migrate(
        TDialect::Postgres, have, [&](const std::string& sql) { db.Exec(sql); },
        [&](int v) { db.Exec("INSERT INTO schema_version (version) VALUES ($1)", {N(v)}); });
    tx.Commit();
  }

  TConnectionPool<TPg> Pool;
};

}  // namespace

std::string PostgresVersionRefusal(int version) {
  if (version >= 120000) return "";
  const std::string shown = version >= 100000 ? std::to_string(version / 10000)
                                              : std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100);
  return "PostgreSQL " + shown + " is too old: the result server needs PostgreSQL 12 or newer";
}

std::unique_ptr<TScoreStore> OpenPostgresStore(const std::string& conninfo, int connections, int statementTimeoutMs) {
  return std::make_unique<TPostgresStore>(conninfo, connections < 1 ? 1 : connections, statementTimeoutMs);
}

}  // namespace zv::server
