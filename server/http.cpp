#include "server/http.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace zv::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using TClock = std::chrono::steady_clock;

bool SameText(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

int64_t NowSeconds() { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); }

std::string FromField(beast::string_view s) { return std::string(s.data(), s.size()); }

// Answers that carry no security headers of their own get these: the server's pages
// are HTML and CSS only (inline style, pictures from this server), so everything
// else stays shut.
constexpr const char* kDefaultPolicy =
    "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'self'; "
    "frame-ancestors 'none'";

// A request the parser could not frame (as opposed to a stream that ended or timed out).
bool Unframeable(beast::error_code ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

}  // namespace

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The calendar fields of a second, found once per second and thread: gmtime_r takes
// glibc's time zone lock, which every request's Date and log line would otherwise
// contend for.
const std::tm& CalendarOf(std::time_t s) {
  thread_local std::time_t second = -1;
  thread_local std::tm tm{};
  if (second != s) {
    gmtime_r(&s, &tm);
    second = s;
  }
  return tm;
}
}  // namespace

std::string HttpDate(int64_t unixSeconds) {
  const std::tm& tm = CalendarOf(static_cast<std::time_t>(unixSeconds));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

int64_t ParseHttpDate(const std::string& text) {
  char day[4] = {}, month[4] = {};
  int d = 0, y = 0, h = 0, m = 0, s = 0, used = 0;
  if (std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d GMT%n", day, &d, month, &y, &h, &m, &s,
                  &used) != 7 ||
      static_cast<size_t>(used) != text.size())
    return -1;
  int mon = -1;
  for (int i = 0; i < 12; ++i)
    if (std::string(month) == kMonths[i]) mon = i;
  if (mon < 0 || d < 1 || d > 31 || h > 23 || m > 59 || s > 60 || y < 1970) return -1;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mon;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  return static_cast<int64_t>(timegm(&tm));
}

std::string LogTime(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  const std::tm& tm = CalendarOf(static_cast<std::time_t>(ms / 1000));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

bool PercentDecode(std::string_view in, bool plus, std::string& out) {
  out.clear();
  out.reserve(in.size());
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int h = hex(in[i + 1]), l = hex(in[i + 2]);
      if (h < 0 || l < 0) return false;
      out.push_back(static_cast<char>(h * 16 + l));
      i += 2;
    } else if (c == '+' && plus) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return true;
}

std::string THttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : Headers)
    if (SameText(k, name)) return v;
  return {};
}

bool THttpRequest::HasParam(std::string_view name) const { return ParamCount(name) > 0; }

std::string THttpRequest::Param(std::string_view name) const {
  for (const auto& [k, v] : Params)
    if (k == name) return v;
  return {};
}

size_t THttpRequest::ParamCount(std::string_view name) const {
  size_t n = 0;
  for (const auto& kv : Params) n += kv.first == name;
  return n;
}

void THttpResponse::Set(const std::string& name, const std::string& value) {
  for (auto& [k, v] : Headers)
    if (SameText(k, name)) {
      v = value;
      return;
    }
  Headers.emplace_back(name, value);
}

std::string THttpResponse::Get(std::string_view name) const {
  for (const auto& [k, v] : Headers)
    if (SameText(k, name)) return v;
  return {};
}

void THttpResponse::Content(std::string body, const std::string& type) {
  Body = std::move(body);
  Set("Content-Type", type);
}

void THttpResponse::Redirect(const std::string& location) {
  Status = 302;
  Set("Location", location);
}

namespace {

struct TRoute {
  std::string Method;  // GET routes also answer HEAD
  std::string Path;
  bool IsPrefix = false;
  bool TakesBody = false;
  size_t BodyLimit = 0;
  THttpHandler Handler;
};

class TConnection;

}  // namespace

struct THttpServer::TImpl {
  explicit TImpl(THttpLimits limits) : L(limits) {}

  // One event loop per thread, each connection on one of them: no thread wakes
  // another to run a connection's next step (waking threads cost more than the work
  // of a small request). The listening socket lives on the first.
  static std::vector<std::unique_ptr<net::io_context>> MakeLoops(int n) {
    std::vector<std::unique_ptr<net::io_context>> loops;
    for (int i = 0; i < std::max(1, n); ++i) loops.push_back(std::make_unique<net::io_context>(1));
    return loops;
  }
  static std::vector<net::executor_work_guard<net::io_context::executor_type>> Guards(
      std::vector<std::unique_ptr<net::io_context>>& loops) {
    std::vector<net::executor_work_guard<net::io_context::executor_type>> out;
    for (auto& l : loops) out.push_back(net::make_work_guard(*l));
    return out;
  }

  THttpLimits L;
  std::vector<TRoute> Routes;
  size_t BodyLimit = 0;  // the largest any route takes
  std::function<bool(const THttpRequest&, THttpResponse&)> Filter;
  std::function<void(THttpResponse&)> ErrorPage;

  std::mutex Mutex;  // guards the connection counts and the registry
  int Total = 0;
  std::unordered_map<std::string, int> PerAddress;
  std::map<TConnection*, std::weak_ptr<TConnection>> Live;
  // Declared after the registry, so that whatever the loops still hold when they go
  // finds it alive.
  std::vector<std::unique_ptr<net::io_context>> Loops = MakeLoops(L.Threads);
  std::vector<net::executor_work_guard<net::io_context::executor_type>> Keep = Guards(Loops);  // until Stop
  size_t NextLoop = 0;
  net::io_context& Io = *Loops.at(0);
  tcp::acceptor Acceptor{Io};
  net::steady_timer DrainTimer{Acceptor.get_executor()};
  net::steady_timer AcceptPause{Acceptor.get_executor()};
  std::atomic<bool> Stopping{false};


  void Accept();
  void Admit(tcp::socket socket);
  void Release(TConnection* c, const std::string& peer);
  void StopNow();
  // The route for a path and method; `pathKnown` tells a wrong method from no route.
  const TRoute* Find(const std::string& method, const std::string& path, bool& pathKnown, std::string& allow) const;
  THttpResponse Handle(const TRoute* route, const THttpRequest& req);
  void Finish(THttpResponse& res) const {
    if (res.Status >= 400 && res.Body.empty() && ErrorPage) ErrorPage(res);
  }
};

namespace {

class TConnection : public std::enable_shared_from_this<TConnection> {
 public:
  TConnection(THttpServer::TImpl& server, tcp::socket socket, std::string peer)
      : S(server), Stream(std::move(socket)), Buffer(server.L.HeaderBytes + 4096), Peer(std::move(peer)) {}
  ~TConnection() { S.Release(this, Peer); }

  void Start() {
    net::dispatch(Stream.get_executor(), [self = shared_from_this()] { self->WaitRequest(); });
  }
  // The server stops: a connection waiting for a request ends now; one with a request
  // under way answers it and then ends.
  void OnStop() {
    net::post(Stream.get_executor(), [self = shared_from_this()] {
      if (self->State == TState::Idle) self->Close();
    });
  }
  void Kill() {
    net::post(Stream.get_executor(), [self = shared_from_this()] { self->Close(); });
  }

 private:
  enum class TState { Idle, Header, Body, Busy, Writing, Closing };

  void WaitRequest() {
    if (S.Stopping) return Close();
    Parser.reset();
    if (Buffer.size() > 0) return ReadHeader(TClock::now() + S.L.HeaderTimeout);  // pipelined
    State = TState::Idle;
    // A new connection has the header deadline from its start; a kept-alive one waits
    // idle first, and its next request then gets the header deadline of its own.
    const TClock::time_point deadline = First ? TClock::now() + S.L.HeaderTimeout : TClock::now() + S.L.IdleTimeout;
    Stream.expires_at(deadline);
    Stream.async_read_some(Buffer.prepare(2048), [self = shared_from_this(), deadline](beast::error_code ec, size_t n) {
      self->Buffer.commit(n);
      if (ec || n == 0) return self->Close();
      self->ReadHeader(self->First ? deadline : TClock::now() + self->S.L.HeaderTimeout);
    });
  }

  void ReadHeader(TClock::time_point deadline) {
    State = TState::Header;
    Parser.emplace();
    Parser->header_limit(static_cast<std::uint32_t>(S.L.HeaderBytes));
    Parser->body_limit(S.BodyLimit);  // the route's own limit is set once its header is in
    Stream.expires_at(deadline);
    http::async_read_header(Stream, Buffer, *Parser,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    Started = TClock::now();
    Req = THttpRequest{};
    Req.Peer = Peer;
    if (ec) {
      // A parse error or the limits: answer and close (the rest of the bytes cannot
      // be framed). A timeout, a reset or the end of the stream: just close.
      if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431, true);
      if (ec == http::error::body_limit) return Refuse(413, true);
      if (Unframeable(ec)) return Refuse(400, true);
      return Close();
    }
    const auto& msg = Parser->get();
    Req.Method = FromField(msg.method_string());
    Req.Version = static_cast<int>(msg.version());
    KeepAlive = msg.keep_alive();
    const beast::string_view target = msg.target();
    if (target.size() > S.L.TargetBytes) return Refuse(414, true);
    size_t count = 0, lengths = 0;
    bool transferEncoding = false;
    for (const auto& f : msg) {
      ++count;
      lengths += f.name() == http::field::content_length;
      transferEncoding |= f.name() == http::field::transfer_encoding;
    }
    if (count > S.L.HeaderCount) return Refuse(431, true);
    // Framing the parser took but a proxy might read otherwise: refused and closed.
    if (lengths > 1 || (transferEncoding && !Parser->chunked())) return Refuse(400, true);
    if (!SplitTarget(std::string_view(target.data(), target.size()))) return Refuse(400, true);
    Req.Headers.reserve(count);
    for (const auto& f : msg) Req.Headers.emplace_back(FromField(f.name_string()), FromField(f.value()));

    bool pathKnown = false;
    std::string allow;
    Route = S.Find(Req.Method, Req.Path, pathKnown, allow);
    const size_t limit = Route && Route->TakesBody ? Route->BodyLimit : S.L.IgnoredBodyBytes;
    if (Parser->content_length() && *Parser->content_length() > limit) return Refuse(413, true);
    Parser->body_limit(limit);
    if (!Route) {
      Status = pathKnown ? 405 : 404;
      Allow = allow;
    } else {
      Status = 0;
    }
    if (Parser->is_done()) return OnBody({});
    State = TState::Body;
    if (Route && Route->TakesBody && SameText(FromField(msg[http::field::expect]), "100-continue")) {
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      Stream.expires_after(S.L.IoTimeout);
      http::async_write(Stream, *cont, [self = shared_from_this(), cont](beast::error_code e, size_t) {
        if (e) return self->Close();
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    Stream.expires_after(S.L.IoTimeout);
    http::async_read(Stream, Buffer, *Parser, [self = shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
  }

  void OnBody(beast::error_code ec) {
    if (ec == http::error::body_limit) return Refuse(413, true);
    if (ec) {
      if (Unframeable(ec)) return Refuse(400, true);
      return Close();
    }
    std::string body = std::move(Parser->get().body());
    if (Status != 0) {
      THttpResponse res;
      res.Status = Status;
      if (!Allow.empty()) res.Set("Allow", Allow);
      S.Finish(res);
      return Write(std::move(res));
    }
    if (!Route->TakesBody && !body.empty()) return Refuse(400, false);  // read, so the connection stays framed
    Req.Body = std::move(body);
    // The handler runs here, on the thread that read the request: it may block (the
    // database), which holds this thread only; the other threads go on with every other
    // connection. (Handing it to a pool and the answer back cost two thread wake-ups a
    // request, which halved the requests per second on a busy machine.)
    State = TState::Busy;
    Write(S.Handle(Route, Req));
  }

  // Splits the target into the decoded path and the query's parameters.
  bool SplitTarget(std::string_view target) {
    // The absolute form a client may send to an origin server: the path part counts.
    for (std::string_view scheme : {"http://", "https://"})
      if (target.size() > scheme.size() && SameText(target.substr(0, scheme.size()), scheme)) {
        const size_t slash = target.find('/', scheme.size());
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
      }
    if (target.empty() || target[0] != '/') return false;
    const size_t q = target.find('?');
    if (!PercentDecode(target.substr(0, q), false, Req.Path) || Req.Path.find('\0') != std::string::npos) return false;
    if (q == std::string_view::npos) return true;
    Req.Query = std::string(target.substr(q + 1));
    std::string_view rest = Req.Query;
    while (!rest.empty()) {
      const size_t amp = rest.find('&');
      const std::string_view item = rest.substr(0, amp);
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
      if (item.empty()) continue;
      const size_t eq = item.find('=');
      std::string k, v;
      // A stray '%' stays as it was: the value is then simply wrong for its route.
      const std::string_view rawK = item.substr(0, eq), rawV = eq == std::string_view::npos ? "" : item.substr(eq + 1);
      if (!PercentDecode(rawK, true, k)) k = std::string(rawK);
      if (!PercentDecode(rawV, true, v)) v = std::string(rawV);
      Req.Params.emplace_back(std::move(k), std::move(v));
    }
    return true;
  }

  void Refuse(int status, bool close) {
    THttpResponse res;
    res.Status = status;
    res.Close = close;
    S.Finish(res);
    Write(std::move(res));
  }

  void Write(THttpResponse res) {
    State = TState::Writing;
    auto msg = std::make_shared<http::response<http::string_body>>();
    msg->result(static_cast<unsigned>(res.Status));
    msg->version(Req.Version == 10 ? 10 : 11);
    bool policy = false, sniff = false, referrer = false;
    for (const auto& [k, v] : res.Headers) {
      msg->insert(k, v);
      policy |= SameText(k, "Content-Security-Policy");
      sniff |= SameText(k, "X-Content-Type-Options");
      referrer |= SameText(k, "Referrer-Policy");
    }
    msg->set(http::field::date, HttpDate(NowSeconds()));
    if (!sniff) msg->set("X-Content-Type-Options", "nosniff");
    if (!policy) msg->set("Content-Security-Policy", kDefaultPolicy);
    if (!referrer) msg->set("Referrer-Policy", "no-referrer");
    const bool keep = KeepAlive && !res.Close && !S.Stopping;
    msg->keep_alive(keep);
    const size_t bytes = res.Body.size();
    if (res.Status == 304) {
      // No body, and no Content-Length: a 304's would have to be the full answer's.
      msg->body().clear();
    } else {
      msg->body() = std::move(res.Body);
      msg->prepare_payload();
      if (Req.Method == "HEAD") msg->body().clear();  // Content-Length stays the GET's
    }

    // One line per answer: the path only (a query is the client's text and may be long).
    std::string path = Req.Path.substr(0, 200);
    for (char& c : path)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    const double ms = std::chrono::duration<double, std::milli>(TClock::now() - Started).count();
    std::fprintf(stderr, "%s %s %s %s %d %zu %.2fms\n", LogTime(std::chrono::system_clock::now()).c_str(), Peer.c_str(),
                 Req.Method.empty() ? "-" : Req.Method.c_str(), path.empty() ? "-" : path.c_str(), res.Status, bytes, ms);

    Stream.expires_after(S.L.IoTimeout);
    http::async_write(Stream, *msg, [self = shared_from_this(), msg, keep](beast::error_code ec, size_t) {
      if (ec) return self->Close();
      if (!keep) return self->Linger();
      self->First = false;
      self->WaitRequest();
    });
  }

  // After a last answer: stop sending, read what the client still sends for a moment,
  // so that closing does not reset the connection before the answer arrives.
  void Linger() {
    State = TState::Closing;
    beast::error_code ignored;
    Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    Stream.expires_after(std::chrono::seconds(2));
    Discard();
  }
  void Discard() {
    Stream.async_read_some(net::buffer(Sink), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->Discarded += n;
      if (ec || self->Discarded > (1u << 20)) return self->Close();
      self->Discard();
    });
  }

  void Close() {
    State = TState::Closing;
    beast::error_code ignored;
    Stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    Stream.socket().close(ignored);
  }

  THttpServer::TImpl& S;
  beast::tcp_stream Stream;
  beast::flat_buffer Buffer;
  std::optional<http::request_parser<http::string_body>> Parser;
  std::string Peer;
  TState State = TState::Idle;
  bool First = true, KeepAlive = false;
  THttpRequest Req;
  const TRoute* Route = nullptr;
  int Status = 0;  // non-zero: the layer answers (404, 405) once the body is read
  std::string Allow;
  TClock::time_point Started = TClock::now();
  std::array<char, 512> Sink{};
  size_t Discarded = 0;
};

}  // namespace

const TRoute* THttpServer::TImpl::Find(const std::string& method, const std::string& path, bool& pathKnown,
                                       std::string& allow) const {
  const TRoute* best = nullptr;
  for (const TRoute& r : Routes) {
    const bool match = r.IsPrefix ? path.compare(0, r.Path.size(), r.Path) == 0 : path == r.Path;
    if (!match) continue;
    if (!pathKnown) allow.clear();
    pathKnown = true;
    const std::string m = r.Method == "GET" ? "GET, HEAD" : r.Method;
    if (allow.find(m) == std::string::npos) allow += (allow.empty() ? "" : ", ") + m;
    if (r.Method == method || (method == "HEAD" && r.Method == "GET")) {
      // An exact path wins over a prefix; a longer prefix over a shorter one.
      if (!best || (best->IsPrefix && (!r.IsPrefix || r.Path.size() > best->Path.size()))) best = &r;
    }
  }
  return best;
}

THttpResponse THttpServer::TImpl::Handle(const TRoute* route, const THttpRequest& req) {
  THttpResponse res;
  try {
    if (!(Filter && Filter(req, res))) route->Handler(req, res);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    res = THttpResponse{};
    res.Status = 500;
  } catch (...) {
    std::fprintf(stderr, "error: unknown\n");
    res = THttpResponse{};
    res.Status = 500;
  }
  Finish(res);
  return res;
}

void THttpServer::TImpl::Accept() {
  net::io_context& loop = *Loops[NextLoop++ % Loops.size()];
  Acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
    if (Stopping || !Acceptor.is_open()) return;
    if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space) {
      // Out of file descriptors: wait a moment instead of spinning on the error.
      AcceptPause.expires_after(std::chrono::milliseconds(50));
      AcceptPause.async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    if (!ec) Admit(std::move(socket));
    Accept();
  });
}

void THttpServer::TImpl::Admit(tcp::socket socket) {
  beast::error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return;
  std::string peer = remote.address().to_string();
  {
    std::lock_guard<std::mutex> lock(Mutex);
    int& mine = PerAddress[peer];
    if (Total >= L.MaxConnections || (L.MaxPerAddress > 0 && mine >= L.MaxPerAddress)) {
      if (mine == 0) PerAddress.erase(peer);
      // Refused at once: one short answer if the socket takes it now, never a wait.
      const std::string busy = "HTTP/1.1 503 Service Unavailable\r\nDate: " + HttpDate(NowSeconds()) +
                               "\r\nRetry-After: 1\r\nX-Content-Type-Options: nosniff\r\nContent-Length: 0\r\n"
                               "Connection: close\r\n\r\n";
      (void)::send(socket.native_handle(), busy.data(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      socket.close(ec);
      return;
    }
    ++mine;
    ++Total;
  }
  socket.set_option(tcp::no_delay(true), ec);  // small answers go out at once
  auto c = std::make_shared<TConnection>(*this, std::move(socket), std::move(peer));
  {
    std::lock_guard<std::mutex> lock(Mutex);
    Live[c.get()] = c;
  }
  c->Start();
  if (Stopping) c->OnStop();
}

void THttpServer::TImpl::Release(TConnection* c, const std::string& peer) {
  std::lock_guard<std::mutex> lock(Mutex);
  Live.erase(c);
  auto it = PerAddress.find(peer);
  if (it != PerAddress.end() && --it->second <= 0) PerAddress.erase(it);
  if (--Total == 0 && Stopping) net::post(Acceptor.get_executor(), [this] { DrainTimer.cancel(); });
}

void THttpServer::TImpl::StopNow() {
  if (Stopping.exchange(true)) return;
  beast::error_code ignored;
  Acceptor.close(ignored);
  AcceptPause.cancel();
  std::vector<std::shared_ptr<TConnection>> open;
  {
    std::lock_guard<std::mutex> lock(Mutex);
    for (auto& [p, w] : Live)
      if (auto c = w.lock()) open.push_back(std::move(c));
  }
  for (auto& c : open) c->OnStop();
  // Each loop ends once its connections have (the stops posted above count as work).
  for (auto& k : Keep) k.reset();
  if (open.empty()) return;
  DrainTimer.expires_after(L.Drain);
  DrainTimer.async_wait([this](beast::error_code ec) {
    if (ec) return;  // every connection ended before the bound
    std::vector<std::shared_ptr<TConnection>> left;
    {
      std::lock_guard<std::mutex> lock(Mutex);
      for (auto& [p, w] : Live)
        if (auto c = w.lock()) left.push_back(std::move(c));
    }
    if (!left.empty()) std::fprintf(stderr, "zelvorn-server: closing %zu connections still open\n", left.size());
    for (auto& c : left) c->Kill();
  });
}

THttpServer::THttpServer(THttpLimits limits) : Impl(std::make_unique<TImpl>(limits)) {
  Impl->BodyLimit = limits.IgnoredBodyBytes;
}

THttpServer::~THttpServer() = default;

void THttpServer::Get(const std::string& path, THttpHandler handler) {
  Impl->Routes.push_back({"GET", path, false, false, 0, std::move(handler)});
}

void THttpServer::Post(const std::string& path, THttpHandler handler, size_t bodyLimit) {
  Impl->Routes.push_back({"POST", path, false, true, bodyLimit, std::move(handler)});
  Impl->BodyLimit = std::max(Impl->BodyLimit, bodyLimit);
}

void THttpServer::Prefix(const std::string& method, const std::string& prefix, THttpHandler handler) {
  Impl->Routes.push_back({method, prefix, true, false, 0, std::move(handler)});
}

void THttpServer::SetFilter(std::function<bool(const THttpRequest&, THttpResponse&)> filter) { Impl->Filter = std::move(filter); }

void THttpServer::SetErrorPage(std::function<void(THttpResponse&)> page) { Impl->ErrorPage = std::move(page); }

int THttpServer::Bind(const std::string& host, int port) {
  const std::string where = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  beast::error_code ec;
  net::ip::address address = net::ip::make_address(host, ec);
  if (ec) {
    tcp::resolver resolver(Impl->Io);
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) throw std::runtime_error("cannot listen on " + where + ": unknown host");
    address = found.begin()->endpoint().address();
  }
  const tcp::endpoint ep(address, static_cast<unsigned short>(port));
  tcp::acceptor& a = Impl->Acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);  // TIME_WAIT only, never a live listener
  if (!ec && Impl->L.ReusePort) {
    const int one = 1;
    if (::setsockopt(a.native_handle(), SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
      ec = beast::error_code(errno, boost::system::system_category());
  }
  if (!ec) a.bind(ep, ec);
  if (ec == net::error::address_in_use)
    throw std::runtime_error("cannot listen on " + where + ": the address is in use (another zelvorn-server, or "
                             "another program, listens there)");
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
  return a.local_endpoint().port();
}

void THttpServer::Run() {
  net::post(Impl->Acceptor.get_executor(), [this] {
    if (!Impl->Stopping) Impl->Accept();
  });
  std::vector<std::thread> threads;
  for (size_t i = 1; i < Impl->Loops.size(); ++i) threads.emplace_back([this, i] { Impl->Loops[i]->run(); });
  Impl->Io.run();
  for (std::thread& t : threads) t.join();
  // A loop may have ended just before a step was handed to it (a stop or a close
  // crossing its last connection's end): run what is left here, while everything
  // those steps touch is alive, so no connection outlives the server's state.
  for (bool ran = true; ran;) {
    ran = false;
    for (auto& loop : Impl->Loops) {
      loop->restart();
      ran |= loop->poll() > 0;
    }
  }
}

void THttpServer::Stop() {
  net::post(Impl->Acceptor.get_executor(), [this] { Impl->StopNow(); });
}

}  // namespace zv::server
