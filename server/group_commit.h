#pragma once
// Group commit: results that arrive while a transaction is being written wait and go
// together into the next one. A commit is the costly part of a submission (a WAL
// write; with PostgreSQL also a round trip and a flush), so under load many results
// share one, and nobody is answered before the transaction holding their result has
// committed. No thread of its own: the first waiting caller writes the batch for all.
// While results keep coming together (the last batch held more than one), the writer
// lingers a moment before it takes the queue, as PostgreSQL's commit_delay does: on a
// busy server the results arriving meanwhile share the commit, and a lone result on a
// quiet server is written at once.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "server/store.h"

namespace zv::server {

class TGroupCommitStore : public TScoreStore {
 public:
  // `maxBatch`: the most results in one transaction; `linger`: how long a writer waits
  // for more results while they come together.
  explicit TGroupCommitStore(std::unique_ptr<TScoreStore> inner, size_t maxBatch = 64,
                             std::chrono::microseconds linger = std::chrono::microseconds(250));

  TAddOutcome Add(const std::string& record, const std::string& name, int32_t score, int64_t at) override;
  std::vector<TAddOutcome> AddBatch(const std::vector<TNewResult>& batch) override { return Inner->AddBatch(batch); }
  std::vector<TTableRow> Top(int64_t limit, int64_t offset) override { return Inner->Top(limit, offset); }
  std::vector<TStoredResult> Latest(int64_t limit) override { return Inner->Latest(limit); }
  int64_t CountResults() override { return Inner->CountResults(); }
  int64_t CountNames() override { return Inner->CountNames(); }
  bool RemoveResult(int64_t id) override { return Inner->RemoveResult(id); }
  int64_t RemoveName(const std::string& name) override { return Inner->RemoveName(name); }
  int SchemaVersion() override { return Inner->SchemaVersion(); }
  std::vector<std::string> Tidy() override { return Inner->Tidy(); }
  void Ping() override { Inner->Ping(); }
  void AddMany(const std::vector<TStoredResult>& rows, const std::string& recordPrefix) override {
    Inner->AddMany(rows, recordPrefix);
  }

  TAddReplayOutcome AddReplay(int64_t result, const std::string& body, const std::string& digest, int64_t at) override {
    return Inner->AddReplay(result, body, digest, at);
  }
  int64_t CountReplaysOf(int64_t result) override { return Inner->CountReplaysOf(result); }
  int64_t ProvenReplayOf(int64_t result) override { return Inner->ProvenReplayOf(result); }
  std::optional<TReplayInfo> ReplayInfo(int64_t id) override { return Inner->ReplayInfo(id); }
  std::optional<std::string> ReplayBody(int64_t id) override { return Inner->ReplayBody(id); }
  std::vector<int64_t> ReplaysToCheck(int64_t limit, int64_t staleBefore) override {
    return Inner->ReplaysToCheck(limit, staleBefore);
  }
  bool ClaimReplay(int64_t id, int64_t claim, int64_t now, int64_t staleBefore) override {
    return Inner->ClaimReplay(id, claim, now, staleBefore);
  }
  bool FinishReplay(int64_t id, int64_t claim, TReplayState state, const std::string& reason, int64_t frames,
                    int64_t at) override {
    return Inner->FinishReplay(id, claim, state, reason, frames, at);
  }
  std::vector<TReplayInfo> LatestReplays(int64_t limit) override { return Inner->LatestReplays(limit); }
  int64_t CountReplaysToCheck() override { return Inner->CountReplaysToCheck(); }
  bool RemoveReplay(int64_t id) override { return Inner->RemoveReplay(id); }

  // How many transactions the submissions took so far (for tests and figures).
  int64_t Transactions() const;

 private:
  struct TWaiter {
    std::condition_variable Wake;  // its own: finishing a batch wakes only that batch
    const TNewResult* Item = nullptr;
    TAddOutcome Outcome;
    std::exception_ptr Error;
    bool Lead = false;  // this caller writes the next batch
    bool Done = false;
  };
  void Write(const std::vector<TWaiter*>& batch);

  std::unique_ptr<TScoreStore> Inner;
  const size_t MaxBatch;
  const std::chrono::microseconds Linger;
  mutable std::mutex Mutex;
  std::deque<TWaiter*> Queue;  // waiting, oldest first; the leader among them first
  bool Writing = false;        // a leader is at work: newcomers wait
  TWaiter* Lingering = nullptr;  // the leader waiting for the queue to fill
  size_t LastBatch = 0;
  int64_t Commits = 0;
};

}  // namespace zv::server
