#include "windows/name_entry.h"

#include <algorithm>
#include <exception>

#include "app/main_window.h"
#include "assets/embedded.h"
#include "platform/charset.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/surface.h"
#include "windows/window_parts.h"

namespace zv {

namespace {
constexpr int32_t kEditFontHeight = 16;
constexpr int32_t kEditMargin = 3;  // border and inner margin left of the text
constexpr uint16_t kWhite = Rgb565(255, 255, 255);
constexpr uint16_t kShadow = Rgb565(160, 160, 160);
constexpr uint16_t kDarkShadow = Rgb565(105, 105, 105);
constexpr uint16_t kLight = Rgb565(227, 227, 227);
}  // namespace

TForm3::TForm3(TfmZVMain* main) : Main(main) {
  std::string error;
  Image1 = LoadWindowArt(EmbeddedNameJpeg(), "name window picture", error);
  if (!error.empty()) Main->ReportError(error);
  TextChanged();
}

void TForm3::FormShow() {
  Left = 170;
  Top = 140;
}

void TForm3::TextChanged() {
  BlinkFrames = 0;  // the caret shows at once after every edit
  if (!FontOk) return;
  try {
    EditMask = RenderText(EditText, kEditFontHeight, fsBold);
  } catch (const TDataError& e) {
    FontOk = false;  // typing still works; the player is told once
    Main->ReportError(e.what());
  }
}

void TForm3::KeyDown(uint8_t vk) {
  switch (vk) {
    case vkReturn: Close(mrOk); break;
    case vkEscape: Close(mrCancel); break;
    case vkBack:
      if (!EditText.empty()) {
        EditText.pop_back();  // one byte is one character in Windows-1252
        TextChanged();
      }
      break;
    default: break;
  }
}

void TForm3::TextInput(const std::string& utf8) {
  if (IsClosed()) return;
  std::string add;
  for (char c : Utf8ToCp1252(utf8))
    if (static_cast<unsigned char>(c) >= 32 && c != 127) add += c;  // no control characters in a name
  if (add.empty()) return;
  EditText += add;
  TextChanged();
}

void TForm3::Draw(TSurface& surface) {
  DrawWindowArt(surface, Image1, Left, Top, ClientWidth, ClientHeight);
  const TRect box{Left + EditBounds.Left, Top + EditBounds.Top, Left + EditBounds.Right, Top + EditBounds.Bottom};
  // A sunken edit box: two-pixel bevel around a white field.
  FillRect(surface, box, kWhite);
  FillRect(surface, {box.Left, box.Top, box.Right, box.Top + 1}, kShadow);
  FillRect(surface, {box.Left, box.Top, box.Left + 1, box.Bottom}, kShadow);
  FillRect(surface, {box.Left + 1, box.Top + 1, box.Right - 1, box.Top + 2}, kDarkShadow);
  FillRect(surface, {box.Left + 1, box.Top + 1, box.Left + 2, box.Bottom - 1}, kDarkShadow);
  FillRect(surface, {box.Left, box.Bottom - 1, box.Right, box.Bottom}, kWhite);
  FillRect(surface, {box.Right - 1, box.Top, box.Right, box.Bottom}, kWhite);
  FillRect(surface, {box.Left + 1, box.Bottom - 2, box.Right - 1, box.Bottom - 1}, kLight);
  FillRect(surface, {box.Right - 2, box.Top + 1, box.Right - 1, box.Bottom - 1}, kLight);

  const TRect inner{box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2};
  const int32_t textTop = box.Top + (EditBounds.Height() - EditMask.Height) / 2;
  // The caret stays at the end of the text; a long name scrolls so the end stays in view.
  int32_t x = box.Left + kEditMargin;
  const int32_t room = inner.Right - 2 - x;
  if (EditMask.Advance > room) x -= EditMask.Advance - room;
  DrawTextMask(surface, EditMask, x, textTop, kNavy, inner);
  if (CaretVisible()) {
    const int32_t cx = x + EditMask.Advance;
    FillRect(surface, {cx, std::max(textTop, inner.Top), cx + 1, std::min(textTop + EditMask.Height, inner.Bottom)}, 0);
  }
  ++BlinkFrames;
}

// Leaves the menu on the main menu with the top-ten entry highlighted; a confirmed name
// enters the final score and asks the main window for the top-ten window.
void TForm3::FormClose() {
  TzvMenu& menu = *Main->Menu;
  // A menu pack that fails to load must not cost the player the entry: the error is
  // passed on once the score is entered and saved.
  std::exception_ptr menuError;
  try {
    menu.SetMenuState(msMain);
  } catch (...) {
    menuError = std::current_exception();
  }
  menu.Page = 2;
  if (Result() == mrOk) {
    menu.SetMenuState(msShowTop10);
    Main->PlayerName = EditText.empty() ? std::string("Anonymous") : EditText;
    Main->ScoreTable->Insert(Main->PlayerName, Main->Game->FinalScore());
    // Saved at once, so a crash or a power cut later in the run cannot lose the entry.
    try {
      Main->ScoreTable->Save();
    } catch (const TWriteError& e) {
      Main->ReportError(e.what());
    }
  }
  if (menuError) std::rethrow_exception(menuError);
}

}  // namespace zv
