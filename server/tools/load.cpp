// zelvorn-server-load: load from a process of its own against running servers, so that
// the servers, their database and the load can each be given cores of their own
// (taskset) and measured apart.
//   zelvorn-server-load --ports P[,P...] [--clients N] [--seconds S] [--path PATH | --submit PREFIX]
//     N clients with keep-alive, spread over the ports, for S seconds after a warm-up of
//     half a second; prints answers per second and p50/p99 latency. --submit sends new
//     results named PREFIX-n instead of reading PATH (default: the games page).
//   zelvorn-server-load --fill ROWS --database DB
//     stores results up to ROWS in DB, as the benchmark does, and ends.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"
#include "server/tools/fill.h"
#include "web/record.h"

namespace {

using TClock = std::chrono::steady_clock;

std::vector<int> Ports(const std::string& list) {
  std::vector<int> out;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    out.push_back(std::stoi(list.substr(at, comma - at)));
    at = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ports, path = std::string(zv::kGamesPageRoute) + "?" + zv::kGamesPageQuery, submit, database;
  int clients = 8;
  double seconds = 3;
  int64_t fill = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--ports") ports = v;
    else if (a == "--clients") clients = std::stoi(v);
    else if (a == "--seconds") seconds = std::stod(v);
    else if (a == "--path") path = v;
    else if (a == "--submit") submit = v;
    else if (a == "--fill") fill = std::stoll(v);
    else if (a == "--database") database = v;
    else {
      std::fprintf(stderr, "zelvorn-server-load: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  try {
    if (fill >= 0) {
      const auto store = zv::server::OpenStore(database, 1);
      zv::server::FillResults(*store, fill);
      std::printf("stored results: %lld\n", static_cast<long long>(store->CountResults()));
      return 0;
    }
    const std::vector<int> to = Ports(ports);
    if (to.empty()) throw std::runtime_error("no --ports");
    const auto start = TClock::now() + std::chrono::milliseconds(500);
    const auto end = start + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
    std::vector<double> all;
    std::atomic<int> failed{0};
    std::atomic<int64_t> next{0};
    std::mutex m;
    std::vector<std::thread> ts;
    for (int c = 0; c < clients; ++c)
      ts.emplace_back([&, c] {
        httplib::Client cl("127.0.0.1", to[static_cast<size_t>(c) % to.size()]);
        cl.set_keep_alive(true);
        cl.set_tcp_nodelay(true);
        std::vector<double> mine;
        for (;;) {
          const auto t0 = TClock::now();
          if (t0 >= end) break;
          const std::string target =
              submit.empty() ? path
                             : std::string(zv::kResultRoute) + "?e=" +
                                   zv::ScrambleResult(zv::ResultRecord(submit + "-" + std::to_string(next++), 1 + next % 50000));
          auto r = cl.Get(target);
          const bool ok = r && r->status == 200;
          if (t0 < start) continue;  // the warm-up
          if (!ok) ++failed;
          mine.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
        }
        std::lock_guard<std::mutex> lock(m);
        all.insert(all.end(), mine.begin(), mine.end());
      });
    for (auto& t : ts) t.join();
    std::sort(all.begin(), all.end());
    if (all.empty()) throw std::runtime_error("no answers");
    std::printf("%s, %d clients over %zu port(s): %.0f/s p50 %.3f ms p99 %.3f ms%s\n",
                submit.empty() ? path.c_str() : "submissions", clients, to.size(), static_cast<double>(all.size()) / seconds,
                all[all.size() / 2], all[std::min(all.size() - 1, all.size() * 99 / 100)],
                failed ? ("  (" + std::to_string(failed.load()) + " failed!)").c_str() : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelvorn-server-load: %s\n", e.what());
    return 1;
  }
  return 0;
}
