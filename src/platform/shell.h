#pragma once
// The shell door: opening a web address in the default browser, without waiting and
// without a result. Never through a shell command line. In the browser it also hands
// the player a file to keep (a download) and asks for one (the page's file chooser).
#include <cstdint>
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
  // Hands the player a file to keep, named `name` (the browser downloads it). false:
  // this door has no such way, and the caller writes the file itself.
  virtual bool OfferFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    (void)name, (void)bytes;
    return false;
  }
  // Whether this door can ask the player for a file (the desktop cannot).
  virtual bool CanChooseFile() const { return false; }
  // Asks the player for a file of the kind `accept` (".zip"); the file arrives later
  // through the loop target's FileChosen.
  virtual void ChooseFile(const std::string& accept) { (void)accept; }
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
