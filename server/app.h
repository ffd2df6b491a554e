#pragma once
// The routes of zelvorn-server over its HTTP layer (server/http.h): the result, the
// games page, the JSON list, the pictures, the browser version, the replays; the rate
// limit.
#include <cstdint>
#include <memory>
#include <string>

#include "server/http.h"
#include "server/options.h"
#include "server/rate_limit.h"
#include "server/replay_checker.h"
#include "server/replays.h"
#include "server/store.h"

namespace zv::server {

// After F2 the game sends its result itself and then opens the browser at the same
// address, so the browser's request is the same record once more: within this many
// seconds of the record's first arrival (as the database holds it, so whichever
// instance took it) it is shown the page of that arrival, with its rank, not told that
// the result had been sent before.
inline constexpr int64_t kRepeatShownAsFirstSeconds = 600;

class TResultServer {
 public:
  // `check` plays replays again; empty: the game's own check on the options' levels.
  TResultServer(TServerOptions options, std::unique_ptr<TScoreStore> store, TCheckFunction check = {});
  ~TResultServer();
  // Binds the listening socket; returns the port (useful with port 0). Throws on failure.
  int Bind();
  // Serves until Stop; returns once the requests in hand are answered (or the drain
  // bound has passed) and every handler has returned.
  void Run();
  // Safe from any thread (the signal thread): no new connections, idle ones close.
  void Stop();
  TScoreStore& Store() { return *Scores; }
  // Null with --checkers 0.
  TReplayChecker* Checker() { return Checking.get(); }

 private:
  void Routes();
  // A route that reads or writes the store: the database down or its disk full is
  // answered 503 (with Retry-After) or 507 and logged, not 500.
  THttpHandler WithStore(THttpHandler handler);
  void Submit(const THttpRequest& req, THttpResponse& res);
  void Games(const THttpRequest& req, THttpResponse& res);
  void Api(const THttpRequest& req, THttpResponse& res);
  void Play(const THttpRequest& req, THttpResponse& res);
  void Send(THttpResponse& res, const THttpAnswer& answer);
  void Refuse(THttpResponse& res, int status, const std::string& title, const std::string& message);
  std::string Client(const THttpRequest& req) const;

  TServerOptions Options;
  std::unique_ptr<TScoreStore> Scores;
  TRateLimiter Limiter;
  std::unique_ptr<TReplayChecker> Checking;  // after the store, which it uses
  std::unique_ptr<TReplayService> Replays;
  THttpServer Http;
};

// THttpLimits from the command line's settings.
THttpLimits HttpLimits(const TServerOptions& options);

}  // namespace zv::server
