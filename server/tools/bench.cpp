// zelvorn-server-bench: figures of one server instance, each against the floor
// measured in the same run (/livez: the HTTP stack alone).
//   zelvorn-server-bench [--database DB] [--seconds S] [--clients N] [--rows N] [--server PATH]
// Reports requests per second, p50/p99 latency and CPU time per request of result
// submissions and of the games page with --rows results stored, each beside /livez
// measured in slices taking turns with it, and the time from starting the server
// program to its first answered request.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <time.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "server/app.h"
#include "server/group_commit.h"
#include "server/store.h"
#include "server/tools/fill.h"
#include "web/record.h"

extern char** environ;

namespace {

using namespace zv::server;
using TClock = std::chrono::steady_clock;

struct TFigures {
  double PerSecond = 0, P50 = 0, P99 = 0;  // latencies in ms
  double CpuUs = 0;  // this process's CPU time per request (server and clients), microseconds
  int Failed = 0;
  int64_t Requests = 0;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What a stretch of load gathered.
struct TRun {
  std::vector<double> Latencies;  // ms
  double Seconds = 0, Cpu = 0;
  int Failed = 0;
  TFigures Figures() {
    TFigures f;
    std::sort(Latencies.begin(), Latencies.end());
    if (Latencies.empty() || Seconds <= 0) return f;
    f.PerSecond = static_cast<double>(Latencies.size()) / Seconds;
    f.P50 = Latencies[Latencies.size() / 2];
    f.P99 = Latencies[std::min(Latencies.size() - 1, Latencies.size() * 99 / 100)];
    f.CpuUs = Cpu * 1e6 / static_cast<double>(Latencies.size());
    f.Failed = Failed;
    f.Requests = static_cast<int64_t>(Latencies.size());
    return f;
  }
};

// A figure and its floor (/livez), measured by the same clients on the same
// connections in alternating quarter seconds, so that the machine's changing load
// weighs on both alike; `seconds` each.
struct TMeasure {
  TFigures Figure, Floor;
};

TMeasure Load(const std::vector<int>& ports, int clients, double seconds, const std::function<std::string(int)>& path) {
  constexpr double kSlice = 0.25;
  const int slices = 2 * std::max(1, static_cast<int>(seconds / kSlice + 0.5));
  TRun runs[2];  // 0: /livez, 1: the figure
  std::atomic<int> next{0};
  std::atomic<int> failed[2] = {0, 0};
  std::mutex m;
  const auto start = TClock::now();
  auto sliceOf = [&](TClock::time_point t) { return static_cast<int>(std::chrono::duration<double>(t - start).count() / kSlice); };
  std::vector<std::thread> ts;
  for (int c = 0; c < clients; ++c)
    ts.emplace_back([&, c] {
      httplib::Client cl("127.0.0.1", ports[static_cast<size_t>(c) % ports.size()]);
      cl.set_keep_alive(true);
      cl.set_tcp_nodelay(true);
      std::vector<double> mine[2];
      for (;;) {
        const auto t0 = TClock::now();
        const int slice = sliceOf(t0);
        if (slice >= slices) break;
        const int kind = slice % 2;
        auto r = cl.Get(kind ? path(next++) : std::string("/livez"));
        if (!r || r->status != 200) ++failed[kind];
        mine[kind].push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
      }
      std::lock_guard<std::mutex> lock(m);
      for (int k = 0; k < 2; ++k) runs[k].Latencies.insert(runs[k].Latencies.end(), mine[k].begin(), mine[k].end());
    });
  // The process's CPU time, shared out to the kind of each slice.
  double cpu = ProcessCpuSeconds();
  for (int s = 1; s <= slices; ++s) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(s * kSlice)));
    const double now = ProcessCpuSeconds();
    runs[(s - 1) % 2].Cpu += now - cpu;
    cpu = now;
  }
  for (auto& t : ts) t.join();
  for (int k = 0; k < 2; ++k) {
    runs[k].Seconds = slices / 2 * kSlice;
    runs[k].Failed = failed[k];
  }
  return {runs[1].Figures(), runs[0].Figures()};
}

TMeasure Load(int port, int clients, double seconds, const std::function<std::string(int)>& path) {
  return Load(std::vector<int>{port}, clients, seconds, path);
}

// Connections that are opened and then say nothing (a slowloris or a browser's spare
// connection): they must cost the others nothing.
std::vector<int> IdleConnections(int port, int n) {
  std::vector<int> fds;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < n; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) break;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      break;
    }
    fds.push_back(fd);
  }
  return fds;
}

void Print(const char* what, const TMeasure& m) {
  const TFigures& f = m.Figure;
  std::printf("%-30s %6.0f/s p50 %6.3f ms p99 %7.3f ms cpu %4.0f us | /livez alongside %6.0f/s cpu %3.0f us | ratio %.2f%s\n",
              what, f.PerSecond, f.P50, f.P99, f.CpuUs, m.Floor.PerSecond, m.Floor.CpuUs,
              f.PerSecond / m.Floor.PerSecond, f.Failed || m.Floor.Failed ? "  (failures!)" : "");
}

// Start-up: from spawning the program to its first 200.
double StartUp(const std::string& program, const std::string& database) {
  const int port = 20000 + static_cast<int>(::getpid() % 20000);
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const char* argv[] = {program.c_str(), "--listen", listen.c_str(), "--database", database.c_str(), nullptr};
  const auto t0 = TClock::now();
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  double ms = -1;
  httplib::Client cl("127.0.0.1", port);
  cl.set_connection_timeout(0, 20000);
  while (std::chrono::duration<double>(TClock::now() - t0).count() < 10) {
    auto r = cl.Get("/healthz");
    if (r && r->status == 200) {
      ms = std::chrono::duration<double, std::milli>(TClock::now() - t0).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&fa);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::string database, serverProgram;
  double seconds = 3;
  int clients = 8, rows = 1000000, idle = 512;
  std::string instances = "1,2,4";  // PostgreSQL only: instances over one database
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--database") database = v;
    else if (a == "--seconds") seconds = std::stod(v);
    else if (a == "--clients") clients = std::stoi(v);
    else if (a == "--rows") rows = std::stoi(v);
    else if (a == "--server") serverProgram = v;
    else if (a == "--idle") idle = std::stoi(v);
    else if (a == "--instances") instances = v;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("zelvorn-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const bool sqlite = database.empty();
  if (sqlite) database = (dir / "scores.db").string();
  try {
    TServerOptions o;
    o.Port = 0;
    o.Database = database;
    o.RatePerSecond = 0;
    o.MaxScore = 2147483647;
    o.Workers = clients;
    // The idle connections of the figure below all come from one address and must stay
    // open through it.
    o.MaxPerAddress = idle + 64;
    o.MaxConnections = idle + 1000;
    o.TimeoutSeconds = o.KeepAliveSeconds = 120;
    TResultServer server(o, OpenStore(database, o.Workers));
    const int port = server.Bind();
    std::thread run([&] { server.Run(); });
    // Whatever fails below, the serving thread is stopped before it goes.
    struct TJoin {
      TResultServer& S;
      std::thread& T;
      ~TJoin() {
        if (T.joinable()) {
          S.Stop();
          T.join();
        }
      }
    } join{server, run};
    std::printf("zelvorn-server-bench: %s, %d clients with keep-alive, %.0f s each\n", sqlite ? "SQLite" : "PostgreSQL",
                clients, seconds);
    // The store alone, no HTTP, one thread: what a write costs, alone and in batches.
    for (const int per : {1, 8}) {
      const auto t0 = TClock::now();
      const double cpu0 = ProcessCpuSeconds();
      int n = 0;
      while (std::chrono::duration<double>(TClock::now() - t0).count() < seconds / 3) {
        std::vector<TNewResult> batch;
        for (int k = 0; k < per; ++k, ++n)
          batch.push_back({"alone" + std::to_string(per) + "-" + std::to_string(n), "alone" + std::to_string(n), n % 50000, 1700000000});
        server.Store().AddBatch(batch);
      }
      const double s = std::chrono::duration<double>(TClock::now() - t0).count();
      std::printf("store alone, %d result(s) a commit %12.0f/s  cpu %5.0f us a result\n", per, n / s,
                  (ProcessCpuSeconds() - cpu0) * 1e6 / n);
    }
    // Results per transaction: how much the group commit gathers under this load.
    auto* grouped = dynamic_cast<TGroupCommitStore*>(&server.Store());
    auto perCommit = [&](int64_t results, int64_t commitsBefore) {
      if (grouped && grouped->Transactions() > commitsBefore)
        std::printf("  %.1f results per commit\n", static_cast<double>(results) / static_cast<double>(grouped->Transactions() - commitsBefore));
    };
    const int64_t commits0 = grouped ? grouped->Transactions() : 0;
    const TMeasure submit = Load(port, clients, seconds, [](int i) {
      return std::string(zv::kResultRoute) + "?e=" + zv::ScrambleResult(zv::ResultRecord("bench" + std::to_string(i), i % 50000));
    });
    Print("submission, new records", submit);
    perCommit(submit.Figure.Requests, commits0);
    // Fill up to `rows` results, in batches, then time the games page.
    FillResults(server.Store(), rows);
    std::printf("stored results: %lld\n", static_cast<long long>(server.Store().CountResults()));
    const TMeasure page = Load(port, 1, seconds, [](int) { return std::string(zv::kGamesPageRoute) + "?" + zv::kGamesPageQuery; });
    Print("games page, 1 client", page);
    const TMeasure pageN = Load(port, clients, seconds, [](int) { return std::string(zv::kGamesPageRoute) + "?" + zv::kGamesPageQuery; });
    Print("games page", pageN);
    {
      const std::vector<int> fds = IdleConnections(port, idle);
      const TMeasure busy = Load(port, 1, seconds, [](int) { return std::string("/cgi-bin/screen.pl/games.shtml?r=p&c=b"); });
      char label[64];
      std::snprintf(label, sizeof label, "games page, %zu idle open", fds.size());
      Print(label, busy);
      for (const int fd : fds) ::close(fd);
    }
    const int64_t commits1 = grouped ? grouped->Transactions() : 0;
    const TMeasure late = Load(port, clients, seconds, [](int i) {
      return std::string(zv::kResultRoute) + "?e=" + zv::ScrambleResult(zv::ResultRecord("late" + std::to_string(i), i % 50000));
    });
    Print("submission, full database", late);
    perCommit(late.Figure.Requests, commits1);
    // Several instances over one PostgreSQL database, the clients spread over them: the
    // games page (reads) and submissions (writes, one lock in the database).
    if (!sqlite) {
      for (size_t at = 0; at < instances.size();) {
        const size_t comma = std::min(instances.find(',', at), instances.size());
        const int k = std::stoi(instances.substr(at, comma - at));
        at = comma + 1;
        std::vector<std::unique_ptr<TResultServer>> more;
        std::vector<std::thread> runs;
        std::vector<int> ports{port};
        for (int i = 1; i < k; ++i) {
          more.push_back(std::make_unique<TResultServer>(o, OpenStore(database, o.Workers)));
          ports.push_back(more.back()->Bind());
          runs.emplace_back([s = more.back().get()] { s->Run(); });
        }
        const int c = clients * k;
        char label[64];
        std::snprintf(label, sizeof label, "%d instance(s), games page", k);
        Print(label, Load(ports, c, seconds, [](int) { return std::string("/cgi-bin/screen.pl/games.shtml?r=p&c=b"); }));
        std::snprintf(label, sizeof label, "%d instance(s), submission", k);
        Print(label, Load(ports, c, seconds, [k](int i) {
          return "/cgi-bin/gameres.pl?e=" + zv::ScrambleResult(zv::ResultRecord("i" + std::to_string(k) + "-" + std::to_string(i), i % 50000));
        }));
        for (auto& m : more) m->Stop();
        for (auto& t : runs) t.join();
      }
    }
    server.Stop();
    run.join();
    if (!serverProgram.empty()) {
      double best = 1e9;
      for (int k = 0; k < 5; ++k) best = std::min(best, StartUp(serverProgram, sqlite ? database : database));
      std::printf("start-up to first answered request: %.1f ms (best of 5, database of %d results)\n", best, rows);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelvorn-server-bench: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
