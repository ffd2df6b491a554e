#include "app/menu_overlay.h"

#include <algorithm>

#include "app/notes.h"
#include "menu/menu.h"
#include "platform/image_list.h"
#include "platform/surface.h"

namespace zv {

namespace {
// A third of the entry over two thirds of the background: still readable, plainly off.
uint16_t Fade(uint16_t drawn, uint16_t back) {
  const auto mix = [](uint32_t a, uint32_t b) { return (a + 2 * b) / 3; };
  const uint32_t r = mix(drawn >> 11, back >> 11), g = mix((drawn >> 5) & 63, (back >> 5) & 63),
                 b = mix(drawn & 31, back & 31);
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}
}  // namespace

std::string TKeysInForce::Draw(TSurface& surface) {
  std::string error;
  if (Lines.empty()) {
    Lines.push_back(PanelLine("Your keys", true, &error));
    for (int a = 0; a < acCount; ++a) {
      const auto action = static_cast<TAction>(a);
      const auto& keys = Keys.Keys[static_cast<size_t>(a)];
      const auto& pad = Keys.Pad[static_cast<size_t>(a)];
      std::string which = keys.empty() ? "no key" : JoinNames(keys);
      if (!pad.empty()) which += "   pad: " + JoinNames(pad);
      Lines.push_back(PanelLine(ActionInfo(action).Label, false, &error));
      Lines.push_back(PanelLine(which, false, &error));
    }
  }
  constexpr int32_t kLeft = Plate.Left, kTop = Plate.Top, kRight = Plate.Right, kBottom = Plate.Bottom, kKeysX = 300;
  const TRect clip = DrawPlate(surface, kLeft, kTop, kRight, kBottom);
  DrawPanelText(surface, Lines[0], (kLeft + kRight) / 2 - Lines[0].Advance / 2, kTop + 8, true, clip);
  int32_t y = kTop + 36;
  // Every action on a row of its own inside the plate, closer together as actions are added.
  const auto rows = static_cast<int32_t>(Lines.size() / 2);
  const int32_t kRow = std::min<int32_t>(20, rows > 0 ? (kBottom - 24 - y) / rows : 20);
  for (size_t i = 1; i + 1 < Lines.size(); i += 2, y += kRow) {
    DrawPanelText(surface, Lines[i], kKeysX - 16 - Lines[i].Advance, y, false, clip);
    DrawPanelText(surface, Lines[i + 1], kKeysX, y, true, clip);
  }
  return error;
}

TNotePlace NotePlaceOver(uint8_t state) {
  switch (state) {
    case msLevelDone:
    case msGameOver: return {360};  // between the last row (ends at 316) and the hints (from 404)
    case msHelp: return {426};      // under the last entry (ends at 384), two lines too
    case msIntro: return {380};     // over the story, above its captions (from 431)
    case msHelp1:
    case msHelp2:
    case msHelp3: return {0, true};  // the pages are text to their footer (ends at 450)
    default: return {};
  }
}

void DimMainEntry(TSurface& surface, const TImageList& background, const TImageList& items, int32_t entry) {
  if (background.Count() == 0 || items.Count() <= kMainEntryItem) return;
  const TImageItem& bg = background.Item(0);
  const TImageItem& it = items.Item(kMainEntryItem);
  const int32_t w = it.CellWidth(), h = it.CellHeight(), perRow = w > 0 ? it.Width / w : 0;
  if (perRow <= 0 || entry < 0 || entry >= it.PatternCount()) return;
  const int32_t sx = (entry % perRow) * w, sy = (entry / perRow) * h;
  const int32_t left = kMainEntryX, top = kMainEntryY + kMainEntryStep * entry;
  const uint16_t key = Rgb565(it.TransparentColor);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t dy = top + y;
    if (dy < 0 || dy >= TSurface::Height || dy >= bg.Height) continue;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = left + x;
      if (dx < 0 || dx >= TSurface::Width || dx >= bg.Width) continue;
      if (it.Transparent && it.Pixels[static_cast<size_t>(sy + y) * it.Width + sx + x] == key) continue;
      uint16_t& px = surface.Pixels()[static_cast<size_t>(dy) * TSurface::Width + dx];
      px = Fade(px, bg.Pixels[static_cast<size_t>(dy) * bg.Width + dx]);
    }
  }
}

}  // namespace zv
