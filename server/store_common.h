#pragma once
// What both stores do alike: the statements (one text for both dialects: $n
// parameters, numbered in order of first use, which SQLite binds by position too) and
// the steps that keep the table of bests and the rank counts, written once over a
// connection with Do (run), One (first column of the first row) and Text.
#include <cstdint>
#include <optional>
#include <string>

#include "server/migrations.h"
#include "server/store.h"

namespace zv::server {

// A statement parameter: a whole number or a text.
struct TArg {
  TArg(int64_t v) : Int(v) {}
  TArg(int32_t v) : Int(v) {}
  TArg(std::string v) : IsText(true), Text(std::move(v)) {}
  TArg(const char* v) : IsText(true), Text(v) {}
  // Bytes, bound as a BLOB (SQLite) or bytea (PostgreSQL).
  static TArg Bytes(std::string v) {
    TArg a(std::move(v));
    a.IsBytes = true;
    return a;
  }
  bool IsText = false;
  bool IsBytes = false;  // with IsText
  int64_t Int = 0;
  std::string Text;
};

namespace sql {
inline constexpr const char* kInsertResult =
    "INSERT INTO results (record, name, score, created_at) VALUES ($1, $2, $3, $4) ON CONFLICT (record) DO NOTHING";
inline constexpr const char* kResultOfRecord = "SELECT id FROM results WHERE record = $1";
inline constexpr const char* kCreatedOfResult = "SELECT created_at FROM results WHERE id = $1";
inline constexpr const char* kNameOfResult = "SELECT name FROM results WHERE id = $1";
inline constexpr const char* kDeleteResult = "DELETE FROM results WHERE id = $1";
inline constexpr const char* kDeleteResultsOfName = "DELETE FROM results WHERE name = $1";
inline constexpr const char* kDeleteReplaysOfResult = "DELETE FROM replays WHERE result_id = $1";
inline constexpr const char* kDeleteReplaysOfName =
    "DELETE FROM replays WHERE result_id IN (SELECT id FROM results WHERE name = $1)";
inline constexpr const char* kBestOf = "SELECT score FROM best WHERE name = $1";
inline constexpr const char* kSetBest =
    "INSERT INTO best (name, score, created_at, result_id) VALUES ($1, $2, $3, $4) ON CONFLICT (name) DO UPDATE SET "
    "score = excluded.score, created_at = excluded.created_at, result_id = excluded.result_id";
inline constexpr const char* kDeleteBest = "DELETE FROM best WHERE name = $1";
// The best of a name's remaining results (after removals).
inline constexpr const char* kBestFromResults =
    "INSERT INTO best (name, score, created_at, result_id) SELECT name, score, created_at, id FROM results "
    "WHERE name = $1 ORDER BY score DESC, created_at, id LIMIT 1";
inline constexpr const char* kCountBand =
    "INSERT INTO rank_buckets (bucket, names) VALUES ($1, $2) "
    "ON CONFLICT (bucket) DO UPDATE SET names = rank_buckets.names + excluded.names";
inline constexpr const char* kCountScore =
    "INSERT INTO score_counts (score, names) VALUES ($1, $2) "
    "ON CONFLICT (score) DO UPDATE SET names = score_counts.names + excluded.names";
// The names with a higher best: whole bands above, then the scores above inside the band.
inline constexpr const char* kNamesAbove =
    "SELECT (SELECT COALESCE(SUM(names), 0) FROM rank_buckets WHERE bucket > $1) + "
    "(SELECT COALESCE(SUM(names), 0) FROM score_counts WHERE score > $2 AND score < $3)";
// A result's proving replay, the first one proven (NULL: none).
#define ZV_PROVEN_REPLAY(result) "(SELECT MIN(p.id) FROM replays p WHERE p.result_id = " result " AND p.state = 1)"
inline constexpr const char* kTop =
    "SELECT name, score, created_at, " ZV_PROVEN_REPLAY("best.result_id")
    " FROM best ORDER BY score DESC, created_at, name LIMIT $1 OFFSET $2";
// Deep pages start from the counts, not by skipping rows: the band holding the row at
// an offset, then its score, then the rows from that score on.
inline constexpr const char* kBandAt =
    "SELECT bucket FROM (SELECT bucket, SUM(names) OVER (ORDER BY bucket DESC ROWS UNBOUNDED PRECEDING) AS upto "
    "FROM rank_buckets) AS t WHERE upto > $1 ORDER BY bucket DESC LIMIT 1";
inline constexpr const char* kNamesAboveBand = "SELECT COALESCE(SUM(names), 0) FROM rank_buckets WHERE bucket > $1";
inline constexpr const char* kScoreAt =
    "SELECT score FROM (SELECT score, SUM(names) OVER (ORDER BY score DESC ROWS UNBOUNDED PRECEDING) AS upto "
    "FROM score_counts WHERE score >= $1 AND score < $2) AS t WHERE upto > $3 ORDER BY score DESC LIMIT 1";
inline constexpr const char* kTopFrom =
    "SELECT name, score, created_at, " ZV_PROVEN_REPLAY("best.result_id")
    " FROM best WHERE score <= $1 ORDER BY score DESC, created_at, name LIMIT $2 OFFSET $3";
inline constexpr const char* kLatest =
    "SELECT id, name, score, created_at, " ZV_PROVEN_REPLAY("results.id") " FROM results ORDER BY id DESC LIMIT $1";
inline constexpr const char* kProvenReplayOf = "SELECT " ZV_PROVEN_REPLAY("$1");
#undef ZV_PROVEN_REPLAY
inline constexpr const char* kCountResults = "SELECT COUNT(*) FROM results";
// The bands' counts add up to the names (kept with every best): a few hundred rows, where
// counting the bests read every one of them (25 ms at half a million names on
// PostgreSQL, for every answer to the game and every page of the list).
inline constexpr const char* kCountNames = "SELECT COALESCE(SUM(names), 0) FROM rank_buckets";

inline constexpr const char* kInsertReplay =
    "INSERT INTO replays (result_id, body, digest, bytes, state, reason, frames, created_at, checked_at) "
    "VALUES ($1, $2, $3, $4, 0, '', 0, $5, 0) ON CONFLICT (result_id, digest) DO NOTHING";
inline constexpr const char* kReplayOfDigest = "SELECT id FROM replays WHERE result_id = $1 AND digest = $2";
inline constexpr const char* kReplayStateOf = "SELECT state FROM replays WHERE id = $1";
inline constexpr const char* kCountReplaysOf = "SELECT COUNT(*) FROM replays WHERE result_id = $1";
inline constexpr const char* kReplayBody = "SELECT body FROM replays WHERE id = $1";
// The columns of a TReplayInfo, in its order.
#define ZV_REPLAY_INFO                                                                                       \
  "SELECT p.id, p.result_id, p.state, p.reason, p.frames, p.bytes, p.created_at, p.checked_at, r.record, " \
  "r.name, r.score FROM replays p JOIN results r ON r.id = p.result_id "
inline constexpr const char* kReplayInfo = ZV_REPLAY_INFO "WHERE p.id = $1";
inline constexpr const char* kLatestReplays = ZV_REPLAY_INFO "ORDER BY p.id DESC LIMIT $1";
#undef ZV_REPLAY_INFO
// Waiting (0), or claimed (3) by a checker that went away.
inline constexpr const char* kReplaysToCheck =
    "SELECT id FROM replays WHERE state IN (0, 3) AND (state = 0 OR checked_at < $1) ORDER BY id LIMIT $2";
inline constexpr const char* kCountReplaysToCheck = "SELECT COUNT(*) FROM replays WHERE state IN (0, 3)";
inline constexpr const char* kClaimReplay =
    "UPDATE replays SET state = 3, checked_at = $1, claim = $2 WHERE id = $3 AND (state = 0 OR (state = 3 AND "
    "checked_at < $4))";
// Only the claim's own checker finishes it: one whose claim ran out and was taken over
// leaves the verdict to the checker that holds it now.
inline constexpr const char* kFinishReplay =
    "UPDATE replays SET state = $1, reason = $2, frames = $3, checked_at = $4 WHERE id = $5 AND state = 3 AND claim = $6";
inline constexpr const char* kDeleteReplay = "DELETE FROM replays WHERE id = $1";
}  // namespace sql

// Commits when Commit is called; rolls back when it goes out of scope before (an
// exception on the way).
template <class TDb>
class TTransaction {
 public:
  TTransaction(TDb& db, const char* begin) : Db(db) { Db.Exec(begin); }
  ~TTransaction() {
    if (!Done) {
      try {
        Db.Exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit() {
    Db.Exec("COMMIT");
    Done = true;
  }

 private:
  TDb& Db;
  bool Done = false;
};

// 1 + the names whose best is higher than `score`.
template <class TDb>
int64_t RankOf(TDb& db, int64_t score) {
  const int64_t band = RankBucket(score);
  return 1 + db.One(sql::kNamesAbove, {band, score, (band + 1) * kRankBand}).value_or(0);
}

// Where the page at `offset` starts: the score of its first row and how many rows of
// that score come before it (ties); nothing past the end of the table. It reads the
// band counts and one band's score counts, so a page a million rows down costs about
// what the first one does (OFFSET alone walks every row above it).
struct TPageStart {
  int64_t Score = 0, Skip = 0;
};
template <class TDb>
std::optional<TPageStart> PageStart(TDb& db, int64_t offset) {
  const std::optional<int64_t> band = db.One(sql::kBandAt, {offset});
  if (!band) return std::nullopt;
  const int64_t aboveBand = db.One(sql::kNamesAboveBand, {*band}).value_or(0);
  const std::optional<int64_t> score =
      db.One(sql::kScoreAt, {*band * kRankBand, (*band + 1) * kRankBand, offset - aboveBand});
  if (!score) return std::nullopt;
  return TPageStart{*score, offset - (RankOf(db, *score) - 1)};
}

template <class TDb>
std::optional<int32_t> BestOf(TDb& db, const std::string& name) {
  const std::optional<int64_t> s = db.One(sql::kBestOf, {name});
  if (!s) return std::nullopt;
  return static_cast<int32_t>(*s);
}

// A best enters (by = 1) or leaves (by = -1) the counts of its band and its score.
template <class TDb>
void CountBest(TDb& db, int64_t score, int64_t by) {
  db.Do(sql::kCountBand, {RankBucket(score), by});
  db.Do(sql::kCountScore, {score, by});
}

// A new result of a name: the name's best (and the counts) follow when it is higher.
// Returns the name's best after it.
template <class TDb>
int32_t ImproveBest(TDb& db, const std::string& name, int32_t score, int64_t at, int64_t id) {
  const std::optional<int32_t> old = BestOf(db, name);
  if (old && *old >= score) return *old;
  db.Do(sql::kSetBest, {name, score, at, id});
  if (old) CountBest(db, *old, -1);
  CountBest(db, score, 1);
  return score;
}

// After removals: the name's best from its remaining results, counts kept.
template <class TDb>
void RebuildBest(TDb& db, const std::string& name) {
  const std::optional<int32_t> old = BestOf(db, name);
  db.Do(sql::kDeleteBest, {name});
  if (old) CountBest(db, *old, -1);
  db.Do(sql::kBestFromResults, {name});
  if (const std::optional<int32_t> now = BestOf(db, name)) CountBest(db, *now, 1);
}

// One result, inside the caller's write transaction.
template <class TDb>
TAddOutcome AddResult(TDb& db, const TNewResult& r) {
  TAddOutcome out;
  db.Do(sql::kInsertResult, {r.Record, r.Name, r.Score, r.At});
  out.Inserted = db.Changes() == 1;
  if (out.Inserted) {
    out.Id = db.LastId();
    out.Best = ImproveBest(db, r.Name, r.Score, r.At, out.Id);
    out.Created = r.At;
  } else {
    out.Id = db.One(sql::kResultOfRecord, {r.Record}).value_or(0);
    out.Created = db.One(sql::kCreatedOfResult, {out.Id}).value_or(0);
    out.Best = BestOf(db, r.Name).value_or(r.Score);
  }
  out.Rank = RankOf(db, out.Best);
  return out;
}

// Inside the caller's write transaction; false when no result has the id.
template <class TDb>
bool RemoveResultIn(TDb& db, int64_t id) {
  const std::optional<std::string> name = db.Text(sql::kNameOfResult, {id});
  if (!name) return false;
  db.Do(sql::kDeleteReplaysOfResult, {id});
  db.Do(sql::kDeleteResult, {id});
  RebuildBest(db, *name);
  return true;
}

template <class TDb>
int64_t RemoveNameIn(TDb& db, const std::string& name) {
  db.Do(sql::kDeleteReplaysOfName, {name});
  db.Do(sql::kDeleteResultsOfName, {name});
  const int64_t n = db.Changes();
  RebuildBest(db, name);
  return n;
}

// A replay sent for a result, inside the caller's write (or as single statements:
// the insert keeps one row per result and bytes, and the lookup finds it).
template <class TDb>
TAddReplayOutcome AddReplayIn(TDb& db, int64_t result, const std::string& body, const std::string& digest, int64_t at) {
  TAddReplayOutcome out;
  db.Do(sql::kInsertReplay, {result, TArg::Bytes(body), digest, static_cast<int64_t>(body.size()), at});
  out.Inserted = db.Changes() == 1;
  out.Id = db.One(sql::kReplayOfDigest, {result, digest}).value_or(0);
  out.State = static_cast<TReplayState>(db.One(sql::kReplayStateOf, {out.Id}).value_or(0));
  return out;
}

}  // namespace zv::server
