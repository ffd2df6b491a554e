#pragma once
// The checking of uploaded replays, off the request threads: a fixed number of
// threads take replay ids from a bounded queue, claim each in the database, play it
// again (the check function) and store the verdict. A request only stores the replay
// and offers its id; when the queue is full the replay simply waits in the database,
// and a sweep (every few seconds, and at start-up: replays left waiting by a stopped
// server) brings waiting replays into the queue as room comes. So no client can fill
// the checkers' memory, and no upload is lost to a busy server.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"

namespace zv::server {

// What checking one replay found.
struct TReplayVerdict {
  TReplayState State = TReplayState::Unproven;  // Proven or Unproven; Waiting: not decided (stopped)
  std::string Reason;  // why it is unproven, one line for the admin
  int64_t Frames = 0;  // frames played
};

// Plays a stored replay again against its result. `stop` turns true when the server
// stops: the function then returns soon with the state Waiting.
using TCheckFunction =
    std::function<TReplayVerdict(const std::string& body, const TReplayInfo& info, const std::atomic<bool>& stop)>;

struct TCheckerOptions {
  int Threads = 1;                         // replays checked at once (one core each)
  int QueueLimit = 32;                     // ids waiting in memory for a thread
  std::chrono::milliseconds Sweep{5000};   // how often the database is searched for waiting replays
  int64_t StaleSeconds = 600;              // a claim older than this is taken over (its checker went away)
};

class TReplayChecker {
 public:
  TReplayChecker(TScoreStore& store, TCheckFunction check, TCheckerOptions options);
  // Stops the threads; a check in hand is told to stop and its replay left waiting.
  ~TReplayChecker();
  TReplayChecker(const TReplayChecker&) = delete;
  TReplayChecker& operator=(const TReplayChecker&) = delete;

  // A replay just stored: queued when there is room, else the sweep finds it later.
  // Returns whether it was queued.
  bool Offer(int64_t id);
  // Until no replay is queued or being checked and the database has none waiting
  // (tests and the benchmark); false on timeout.
  bool WaitIdle(std::chrono::milliseconds timeout);
  int64_t Checked() const { return CheckedCount; }

 private:
  void Work();
  void SweepLoop();
  void CheckOne(int64_t id);
  bool Push(int64_t id);  // with Mutex held
  int64_t NewClaim();     // a claim number of this checker's, unlike any other's

  TScoreStore& Store;
  TCheckFunction Check;
  TCheckerOptions Options;
  std::atomic<bool> Stopping{false};
  std::atomic<int64_t> CheckedCount{0};
  std::mutex Mutex;
  std::condition_variable Ready, Idle, SweepWake;
  std::deque<int64_t> Queue;
  std::set<int64_t> Held;  // queued or being checked here
  int Busy = 0;
  bool SweepDue = false;
  std::mt19937_64 Claims;  // guarded by Mutex
  std::vector<std::thread> Threads;
  std::thread Sweeper;
};

}  // namespace zv::server
