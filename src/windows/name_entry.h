#pragma once
// The name window: after a qualifying game the player types a name; Enter enters the
// final score under it, Esc or losing the focus enters nothing.
#include <string>

#include "platform/image_list.h"
#include "platform/text.h"
#include "windows/modal.h"

namespace zv {

class TfmZVMain;

class TForm3 : public TModalWindow {
 public:
  static constexpr int32_t ClientWidth = 300;
  static constexpr int32_t ClientHeight = 200;
  static constexpr TRect EditBounds{16, 80, 16 + 273, 80 + 28};  // edName, relative to the window
  static constexpr int32_t CaretPeriod = 16;                      // frames the caret stays on, then off

  explicit TForm3(TfmZVMain* main);

  void FormShow() override;
  void KeyDown(uint8_t vk) override;
  void TextInput(const std::string& utf8) override;
  void Draw(TSurface& surface) override;

  // edName's text, in Windows-1252.
  const std::string& Text() const { return EditText; }
  bool CaretVisible() const { return (BlinkFrames / CaretPeriod) % 2 == 0; }

 protected:
  void FormClose() override;

 private:
  void TextChanged();

  TfmZVMain* Main;
  TImageItem Image1;
  std::string EditText;
  TTextMask EditMask;
  bool FontOk = true;
  int32_t BlinkFrames = 0;
};

}  // namespace zv
