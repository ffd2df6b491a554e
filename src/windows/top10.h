#pragma once
// The top-ten window: the high-score table over its artwork; F2 hands the best entry
// to the result server. Closes on Enter, Esc, F2 and when it loses the focus. The rows
// whose game is kept are marked, one of them highlighted (Up, Down), and Space (the
// pad's fire button) plays it.
#include <array>
#include <functional>
#include <string>

#include "menu/score.h"
#include "platform/image_list.h"
#include "windows/modal.h"
#include "windows/window_parts.h"

namespace zv {

class TResultLink;

class TForm2 : public TModalWindow {
 public:
  static constexpr int32_t ClientWidth = 300;
  static constexpr int32_t ClientHeight = 440;

  // Shows `table` (read while the window is open); F2 submits through `results`, if any.
  TForm2(const std::array<TScoreEntry, 10>& table, const TResultLink* results, TReportError report);

  void FormShow() override;
  void KeyDown(uint8_t vk) override;
  // A held Up or Down walks the highlight on, from the pad as from the keyboard.
  bool RepeatsHeldDirections() const override { return true; }
  void Draw(TSurface& surface) override;

  // Names into Label1-Label10, scores into Label11-Label20.
  void FillLabels();
  // The label with this exact component name, or nullptr.
  const TLabel* FindLabel(const std::string& name) const;

  // The row just entered from the name window (-1: none): drawn in its own colour,
  // with a mark before it.
  int32_t NewRow = -1;
  static constexpr uint16_t NewRowColour = Rgb565(150, 30, 20);
  static constexpr uint16_t NewRowMark = Rgb565(255, 214, 120);

  // The rows whose game can be watched; the highlight starts on `select` when it is
  // one of them, else on the first.
  void SetReplayRows(const std::array<bool, 10>& rows, int32_t select = -1);
  const std::array<bool, 10>& ReplayRows() const { return Watchable; }
  int32_t Selected() const { return Highlight; }
  // Told the row to watch when Space is pressed on the highlight (the window closes).
  std::function<void(int32_t row)> OnWatch;
  static constexpr uint16_t HighlightColour = Rgb565(196, 112, 24);
  static constexpr uint16_t ReplayMark = Rgb565(40, 110, 60);
  static constexpr uint16_t HintInk = Rgb565(0x4A, 0x3A, 0x5A);  // the picture's own key lines

 private:
  TLabel* MutableLabel(const std::string& name);

  const std::array<TScoreEntry, 10>& Table;
  const TResultLink* Results;
  TReportError Report;
  TImageItem Image1;
  std::array<TLabel, 20> Labels;
  std::array<bool, 10> Watchable{};
  int32_t Highlight = -1;
  TLabel Hint;
};

}  // namespace zv
