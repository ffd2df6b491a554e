/*
 * Opens the question and draws it in the shared panel, from two text lines that Ask renders and
 * keeps.
 */
#include "app/question.h"

#include "app/notes.h"
#include "platform/surface.h"

namespace zv {

std::string TQuestion::Ask(TAbandonFor what, bool enterHeld) {
  What = what;
  IsOpen = true;
  WaitRelease = enterHeld;
  std::string error;
  // Height 0 means not rendered yet, so a line that failed is tried again at the next Ask.
  if (Title.Height == 0) Title = PanelLine("Abandon the game in progress?", true, &error);
  if (Keys.Height == 0) Keys = PanelLine("Enter - yes      Esc - back to the game", false, &error);
  return error;
}

void TQuestion::Draw(TSurface& surface) const {
  if (IsOpen) DrawPanel(surface, {&Title, &Keys}, TSurface::Width / 2, TSurface::Height / 2);
}

}  // namespace zv
