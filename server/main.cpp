// zelvorn-server: takes the results Zelvorn sends and serves the games page.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "max_score.h"
#include "server/app.h"
#include "server/levels.h"
#include "server/options.h"
#include "server/pages.h"
#include "server/store.h"
#include "platform/zstream.h"
#include "replay/format.h"

namespace {

using namespace zv::server;

// An id or count: 1 to 18 digits.
bool Id(const std::string& s, int64_t& out) {
  // Any 18-digit number fits an int64_t, whose largest value has 19 digits, so std::stoll cannot
  // overflow here; the empty string, on which it would throw, is refused first. A sign or a space
  // fails too, and `out` keeps its old value on failure.
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoll(s);
  return true;
}

// The cast cuts off the fraction, so the added 0.5 makes it round to the nearest millisecond:
// 0.0015 s gives 1.5 + 0.5 = 2 ms.
int StatementMs(const TServerOptions& o) { return static_cast<int>(o.StatementSeconds * 1000 + 0.5); }

// The result is the process's exit status: 0 when done, 1 when the database or the thing named was
// not found, 2 for a command or number it cannot read. Exceptions pass through to main, which
// prints them and returns 1.
int Admin(const TServerCommand& c) {
  const std::vector<std::string>& a = c.AdminArgs;
  // The server creates a missing SQLite file; admin never does (a mistyped name would
  // otherwise show an empty table as if every result were gone).
  const std::string& db = c.Options.Database;
  // A PostgreSQL address is no path, so only other names are looked up in the file system.
  if (!IsPostgresAddress(db) && !std::filesystem::exists(db)) {
    std::fprintf(stderr, "zelvorn-server admin: there is no database %s\n", db.c_str());
    return 1;
  }
  // The store is opened before the command is looked at, so even a mistyped command needs a
  // database that opens.
  auto store = OpenStore(db, 1, StatementMs(c.Options));
  if (!a.empty() && a[0] == "list" && a.size() <= 2) {
    int64_t n = 20;
    if (a.size() == 2 && (a[1].empty() || a[1].size() > 9 || a[1].find_first_not_of("0123456789") != std::string::npos)) {
      std::fprintf(stderr, "zelvorn-server admin list: N must be a number\n");
      return 2;
    }
    if (a.size() == 2) n = std::stoll(a[1]);
    for (const TStoredResult& r : store->Latest(n))
      std::printf("%lld\t%d\t%s\t%s\n", static_cast<long long>(r.Id), r.Score, FormatTime(r.At).c_str(), r.Name.c_str());
    return 0;
  }
  if (a.size() == 2 && a[0] == "remove-result") {
    if (a[1].empty() || a[1].size() > 18 || a[1].find_first_not_of("0123456789") != std::string::npos) {
      std::fprintf(stderr, "zelvorn-server admin remove-result: ID must be a number\n");
      return 2;
    }
    if (!store->RemoveResult(std::stoll(a[1]))) {
      std::fprintf(stderr, "zelvorn-server: no result has the id %s\n", a[1].c_str());
      return 1;
    }
    std::printf("removed result %s\n", a[1].c_str());
    return 0;
  }
  if (a.size() == 2 && a[0] == "remove-name") {
    // When no result has the name, the line still prints with 0, but the exit status is 1, so a
    // script can tell.
    const int64_t n = store->RemoveName(a[1]);
    std::printf("removed %lld results of \"%s\"\n", static_cast<long long>(n), a[1].c_str());
    return n > 0 ? 0 : 1;
  }
  if (!a.empty() && a[0] == "replays" && a.size() <= 2) {
    // Stays 20 when no N is given, as Id is then not called.
    int64_t n = 20;
    if (a.size() == 2 && !Id(a[1], n)) {
      std::fprintf(stderr, "zelvorn-server admin replays: N must be a number\n");
      return 2;
    }
    for (const TReplayInfo& r : store->LatestReplays(n))
      std::printf("%lld\tresult %lld\t%s\t%lld frames\t%d\t%s\t%s\n", static_cast<long long>(r.Id),
                  static_cast<long long>(r.Result), ReplayStateName(r.State), static_cast<long long>(r.Frames), r.Score,
                  r.Name.c_str(), r.Reason.c_str());
    return 0;
  }
  if (a.size() == 2 && (a[0] == "replay" || a[0] == "remove-replay")) {
    int64_t id = 0;
    if (!Id(a[1], id)) {
      std::fprintf(stderr, "zelvorn-server admin %s: ID must be a number\n", a[0].c_str());
      return 2;
    }
    if (a[0] == "remove-replay") {
      if (!store->RemoveReplay(id)) {
        std::fprintf(stderr, "zelvorn-server: no replay has the id %s\n", a[1].c_str());
        return 1;
      }
      std::printf("removed replay %s\n", a[1].c_str());
      return 0;
    }
    const std::optional<std::string> body = store->ReplayBody(id);
    if (!body) {
      std::fprintf(stderr, "zelvorn-server: no replay has the id %s\n", a[1].c_str());
      return 1;
    }
    // As it was sent: a replay that does not inflate is named, not printed.
    const std::vector<uint8_t> text =
        zv::Inflate({reinterpret_cast<const uint8_t*>(body->data()), body->size()}, zv::kMaxReplayFileBytes, "replay " + a[1]);
    // The length is passed explicitly, so a zero byte in the replay does not end the output as it
    // would with printf.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (a.size() == 1 && a[0] == "tidy") {
    for (const std::string& line : store->Tidy()) std::printf("%s\n", line.c_str());
    return 0;
  }
  // Also reached by a known command with the wrong number of arguments, such as remove-result
  // without an ID.
  std::fprintf(stderr,
               "zelvorn-server admin: use list [N], remove-result ID, remove-name NAME, replays [N], replay ID, "
               "remove-replay ID or tidy (see --help)\n");
  return 2;
}

// The calling thread spends the server's life in Run, while a second thread waits for the signals
// and calls Stop. The signals are blocked before the store is opened and before any thread is
// started here, since a thread takes its mask from the one that creates it.
int Serve(const TServerOptions& options) {
  // SIGTERM and SIGINT go to one thread that stops the server; every other thread
  // (the workers are started later and inherit the mask) never sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // sigwait needs the signals blocked. One that arrives before the waiter runs stays pending and
  // is picked up then, so a stop during start-up is not lost.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed would otherwise end the whole process; ignored,
  // the write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);

  TResultServer server(options, OpenStore(options.Database, options.Workers, StatementMs(options)));
  // Done before the waiter starts: if Bind throws, no joinable std::thread is destroyed on the way
  // out, which would call std::terminate.
  const int port = server.Bind();
  std::fprintf(stderr, "zelvorn-server %s listening on http://%s:%d (database schema %d)\n", ZELVORN_VERSION,
               options.Host.find(':') != std::string::npos ? ("[" + options.Host + "]").c_str() : options.Host.c_str(), port,
               LatestSchemaVersion());  // the store opened: migrated, or refused when newer
  std::fflush(stderr);
  // Shared by both threads: set once Run has returned, it tells the waiter that a signal or an
  // overrun deadline no longer matters.
  std::atomic<bool> served{false};
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (served) return;  // woken by Run returning on its own
    std::fprintf(stderr, "zelvorn-server: %s, finishing the requests in hand (at most %g s)\n",
                 sig == SIGTERM ? "SIGTERM" : "SIGINT", options.DrainSeconds);
    server.Stop();
    // A second signal, or handlers still busy well past the drain (a database that
    // hangs), end the process without waiting further.
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int64_t>(options.DrainSeconds * 1000) + 5000);
    // Each wait lasts at most 100 ms, so the deadline is checked about ten times a second. With a
    // drain of 5 s it is 5000 + 5000 = 10000 ms after Stop returned.
    while (!served) {
      const timespec tick{0, 100 * 1000 * 1000};
      // The SIGTERM sent below after Run returns can land here too; testing `served` again keeps
      // it from counting as a second signal.
      if (sigtimedwait(&stopSignals, nullptr, &tick) > 0 && !served) {
        std::fprintf(stderr, "zelvorn-server: second signal, exiting at once\n");
        RemoveTempFoldersNow();
        std::_Exit(1);
      }
      if (!served && std::chrono::steady_clock::now() > giveUp) {
        std::fprintf(stderr, "zelvorn-server: requests still running after the drain, exiting\n");
        RemoveTempFoldersNow();
        std::_Exit(1);
      }
    }
  });
  server.Run();
  // Must come before the signal below: a waiter woken with this still false would report a SIGTERM
  // nobody sent and call Stop.
  served = true;
  // Run returned without a signal (the socket failed): wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  // The waiter uses this function's locals by reference, so it has to end before they go.
  waiter.join();
  std::fprintf(stderr, "zelvorn-server: stopped\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const TServerCommand c = ParseServerCommand(std::vector<std::string>(argv + 1, argv + argc), ZELVORN_DEFAULT_MAX_SCORE);
  try {
    switch (c.Action) {
      case TServerAction::Help: std::fputs(ServerUsage().c_str(), stdout); return 0;
      case TServerAction::Version: std::printf("zelvorn-server %s\n", ZELVORN_VERSION); return 0;
      case TServerAction::Error:
        std::fprintf(stderr, "zelvorn-server: %s (see --help)\n", c.Error.c_str());
        return 2;
      case TServerAction::Admin: return Admin(c);
      case TServerAction::Serve: return Serve(c.Options);
    }
  } catch (const std::exception& e) {
    // Failures thrown while opening the store, binding the port or inflating a replay end here as
    // one line on stderr.
    std::fprintf(stderr, "zelvorn-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
