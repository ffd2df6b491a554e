// Group commit: concurrent submissions share transactions, each caller gets the
// answer for its own result, and a batch that fails costs only the result that broke it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "server/group_commit.h"

namespace zv::server {
namespace {

// Answers each result with its score as id; a record named "bad" makes its whole
// batch fail, as a database error rolls back a transaction.
class TFakeStore : public TScoreStore {
 public:
  std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a commit takes a while
    std::lock_guard<std::mutex> lock(Mutex);
    LargestBatch = std::max(LargestBatch, batch.size());
    std::vector<TAddOutcome> out;
    for (const TNewResult& r : batch) {
      if (r.Record == "bad") throw TStoreError("database: refused");
      out.push_back({Stored.insert(r.Record).second, r.Score, r.Score, 1});
    }
    return out;
  }
  std::vector<TTableRow> Top(int64_t, int64_t) override { return {}; }
  std::vector<TStoredResult> Latest(int64_t) override { return {}; }
  int64_t CountResults() override { return static_cast<int64_t>(Stored.size()); }
  int64_t CountNames() override { return 0; }
  bool RemoveResult(int64_t) override { return false; }
  int64_t RemoveName(const std::string&) override { return 0; }
  int SchemaVersion() override { return 0; }
  std::vector<std::string> Tidy() override { return {}; }
  void Ping() override {}
  void AddMany(const std::vector<TStoredResult>&, const std::string&) override {}
  TAddReplayOutcome AddReplay(int64_t, const std::string&, const std::string&, int64_t) override { return {}; }
  int64_t CountReplaysOf(int64_t) override { return 0; }
  int64_t ProvenReplayOf(int64_t) override { return 0; }
  std::optional<TReplayInfo> ReplayInfo(int64_t) override { return std::nullopt; }
  std::optional<std::string> ReplayBody(int64_t) override { return std::nullopt; }
  std::vector<int64_t> ReplaysToCheck(int64_t, int64_t) override { return {}; }
  bool ClaimReplay(int64_t, int64_t, int64_t, int64_t) override { return false; }
  bool FinishReplay(int64_t, int64_t, TReplayState, const std::string&, int64_t, int64_t) override { return false; }
  std::vector<TReplayInfo> LatestReplays(int64_t) override { return {}; }
  int64_t CountReplaysToCheck() override { return 0; }
  bool RemoveReplay(int64_t) override { return false; }

  std::mutex Mutex;
  std::set<std::string> Stored;
  size_t LargestBatch = 0;
};

TEST(GroupCommit, ConcurrentResultsShareCommitsAndEachGetsItsOwnAnswer) {
  auto fake = std::make_unique<TFakeStore>();
  TFakeStore& inner = *fake;
  TGroupCommitStore store(std::move(fake), 8);
  constexpr int kThreads = 16, kEach = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const int32_t score = t * 1000 + i;
        const TAddOutcome o = store.Add("r" + std::to_string(score), "n", score, 0);
        if (o.Id != score || !o.Inserted) ++wrong;
      }
    });
  for (std::thread& t : ts) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(inner.Stored.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_LT(store.Transactions(), kThreads * kEach);  // results were gathered
  EXPECT_LE(inner.LargestBatch, 8u);                  // never more than the cap
}

TEST(GroupCommit, AFailedBatchIsRetriedResultByResult) {
  auto fake = std::make_unique<TFakeStore>();
  TFakeStore& inner = *fake;
  TGroupCommitStore store(std::move(fake));
  std::atomic<int> failed{0}, ok{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 12; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const bool bad = t == 0 && i % 4 == 0;
        try {
          store.Add(bad ? "bad" : "r" + std::to_string(t * 100 + i), "n", t * 100 + i, 0);
          ++ok;
        } catch (const TStoreError&) {
          failed += bad ? 1 : 1000;  // a good result must never fail
        }
      }
    });
  for (std::thread& t : ts) t.join();
  EXPECT_EQ(failed, 5);
  EXPECT_EQ(ok, 12 * 20 - 5);
  EXPECT_EQ(inner.Stored.size(), static_cast<size_t>(12 * 20 - 5));
}

}  // namespace
}  // namespace zv::server
