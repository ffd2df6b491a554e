/*
 * Refills a client's bucket by the time since its last request, then takes one token or refuses,
 * with the table of buckets under one mutex.
 */
#include "server/rate_limit.h"

#include <algorithm>

namespace zv::server {

bool TRateLimiter::Allow(const std::string& client, TClock::time_point now) {
  if (Rate <= 0) return true;
  std::lock_guard<std::mutex> lock(Mutex);
  // Now and then forget the clients whose bucket has filled up again.
  if (Buckets.size() > 4096 && now - LastSweep > std::chrono::seconds(10)) {
    LastSweep = now;
    for (auto it = Buckets.begin(); it != Buckets.end();) {
      const double t = std::chrono::duration<double>(now - it->second.Last).count();
      // Dropping a full bucket changes no answer, since a new one starts full.
      it = it->second.Tokens + t * Rate >= Burst ? Buckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = Buckets.try_emplace(client, TBucket{Burst, now});
  TBucket& b = it->second;
  if (!fresh) {
    const double t = std::chrono::duration<double>(now - b.Last).count();
    // With rate 5 and burst 30, 2 tokens become 17 after 3 seconds, and 30 instead of 52 after 10.
    b.Tokens = std::min(Burst, b.Tokens + t * Rate);
    b.Last = now;
  }
  if (b.Tokens < 1) return false;
  b.Tokens -= 1;
  return true;
}

}  // namespace zv::server
