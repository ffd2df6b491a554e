#pragma once
// The level editor: the level drawn with the game's own pictures, one screen at a time
// as play shows it or the whole level at once, a cursor moved by keys and the mouse,
// brushes of every cell kind and monster, rectangle selection, copy, paste, fill,
// undo and redo, and a form for a monster's three behaviour records. It is game logic:
// it draws into the surface through the image lists and reads the input table; the
// main window owns it, passes it the keys and asks it what the player wants next
// (play the level, leave, answer a question).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_model.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/text.h"

namespace zv {

class TSurface;

struct TEditorServices {
  TSurface* Surface = nullptr;
  TInput* Input = nullptr;
  const TImageList* ilS = nullptr;  // level pictures
  const TImageList* ilP = nullptr;  // actor pictures
  std::string DataDir;    // the shipped levels and background packs (never written)
  std::string SaveDir;    // the player's level set the editor saves into, ending in '/'
};

// What the editor asks of the main window after a key or a frame.
// PlayNow starts at the cursor (when its cell is open), PlayFromEntrance at the entrance.
enum class TEditorRequest : uint8_t { None, Leave, PlayNow, PlayFromEntrance };

enum class TEditorView : uint8_t { Screen, Overview, Record, Faults };

class TLevelEditor {
 public:
  explicit TLevelEditor(const TEditorServices& services);

  // A new level `number` to be saved into the save folder.
  void NewLevel(int32_t number);
  // Level `number` of the player's set, else the game's own (as a copy), else a new one.
  void OpenNumber(int32_t number);
  // Opens a level file; a bad one throws TDataError naming it and nothing changes. A
  // file of the shipped levels is opened as a copy: saving writes the player's set.
  void Open(const std::string& path);
  // Writes the level atomically to SavePath(); returns "" or why it failed.
  std::string Save();
  std::string SavePath() const;

  // A key pressed (auto-repeats included); Shift and Ctrl are read from the input
  // table's live keys. Returns false for keys the editor leaves to the main window.
  bool KeyDown(uint8_t vk);
  // One frame: the mouse, then the drawing.
  void Frame();
  void Draw() const;
  TEditorRequest TakeRequest();

  // The yes-or-no question open ("" when none): the main window draws it; Enter
  // answers yes and Esc no, through KeyDown.
  const std::string& Question() const { return Asking; }
  // Asks before the unsaved level is lost for `then`; carries it out at once when
  // nothing is unsaved. The window's close button comes here.
  void Leave();

  TEditorModel& Model() { return Level; }
  const TEditorModel& Model() const { return Level; }
  TEditorView View() const { return Mode; }
  int32_t CursorRow() const { return Row; }
  int32_t CursorCol() const { return Col; }
  int32_t Screen() const;
  void SetCursor(int32_t row, int32_t col);
  const TPiece& Brush() const { return Pen; }
  void SetBrush(const TPiece& piece) { Pen = piece; }
  const std::vector<std::string>& Faults() const { return FaultList; }
  // The cell a fault names, for the jump key; (-1, -1) when it names none.
  static TPoint FaultCell(const std::string& fault);
  const std::string& Status() const { return StatusText; }
  // The level file open, "" for a new level.
  const std::string& FileName() const { return Path; }
  // The record form's selected field and block (the tests drive the form by keys).
  int32_t FormField() const { return Field; }
  int32_t FormBlock() const { return Block; }
  // Where the status bar's first line of text ended in the last drawing (its right
  // edge in surface pixels), so that what the main window adds beside it never covers it.
  int32_t BarTextRight() const { return BarRight; }
  // Runs the level checker now and lists its faults.
  void CheckNow();

 private:
  enum class TAfter : uint8_t { None, Leave, OpenPending };
  void MoveCursor(int32_t dRow, int32_t dCol, bool extend);
  bool ScreenKey(uint8_t vk, bool shift, bool ctrl);
  bool OverviewKey(uint8_t vk);
  bool RecordKey(uint8_t vk, bool shift);
  bool FaultsKey(uint8_t vk);
  void ChooseGroup(uint8_t letter);
  void StepBrush(int32_t by);
  void Say(const std::string& text);
  void Ask(const std::string& question, TAfter then);
  void Mouse();
  TCellBox Selection() const;
  void ChangeField(int32_t by);
  void LoadBackground();

  void DrawScreen() const;
  void DrawOverview() const;
  void DrawRecord() const;
  void DrawFaults() const;
  void DrawBar(const std::string& top, const std::string& bottom) const;
  void DrawCell(int32_t row, int32_t col, int32_t x, int32_t y) const;
  void Text(const std::string& text, int32_t x, int32_t y, uint16_t color, int32_t height = 13) const;
  const TTextMask& Mask(const std::string& text, int32_t height) const;

  TEditorServices Door;
  TEditorModel Level;
  TImageList Background;  // the level's background pack (floor and walls)
  int32_t Row = 1, Col = 1;
  bool Selecting = false;
  int32_t AnchorRow = 0, AnchorCol = 0;
  TPiece Pen{TPiece::Wall, wkSolid, 0};
  TClipboard Clip;
  TEditorView Mode = TEditorView::Screen;
  TEditorView Before = TEditorView::Screen;  // the view the form or the fault list came from
  int32_t Held = -1;  // the monster being moved, or -1
  int32_t Form = -1;  // the monster whose records the form shows
  int32_t Block = 0, Field = 0;
  std::vector<std::string> FaultList;
  int32_t FaultPick = 0;
  std::string Path;
  std::string StatusText;
  std::string Asking;
  TAfter AfterYes = TAfter::None;
  int32_t PendingNumber = 0;  // the level to open once the question is answered yes
  TEditorRequest Request = TEditorRequest::None;
  // Mouse: a stroke of the left button paints (or, with Shift, selects), the right erases.
  bool Stroke = false;
  bool Erasing = false;
  int32_t PointerX = -1, PointerY = -1;

  // Text, rendered on first use.
  mutable std::map<std::pair<std::string, int32_t>, TTextMask> Masks;
  // The overview picture, made again when the level changed.
  mutable std::vector<uint16_t> OverviewPixels;
  mutable uint64_t OverviewOf = 0;
  mutable int32_t BarRight = 0;
};

}  // namespace zv
