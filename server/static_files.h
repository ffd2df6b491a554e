#pragma once
// The game's own files under /play (the --web-root folder): the answer to a request
// for one, computed from its path and headers. Every answer carries validators (ETag
// and Last-Modified) and Cache-Control, so a repeat visit costs a few small 304s; the
// page and the service worker revalidate each time, a name carrying its build's hash
// never changes and may be kept for a year. A file with a precompressed twin (name.gz,
// written at build time and not older than the file) goes out gzip-compressed to a
// client that accepts it: nothing is compressed per request.
#include <cstdint>
#include <functional>
#include <string>

#include "server/http.h"

namespace zv::server {

struct TStaticFile {
  std::string Data;
  int64_t MTime = 0;  // Unix seconds
};

// Reads a file of the web root by its path relative to it; false when there is none.
using TStaticReader = std::function<bool(const std::string& rel, TStaticFile& out)>;

// A file under `root` by its relative path, read whole; false when there is none. Every
// folder on the way is opened in turn, refusing "." and ".." and, unless `follow`,
// symbolic links, so nothing outside the folder the operator named is served.
bool ReadUnder(const std::string& root, const std::string& rel, bool follow, TStaticFile& out);

// The Content-Type of a file by its name.
const char* FileType(const std::string& name);

// Answers a GET or HEAD for `rel` (the path under /play/; "" is the game's page).
// A file that is not there is a 404 with an empty body (the error page fills it).
void ServeStatic(const THttpRequest& req, const std::string& rel, const TStaticReader& read, THttpResponse& res);

// The parts of the answer, for tests and for the benchmark's expectations.
// Whether an Accept-Encoding header takes gzip (a q of 0 refuses it).
bool AcceptsGzip(const std::string& acceptEncoding);
// Whether an If-None-Match header names `etag` (or is "*").
bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag);

}  // namespace zv::server
