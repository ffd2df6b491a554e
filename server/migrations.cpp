#include "server/migrations.h"

namespace zv::server {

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
  };
}

}  // namespace zv::server
