#include "app/notes.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/surface.h"

namespace zv {

namespace {
// The game's palette for things the player is told: a dark plate in the outline colour,
// a warm amber rim, and warm light text with a shadow, as the menu's glowing entries.
constexpr uint16_t kPlate = Rgb565(28, 24, 36);
constexpr uint16_t kRimOuter = Rgb565(120, 70, 20);
constexpr uint16_t kRim = Rgb565(240, 170, 60);
constexpr uint16_t kTitle = Rgb565(255, 214, 120);
constexpr uint16_t kText = Rgb565(250, 236, 200);
constexpr uint16_t kShadow = Rgb565(8, 6, 12);
constexpr int32_t kTitleHeight = 20;
constexpr int32_t kLineHeight = 15;
constexpr int32_t kPadX = 18, kGap = 6;

// The right and bottom edges are exclusive. Clipping a rectangle that lies wholly off one side can
// leave r below l; the count is then 0 and nothing is written.
void Fill(TSurface& surface, int32_t l, int32_t t, int32_t r, int32_t b, uint16_t color) {
  l = std::max(l, 0), t = std::max(t, 0);
  r = std::min(r, TSurface::Width), b = std::min(b, TSurface::Height);
  for (int32_t y = t; y < b; ++y)
    std::fill_n(surface.Pixels() + static_cast<size_t>(y) * TSurface::Width + l, std::max(r - l, 0), color);
}
}  // namespace

// A failure gives an empty mask, and error is touched only then, so one string can serve several
// calls and holds the last failure.
TTextMask PanelLine(const std::string& cp1252, bool title, std::string* error) {
  try {
    return RenderText(cp1252, title ? kTitleHeight : kLineHeight, title ? fsBold : fsRegular);
  } catch (const TDataError& e) {
    if (error) *error = e.what();
    return {};
  }
}

TRect DrawPlate(TSurface& surface, int32_t l, int32_t t, int32_t r, int32_t b) {
  // A rounded plate: two-pixel rim, corners cut by one pixel per ring.
  Fill(surface, l + 2, t, r - 2, b, kRimOuter);
  Fill(surface, l, t + 2, r, b - 2, kRimOuter);
  Fill(surface, l + 1, t + 1, r - 1, b - 1, kRimOuter);
  Fill(surface, l + 2, t + 1, r - 2, b - 1, kRim);
  Fill(surface, l + 1, t + 2, r - 1, b - 2, kRim);
  Fill(surface, l + 3, t + 3, r - 3, b - 3, kPlate);
  return {l + 3, t + 3, r - 3, b - 3};
}

void DrawPanelText(TSurface& surface, const TTextMask& mask, int32_t x, int32_t y, bool title, const TRect& clip) {
  DrawTextMask(surface, mask, x + 1, y + 1, kShadow, clip);
  DrawTextMask(surface, mask, x, y, title ? kTitle : kText, clip);
}

int32_t PanelHeight(const std::vector<const TTextMask*>& lines, int32_t padY) {
  int32_t height = 0;
  for (const TTextMask* m : lines)
    if (m && m->Height > 0) height += (height ? kGap : 0) + m->Height;
  return std::max(height, kLineHeight) + 2 * padY;
}

TRect DrawPanel(TSurface& surface, const std::vector<const TTextMask*>& lines, int32_t centreX, int32_t centreY,
                bool titled, int32_t padY) {
  int32_t width = 160;
  for (const TTextMask* m : lines)
    if (m && m->Height > 0) width = std::max(width, m->Advance + 2 * kPadX);
  const int32_t height = PanelHeight(lines, padY);
  const int32_t l = centreX - width / 2, t = centreY - height / 2;
  const TRect clip = DrawPlate(surface, l, t, l + width, t + height);
  int32_t y = t + padY;
  bool first = titled;
  for (const TTextMask* m : lines) {
    if (!m || m->Height == 0) {
      first = false;
      continue;
    }
    DrawPanelText(surface, *m, centreX - m->Advance / 2, y, first, clip);
    y += m->Height + kGap;
    first = false;
  }
  return {l, t, l + width, t + height};
}

namespace {
// `line` cut at its words into lines each no wider than the panel holds in that style;
// after a colon where the two halves fit ("The replay could not be sent:" / "the
// result server cannot be reached"), else as many words on each line as fit.
std::vector<std::string> Wrapped(const std::string& line, bool title) {
  const auto fits = [title](const std::string& s) {
    return TextWidth(s, title ? kTitleHeight : kLineHeight, title ? fsBold : fsRegular) + 2 * kPadX <=
           TNotes::MaxWidth;
  };
  if (fits(line)) return {line};
  if (const size_t colon = line.find(": "); colon != std::string::npos) {
    const std::string head = line.substr(0, colon + 1), rest = line.substr(colon + 2);
    if (fits(head) && fits(rest)) return {head, rest};
  }
  std::vector<std::string> out;
  std::string now;
  for (size_t start = 0; start <= line.size();) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    if (!now.empty() && !fits(now + " " + word)) {
      out.push_back(now);
      now.clear();
    }
    now += (now.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!now.empty()) out.push_back(now);
  return out;
}

// Renders the lines of `text` (split at '\n', wrapped), the first as the title when
// `titled`.
void RenderLines(const std::string& text, bool titled, std::vector<TTextMask>& masks,
                 std::vector<const TTextMask*>& lines, std::string& error) {
  masks.clear();
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    for (const std::string& line : Wrapped(text.substr(start, end - start), titled && masks.empty()))
      masks.push_back(PanelLine(line, titled && masks.empty(), &error));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  lines.clear();
  for (const TTextMask& m : masks) lines.push_back(&m);
}

// The slim panel's room above and below its line, and its gap to the screen's foot.
constexpr int32_t kSlimPadY = 4, kFootGap = 1;
}  // namespace

std::string TNotes::Show(const std::string& text) {
  Current = text;
  std::string error;
  RenderLines(text, true, Masks, Lines, error);
  RenderLines(text, false, SlimMasks, SlimLines, error);
  Left = Frames * static_cast<int32_t>(std::min<size_t>(Masks.size(), 4));
  return error;
}

void TNotes::DrawAndTick(TSurface& surface, TNotePlace place) {
  if (Left <= 0) return;
  if (place.AtFoot) {
    const int32_t height = PanelHeight(SlimLines, kSlimPadY);
    const int32_t top = TSurface::Height - kFootGap - height;
    Panel = DrawPanel(surface, SlimLines, TSurface::Width / 2, top + height / 2, false, kSlimPadY);
  } else {
    // A note of several lines asked for low on the screen stays on it, its foot kept
    // as the slim note's is.
    const int32_t height = PanelHeight(Lines);
    const int32_t top = std::max(0, std::min(place.CentreY - height / 2, TSurface::Height - kFootGap - height));
    Panel = DrawPanel(surface, Lines, TSurface::Width / 2, top + height / 2);
  }
  if (--Left == 0) Current.clear();
}

}  // namespace zv
