// The embedded store: one SQLite file in WAL mode (readers never wait for the
// writer), up to one reading connection per worker and one writing connection, writes
// in BEGIN IMMEDIATE transactions behind the server's own writer lock, checkpoints in
// a thread of their own.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "server/migrations.h"
#include "server/pool.h"
#include "server/sqlite_wal_writes.h"
#include "server/store.h"
#include "server/store_common.h"

namespace zv::server {
namespace {

std::atomic<int64_t> VmSteps{0};

// A failure of SQLite as the store reports it: a full disk and a database that stays
// locked are told apart from a statement that failed.
[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& what) {
  TStoreError::TKind kind = TStoreError::TKind::Failed;
  if ((rc & 0xff) == SQLITE_FULL || (db && sqlite3_system_errno(db) == ENOSPC)) kind = TStoreError::TKind::Full;
  else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) kind = TStoreError::TKind::Unavailable;
  throw TStoreError(what, kind);
}

class TSqlite {
 public:
  explicit TSqlite(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        WalWritesVfs()) != SQLITE_OK) {
      const std::string why = Db ? sqlite3_errmsg(Db) : "out of memory";
      sqlite3_close(Db);
      throw TStoreError("cannot open the database " + path + ": " + why);
    }
    sqlite3_busy_timeout(Db, 10000);
    Exec("PRAGMA journal_mode=WAL");
    // The WAL file is cut back to this when a checkpoint has copied it all and writing
    // starts it over, so a burst of writes does not keep its space.
    Exec("PRAGMA journal_size_limit=" + std::to_string(kWalBytes));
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
    if (const int rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
      const std::string why = err ? err : sqlite3_errmsg(Db);
      sqlite3_free(err);
      Fail(Db, rc, "database: " + why);
    }
  }

  // A prepared statement kept for the connection's life, reset and rebound per use.
  class TStmt {
   public:
    TStmt(TSqlite& db, sqlite3_stmt* st) : Db(db), St(st) {}
    TStmt(TStmt&& o) noexcept : Db(o.Db), St(o.St) { o.St = nullptr; }
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;
    ~TStmt() {
      if (!St) return;
      VmSteps.fetch_add(sqlite3_stmt_status(St, SQLITE_STMTSTATUS_VM_STEP, 1), std::memory_order_relaxed);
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
    TStmt& BindBytes(int i, const std::string& v) {
      Check(sqlite3_bind_blob(St, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
      return *this;
    }
    bool Step() {
      const int rc = sqlite3_step(St);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      Fail(Db.Db, rc, std::string("database: ") + sqlite3_errmsg(Db.Db));
    }
    int64_t Int(int col) const { return sqlite3_column_int64(St, col); }
    bool Null(int col) const { return sqlite3_column_type(St, col) == SQLITE_NULL; }
    std::string Text(int col) const {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(St, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(St, col))) : std::string();
    }
    std::string Bytes(int col) const {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(St, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(St, col))) : std::string();
    }

   private:
    void Check(int rc) {
      if (rc != SQLITE_OK) Fail(Db.Db, rc, std::string("database: ") + sqlite3_errmsg(Db.Db));
    }
    TSqlite& Db;
    sqlite3_stmt* St;
  };

  TStmt Prepare(const std::string& sql) {
    auto it = Cache.find(sql);
    if (it == Cache.end()) {
      sqlite3_stmt* st = nullptr;
      if (const int rc = sqlite3_prepare_v3(Db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); rc != SQLITE_OK)
        Fail(Db, rc, std::string("database: ") + sqlite3_errmsg(Db));
      it = Cache.emplace(sql, st).first;
    }
    return TStmt(*this, it->second);
  }

  int64_t Changes() const { return sqlite3_changes64(Db); }
  int64_t LastId() const { return sqlite3_last_insert_rowid(Db); }

  // The shared steps' view of a connection (server/store_common.h).
  void Do(const char* sql, std::initializer_list<TArg> args) {
    auto st = Bound(sql, args);
    while (st.Step()) {
    }
  }
  std::optional<int64_t> One(const char* sql, std::initializer_list<TArg> args) {
    auto st = Bound(sql, args);
    if (!st.Step() || st.Null(0)) return std::nullopt;
    return st.Int(0);
  }
  std::optional<std::string> Text(const char* sql, std::initializer_list<TArg> args) {
    auto st = Bound(sql, args);
    if (!st.Step() || st.Null(0)) return std::nullopt;
    return st.Text(0);
  }
  TStmt Bound(const char* sql, std::initializer_list<TArg> args) {
    TStmt st = Prepare(sql);
    int i = 1;
    for (const TArg& a : args) {
      if (a.IsBytes) st.BindBytes(i++, a.Text);
      else if (a.IsText) st.Bind(i++, a.Text);
      else st.Bind(i++, a.Int);
    }
    return st;
  }

  sqlite3* Db = nullptr;
  // The most the WAL file keeps between checkpoints (SQLite's pages are 4 KiB).
  static constexpr int64_t kWalBytes = 16 << 20;

 private:
  std::map<std::string, sqlite3_stmt*> Cache;
};

// Copies the WAL back into the database file in a thread of its own: SQLite would
// otherwise run the whole checkpoint (page copies and fsyncs) in the commit that
// crosses the threshold, while every other writer queues behind it. The bulk is
// copied while writers go on; then a short pass with the writers held copies what
// they added meanwhile, so that the checkpoint is complete and the next write starts
// the WAL file over (a checkpoint that never catches up lets the file grow for ever).
// Besides the threshold, a quiet WAL is checkpointed within a second. When the disk
// runs short (a write failed for lack of space, or little is left) the threshold drops
// and the held pass truncates the WAL file, giving its space back at once.
class TCheckpointer {
 public:
  TCheckpointer(const std::string& path, std::mutex& writers)
      : Db(path), Folder(FolderOf(path)), Writers(writers) {
    Threshold = SpaceShort() ? kShortPages : kPages;
    Thread = std::thread([this] { Run(); });
  }
  ~TCheckpointer() {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Stopping = true;
    }
    Wake.notify_one();
    Thread.join();
  }
  TCheckpointer(const TCheckpointer&) = delete;
  TCheckpointer& operator=(const TCheckpointer&) = delete;

  // Hands this connection's checkpoints to the thread (instead of SQLite's automatic
  // checkpoint, which the hook replaces).
  void Watch(TSqlite& conn) { sqlite3_wal_hook(conn.Db, &TCheckpointer::Committed, this); }

  // False when the disk is so nearly full that a write could leave the WAL holding
  // pages a checkpoint has no room to copy back: writes stop while this much is left,
  // so the checkpoint can always complete and give the WAL's space back.
  bool RoomToWrite() const { return FreeBytes() >= kReserveBytes; }

  // A write failed for lack of space: checkpoint and truncate the WAL now.
  void DiskFull() {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Due = Short = true;
    }
    Wake.notify_one();
  }

 private:
  // Four times SQLite's default: a page changed again and again (the tail of the
  // results, the rank counts, the upper levels of the indexes) is copied once a
  // checkpoint, so fewer, larger checkpoints copy and fsync less per result.
  static constexpr int kPages = 4000;
  // With less free space than this beside the database, checkpoints come every
  // kShortPages and truncate the WAL.
  static constexpr uint64_t kShortBytes = 4 * TSqlite::kWalBytes;
  static constexpr int kShortPages = 100;
  static constexpr uint64_t kReserveBytes = 1 << 20;  // above kShortPages' 400 KiB, with room to spare

  static std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  }

  static int Committed(void* self, sqlite3*, const char*, int walPages) {
    auto* c = static_cast<TCheckpointer*>(self);
    c->Pending = walPages;
    if (walPages >= c->Threshold) {
      {
        std::lock_guard<std::mutex> lock(c->Mutex);
        c->Due = true;
      }
      c->Wake.notify_one();
    }
    return SQLITE_OK;
  }

  uint64_t FreeBytes() const {
    struct statvfs fs {};
    return statvfs(Folder.c_str(), &fs) == 0 ? static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize : UINT64_MAX;
  }
  bool SpaceShort() const { return FreeBytes() < kShortBytes; }

  void Run() {
    std::unique_lock<std::mutex> lock(Mutex);
    for (;;) {
      Wake.wait_for(lock, std::chrono::seconds(1), [&] { return Due || Stopping; });
      if (Stopping) return;
      if (!Due) {
        // Once a second: the space left decides the threshold (a disk filling up by
        // other files too), and a WAL that went quiet is copied back.
        if (SpaceShort()) Short = true;
        Threshold = Short ? kShortPages : kPages;
        if (Pending == 0) continue;
      }
      const bool truncate = Short;
      Due = Short = false;
      lock.unlock();
      Pending = 0;
      // A busy or failed pass is retried at the next commit past the threshold.
      sqlite3_wal_checkpoint_v2(Db.Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      const bool shortNow = truncate || SpaceShort();
      {
        std::lock_guard<std::mutex> held(Writers);
        sqlite3_wal_checkpoint_v2(Db.Db, nullptr, shortNow ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
                                  nullptr, nullptr);
      }
      Threshold = shortNow ? kShortPages : kPages;
      lock.lock();
      if (shortNow) Short = SpaceShort();
    }
  }

  TSqlite Db;  // closed last of the store's connections: SQLite then checkpoints it all
  std::string Folder;
  std::mutex& Writers;
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Due = false, Stopping = false;
  std::atomic<bool> Short{false};
  std::atomic<int> Threshold{kPages}, Pending{0};
  std::thread Thread;
};

// Writers take the write lock at BEGIN, so that two never fail on a lock upgrade.
using TSqliteTransaction = TTransaction<TSqlite>;
constexpr const char* kBeginWrite = "BEGIN IMMEDIATE";

class TSqliteStore : public TScoreStore {
 public:
  TSqliteStore(const std::string& path, int connections)
      : Path(path), Checkpoints(path, WriteLock), Pool([this, path] { return Open(path); }, connections) {
    Writer = Open(path);
    Migrate(*Writer);
    ::stat(path.c_str(), &Opened);
    // A WAL left large (a crash, a disk that was full) is copied back and cut now.
    sqlite3_wal_checkpoint_v2(Writer->Db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }

  std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) override {
    try {
      if (!Checkpoints.RoomToWrite())
        throw TStoreError("database: less than 1 MB left on the disk of " + Path, TStoreError::TKind::Full);
      std::lock_guard<std::mutex> writer(WriteLock);
      TSqlite* db = Writer.get();
      TSqliteTransaction tx(*db, kBeginWrite);
      std::vector<TAddOutcome> outs;
      outs.reserve(batch.size());
      for (const TNewResult& r : batch) outs.push_back(AddResult(*db, r));
      tx.Commit();
      return outs;
    } catch (const TStoreError& e) {
      if (e.Kind == TStoreError::TKind::Full) Checkpoints.DiskFull();
      throw;
    }
  }

  // The file this store opened must still be the one at its path: a database deleted
  // or replaced under a running server would take results nobody sees again.
  void Ping() override {
    struct stat now {};
    if (::stat(Path.c_str(), &now) != 0 || now.st_ino != Opened.st_ino || now.st_dev != Opened.st_dev)
      throw TStoreError("the database file " + Path + " was removed or replaced", TStoreError::TKind::Unavailable);
    Pool.Take()->One("SELECT 1", {});
  }

  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override {
    auto db = Pool.Take();
    // Past the first page the first row's rank is a second query: both see one snapshot.
    std::optional<TSqliteTransaction> tx;
    if (offset > 0) tx.emplace(*db, "BEGIN");
    std::vector<TTableRow> rows;
    const std::optional<TPageStart> start = offset > 0 ? PageStart(*db, offset) : TPageStart{};
    if (start) {
      auto q = offset > 0 ? db->Bound(sql::kTopFrom, {start->Score, limit, start->Skip}) : db->Bound(sql::kTop, {limit, 0});
      while (q.Step()) rows.push_back({0, q.Text(0), static_cast<int32_t>(q.Int(1)), q.Int(2), q.Int(3)});
    }
    if (!rows.empty()) AssignRanks(rows, offset, offset == 0 ? 1 : RankOf(*db, rows[0].Score));
    if (tx) tx->Commit();
    return rows;
  }

  std::vector<TStoredResult> Latest(int64_t limit) override {
    auto db = Pool.Take();
    std::vector<TStoredResult> rows;
    auto q = db->Bound(sql::kLatest, {limit});
    while (q.Step()) rows.push_back({q.Int(0), q.Text(1), static_cast<int32_t>(q.Int(2)), q.Int(3), q.Int(4)});
    return rows;
  }

  int64_t CountResults() override { return Pool.Take()->One(sql::kCountResults, {}).value_or(0); }
  int64_t CountNames() override { return Pool.Take()->One(sql::kCountNames, {}).value_or(0); }

  bool RemoveResult(int64_t id) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    TSqlite* db = Writer.get();
    TSqliteTransaction tx(*db, kBeginWrite);
    if (!RemoveResultIn(*db, id)) return false;
    tx.Commit();
    return true;
  }

  int64_t RemoveName(const std::string& name) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    TSqlite* db = Writer.get();
    TSqliteTransaction tx(*db, kBeginWrite);
    const int64_t n = RemoveNameIn(*db, name);
    tx.Commit();
    return n;
  }

  int SchemaVersion() override {
    auto db = Pool.Take();
    return Version(*db);
  }

  // The counts are keyed by INTEGER PRIMARY KEY, the table's own order: nothing to
  // reorder, and nothing here rewrites the file (no VACUUM). PRAGMA optimize renews
  // the planner's statistics where SQLite judges them stale (0x10000: every table, on
  // SQLite versions that know it); analysis_limit bounds what that reads.
  std::vector<std::string> Tidy() override {
    std::lock_guard<std::mutex> writer(WriteLock);
    Writer->Exec("PRAGMA analysis_limit=400");
    Writer->Exec("PRAGMA optimize=0x10002");
    return {"ran PRAGMA optimize (SQLite keeps score_counts in score order by itself)"};
  }

  void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    TSqlite* db = Writer.get();
    TSqliteTransaction tx(*db, kBeginWrite);
    for (const TStoredResult& r : rows) {
      db->Do("INSERT INTO results (record, name, score, created_at) VALUES ($1, $2, $3, $4)",
             {recordPrefix + std::to_string(r.Id), r.Name, r.Score, r.At});
      ImproveBest(*db, r.Name, r.Score, r.At, db->LastId());
    }
    tx.Commit();
  }

  // Replay writes are single statements on the writing connection, behind the writer
  // lock like every write.
  TAddReplayOutcome AddReplay(int64_t result, const std::string& body, const std::string& digest, int64_t at) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    TSqliteTransaction tx(*Writer, kBeginWrite);
    const TAddReplayOutcome out = AddReplayIn(*Writer, result, body, digest, at);
    tx.Commit();
    return out;
  }
  int64_t CountReplaysOf(int64_t result) override { return Pool.Take()->One(sql::kCountReplaysOf, {result}).value_or(0); }
  int64_t ProvenReplayOf(int64_t result) override { return Pool.Take()->One(sql::kProvenReplayOf, {result}).value_or(0); }
  std::optional<TReplayInfo> ReplayInfo(int64_t id) override {
    auto db = Pool.Take();
    auto q = db->Bound(sql::kReplayInfo, {id});
    if (!q.Step()) return std::nullopt;
    return InfoOf(q);
  }
  std::optional<std::string> ReplayBody(int64_t id) override {
    auto db = Pool.Take();
    auto q = db->Bound(sql::kReplayBody, {id});
    if (!q.Step()) return std::nullopt;
    return q.Bytes(0);
  }
  std::vector<int64_t> ReplaysToCheck(int64_t limit, int64_t staleBefore) override {
    auto db = Pool.Take();
    std::vector<int64_t> ids;
    auto q = db->Bound(sql::kReplaysToCheck, {staleBefore, limit});
    while (q.Step()) ids.push_back(q.Int(0));
    return ids;
  }
  bool ClaimReplay(int64_t id, int64_t claim, int64_t now, int64_t staleBefore) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    Writer->Do(sql::kClaimReplay, {now, claim, id, staleBefore});
    return Writer->Changes() == 1;
  }
  bool FinishReplay(int64_t id, int64_t claim, TReplayState state, const std::string& reason, int64_t frames,
                    int64_t at) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    Writer->Do(sql::kFinishReplay, {static_cast<int64_t>(state), reason, frames, at, id, claim});
    return Writer->Changes() == 1;
  }
  std::vector<TReplayInfo> LatestReplays(int64_t limit) override {
    auto db = Pool.Take();
    std::vector<TReplayInfo> rows;
    auto q = db->Bound(sql::kLatestReplays, {limit});
    while (q.Step()) rows.push_back(InfoOf(q));
    return rows;
  }
  int64_t CountReplaysToCheck() override { return Pool.Take()->One(sql::kCountReplaysToCheck, {}).value_or(0); }
  bool RemoveReplay(int64_t id) override {
    std::lock_guard<std::mutex> writer(WriteLock);
    Writer->Do(sql::kDeleteReplay, {id});
    return Writer->Changes() == 1;
  }

 private:
  static TReplayInfo InfoOf(const TSqlite::TStmt& q) {
    return {q.Int(0), q.Int(1), static_cast<TReplayState>(q.Int(2)), q.Text(3), q.Int(4), q.Int(5), q.Int(6),
            q.Int(7), q.Text(8), q.Text(9), static_cast<int32_t>(q.Int(10))};
  }

  std::unique_ptr<TSqlite> Open(const std::string& path) {
    auto c = std::make_unique<TSqlite>(path);
    Checkpoints.Watch(*c);
    return c;
  }

  static int Version(TSqlite& db) {
    if (db.One("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'", {}) == 0) return 0;
    return static_cast<int>(db.One("SELECT MAX(version) FROM schema_version", {}).value_or(0));
  }

  static void Migrate(TSqlite& db) {
    TSqliteTransaction tx(db, kBeginWrite);
    db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    zv::server::Migrate(
        TDialect::Sqlite, Version(db), [&](const std::string& sql) { db.Exec(sql); },
        [&](int v) { db.Do("INSERT INTO schema_version (version) VALUES ($1)", {v}); });
    tx.Commit();
  }

  // SQLite takes one writer at a time; queueing writers here instead of in SQLite's
  // busy handler (which sleeps in steps of up to 100 ms) keeps latency even. Writes
  // always go through one connection: a connection drops its whole page cache when
  // it finds the file changed by another, so writers taking turns over the pool's
  // connections read every page afresh in each transaction (several times the cost
  // of the write itself).
  std::string Path;
  struct stat Opened {};
  std::mutex WriteLock;
  TCheckpointer Checkpoints;  // before the connections: its own outlives theirs
  TConnectionPool<TSqlite> Pool;
  std::unique_ptr<TSqlite> Writer;
};

}  // namespace

int64_t SqliteSteps() { return VmSteps.load(); }

std::unique_ptr<TScoreStore> OpenSqliteStore(const std::string& path, int connections) {
  return std::make_unique<TSqliteStore>(path, connections < 1 ? 1 : connections);
}

}  // namespace zv::server
