#pragma once
// The schema, as a list of migrations: migration n (from 1) brings a database from
// version n - 1 to n. Both stores run the same list in their own dialect; a database
// records its version in schema_version and gets only the migrations it lacks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::server {

enum class TDialect { Sqlite, Postgres };

// The band of rank_buckets a score falls in: floor(score / 256).
constexpr int64_t kRankBand = 256;
constexpr int64_t RankBucket(int64_t score) { return score >= 0 ? score / kRankBand : -((kRankBand - 1 - score) / kRankBand); }

// Each migration is a list of statements run in one transaction.
std::vector<std::vector<std::string>> Migrations(TDialect dialect);

// Brings a database at version `have` up to date, inside the caller's transaction:
// `exec` runs a statement, `record` notes a version reached. A database newer than
// this server is refused (TStoreError) and left as it is.
void Migrate(TDialect dialect, int have, const std::function<void(const std::string&)>& exec,
             const std::function<void(int)>& record);

}  // namespace zv::server
