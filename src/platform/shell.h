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
  // An address the game would have opened had a real result server been set; a
  // desktop shell drops it, the recording shell keeps it.
  virtual void Withhold(const std::string& url) { (void)url; }
};

// Records the addresses instead of opening them (the runner and the tests).
class TRecordingShell : public TShell {
 public:
  void OpenURL(const std::string& url) override { Opened.push_back(url); }
  void Withhold(const std::string& url) override {
    Opened.push_back(url);
    Withheld.push_back(url);
  }
  std::vector<std::string> Opened;    // every address, opened or withheld
  std::vector<std::string> Withheld;  // those only recorded (placeholder server)
};

}  // namespace zv
