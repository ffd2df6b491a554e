// The embedded store: one SQLite file in WAL mode (readers never wait for the
// writer), one connection per worker, writes in BEGIN IMMEDIATE transactions so that
// two writers queue on the busy timeout instead of failing on a lock upgrade.
#include <sqlite3.h>

#include <map>
#include <optional>
#include <mutex>

#include "server/migrations.h"
#include "server/pool.h"
#include "server/store.h"

namespace zv::server {
namespace {

class TSqlite {
 public:
  explicit TSqlite(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      const std::string why = Db ? sqlite3_errmsg(Db) : "out of memory";
      sqlite3_close(Db);
      throw TStoreError("cannot open the database " + path + ": " + why);
    }
    sqlite3_busy_timeout(Db, 10000);
    Exec("PRAGMA journal_mode=WAL");
    // WAL with NORMAL: a commit survives the process being killed; only a power cut
    // can take the last commits back.
    Exec("PRAGMA synchronous=NORMAL");
  }
  ~TSqlite() {
    for (auto& [sql, st] : Cache) sqlite3_finalize(st);
    sqlite3_close(Db);
  }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;

  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : sqlite3_errmsg(Db);
      sqlite3_free(err);
      throw TStoreError("database: " + why);
    }
  }

  // A prepared statement kept for the connection's life, reset and rebound per use.
  class TStmt {
   public:
    TStmt(TSqlite& db, sqlite3_stmt* st) : Db(db), St(st) {}
    ~TStmt() {
      sqlite3_reset(St);
      sqlite3_clear_bindings(St);
    }
    TStmt& Bind(int i, int64_t v) {
      Check(sqlite3_bind_int64(St, i, v));
      return *this;
    }
    TStmt& Bind(int i, const std::string& v) {
      Check(sqlite3_bind_text(St, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
      return *this;
    }
    bool Step() {
      const int rc = sqlite3_step(St);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      throw TStoreError(std::string("database: ") + sqlite3_errmsg(Db.Db));
    }
    int64_t Int(int col) const { return sqlite3_column_int64(St, col); }
    std::string Text(int col) const {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(St, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(St, col))) : std::string();
    }

   private:
    void Check(int rc) {
      if (rc != SQLITE_OK) throw TStoreError(std::string("database: ") + sqlite3_errmsg(Db.Db));
    }
    TSqlite& Db;
    sqlite3_stmt* St;
  };

  TStmt Prepare(const std::string& sql) {
    auto it = Cache.find(sql);
    if (it == Cache.end()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(Db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        throw TStoreError(std::string("database: ") + sqlite3_errmsg(Db));
      it = Cache.emplace(sql, st).first;
    }
    return TStmt(*this, it->second);
  }

  int64_t Changes() const { return sqlite3_changes64(Db); }
  int64_t LastId() const { return sqlite3_last_insert_rowid(Db); }

  sqlite3* Db = nullptr;

 private:
  std::map<std::string, sqlite3_stmt*> Cache;
};

// Commits at the end of scope unless Commit was called; rolls back on an exception.
class TTransaction {
 public:
  TTransaction(TSqlite& db, bool write) : Db(db) { Db.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  ~TTransaction() {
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
  TSqlite& Db;
  bool Done = false;
};

class TSqliteStore : public TScoreStore {
 public:
  TSqliteStore(const std::string& path, int connections)
      : Pool([path] { return std::make_unique<TSqlite>(path); }, connections) {
    auto first = std::make_unique<TSqlite>(path);
    Migrate(*first);
    Pool.Add(std::move(first));
  }

  std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    auto db = Pool.Take();
    TTransaction tx(*db, true);
    std::vector<TAddOutcome> outs;
    outs.reserve(batch.size());
    for (const TNewResult& r : batch) outs.push_back(AddOne(*db, r));
    tx.Commit();
    return outs;
  }

  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override {
    auto db = Pool.Take();
    // Past the first page the first row's rank is a second query: both see one snapshot.
    std::optional<TTransaction> tx;
    if (offset > 0) tx.emplace(*db, false);
    std::vector<TTableRow> rows;
    {
      auto q = db->Prepare(
          "SELECT name, score, created_at FROM best ORDER BY score DESC, created_at, name LIMIT ?1 OFFSET ?2");
      q.Bind(1, limit).Bind(2, offset);
      while (q.Step()) rows.push_back({0, q.Text(0), static_cast<int32_t>(q.Int(1)), q.Int(2)});
    }
    if (!rows.empty()) AssignRanks(rows, offset, offset == 0 ? 1 : Rank(*db, rows[0].Score));
    if (tx) tx->Commit();
    return rows;
  }

  std::vector<TStoredResult> Latest(int64_t limit) override {
    auto db = Pool.Take();
    std::vector<TStoredResult> rows;
    auto q = db->Prepare("SELECT id, name, score, created_at FROM results ORDER BY id DESC LIMIT ?1");
    q.Bind(1, limit);
    while (q.Step()) rows.push_back({q.Int(0), q.Text(1), static_cast<int32_t>(q.Int(2)), q.Int(3)});
    return rows;
  }

  int64_t CountResults() override { return Count("SELECT COUNT(*) FROM results"); }
  int64_t CountNames() override { return Count("SELECT COUNT(*) FROM best"); }

  bool RemoveResult(int64_t id) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    auto db = Pool.Take();
    TTransaction tx(*db, true);
    std::string name;
    {
      auto q = db->Prepare("SELECT name FROM results WHERE id = ?1");
      q.Bind(1, id);
      if (!q.Step()) return false;
      name = q.Text(0);
    }
    db->Prepare("DELETE FROM results WHERE id = ?1").Bind(1, id).Step();
    RebuildBest(*db, name);
    tx.Commit();
    return true;
  }

  int64_t RemoveName(const std::string& name) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    auto db = Pool.Take();
    TTransaction tx(*db, true);
    db->Prepare("DELETE FROM results WHERE name = ?1").Bind(1, name).Step();
    const int64_t n = db->Changes();
    RebuildBest(*db, name);
    tx.Commit();
    return n;
  }

  int SchemaVersion() override {
    auto db = Pool.Take();
    return Version(*db);
  }

  void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    auto db = Pool.Take();
    TTransaction tx(*db, true);
    for (const TStoredResult& r : rows) {
      {
        auto ins = db->Prepare("INSERT INTO results (record, name, score, created_at) VALUES (?1, ?2, ?3, ?4)");
        ins.Bind(1, recordPrefix + std::to_string(r.Id)).Bind(2, r.Name).Bind(3, r.Score).Bind(4, r.At).Step();
      }
      Improve(*db, r.Name, r.Score, r.At, db->LastId());
    }
    tx.Commit();
  }

 private:
  static int Version(TSqlite& db) {
    auto has = db.Prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    has.Step();
    if (has.Int(0) == 0) return 0;
    auto q = db.Prepare("SELECT MAX(version) FROM schema_version");
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
  }

  static void Migrate(TSqlite& db) {
    TTransaction tx(db, true);
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    const int have = Version(db);
    const auto all = Migrations(TDialect::Sqlite);
    if (have > static_cast<int>(all.size()))
      throw TStoreError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                        std::to_string(all.size()) + "; use a newer zelvorn-server");
    for (size_t v = static_cast<size_t>(have); v < all.size(); ++v) {
      for (const std::string& sql : all[v]) db.Exec(sql);
      db.Prepare("INSERT INTO schema_version (version) VALUES (?1)").Bind(1, static_cast<int64_t>(v + 1)).Step();
    }
    tx.Commit();
  }

  // One result inside the writer's transaction.
  static TAddOutcome AddOne(TSqlite& db, const TNewResult& r) {
    TAddOutcome out;
    {
      auto ins = db.Prepare(
          "INSERT INTO results (record, name, score, created_at) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (record) DO NOTHING");
      ins.Bind(1, r.Record).Bind(2, r.Name).Bind(3, r.Score).Bind(4, r.At).Step();
    }
    out.Inserted = db.Changes() == 1;
    if (out.Inserted) {
      out.Id = db.LastId();
      Improve(db, r.Name, r.Score, r.At, out.Id);
    } else {
      auto old = db.Prepare("SELECT id FROM results WHERE record = ?1");
      old.Bind(1, r.Record);
      if (old.Step()) out.Id = old.Int(0);
    }
    out.Best = BestOf(db, r.Name).value_or(r.Score);
    out.Rank = Rank(db, out.Best);
    return out;
  }

  static std::optional<int32_t> BestOf(TSqlite& db, const std::string& name) {
    auto q = db.Prepare("SELECT score FROM best WHERE name = ?1");
    q.Bind(1, name);
    if (!q.Step()) return std::nullopt;
    return static_cast<int32_t>(q.Int(0));
  }

  static void Bump(TSqlite& db, int64_t score, int64_t by) {
    db.Prepare(
          "INSERT INTO rank_buckets (bucket, names) VALUES (?1, ?2) "
          "ON CONFLICT (bucket) DO UPDATE SET names = rank_buckets.names + excluded.names")
        .Bind(1, RankBucket(score))
        .Bind(2, by)
        .Step();
  }

  // A new result of a name: the name's best (and its band count) follow when it is higher.
  static void Improve(TSqlite& db, const std::string& name, int32_t score, int64_t at, int64_t id) {
    const std::optional<int32_t> old = BestOf(db, name);
    if (old && *old >= score) return;
    db.Prepare(
          "INSERT INTO best (name, score, created_at, result_id) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (name) DO UPDATE SET score = excluded.score, created_at = excluded.created_at, "
          "result_id = excluded.result_id")
        .Bind(1, name)
        .Bind(2, score)
        .Bind(3, at)
        .Bind(4, id)
        .Step();
    if (old) Bump(db, *old, -1);
    Bump(db, score, 1);
  }

  // 1 + the names whose best is higher: whole bands above, then a count inside the band.
  static int64_t Rank(TSqlite& db, int64_t score) {
    const int64_t band = RankBucket(score);
    auto above = db.Prepare("SELECT COALESCE(SUM(names), 0) FROM rank_buckets WHERE bucket > ?1");
    above.Bind(1, band);
    above.Step();
    auto inside = db.Prepare("SELECT COUNT(*) FROM best WHERE score > ?1 AND score < ?2");
    inside.Bind(1, score).Bind(2, (band + 1) * kRankBand);
    inside.Step();
    return 1 + above.Int(0) + inside.Int(0);
  }

  // After removals: the name's best from its remaining results, band counts kept.
  static void RebuildBest(TSqlite& db, const std::string& name) {
    const std::optional<int32_t> old = BestOf(db, name);
    db.Prepare("DELETE FROM best WHERE name = ?1").Bind(1, name).Step();
    if (old) Bump(db, *old, -1);
    db.Prepare(
          "INSERT INTO best (name, score, created_at, result_id) SELECT name, score, created_at, id FROM results "
          "WHERE name = ?1 ORDER BY score DESC, created_at, id LIMIT 1")
        .Bind(1, name)
        .Step();
    if (const std::optional<int32_t> now = BestOf(db, name)) Bump(db, *now, 1);
  }

  int64_t Count(const char* sql) {
    auto db = Pool.Take();
    auto q = db->Prepare(sql);
    q.Step();
    return q.Int(0);
  }

  TConnectionPool<TSqlite> Pool;
  // SQLite takes one writer at a time; queueing writers here instead of in SQLite's
  // busy handler (which sleeps in steps of up to 100 ms) keeps latency even.
  std::mutex WriteLock;
};

}  // namespace

std::unique_ptr<TScoreStore> OpenSqliteStore(const std::string& path, int connections) {
  return std::make_unique<TSqliteStore>(path, connections < 1 ? 1 : connections);
}

}  // namespace zv::server
