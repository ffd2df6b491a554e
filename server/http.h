#pragma once
// The server's HTTP/1.1 layer, on Boost.Beast over Asio: a fixed number of threads
// wait on every connection at once (an idle or slow client holds no thread), the
// parser decides where each request ends, and a route's handler runs on the thread
// that read its request (it may block on the database: that holds one thread, never a
// connection's place). Routes are plain functions of a request to an answer; Beast
// stays inside http.cpp.
//
// Adding a route: `Http.Get("/path", handler)` (also answers HEAD) or
// `Http.Post("/path", handler, bodyLimit)`; `Http.Prefix("GET", "/dir/", handler)`
// for a whole folder. The handler fills an answer; the layer adds Date, the security
// headers, Content-Length and keep-alive, and logs one line.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::server {

using THttpFields = std::vector<std::pair<std::string, std::string>>;

struct THttpRequest {
  std::string Method;  // "GET", "HEAD", "POST"...
  std::string Path;    // percent-decoded, without the query
  std::string Query;   // as sent, after '?'
  THttpFields Params;  // the query's names and values, decoded ('+' is a space)
  THttpFields Headers; // as sent
  std::string Body;
  std::string Peer;    // the connection's address
  int Version = 11;    // 10 or 11

  // The first value of a header (names compare without case), "" when absent.
  std::string Header(std::string_view name) const;
  bool HasParam(std::string_view name) const;
  std::string Param(std::string_view name) const;  // the first value, "" when absent
  size_t ParamCount(std::string_view name) const;
};

struct THttpResponse {
  int Status = 200;
  std::string Body;
  THttpFields Headers;  // Content-Type among them
  bool Close = false;   // end the connection after this answer

  void Set(const std::string& name, const std::string& value);  // replaces
  std::string Get(std::string_view name) const;
  void Content(std::string body, const std::string& type);
  void Redirect(const std::string& location);  // 302
};

using THttpHandler = std::function<void(const THttpRequest&, THttpResponse&)>;

struct THttpLimits {
  size_t HeaderBytes = 16 * 1024;  // the request line and all headers together
  size_t TargetBytes = 8 * 1024;   // the request line's path and query
  size_t HeaderCount = 100;
  size_t IgnoredBodyBytes = 4096;  // a body sent to a route that takes none: read, then refused
  std::chrono::milliseconds HeaderTimeout{5000};  // from a request's first byte to its last header
  std::chrono::milliseconds IdleTimeout{5000};    // keep-alive: waiting for the next request
  std::chrono::milliseconds IoTimeout{5000};      // reading a body, writing an answer
  std::chrono::milliseconds Drain{5000};          // after Stop: time left to requests in flight
  int MaxConnections = 1000;   // in all; past it a new connection is refused at once
  int MaxPerAddress = 64;      // per client address (0: no cap, e.g. behind a proxy)
  int Threads = 8;             // threads serving connections and running handlers
  bool ReusePort = false;      // SO_REUSEPORT: only when several servers share a port on purpose
};

class THttpServer {
 public:
  explicit THttpServer(THttpLimits limits);
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  void Get(const std::string& path, THttpHandler handler);  // GET and HEAD
  void Post(const std::string& path, THttpHandler handler, size_t bodyLimit);
  // Every path that starts with `prefix` (which ends in '/').
  void Prefix(const std::string& method, const std::string& prefix, THttpHandler handler);
  // Runs before the route on a worker; an answer it gives (true) is sent instead.
  void SetFilter(std::function<bool(const THttpRequest&, THttpResponse&)> filter);
  // Fills the body of an answer the layer refuses itself (400, 404, 405, 413, 414, 431,
  // 500, 503) or a handler left empty with an error status.
  void SetErrorPage(std::function<void(THttpResponse&)> page);

  // Binds the listening socket; returns the port (useful with port 0). Throws with a
  // clear message when the address is taken.
  int Bind(const std::string& host, int port);
  // Serves until Stop and the drain are over; handlers have all returned.
  void Run();
  // Safe from any thread: stops accepting at once, closes idle connections, lets
  // requests in flight finish within the drain, then closes the rest.
  void Stop();

  struct TImpl;  // in http.cpp, with the connections

 private:
  std::unique_ptr<TImpl> Impl;
};

// "Sat, 02 Jan 2027 03:45:59 GMT" (the English names, whatever the locale): the Date
// header and a file's Last-Modified.
std::string HttpDate(int64_t unixSeconds);
// Unix seconds of an HTTP date (IMF-fixdate), -1 when it is not one.
int64_t ParseHttpDate(const std::string& text);
// "2027-01-02 03:45:59.123 UTC", for the log.
std::string LogTime(std::chrono::system_clock::time_point t);
// %XX and (when `plus`) '+' decoded; false when a % is not followed by two hex digits.
bool PercentDecode(std::string_view in, bool plus, std::string& out);

}  // namespace zv::server
