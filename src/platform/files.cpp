#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"

namespace zv {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TDataError(path, errno == ENOENT ? "the file is missing" : std::string("cannot open: ") + std::strerror(errno));
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw TDataError(path, std::string("cannot read: ") + std::strerror(e));
    }
    if (n == 0) break;
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      throw TDataError(path, "the file is longer than allowed");
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  ::close(fd);
  return data;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw TWriteError("cannot write " + path + ": " + std::strerror(errno));
  auto fail = [&](const char* what) {
    const int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    throw TWriteError("cannot write " + path + ": " + what + ": " + std::strerror(e));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, 0644);
  if (::fsync(fd) != 0) fail("flush");
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw TWriteError("cannot write " + path + ": close: " + std::strerror(e));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw TWriteError("cannot write " + path + ": rename: " + std::strerror(e));
  }
  std::string dir = DirectoryOf(path);
  if (dir.empty()) dir = ".";
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

std::string MoveAside(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    const std::string to = path + ".bad" + (i == 0 ? std::string() : std::to_string(i));
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) continue;  // never replace an earlier one
    // link + unlink rather than rename: refuses to replace a file that appeared meanwhile.
    if (::link(path.c_str(), to.c_str()) == 0) {
      ::unlink(path.c_str());
      return to;
    }
    if (errno == EEXIST) continue;
    // File systems without hard links: a plain rename, the name was free a moment ago.
    if (::rename(path.c_str(), to.c_str()) == 0) return to;
    return {};
  }
  return {};
}

}  // namespace zv
