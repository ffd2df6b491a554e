#pragma once
// Where results are kept: one interface, two stores with the same schema and the same
// behaviour (SQLite, embedded, one file; PostgreSQL, shared by several instances).
// Every statement binds its values as parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::server {

class TStoreError : public std::runtime_error {
 public:
  enum class TKind {
    Failed,       // this request's statement failed
    Unavailable,  // the database does not answer (down, restarting, out of connections, too slow)
    Full,         // the disk holding the database is full
  };
  explicit TStoreError(const std::string& what, TKind kind = TKind::Failed) : std::runtime_error(what), Kind(kind) {}
  TKind Kind;
};

struct TStoredResult {
  int64_t Id = 0;
  std::string Name;  // UTF-8
  int32_t Score = 0;
  int64_t At = 0;  // Unix seconds
  int64_t Replay = 0;  // the replay that proves it (0: none, the result is unproven)
};

// One row of the all-time table: a name's best result.
struct TTableRow {
  int64_t Rank = 0;  // 1 + the names with a strictly higher best
  std::string Name;
  int32_t Score = 0;
  int64_t At = 0;
  int64_t Replay = 0;  // the replay that proves this best (0: none)
};

// A replay's standing. Stored as these numbers.
enum class TReplayState : int {
  Waiting = 0,   // stored, not checked yet
  Proven = 1,    // played again, it gives its result's name and score
  Unproven = 2,  // checked, and it does not (the reason is kept)
  Checking = 3,  // claimed by a server's checker since `ClaimedAt`
};
const char* ReplayStateName(TReplayState s);

// What is known of a stored replay, with the result it was sent for.
struct TReplayInfo {
  int64_t Id = 0;
  int64_t Result = 0;
  TReplayState State = TReplayState::Waiting;
  std::string Reason;  // why it is unproven (for the admin)
  int64_t Frames = 0;  // frames played when checking it
  int64_t Bytes = 0;   // compressed size as sent
  int64_t At = 0;      // when it came
  int64_t CheckedAt = 0;
  std::string Record;  // the result's record digits
  std::string Name;    // the result's name (UTF-8) and score
  int32_t Score = 0;
};

struct TAddReplayOutcome {
  int64_t Id = 0;
  bool Inserted = false;  // false: these very bytes were sent for this result before
  TReplayState State = TReplayState::Waiting;
};

// A result to store, as the server takes it from a request.
struct TNewResult {
  std::string Record;  // the record's digits as sent: the key of a result
  std::string Name;    // UTF-8
  int32_t Score = 0;
  int64_t At = 0;
};

struct TAddOutcome {
  bool Inserted = false;  // false: the same record was stored before
  int64_t Id = 0;
  int32_t Best = 0;  // the name's best score after this result
  int64_t Rank = 0;  // the rank of that best on the all-time table
  int64_t Created = 0;  // when the stored result arrived (a repeat: its first arrival)
};

class TScoreStore {
 public:
  virtual ~TScoreStore() = default;
  // Stores a result once: `record` (the record's digits as sent) is unique, so a
  // result sent twice is stored once and answered the same way.
  virtual TAddOutcome Add(const std::string& record, const std::string& name, int32_t score, int64_t at) {
    return AddBatch({{record, name, score, at}}).at(0);
  }
  // Several results in one transaction, answered as if they came one after another
  // in this order (a record twice in a batch is stored once). All or nothing.
  virtual std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) = 0;
  // The all-time table, best first (ties: earlier first).
  virtual std::vector<TTableRow> Top(int64_t limit, int64_t offset) = 0;
  virtual std::vector<TStoredResult> Latest(int64_t limit) = 0;
  virtual int64_t CountResults() = 0;
  virtual int64_t CountNames() = 0;
  // Removes one result (the name's best is worked out again); false if none had the id.
  virtual bool RemoveResult(int64_t id) = 0;
  // Removes every result of a name; returns how many.
  virtual int64_t RemoveName(const std::string& name) = 0;
  virtual int SchemaVersion() = 0;
  // Upkeep an operator would otherwise do by hand (daily, from a timer): returns a line
  // for each thing done. Safe beside running servers and another tidy.
  virtual std::vector<std::string> Tidy() = 0;
  // Throws TStoreError when the database does not answer (the health check).
  virtual void Ping() = 0;
  // Many results at once, for filling a benchmark database: one transaction.
  virtual void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) = 0;

  // Replays, each sent for one result. `body` is the compressed replay as sent and
  // `digest` a hash of it: the same bytes twice for one result are kept once.
  virtual TAddReplayOutcome AddReplay(int64_t result, const std::string& body, const std::string& digest, int64_t at) = 0;
  // How many replays were sent for a result, and the one that proves it (0: none).
  virtual int64_t CountReplaysOf(int64_t result) = 0;
  virtual int64_t ProvenReplayOf(int64_t result) = 0;
  virtual std::optional<TReplayInfo> ReplayInfo(int64_t id) = 0;
  // The compressed replay as sent; nullopt when no replay has the id.
  virtual std::optional<std::string> ReplayBody(int64_t id) = 0;
  // Replays to check, oldest first: waiting, or claimed before `staleBefore` by a
  // checker that never finished (a server stopped meanwhile).
  virtual std::vector<int64_t> ReplaysToCheck(int64_t limit, int64_t staleBefore) = 0;
  // Takes a replay for checking under `claim` (a number no other check uses); false
  // when it was proven, unproven or claimed by another checker since `staleBefore`
  // (several servers may share a database).
  virtual bool ClaimReplay(int64_t id, int64_t claim, int64_t now, int64_t staleBefore) = 0;
  // A check's verdict, stored only while the replay is still under `claim`; false when
  // another checker has taken it over since (its verdict is the one kept).
  virtual bool FinishReplay(int64_t id, int64_t claim, TReplayState state, const std::string& reason, int64_t frames,
                            int64_t at) = 0;
  virtual std::vector<TReplayInfo> LatestReplays(int64_t limit) = 0;
  virtual int64_t CountReplaysToCheck() = 0;
  virtual bool RemoveReplay(int64_t id) = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is a SQLite
// file (created when missing). Runs the schema migrations. `connections` is the
// most connections held for concurrent requests (opened as they are first needed).
// Concurrent Adds are gathered into one transaction each (group commit).
// `statementTimeoutMs`: PostgreSQL's statement_timeout for every session.
std::unique_ptr<TScoreStore> OpenStore(const std::string& database, int connections, int statementTimeoutMs = 10000);

// True for a "postgresql://" or "postgres://" address.
bool IsPostgresAddress(const std::string& database);

std::unique_ptr<TScoreStore> OpenSqliteStore(const std::string& path, int connections);
std::unique_ptr<TScoreStore> OpenPostgresStore(const std::string& conninfo, int connections, int statementTimeoutMs = 10000);

// Empty for a PostgreSQL server this store can use (12 or newer: the sessions plan
// their statements once, with plan_cache_mode), else why it is refused. `version` is
// the server's server_version_num (90624 is 9.6.24, 110022 is 11.22).
std::string PostgresVersionRefusal(int version);

// The steps SQLite's engine has run for the stores' statements in this process: the
// work a query does, for tests that compare queries without timing them.
int64_t SqliteSteps();

// The current schema version (the number of migrations).
int LatestSchemaVersion();

// Shared by both stores: ties share a rank; `firstRank` is the rank of rows[0], which
// stands at `offset` in the table.
void AssignRanks(std::vector<TTableRow>& rows, int64_t offset, int64_t firstRank);

}  // namespace zv::server
