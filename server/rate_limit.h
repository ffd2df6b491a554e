#pragma once
// A token bucket per client address: a client may send `burst` requests at once and
// `rate` a second on average. Buckets of clients that went quiet are dropped, so the
// table stays small whatever the number of clients.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::server {

class TRateLimiter {
 public:
  using TClock = std::chrono::steady_clock;
  TRateLimiter(double rate, double burst) : Rate(rate), Burst(burst) {}
  // True when the request may go on; false: too many (answer 429).
  bool Allow(const std::string& client, TClock::time_point now = TClock::now());
  bool Enabled() const { return Rate > 0; }

 private:
  struct TBucket {
    double Tokens;
    TClock::time_point Last;
  };
  double Rate, Burst;
  std::mutex Mutex;
  std::unordered_map<std::string, TBucket> Buckets;
  TClock::time_point LastSweep{};
};

}  // namespace zv::server
