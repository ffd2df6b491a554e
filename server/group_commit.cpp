#include "server/group_commit.h"

#include <algorithm>

namespace zv::server {

TGroupCommitStore::TGroupCommitStore(std::unique_ptr<TScoreStore> inner, size_t maxBatch,
                                     std::chrono::microseconds linger)
    : Inner(std::move(inner)), MaxBatch(std::max<size_t>(1, maxBatch)), Linger(linger) {}

TAddOutcome TGroupCommitStore::Add(const std::string& record, const std::string& name, int32_t score, int64_t at) {
  const TNewResult item{record, name, score, at};
  TWaiter me;
  me.Item = &item;
  std::unique_lock<std::mutex> lock(Mutex);
  Queue.push_back(&me);
  if (Lingering && Queue.size() >= MaxBatch) Lingering->Wake.notify_one();
  if (!Writing) {
    Writing = true;
    me.Lead = true;
  }
  me.Wake.wait(lock, [&] { return me.Done || me.Lead; });
  if (!me.Done) {
    if (LastBatch > 1 && Linger.count() > 0 && Queue.size() < MaxBatch) {
      Lingering = &me;
      me.Wake.wait_for(lock, Linger, [&] { return Queue.size() >= MaxBatch; });
      Lingering = nullptr;
    }
    // The leader is first in the queue: it takes itself and whoever waits behind it.
    const size_t n = std::min(Queue.size(), MaxBatch);
    std::vector<TWaiter*> batch(Queue.begin(), Queue.begin() + static_cast<std::ptrdiff_t>(n));
    Queue.erase(Queue.begin(), Queue.begin() + static_cast<std::ptrdiff_t>(n));
    LastBatch = n;
    lock.unlock();
    Write(batch);
    lock.lock();
    for (TWaiter* w : batch) {
      w->Done = true;
      if (w != &me) w->Wake.notify_one();
    }
    // Whoever waits longest writes the next batch.
    if (Queue.empty()) {
      Writing = false;
    } else {
      Queue.front()->Lead = true;
      Queue.front()->Wake.notify_one();
    }
  }
  if (me.Error) std::rethrow_exception(me.Error);
  return me.Outcome;
}

void TGroupCommitStore::Write(const std::vector<TWaiter*>& batch) {
  std::vector<TNewResult> items;
  items.reserve(batch.size());
  for (const TWaiter* w : batch) items.push_back(*w->Item);
  try {
    const std::vector<TAddOutcome> out = Inner->AddBatch(items);
    for (size_t i = 0; i < batch.size(); ++i) batch[i]->Outcome = out.at(i);
    std::lock_guard<std::mutex> lock(Mutex);
    ++Commits;
    return;
  } catch (...) {
    if (batch.size() == 1) {
      batch[0]->Error = std::current_exception();
      return;
    }
  }
  // The batch failed as a whole (rolled back): each result alone, so that one bad
  // result or a passing fault costs only its own request.
  for (TWaiter* w : batch) {
    try {
      w->Outcome = Inner->AddBatch({*w->Item}).at(0);
      std::lock_guard<std::mutex> lock(Mutex);
      ++Commits;
    } catch (...) {
      w->Error = std::current_exception();
    }
  }
}

int64_t TGroupCommitStore::Transactions() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Commits;
}

}  // namespace zv::server
