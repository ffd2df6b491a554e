#pragma once
// The small windows shown modally above the game surface. While one is open it takes
// the keys and typed text; frames go on behind it and it is drawn over each of them.
#include <cstdint>
#include <functional>
#include <string>

namespace zv {

class TSurface;

enum TModalResult : uint8_t { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Where a window sends a problem it met (a picture or font that would not load): the
// main window shows it as any other error.
using TReportError = std::function<void(const std::string&)>;

class TModalWindow {
 public:
  virtual ~TModalWindow() = default;
  virtual void FormShow() {}
  virtual void KeyDown(uint8_t vk) = 0;
  // UTF-8 text typed by the player.
  virtual void TextInput(const std::string&) {}
  // Whether a pad direction held down repeats its arrow key here, as a held key
  // repeats (the doors raise a direction's key-down once, when it comes on).
  virtual bool RepeatsHeldDirections() const { return false; }
  // Losing activation (focus) closes the top-ten window; the name window stays.
  virtual void FormDeactivate() { Close(mrCancel); }
  virtual void Draw(TSurface& surface) = 0;
  // Sets the result and runs the window's closing algorithm once.
  void Close(TModalResult result) {
    if (Closed) return;
    ModalResult = result;
    Closed = true;
    FormClose();
  }
  bool IsClosed() const { return Closed; }
  TModalResult Result() const { return ModalResult; }
  int32_t Left = 0, Top = 0;  // position on the surface

 protected:
  virtual void FormClose() {}

 private:
  bool Closed = false;
  TModalResult ModalResult = mrNone;
};

}  // namespace zv
