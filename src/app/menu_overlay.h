#pragma once
// What the main window adds over the menu screens it does not draw itself: the main
// menu's continue entry dimmed while there is no saved game to continue (the menu's
// cursor passes over it then).
#include <cstdint>
#include <string>
#include <vector>

#include "app/notes.h"
#include "platform/bindings.h"
#include "platform/text.h"

namespace zv {

class TImageList;
class TSurface;

// The keys in force, listed over the Controls help page (which shows the default keys)
// when the player has keys of his own. The lines are rendered on first use.
class TKeysInForce {
 public:
  explicit TKeysInForce(TBindings keys) : Keys(std::move(keys)) {}
  // Where the list is drawn: over the page's two columns, which list the default keys;
  // the title and the footer of the page stay in sight.
  static constexpr TRect Plate{28, 76, 612, 430};
  // Whether the page needs the list: the keys are not the defaults.
  bool Custom() const { return Keys != TBindings::Defaults(); }
  // Draws the list; returns a message the first time a line cannot be rendered (no
  // font), "" otherwise.
  std::string Draw(TSurface& surface);

 private:
  TBindings Keys;
  std::vector<TTextMask> Lines;  // title, then what and which keys for each action
};

// Where a note is drawn over the menu screen `state`: clear of that screen's text (the
// summaries' rows and key hints, the help menu's entries, the help pages).
TNotePlace NotePlaceOver(uint8_t state);

// Fades main-menu entry `entry` as drawn on `surface` most of the way back into the
// background: only the entry's own pixels change, the rest of its cell stays as drawn.
void DimMainEntry(TSurface& surface, const TImageList& background, const TImageList& items, int32_t entry);

}  // namespace zv
