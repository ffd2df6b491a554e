#pragma once
// The shell door: opening a web address in the default browser, without waiting and
// without a result. Never through a shell command line.
#include <string>
#include <vector>

namespace zv {

class TShell {
 public:
  virtual ~TShell() = default;
  virtual void OpenURL(const std::string& url) = 0;
};

// Records the addresses instead of opening them (the runner and the tests).
class TRecordingShell : public TShell {
 public:
  void OpenURL(const std::string& url) override { Opened.push_back(url); }
  std::vector<std::string> Opened;
};

}  // namespace zv
