/*
 * Looks up the real user's home directory in the password database.
 */
#include "platform/account.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace zv {

std::optional<std::string> AccountHomeDir() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A missing entry also returns 0, with found left null.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !pw.pw_dir || !*pw.pw_dir)
    return std::nullopt;
  // pw_dir points into buffer, so the path must be copied out.
  return std::string(pw.pw_dir);
}

}  // namespace zv
