#include "server/app.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

#include "server/art.h"
#include "server/pages.h"
#include "server/replay_verify.h"
#include "server/static_files.h"
#include "web/record.h"
#include "web/result_answer.h"

namespace zv::server {
namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The game's own submissions ask for the short JSON answer (web/result_answer.h); a
// page served elsewhere reads it too, so any origin may (it carries no credentials).
bool GameAnswer(const THttpRequest& req) { return WantsJsonAnswer(req.Header("Accept")); }

void Json(THttpResponse& res, int status, const TResultAnswer& answer) {
  res.Status = status;
  res.Set("Cache-Control", "no-store");
  res.Set("Access-Control-Allow-Origin", "*");
  res.Content(ResultAnswerJson(answer), "application/json");
}

void Html(THttpResponse& res, int status, const std::string& body) {
  res.Status = status;
  res.Set("Cache-Control", "no-store");
  res.Content(body, "text/html; charset=utf-8");
}

// A whole number from a query value, within [lo, hi]; false when it is anything else.
bool QueryNumber(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const int64_t v = std::stoll(s);
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The browser version's page runs its own inline script and WebAssembly; everything
// it loads comes from this server.
constexpr const char* kPlayPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; worker-src 'self' blob:; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

bool IsGameFile(const std::string& path) {
  return path == "/play" || path.rfind("/play/", 0) == 0 || path == "/favicon.ico";
}

}  // namespace

THttpLimits HttpLimits(const TServerOptions& o) {
  THttpLimits l;
  l.Threads = o.Workers;
  l.HeaderTimeout = l.IoTimeout = std::chrono::seconds(o.TimeoutSeconds);
  l.IdleTimeout = std::chrono::seconds(o.KeepAliveSeconds);
  l.Drain = std::chrono::milliseconds(static_cast<int64_t>(o.DrainSeconds * 1000));
  l.MaxConnections = o.MaxConnections;
  // Behind a proxy every connection comes from the proxy: its own limits count clients.
  l.MaxPerAddress = o.TrustProxy ? 0 : o.MaxPerAddress;
  l.ReusePort = o.ReusePort;
  return l;
}

TResultServer::TResultServer(TServerOptions options, std::unique_ptr<TScoreStore> store, TCheckFunction check)
    : Options(std::move(options)),
      Scores(std::move(store)),
      Limiter(Options.RatePerSecond, Options.RateBurst),
      Http(HttpLimits(Options)) {
  if (Options.Checkers > 0) {
    TCheckerOptions c;
    c.Threads = Options.Checkers;
    c.QueueLimit = Options.CheckQueue;
    // A claim outlives any check that keeps to its CPU time.
    c.StaleSeconds = std::max<int64_t>(600, static_cast<int64_t>(Options.CheckSeconds * 4));
    Checking = std::make_unique<TReplayChecker>(*Scores, check ? std::move(check) : GameReplayCheck(Options), c);
  }
  Replays = std::make_unique<TReplayService>(Options, *Scores, Checking.get());
  Routes();
}

TResultServer::~TResultServer() = default;

std::string TResultServer::Client(const THttpRequest& req) const {
  if (Options.TrustProxy) {
    // The proxy appends the address it saw; earlier entries come from the client and
    // prove nothing.
    const std::string fwd = req.Header("X-Forwarded-For");
    if (!fwd.empty()) {
      std::string last = fwd.substr(fwd.rfind(',') == std::string::npos ? 0 : fwd.rfind(',') + 1);
      while (!last.empty() && last.front() == ' ') last.erase(0, 1);
      if (!last.empty()) return last;
    }
  }
  return req.Peer;
}

void TResultServer::Refuse(THttpResponse& res, int status, const std::string& title, const std::string& message) {
  Html(res, status, ErrorPage(status, title, message, Options.BasePath));
}

THttpHandler TResultServer::WithStore(THttpHandler handler) {
  return [this, handler = std::move(handler)](const THttpRequest& req, THttpResponse& res) {
    try {
      handler(req, res);
    } catch (const TStoreError& e) {
      if (e.Kind == TStoreError::TKind::Failed) throw;
      const bool full = e.Kind == TStoreError::TKind::Full;
      std::fprintf(stderr, full ? "%s the disk holding the database is full: results are refused (507) until space is freed: %s\n"
                                : "%s the database is unavailable, answered 503: %s\n",
                   LogTime(std::chrono::system_clock::now()).c_str(), e.what());
      res = THttpResponse{};
      if (!full) res.Set("Retry-After", "5");
      if (req.Path == "/healthz") {
        res.Status = full ? 507 : 503;
        res.Content(full ? "database disk full\n" : "database unavailable\n", "text/plain");
      } else if (req.Path == zv::kResultRoute && GameAnswer(req)) {
        TResultAnswer a;
        a.Error = full ? "The result server has no room to store results just now: please try again later."
                       : "The result server's database is not answering: please try again in a minute.";
        Json(res, full ? 507 : 503, a);
      } else if (full) {
        Refuse(res, 507, "Server out of space",
               "The server has no room to store results just now; nothing was stored. Please try again later.");
      } else {
        Refuse(res, 503, "Try again soon",
               "The database is not answering just now; nothing was stored. Please try again in a minute.");
      }
    }
  };
}

void TResultServer::Routes() {
  Http.SetFilter([this](const THttpRequest& req, THttpResponse& res) {
    // The game's own files and the icon are no submissions: a reload never costs one.
    if (req.Path == "/healthz" || req.Path == "/livez" || IsGameFile(req.Path) || Limiter.Allow(Client(req))) return false;
    res.Set("Retry-After", "1");
    if (req.Path == "/cgi-bin/gameres.pl" && GameAnswer(req)) {
      TResultAnswer busy;
      busy.Error = "The result server is busy: please try again in a moment.";
      Json(res, 429, busy);
      return true;
    }
    Refuse(res, 429, "Too many requests", "Too many requests from your address; please wait a moment.");
    return true;
  });
  Http.SetErrorPage([this](THttpResponse& res) {
    switch (res.Status) {
      case 404: return Refuse(res, 404, "Not found", "There is nothing at this address.");
      case 405: return Refuse(res, 405, "Not allowed", "This address does not take that kind of request.");
      case 413: return Refuse(res, 413, "Request too large", "The request is larger than this server takes.");
      case 414: return Refuse(res, 414, "Address too long", "The address is longer than this server takes.");
      case 431: return Refuse(res, 431, "Headers too large", "The request's headers are more than this server takes.");
      case 500:
        return Refuse(res, 500, "Server error",
                      "The server could not handle this request; nothing was stored. Please try again later.");
      case 503: return Refuse(res, 503, "Busy", "The server is busy; please try again in a moment.");
      default: return Refuse(res, res.Status, "Bad request", "The request could not be handled.");
    }
  });

  // Liveness: the process serves. Health: the database answers too (a balancer takes
  // an instance whose database is gone out of its list).
  Http.Get("/livez", [](const THttpRequest&, THttpResponse& res) { res.Content("ok\n", "text/plain"); });
  Http.Get("/healthz", WithStore([this](const THttpRequest&, THttpResponse& res) {
    Scores->Ping();
    res.Content("ok\n", "text/plain");
  }));
  // PINNED(peer): the game's two routes (web/record.h).
  Http.Get(zv::kResultRoute, WithStore([this](const THttpRequest& req, THttpResponse& res) { Submit(req, res); }));
  Http.Get(zv::kGamesPageRoute, WithStore([this](const THttpRequest& req, THttpResponse& res) { Games(req, res); }));
  Http.Get("/api/v1/scores", WithStore([this](const THttpRequest& req, THttpResponse& res) { Api(req, res); }));
  // A replay upload may be larger than the cap: the layer answers 413 past it.
  Http.Post(zv::kReplayRoute, WithStore([this](const THttpRequest& req, THttpResponse& res) {
    Send(res, Replays->Upload(Client(req), req.Param("e"), req.ParamCount("e"), req.Body));
    res.Set("Access-Control-Allow-Origin", "*");
  }), Options.ReplayMaxBytes);
  // The game's page may be served from elsewhere: the upload's preflight, answered for
  // any origin (an upload carries no credentials).
  Http.Prefix("OPTIONS", "/api/v1/replays", [](const THttpRequest&, THttpResponse& res) {
    res.Status = 204;
    res.Set("Access-Control-Allow-Origin", "*");
    res.Set("Access-Control-Allow-Methods", "POST");
    res.Set("Access-Control-Allow-Headers", "Content-Type, Accept");
    res.Set("Access-Control-Max-Age", "86400");
  });
  Http.Prefix("GET", "/api/v1/replays/", WithStore([this](const THttpRequest& req, THttpResponse& res) {
    // /api/v1/replays/ID (what is known) or /api/v1/replays/ID/replay (the text).
    const std::string rest = req.Path.substr(std::string("/api/v1/replays/").size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return Send(res, Replays->Info(rest));
    if (rest.compare(slash, std::string::npos, "/replay") == 0) return Send(res, Replays->Text(rest.substr(0, slash)));
    res.Status = 404;
  }));
  Http.Get("/", [this](const THttpRequest&, THttpResponse& res) {
    res.Redirect(Options.BasePath + zv::kGamesPageRoute + "?" + zv::kGamesPageQuery);
  });
  // Crawlers may read the pages; the submission address is not theirs to call.
  Http.Get("/robots.txt", [this](const THttpRequest&, THttpResponse& res) {
    res.Set("Cache-Control", "public, max-age=86400");
    res.Content("User-agent: *\nDisallow: " + Options.BasePath + zv::kResultRoute + "\n", "text/plain; charset=utf-8");
  });
  Http.Get("/favicon.ico", [](const THttpRequest&, THttpResponse& res) {
    res.Set("Cache-Control", "public, max-age=86400");
    res.Content(std::string(ServerArt("hero")), "image/png");
  });
  for (const char* picture : {"title", "hero"})
    Http.Get(std::string("/art/") + picture + ".png", [picture](const THttpRequest&, THttpResponse& res) {
      res.Set("Cache-Control", "public, max-age=86400");
      res.Content(std::string(ServerArt(picture)), "image/png");
    });
  if (!Options.WebRoot.empty()) {
    struct stat st {};
    if (::stat(Options.WebRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw std::runtime_error("--web-root " + Options.WebRoot + ": not a folder");
    Http.Prefix("GET", "/play/", [this](const THttpRequest& req, THttpResponse& res) { Play(req, res); });
    // The folder's address without its slash: to the folder, with the query kept.
    Http.Get("/play", [this](const THttpRequest& req, THttpResponse& res) {
      const bool plain = req.Query.find_first_of("\r\n") == std::string::npos;
      res.Redirect(Options.BasePath + "/play/" + (req.Query.empty() || !plain ? "" : "?" + req.Query));
    });
  }
}

void TResultServer::Submit(const THttpRequest& req, THttpResponse& res) {
  res.Set("Vary", "Accept");
  const bool game = GameAnswer(req);
  const auto refuse = [&](const std::string& message) {
    if (!game) return Refuse(res, 400, "Result refused", message);
    TResultAnswer a;
    a.Error = message;
    Json(res, 400, a);
  };
  if (req.ParamCount("e") > 1) {
    refuse("The result (e=) was given more than once.");
    return;
  }
  const std::string digits = req.Param("e");
  const TCheckedRecord r = CheckRecord(digits, Options.MaxScore);
  if (!r.Error.empty()) {
    refuse(r.Error);
    return;
  }
  const int64_t now = Now();
  const TAddOutcome o = Scores->Add(digits, r.Name, r.Score, now);
  if (!game) {
    // The browser opened after the game's own F2 request sees the page of its first arrival.
    TAddOutcome shown = o;
    shown.Inserted = o.Inserted || now - o.Created <= kRepeatShownAsFirstSeconds;
    Html(res, 200, ResultPage(r.Name, r.Score, shown, Options.BasePath, !Options.WebRoot.empty()));
    return;
  }
  TResultAnswer a;
  a.Accepted = true;
  a.Rank = o.Rank;
  a.Names = Scores->CountNames();
  a.Score = r.Score;
  a.Best = o.Best;
  a.Repeat = !o.Inserted;
  Json(res, 200, a);
}

void TResultServer::Send(THttpResponse& res, const THttpAnswer& a) {
  res.Status = a.Status;
  for (const auto& [name, value] : a.Headers) res.Set(name, value);
  res.Content(a.Body, a.ContentType);
}

void TResultServer::Games(const THttpRequest&, THttpResponse& res) {
  TGamesPage page;
  page.Top = Scores->Top(100, 0);
  page.Latest = Scores->Latest(20);
  page.Playable = !Options.WebRoot.empty();
  Html(res, 200, GamesPage(page, Options.BasePath));
}

void TResultServer::Api(const THttpRequest& req, THttpResponse& res) {
  int64_t limit = 100, offset = 0;
  if ((req.HasParam("limit") && !QueryNumber(req.Param("limit"), 1, 100, limit)) ||
      (req.HasParam("offset") && !QueryNumber(req.Param("offset"), 0, 1000000000, offset))) {
    res.Status = 400;
    res.Content(nlohmann::json{{"error", "limit must be 1-100 and offset 0 or more"}}.dump(), "application/json");
    return;
  }
  nlohmann::json scores = nlohmann::json::array();
  for (const TTableRow& r : Scores->Top(limit, offset)) {
    nlohmann::json row = {{"rank", r.Rank}, {"name", r.Name}, {"score", r.Score}, {"at", r.At}, {"proven", r.Replay != 0}};
    row["replay"] = r.Replay != 0 ? nlohmann::json(Replays->TextPath(r.Replay)) : nlohmann::json(nullptr);
    if (r.Replay != 0 && !Options.WebRoot.empty()) row["watch"] = Replays->WatchPath(r.Replay);
    scores.push_back(std::move(row));
  }
  const nlohmann::json body = {{"names", Scores->CountNames()}, {"limit", limit}, {"offset", offset}, {"scores", scores}};
  res.Content(body.dump(), "application/json");
}

void TResultServer::Play(const THttpRequest& req, THttpResponse& res) {
  const std::string rel = req.Path.substr(std::string("/play/").size());
  ServeStatic(req, rel, [this](const std::string& name, TStaticFile& out) {
    return ReadUnder(Options.WebRoot, name, Options.FollowSymlinks, out);
  }, res);
  if (res.Status == 404) {
    Refuse(res, 404, "Not found", "The game has no file called " + rel + ".");
    return;
  }
  res.Set("Content-Security-Policy", kPlayPolicy);
}

int TResultServer::Bind() { return Http.Bind(Options.Host, Options.Port); }

void TResultServer::Run() { Http.Run(); }

void TResultServer::Stop() { Http.Stop(); }

}  // namespace zv::server
