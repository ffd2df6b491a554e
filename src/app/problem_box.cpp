#include "app/problem_box.h"

#include <algorithm>

#include "app/notes.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "platform/surface.h"

namespace zv {

namespace {
constexpr int32_t kTextWidth = 560;  // the widest line; the panel adds its margins
constexpr int32_t kBodyHeight = 15, kTitleHeight = 20;  // as the notes' lines
constexpr const char* kFooter = "Enter - OK";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// Words onto lines no wider than `width`; a word wider than a line stands alone.
void Wrap(const std::string& text, int32_t width, int32_t height, TFontStyle style, std::vector<std::string>& out) {
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(longer, height, style) > width) {
      out.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty() || out.empty()) out.push_back(line);
}

// A path too long for a line keeps its start and its end, the middle elided.
std::string FitPath(const std::string& path, int32_t width) {
  if (TextWidth(path, kBodyHeight, fsRegular) <= width) return path;
  size_t keep = path.size();
  std::string fitted;
  do {
    --keep;
    const size_t head = keep / 3, tail = keep - head;
    fitted = path.substr(0, head) + "\x85" + path.substr(path.size() - tail);  // "..." in Windows-1252
  } while (keep > 8 && TextWidth(fitted, kBodyHeight, fsRegular) > width);
  return fitted;
}

bool IsPath(const std::string& line) { return !line.empty() && line[0] == '/'; }
}  // namespace

std::vector<std::string> TProblemBox::Layout(const std::string& message, int32_t width, std::string* error) {
  std::vector<std::string> given = SplitLines(message);
  // "/x/y.sav: why" alone: a headline, the why, then the path.
  if (given.size() == 1 && IsPath(given[0])) {
    const size_t colon = given[0].find(": ");
    if (colon != std::string::npos) {
      std::string why = given[0].substr(colon + 2);
      if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
      given = {"A problem with one of the game's files", why, given[0].substr(0, colon)};
    }
  } else if (given.size() == 1) {
    given.insert(given.begin(), "Something went wrong");
  }
  std::vector<std::string> out;
  try {
    for (size_t i = 0; i < given.size(); ++i) {
      const std::string& line = given[i];
      if (line.rfind("Details: ", 0) == 0) continue;  // the terminal has it
      if (IsPath(line))
        out.push_back(FitPath(line, width));
      else
        Wrap(line, width, i == 0 ? kTitleHeight : kBodyHeight, i == 0 ? fsBold : fsRegular, out);
    }
  } catch (const TDataError& e) {
    if (error) *error = e.what();
    out = given;
  }
  return out;
}

std::string TProblemBox::Show(const std::string& message) {
  Queue.push_back(message);
  std::string error;
  if (Queue.size() == 1) Prepare(&error);
  return error;
}

void TProblemBox::Prepare(std::string* error) {
  EnterHeld = true;
  Shown.clear();
  Masks.clear();
  if (Queue.empty()) return;
  Shown = Layout(Queue.front(), kTextWidth, error);
  // The headline: the first line that came out of the message's first line.
  Masks.reserve(Shown.size() + 2);
  for (size_t i = 0; i < Shown.size(); ++i) Masks.push_back(PanelLine(Shown[i], i == 0, error));
  Masks.push_back(PanelLine(" ", false, error));  // a blank line before the keys
  Masks.push_back(PanelLine(kFooter, false, error));
}

bool TProblemBox::KeyDown(uint8_t vk) {
  if (Queue.empty()) return false;
  // Enter (the pad's Start), Esc (Back), Space (A).
  if (!(vk == vkEscape || vk == vkSpace || (vk == vkReturn && !EnterHeld))) return false;
  Queue.pop_front();
  Prepare(nullptr);
  return true;
}

void TProblemBox::Draw(TSurface& surface) {
  if (Queue.empty()) return;
  std::vector<const TTextMask*> lines;
  for (const TTextMask& m : Masks) lines.push_back(&m);
  Panel = DrawPanel(surface, lines, TSurface::Width / 2, TSurface::Height / 2);
}

TProblemScreen::TProblemScreen(const std::string& message, TPresenter* presenter, std::string* error) {
  Surface.SetPresenter(presenter);
  Timer.SetEnabled(true);
  const std::string problem = Box.Show(message);
  if (error) *error = problem;
}

void TProblemScreen::Frame() {
  Input.Update();
  Box.SeeEnter(Input.Key(vkReturn));
  Surface.FillBlack();
  Box.Draw(Surface);
  Surface.Flip();
}

}  // namespace zv
