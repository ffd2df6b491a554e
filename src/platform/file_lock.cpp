#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace zv {

namespace {
// The other copy holds the lock only while it writes a small file.
constexpr int kWaitSteps = 500;
constexpr useconds_t kStepUs = 10000;
}  // namespace

std::string LockFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + "." + path.substr(name) + ".lock";
}

TFileLock::TFileLock(const std::string& path) {
  const std::string name = LockFileName(path);
  Fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (Fd < 0) throw TWriteError(name + ": cannot make the lock file: " + std::strerror(errno));
  for (int i = 0; i < kWaitSteps; ++i) {
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    ::usleep(kStepUs);
  }
  const int e = errno;
  ::close(Fd);
  Fd = -1;
  throw TWriteError(name + ": cannot take the lock: " +
                    (e == EWOULDBLOCK ? std::string("another copy of the game holds it") : std::strerror(e)));
}

TFileLock::~TFileLock() {
  if (Fd >= 0) ::close(Fd);  // closing lets the lock go
}

std::string FolderWriteProblem(const std::string& dir) {
  const std::string folder = dir.empty() ? "./" : dir;
  // Parents first, as mkdir -p does; an existing folder is fine.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::string("cannot make the folder: ") + std::strerror(errno);
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "it is not a folder";
  std::string probe = folder + (folder.back() == '/' ? "" : "/") + ".zelvorn-write-test-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return std::string("cannot write files there: ") + std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace zv
