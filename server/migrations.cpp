#include "server/migrations.h"

#include "server/store.h"

namespace zv::server {
namespace {

const char* const kScoreCounts = "CREATE TABLE score_counts (score INTEGER PRIMARY KEY, names BIGINT NOT NULL)";
const char* const kFillScoreCounts = "INSERT INTO score_counts (score, names) SELECT score, COUNT(*) FROM best GROUP BY score";

// RankBucket in SQL.
const char* const kPgBandFunction =
    "CREATE OR REPLACE FUNCTION zelvorn_band(score BIGINT) RETURNS BIGINT LANGUAGE sql IMMUTABLE AS "
    "'SELECT CASE WHEN score >= 0 THEN score / 256 ELSE -((255 - score) / 256) END'";

// The results in the arrays' order, each answered as if it came alone: stored once
// (its record is the key), the name's best and its counts follow a higher score, the
// rank is 1 + the names with a higher best (the steps of server/store_common.h).
// Writers of every instance take turns on one advisory lock held to the commit: the
// bests and counts of a batch are read and written without another writer in between,
// and no writer queues on another's count rows (no deadlocks, no row-lock convoys).
const char* const kPgAddFunction = R"SQL(
CREATE OR REPLACE FUNCTION zelvorn_add_results(p_records TEXT[], p_names TEXT[], p_scores INTEGER[], p_ats BIGINT[],
    OUT o_inserted BOOLEAN, OUT o_id BIGINT, OUT o_best INTEGER, OUT o_rank BIGINT)
RETURNS SETOF RECORD LANGUAGE plpgsql AS $fn$
DECLARE
  i INTEGER;
  prev INTEGER;
  band BIGINT;
BEGIN
  PERFORM pg_advisory_xact_lock(7305262);
  FOR i IN 1 .. COALESCE(array_length(p_records, 1), 0) LOOP
    o_id := NULL;
    INSERT INTO results AS r (record, name, score, created_at)
      VALUES (p_records[i], p_names[i], p_scores[i], p_ats[i])
      ON CONFLICT (record) DO NOTHING RETURNING r.id INTO o_id;
    o_inserted := o_id IS NOT NULL;
    SELECT b.score INTO prev FROM best b WHERE b.name = p_names[i];
    IF o_inserted THEN
      IF prev IS NULL OR p_scores[i] > prev THEN
        INSERT INTO best AS b (name, score, created_at, result_id) VALUES (p_names[i], p_scores[i], p_ats[i], o_id)
          ON CONFLICT (name) DO UPDATE SET score = excluded.score, created_at = excluded.created_at,
          result_id = excluded.result_id;
        IF prev IS NOT NULL THEN
          UPDATE rank_buckets k SET names = k.names - 1 WHERE k.bucket = zelvorn_band(prev);
          UPDATE score_counts c SET names = c.names - 1 WHERE c.score = prev;
        END IF;
        INSERT INTO rank_buckets AS k (bucket, names) VALUES (zelvorn_band(p_scores[i]), 1)
          ON CONFLICT (bucket) DO UPDATE SET names = k.names + 1;
        INSERT INTO score_counts AS c (score, names) VALUES (p_scores[i], 1)
          ON CONFLICT (score) DO UPDATE SET names = c.names + 1;
        prev := p_scores[i];
      END IF;
    ELSE
      SELECT r.id INTO o_id FROM results r WHERE r.record = p_records[i];
    END IF;
    o_best := COALESCE(prev, p_scores[i]);
    band := zelvorn_band(o_best);
    o_rank := 1 + (SELECT COALESCE(SUM(k.names), 0) FROM rank_buckets k WHERE k.bucket > band)
                + (SELECT COALESCE(SUM(c.names), 0) FROM score_counts c
                   WHERE c.score > o_best AND c.score < (band + 1) * 256);
    RETURN NEXT;
  END LOOP;
END
$fn$)SQL";

}  // namespace

std::vector<std::vector<std::string>> Migrations(TDialect dialect) {
  const bool pg = dialect == TDialect::Postgres;
  const std::string id = pg ? "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY";
  return {
      // 1: every result, and each name's best for the all-time table. The table of
      // bests is kept with every insert so that the games page reads 100 rows of an
      // index however many results are stored.
      {
          "CREATE TABLE results (id " + id +
              ", record TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score INTEGER NOT NULL, created_at BIGINT NOT NULL)",
          "CREATE INDEX results_name_score ON results (name, score DESC, created_at)",
          "CREATE TABLE best (name TEXT PRIMARY KEY, score INTEGER NOT NULL, created_at BIGINT NOT NULL, "
          "result_id BIGINT NOT NULL)",
          "CREATE INDEX best_rank ON best (score DESC, created_at, name)",
      },
      // 2: how many names have their best in each band of 256 points, so that a rank
      // is a sum over the bands above plus a count inside one band, not a count over
      // every name.
      {
          "CREATE TABLE rank_buckets (bucket BIGINT PRIMARY KEY, names BIGINT NOT NULL)",
          "INSERT INTO rank_buckets (bucket, names) SELECT CASE WHEN score >= 0 THEN score / 256 "
          "ELSE -((255 - CAST(score AS BIGINT)) / 256) END, COUNT(*) FROM best GROUP BY 1",
      },
      // 3: how many names have their best at each score, so that the count inside a
      // band sums at most 255 rows however many names share the band. PostgreSQL also
      // gets the function that stores a batch of results in one statement (one round
      // trip and one commit whatever its size); SQLite runs the same steps from the
      // server (server/store_common.h).
      pg ? std::vector<std::string>{kScoreCounts, kFillScoreCounts, kPgBandFunction, kPgAddFunction}
         : std::vector<std::string>{kScoreCounts, kFillScoreCounts},
      // 4: PostgreSQL keeps a table's rows in the order they came, so the up to 255
      // counts a rank sums inside a band lay scattered over as many pages (143 pages
      // for 207 rows at a million results; 3 ms a rank). The counts go in score order
      // with room left on each page, so that a count's updates stay on its page (HOT)
      // and a band is a page or two. An empty table is left alone: clustering it
      // would record it as known to be empty, and the plans made from that while it
      // fills made a new database's writes three times slower. SQLite keeps the
      // table in score order already (INTEGER PRIMARY KEY).
      pg ? std::vector<std::string>{"ALTER TABLE score_counts SET (fillfactor = 50)",
                                    "DO $$ BEGIN IF EXISTS (SELECT 1 FROM score_counts) THEN "
                                    "CLUSTER score_counts USING score_counts_pkey; END IF; END $$"}
         : std::vector<std::string>{},
      // 5: the replays sent for results. A result with a proven replay is shown as
      // proven; the others keep why they are not (for the admin). The same bytes twice
      // for one result are one row; the checkers find their work through a partial
      // index that holds only the replays not checked yet.
      {
          "CREATE TABLE replays (id " + id + ", result_id BIGINT NOT NULL, body " + (pg ? "BYTEA" : "BLOB") +
              " NOT NULL, digest TEXT NOT NULL, bytes BIGINT NOT NULL, state INTEGER NOT NULL, reason TEXT NOT NULL, "
              "frames BIGINT NOT NULL, created_at BIGINT NOT NULL, checked_at BIGINT NOT NULL)",
          "CREATE UNIQUE INDEX replays_result ON replays (result_id, digest)",
          "CREATE INDEX replays_to_check ON replays (id) WHERE state IN (0, 3)",
      },
      // 6: whose claim a replay is under, so that only that checker stores its verdict
      // (one whose claim ran out may still be playing it when another takes it over).
      {"ALTER TABLE replays ADD COLUMN claim BIGINT NOT NULL DEFAULT 0"},
      // 7: the table's order holds each best's result too, so that the first page is
      // read from the index alone, not from a row of the table per line; its proven
      // marks still look up the replays of each line's result (their state is not in
      // this index).
      {"DROP INDEX best_rank", pg ? "CREATE INDEX best_rank ON best (score DESC, created_at, name) INCLUDE (result_id)"
                                  : "CREATE INDEX best_rank ON best (score DESC, created_at, name, result_id)"},
  };
}

void Migrate(TDialect dialect, int have, const std::function<void(const std::string&)>& exec,
             const std::function<void(int)>& record) {
  const auto all = Migrations(dialect);
  if (have > static_cast<int>(all.size()))
    throw TStoreError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                      std::to_string(all.size()) + "; use a newer zelvorn-server");
  for (size_t v = static_cast<size_t>(have); v < all.size(); ++v) {
    for (const std::string& sql : all[v]) exec(sql);
    record(static_cast<int>(v + 1));
  }
}

}  // namespace zv::server
