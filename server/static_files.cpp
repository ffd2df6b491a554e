#include "server/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zv::server {

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Worth compressing: text, the wasm and the packed data (pictures are compressed already).
bool Compressible(const std::string& rel) {
  for (const char* ext : {".html", ".js", ".wasm", ".data", ".css", ".json", ".webmanifest", ".svg", ".txt"})
    if (EndsWith(rel, ext)) return true;
  return false;
}

// A name with its build's hash in it (name.0123abcd.js): its content never changes.
bool Versioned(const std::string& rel) {
  const size_t last = rel.rfind('.');
  if (last == std::string::npos || last == 0) return false;
  const size_t before = rel.rfind('.', last - 1);
  if (before == std::string::npos) return false;
  const std::string hash = rel.substr(before + 1, last - before - 1);
  return hash.size() >= 8 && hash.find_first_not_of("0123456789abcdef") == std::string::npos;
}


}  // namespace

bool ReadUnder(const std::string& root, const std::string& rel, bool follow, TStaticFile& out) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= rel.size();) {
    const size_t slash = std::min(rel.find('/', at), rel.size());
    parts.push_back(rel.substr(at, slash - at));
    at = slash + 1;
  }
  for (const std::string& p : parts)
    if (p.empty() || p == "." || p == "..") return false;
  const int nofollow = follow ? 0 : O_NOFOLLOW;
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
    const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow);
    ::close(dir);
    dir = next;
  }
  if (dir < 0) return false;
  const int fd = ::openat(dir, parts.back().c_str(), O_RDONLY | O_CLOEXEC | nofollow);
  ::close(dir);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out.MTime = static_cast<int64_t>(st.st_mtime);
    out.Data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.Data.size()) {
      const ssize_t n = ::read(fd, out.Data.data() + got, out.Data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // A read that failed or a file cut short while it was read is not the file: never
    // served as if it were whole, under an ETag that would keep it in caches.
    ok = got == out.Data.size();
    out.Data.resize(got);
  }
  ::close(fd);
  return ok;
}

const char* FileType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html"}, {"htm", "text/html"}, {"css", "text/css"},
      {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"json", "application/json"},
      {"webmanifest", "application/manifest+json"}, {"wasm", "application/wasm"},
      {"data", "application/octet-stream"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"gif", "image/gif"}, {"svg", "image/svg+xml"}, {"ico", "image/x-icon"}, {"webp", "image/webp"},
      {"txt", "text/plain"}, {"xml", "application/xml"}, {"ogg", "audio/ogg"}, {"woff2", "font/woff2"}};
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    for (const auto& [ext, type] : kTypes)
      if (name.compare(dot + 1, std::string::npos, ext) == 0) return type;
  return "application/octet-stream";
}

bool AcceptsGzip(const std::string& acceptEncoding) {
  const std::string a = Lower(acceptEncoding);
  for (size_t at = 0; at <= a.size();) {
    const size_t comma = std::min(a.find(',', at), a.size());
    const std::string item = a.substr(at, comma - at);
    at = comma + 1;
    const size_t semi = item.find(';');
    const std::string coding = Trim(item.substr(0, semi));
    if (coding != "gzip" && coding != "x-gzip" && coding != "*") continue;
    if (semi == std::string::npos) return true;
    const std::string param = Trim(item.substr(semi + 1));
    // "q=0", "q=0.0", "q=0.000": refused; any other weight takes it.
    if (param.rfind("q=", 0) == 0 && param.substr(2).find_first_not_of("0.") == std::string::npos) return false;
    return true;
  }
  return false;
}

bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag) {
  for (size_t at = 0; at <= ifNoneMatch.size();) {
    const size_t comma = std::min(ifNoneMatch.find(',', at), ifNoneMatch.size());
    std::string tag = Trim(ifNoneMatch.substr(at, comma - at));
    at = comma + 1;
    if (tag == "*") return true;
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);  // the weak comparison, as for a GET
    if (tag == etag) return true;
  }
  return false;
}

void ServeStatic(const THttpRequest& req, const std::string& relIn, const TStaticReader& read, THttpResponse& res) {
  // The folder itself is the game's page, so /play/?step keeps its query.
  const std::string rel = relIn.empty() ? "zelvorn.html" : relIn;
  TStaticFile file;
  if (rel.back() == '/' || EndsWith(rel, ".gz") || !read(rel, file)) {
    res.Status = 404;
    return;
  }
  const bool compressible = Compressible(rel);
  bool gzip = false;
  if (compressible && AcceptsGzip(req.Header("Accept-Encoding"))) {
    TStaticFile packed;
    // A twin older than its file was left behind by an earlier build: not served.
    if (read(rel + ".gz", packed) && packed.MTime >= file.MTime) {
      file.Data = std::move(packed.Data);
      gzip = true;
    }
  }
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%zx-%llx%s\"", file.Data.size(), static_cast<unsigned long long>(file.MTime),
                gzip ? "-gz" : "");
  res.Set("ETag", tag);
  res.Set("Last-Modified", HttpDate(file.MTime));
  res.Set("Cache-Control", Versioned(rel) ? "public, max-age=31536000, immutable" : "no-cache");
  if (compressible) res.Set("Vary", "Accept-Encoding");
  const std::string inm = req.Header("If-None-Match");
  const int64_t since = inm.empty() ? ParseHttpDate(req.Header("If-Modified-Since")) : -1;
  if (inm.empty() ? since >= 0 && file.MTime <= since : EtagMatches(inm, tag)) {
    res.Status = 304;
    return;
  }
  if (gzip) res.Set("Content-Encoding", "gzip");
  res.Content(std::move(file.Data), FileType(rel));
}

}  // namespace zv::server
