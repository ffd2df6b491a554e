#pragma once
// Short notes on screen ("Game saved", "No saved game", ...): one line of text in a
// small panel near the foot of the screen, drawn by the main window over the game and
// the menus after their own drawing, for about two seconds. One at a time: a new note
// replaces the one showing.
//
// The panel itself (dark plate, warm rim and text) is also what the main window's
// questions are drawn with, so everything the window adds over the game looks alike.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

namespace zv {

class TSurface;

// Draws lines of text centred in a panel whose centre is at (centreX, centreY); the
// first line is the title (bold, larger), unless `titled` is false. Masks that failed
// to render are empty and simply take no room. `padY` is the room above and below the
// text. Returns the panel's rectangle.
TRect DrawPanel(TSurface& surface, const std::vector<const TTextMask*>& lines, int32_t centreX, int32_t centreY,
                bool titled = true, int32_t padY = 10);
// The height DrawPanel gives those lines.
int32_t PanelHeight(const std::vector<const TTextMask*>& lines, int32_t padY = 10);

// The panel's plate alone, over (l, t)-(r, b), for callers that lay out their own text;
// returns the rectangle inside the rim, to clip the text to.
TRect DrawPlate(TSurface& surface, int32_t l, int32_t t, int32_t r, int32_t b);
// Draws a line of panel text with its shadow: the title's colour or the body's.
void DrawPanelText(TSurface& surface, const TTextMask& mask, int32_t x, int32_t y, bool title, const TRect& clip);

// Renders a line for DrawPanel; an empty mask when no font can be opened (the caller
// reports that once).
TTextMask PanelLine(const std::string& cp1252, bool title, std::string* error);

// Where a note is drawn over a screen: its usual panel centred at a height, or, on a
// screen whose text leaves no room for that panel (the help pages), a slim one-line
// panel in the body's letters along the foot of the screen.
struct TNotePlace {
  int32_t CentreY = 400;
  bool AtFoot = false;
};

class TNotes {
 public:
  static constexpr int32_t Frames = 60;  // about two seconds at 33 ms a frame
  // Below the main menu's entries, above its resume hint; each screen may ask for
  // another place where that would cover its text (the summaries' key hints).
  static constexpr int32_t CentreY = TNotePlace{}.CentreY;
  // The widest a note's panel grows: a longer line is wrapped at its words.
  static constexpr int32_t MaxWidth = 624;

  // Shows `text` (Windows-1252) from the next drawn frame on: one line, or a title and
  // lines under it split at '\n', which stays longer, as it takes longer to read; a
  // line too wide for the screen is wrapped. Returns a message when no font could be
  // opened (the note still counts down, with no text drawn).
  std::string Show(const std::string& text);
  // Draws the current note, if any, at `place`, and counts one frame of its time.
  // Rect() is where it was drawn last.
  void DrawAndTick(TSurface& surface, TNotePlace place = {});
  const TRect& Rect() const { return Panel; }

  // The note showing, empty when none.
  const std::string& Text() const { return Current; }
  int32_t FramesLeft() const { return Left; }

 private:
  std::string Current;
  std::vector<TTextMask> Masks, SlimMasks;
  std::vector<const TTextMask*> Lines, SlimLines;
  TRect Panel{};
  int32_t Left = 0;
};

}  // namespace zv
