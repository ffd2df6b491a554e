#pragma once
// Two running copies of the game may share one folder for save.lvl and scores.sav.
// Whoever writes one of those files first takes an advisory lock on a lock file beside
// it (".scores.sav.lock" for scores.sav, hidden), reads what is on disk, merges and
// writes, then lets go; the lock goes with the process, so a copy that dies leaves
// nothing stuck.
#include <string>

namespace zv {

std::string LockFileName(const std::string& path);

class TFileLock {
 public:
  // Waits (a few seconds at most) for the lock on LockFileName(path). Throws
  // TWriteError naming the lock file when it cannot be made or the wait runs out.
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int Fd = -1;
};

// "" when files can be made in the folder `dir` (it is made when missing), else why not.
std::string FolderWriteProblem(const std::string& dir);

}  // namespace zv
