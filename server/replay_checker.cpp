#include "server/replay_checker.h"

#include <cstdio>
#include <random>

namespace zv::server {
namespace {

// Claim numbers drawn from 128 bits of the system's randomness: two checkers (two
// servers on one database) never share one.
std::mt19937_64 SeededClaims() {
  std::random_device rd;
  std::seed_seq seed{rd(), rd(), rd(), rd()};
  return std::mt19937_64(seed);
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

TReplayChecker::TReplayChecker(TScoreStore& store, TCheckFunction check, TCheckerOptions options)
    : Store(store), Check(std::move(check)), Options(options), Claims(SeededClaims()) {
  if (Options.Threads < 1) Options.Threads = 1;
  if (Options.QueueLimit < 1) Options.QueueLimit = 1;
  for (int i = 0; i < Options.Threads; ++i) Threads.emplace_back([this] { Work(); });
  SweepDue = true;  // replays a stopped server left waiting are checked now
  Sweeper = std::thread([this] { SweepLoop(); });
}

TReplayChecker::~TReplayChecker() {
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Stopping = true;
  }
  Ready.notify_all();
  SweepWake.notify_all();
  Sweeper.join();
  for (std::thread& t : Threads) t.join();
}

bool TReplayChecker::Push(int64_t id) {
  if (Held.count(id)) return true;
  if (Queue.size() >= static_cast<size_t>(Options.QueueLimit)) return false;
  Queue.push_back(id);
  Held.insert(id);
  Ready.notify_one();
  return true;
}

bool TReplayChecker::Offer(int64_t id) {
  std::lock_guard<std::mutex> lock(Mutex);
  if (Stopping) return false;
  const bool queued = Push(id);
  if (!queued) SweepDue = true;  // the sweep picks it up once there is room
  return queued;
}

void TReplayChecker::SweepLoop() {
  std::unique_lock<std::mutex> lock(Mutex);
  while (!Stopping) {
    const size_t limit = static_cast<size_t>(Options.QueueLimit);
    SweepWake.wait_for(lock, Options.Sweep, [&] { return Stopping || (SweepDue && Queue.size() < limit); });
    if (Stopping) break;
    const size_t room = limit - std::min(Queue.size(), limit);
    if (room == 0) continue;
    SweepDue = false;
    // More than there is room for by those held here: the list may name them too.
    const auto want = static_cast<int64_t>(room + Held.size());
    lock.unlock();
    std::vector<int64_t> ids;
    try {
      ids = Store.ReplaysToCheck(want, Now() - Options.StaleSeconds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "replay checker: cannot list the replays to check: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "replay checker: cannot list the replays to check: unknown error\n");
    }
    lock.lock();
    bool full = false;
    for (int64_t id : ids)
      if (!Push(id)) {
        full = true;
        break;
      }
    if (full) SweepDue = true;  // more wait: sweep again as soon as there is room
    Idle.notify_all();
  }
}

void TReplayChecker::Work() {
  for (;;) {
    int64_t id = 0;
    {
      std::unique_lock<std::mutex> lock(Mutex);
      Ready.wait(lock, [&] { return Stopping || !Queue.empty(); });
      if (Stopping) return;
      id = Queue.front();
      Queue.pop_front();
      ++Busy;
      if (SweepDue) SweepWake.notify_one();  // room again for replays that wait in the database
    }
    CheckOne(id);
    {
      std::lock_guard<std::mutex> lock(Mutex);
      --Busy;
      Held.erase(id);
    }
    Idle.notify_all();
  }
}

int64_t TReplayChecker::NewClaim() {
  std::lock_guard<std::mutex> lock(Mutex);
  // Positive and never 0 (the column's value before any claim).
  return static_cast<int64_t>(Claims() >> 2) + 1;
}

void TReplayChecker::CheckOne(int64_t id) {
  try {
    const int64_t now = Now(), claim = NewClaim();
    if (!Store.ClaimReplay(id, claim, now, now - Options.StaleSeconds)) return;  // decided, or another server has it
    const std::optional<TReplayInfo> info = Store.ReplayInfo(id);
    const std::optional<std::string> body = info ? Store.ReplayBody(id) : std::nullopt;
    if (!info || !body) return;  // removed meanwhile
    TReplayVerdict v;
    try {
      v = Check(*body, *info, Stopping);
    } catch (const std::exception& e) {
      v = {TReplayState::Unproven, std::string("the checker failed: ") + e.what(), 0};
    } catch (...) {
      // Whatever was thrown, the replay proved nothing, and the thread goes on.
      std::fprintf(stderr, "replay checker: replay %lld: the check failed with an unknown error\n",
                   static_cast<long long>(id));
      v = {TReplayState::Unproven, "the checker failed with an unknown error", 0};
    }
    if (v.State == TReplayState::Waiting) {
      Store.FinishReplay(id, claim, TReplayState::Waiting, "", 0, 0);  // checked again at the next start
      return;
    }
    if (!Store.FinishReplay(id, claim, v.State, v.State == TReplayState::Proven ? "" : v.Reason, v.Frames, Now())) {
      std::fprintf(stderr, "replay checker: replay %lld was taken over by another checker; its verdict stands\n",
                   static_cast<long long>(id));
      return;
    }
    ++CheckedCount;
  } catch (const std::exception& e) {
    // The database failed: the claim runs out and the replay is checked again later.
    std::fprintf(stderr, "replay checker: replay %lld: %s\n", static_cast<long long>(id), e.what());
  } catch (...) {
    std::fprintf(stderr, "replay checker: replay %lld: unknown error\n", static_cast<long long>(id));
  }
}

bool TReplayChecker::WaitIdle(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(Mutex);
      if (!Idle.wait_until(lock, until, [&] { return Queue.empty() && Busy == 0; })) return false;
    }
    if (Store.CountReplaysToCheck() == 0) return true;
    {
      std::lock_guard<std::mutex> lock(Mutex);
      SweepDue = true;
    }
    SweepWake.notify_one();
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zv::server
