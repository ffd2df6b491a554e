#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "assets/catalogue.h"
#include "game/game.h"
#include "game/level_check.h"
#include "game/level_map.h"
#include "game/level_sets.h"
#include "game/monster_kinds.h"
#include "game/playfield.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/pack.h"
#include "platform/surface.h"

namespace zv {

namespace {

constexpr uint16_t kCursor = Rgb565(255, 220, 60);
constexpr uint16_t kSelect = Rgb565(90, 220, 255);
constexpr uint16_t kPlate = Rgb565(28, 24, 36);
constexpr uint16_t kRim = Rgb565(240, 170, 60);
constexpr uint16_t kTitle = Rgb565(255, 214, 120);
constexpr uint16_t kBody = Rgb565(250, 236, 200);
constexpr uint16_t kDim = Rgb565(150, 140, 130);
constexpr uint16_t kFault = Rgb565(255, 120, 100);
constexpr uint16_t kGrid = Rgb565(90, 80, 110);

// The overview: 4 pixels a cell, the whole 141 x 101 grid below a title line.
constexpr int32_t kThumb = 4;
constexpr int32_t kOverX = (TSurface::Width - kLevelCols * kThumb) / 2;
constexpr int32_t kOverY = 30;

void Fill(TSurface& s, int32_t l, int32_t t, int32_t r, int32_t b, uint16_t color) {
  l = std::max(l, 0), t = std::max(t, 0);
  r = std::min(r, TSurface::Width), b = std::min(b, TSurface::Height);
  for (int32_t y = t; y < b; ++y)
    std::fill_n(s.Pixels() + static_cast<size_t>(y) * TSurface::Width + l, std::max(r - l, 0), color);
}

// Halves the brightness of a block, so text over the level stays readable.
void Shade(TSurface& s, int32_t l, int32_t t, int32_t r, int32_t b) {
  l = std::max(l, 0), t = std::max(t, 0);
  r = std::min(r, TSurface::Width), b = std::min(b, TSurface::Height);
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < r; ++x) {
      uint16_t& p = s.Pixels()[static_cast<size_t>(y) * TSurface::Width + x];
      p = static_cast<uint16_t>((p >> 1) & 0x7BEF);
    }
}

void Outline(TSurface& s, int32_t l, int32_t t, int32_t r, int32_t b, uint16_t color, int32_t width = 2) {
  Fill(s, l, t, r, t + width, color);
  Fill(s, l, b - width, r, b, color);
  Fill(s, l, t, l + width, b, color);
  Fill(s, r - width, t, r, b, color);
}

TCellRect ViewOf(int32_t screen) {
  const int32_t left = (screen % 10) * kScreenCols, top = (screen / 10) * kScreenRows;
  return {left, top, left + kScreenCols, top + kScreenRows};
}

// ----- the behaviour record form -----

const char* const kBlockNames[3] = {"Move", "Shot", "Trap"};
const char* const kFieldNames[11] = {"far mode", "far parameter", "far countdown", "far argument 1", "far argument 2",
                                     "radius", "near mode", "near parameter", "near countdown", "near argument 1",
                                     "near argument 2"};
constexpr int32_t kFields = 11;

TBehaviour& BlockOf(TMonsterRec& m, int32_t block) { return block == 0 ? m.Move : block == 1 ? m.Shot : m.Trap; }

int32_t GetField(const TBehaviour& b, int32_t f) {
  switch (f) {
    case 0: return b.FarMode;
    case 1: return b.FarParam;
    case 2: return b.FarCount;
    case 3: return b.FarArg1;
    case 4: return b.FarArg2;
    case 5: return b.Radius;
    case 6: return b.NearMode;
    case 7: return b.NearParam;
    case 8: return b.NearCount;
    case 9: return b.NearArg1;
    default: return b.NearArg2;
  }
}

void SetField(TBehaviour& b, int32_t f, int32_t v) {
  const auto u8 = static_cast<uint8_t>(std::clamp(v, 0, 255));
  const auto i16 = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  switch (f) {
    case 0: b.FarMode = u8; break;
    case 1: b.FarParam = i16; break;
    case 2: b.FarCount = i16; break;
    case 3: b.FarArg1 = u8; break;
    case 4: b.FarArg2 = u8; break;
    case 5: b.Radius = static_cast<uint16_t>(std::clamp(v, 0, 65535)); break;
    case 6: b.NearMode = u8; break;
    case 7: b.NearParam = i16; break;
    case 8: b.NearCount = i16; break;
    case 9: b.NearArg1 = u8; break;
    default: b.NearArg2 = u8; break;
  }
}

std::string WalkMode(int32_t mode, bool nearHalf) {
  switch (mode) {
    case 0: return "spin: stands, turns every period";
    case 1: return nearHalf ? "chase: heads for the hero by chance" : "roam: turns at random by chance";
    case 2: return nearHalf ? "chase, pausing: waits a period at walls" : "roam, pausing: waits a period at walls";
    default: return "none: keeps its way";
  }
}

std::string ShootMode(int32_t mode) {
  switch (mode) {
    case 0: return "does not shoot";
    case 1: return "shoots by chance each frame";
    case 2: return "shoots at a fixed rate";
    default: return "does not shoot";
  }
}

// What a field means for a monster of this code; "" when its class never reads it.
std::string Meaning(const TMonsterRec& m, int32_t block, int32_t f) {
  if (!IsMonsterCode(m.Code)) return "";
  const TMonsterClass k = MonsterKind(m.Code).Class;
  const bool walks = k == mkRoller || k == mkShooter || k == mkCluster || k == mkMine;
  const TBehaviour& b = block == 0 ? m.Move : block == 1 ? m.Shot : m.Trap;
  if (block == 0 && walks) {
    const bool nearHalf = f >= 6;
    const int32_t mode = nearHalf ? b.NearMode : b.FarMode;
    switch (f) {
      case 0: case 6: return WalkMode(mode, nearHalf);
      case 1: case 7: return mode == 1 ? "chance in % of turning" : "period in frames";
      case 2: case 8: return "countdown at start, frames";
      case 3: case 9: return "speed, pixels a frame (divides 48)";
      case 5: return "near half within this many pixels";
      default: return "";
    }
  }
  if (block == 1 && k == mkShooter) {
    const int32_t mode = f >= 6 ? b.NearMode : b.FarMode;
    switch (f) {
      case 0: case 6: return ShootMode(mode);
      case 1: case 7: return mode == 1 ? "chance in % a frame" : "period in frames";
      case 2: case 8: return "countdown at start, frames";
      case 3: case 9: return "shot power, shots a volley (1-4)";
      case 4: case 10: return "shot life, frames";
      case 5: return "near half within this many pixels";
      default: return "";
    }
  }
  if (block == 1 && k == mkCluster) {
    if (f == 5) return "bursts when the hero is this near, pixels";
    if (f == 9) return "parts (at most 16)";
    if (f == 10) return "life of the parts' shots, frames";
  }
  if (block == 1 && k == mkTurret) {
    if (f == 1) return "firing period, frames";
    if (f == 2) return "countdown (drawn afresh at load)";
    if (f == 3) return "shot power (1-4)";
    if (f == 4) return "shot life, frames";
  }
  if (block == 1 && walks && f == 6) return b.NearMode ? "chases through breakable walls" : "chases round breakable walls";
  if (block == 2 && k == mkMine) {
    if (f == 5) return "arms when the hero is this near, pixels";
    if (f == 8) return "fuse countdown once armed, frames";
    if (f == 9) return "bomb range, cells";
    if (f == 10) return "fuse, frames (1-127)";
  }
  if (block == 2 && k == mkBombLayer) {
    if (f == 1) return "laying period, frames";
    if (f == 2) return "countdown (drawn afresh at load)";
    if (f == 3) return "bomb range, cells (1-13)";
    if (f == 4) return "bomb fuse, frames (1-127)";
  }
  return "";
}

}  // namespace

TLevelEditor::TLevelEditor(const TEditorServices& services) : Door(services), Background("ilB", services.Surface) {
  NewLevel(1);
}

void TLevelEditor::LoadBackground() {
  // The editor shows the level as play will: with the background its number brings.
  try {
    Background.Assign(ReadPackFile(TGame::BackgroundFileName(Door.DataDir, Level.Number())));
  } catch (const TDataError& e) {
    Background.Clear();
    Say(e.what());
  }
  OverviewPixels.clear();
}

void TLevelEditor::NewLevel(int32_t number) {
  Level = TEditorModel();
  Level.SetNumber(number);
  Path.clear();
  Row = Col = 1;
  Selecting = false;
  Held = Form = -1;
  Mode = TEditorView::Screen;
  FaultList.clear();
  LoadBackground();
  Say("New level " + std::to_string(number));
}

void TLevelEditor::OpenNumber(int32_t number) {
  const std::string mine = TGame::LevelFileName(Door.SaveDir, number);
  const std::string shipped = TGame::LevelFileName(Door.DataDir, number);
  try {
    if (FileExists(mine)) return Open(mine);
    if (FileExists(shipped)) return Open(shipped);
  } catch (const TDataError& e) {
    Say(e.what());  // the level open stays
    return;
  }
  NewLevel(number);
}

void TLevelEditor::Open(const std::string& path) {
  TLevelFile file = ParseLevelFile(ReadWholeFile(path, kMaxLevelFileBytes), path);
  Level.Load(std::move(file));
  Path = path;
  Held = Form = -1;
  Selecting = false;
  Mode = TEditorView::Screen;
  FaultList.clear();
  const TPoint entrance = [this] {
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c)
        if (Level.Cell(r, c).Item == itGate && Level.Cell(r, c).ItemVar == 0) return TPoint{c, r};
    return TPoint{1, 1};
  }();
  SetCursor(entrance.Y, entrance.X);
  LoadBackground();
  Say("Opened " + path);
}

std::string TLevelEditor::SavePath() const {
  // A shipped level is never written: its copy goes into the player's set.
  const bool shipped = !Path.empty() && Path.rfind(Door.DataDir, 0) == 0;
  if (Path.empty() || shipped) return TGame::LevelFileName(Door.SaveDir, Level.Number());
  return Path;
}

std::string TLevelEditor::Save() {
  const std::string path = SavePath();
  try {
    if (path.rfind(Door.DataDir, 0) == 0) return "the game's own levels are never written";
    // The set's folder is made on first save (the player's data folder already is).
    std::error_code ec;
    std::filesystem::create_directories(DirectoryOf(path), ec);
    if (ec) throw TWriteError(DirectoryOf(path) + ": cannot create the folder: " + ec.message());
    WriteFileAtomic(path, Level.Encode());
    // A set the editor starts is named, so New game can offer it.
    if (path.rfind(Door.SaveDir, 0) == 0 && !FileExists(Door.SaveDir + kSetInfoFile))
      WriteSetInfo(Door.SaveDir, "My levels", "");
  } catch (const std::exception& e) {
    Say(std::string("Not saved: ") + e.what());
    return e.what();
  }
  Path = path;
  Level.MarkSaved();
  Say("Saved " + path);
  return "";
}

int32_t TLevelEditor::Screen() const { return ScreenOfCell(Row, Col); }

void TLevelEditor::SetCursor(int32_t row, int32_t col) {
  Row = std::clamp(row, 0, kLevelRows - 1);
  Col = std::clamp(col, 0, kLevelCols - 1);
}

TEditorRequest TLevelEditor::TakeRequest() {
  const TEditorRequest r = Request;
  Request = TEditorRequest::None;
  return r;
}

void TLevelEditor::Say(const std::string& text) { StatusText = text; }

void TLevelEditor::Ask(const std::string& question, TAfter then) {
  Asking = question;
  AfterYes = then;
}

void TLevelEditor::Leave() {
  if (!Asking.empty()) {
    // Asked twice (the close button again): it goes through.
    Asking.clear();
    Request = TEditorRequest::Leave;
    return;
  }
  if (Level.Unsaved())
    Ask("Leave the editor? The level has unsaved changes.", TAfter::Leave);
  else
    Request = TEditorRequest::Leave;
}

TCellBox TLevelEditor::Selection() const {
  if (!Selecting) return TCellBox{Row, Col, Row, Col};
  return TCellBox{AnchorRow, AnchorCol, Row, Col}.Normalised();
}

void TLevelEditor::MoveCursor(int32_t dRow, int32_t dCol, bool extend) {
  if (extend && !Selecting) {
    Selecting = true;
    AnchorRow = Row;
    AnchorCol = Col;
  } else if (!extend) {
    Selecting = false;
  }
  SetCursor(Row + dRow, Col + dCol);
}

void TLevelEditor::StepBrush(int32_t by) {
  const auto pieces = EditorPieces();
  const auto it = std::find(pieces.begin(), pieces.end(), Pen);
  const auto n = static_cast<int32_t>(pieces.size());
  const int32_t at = it == pieces.end() ? 0 : static_cast<int32_t>(it - pieces.begin());
  Pen = pieces[static_cast<size_t>(((at + by) % n + n) % n)];
  Say("Brush: " + PieceName(Pen));
}

// A letter picks the first piece of its kind; pressed again, the next of that kind.
void TLevelEditor::ChooseGroup(uint8_t letter) {
  const auto fits = [letter](const TPiece& p) {
    switch (letter) {
      case 'G': return p.Layer == TPiece::Ground;
      case 'W': return p.Layer == TPiece::Wall && p.Kind == wkSolid;
      case 'B': return p.Layer == TPiece::Wall && p.Kind == wkBreakable;
      case 'D': return p.Layer == TPiece::Item && p.Kind == itDot;
      case 'K': return p.Layer == TPiece::Item && p.Kind == itKey;
      case 'P': return p.Layer == TPiece::Item && p.Kind >= itBlastPower;
      case 'E': return p.Layer == TPiece::Item && p.Kind == itGate && p.Var == 0;
      case 'X': return p.Layer == TPiece::Item && p.Kind == itGate && p.Var == 1;
      case 'M': return p.Layer == TPiece::Monster;
      default: return false;
    }
  };
  const auto pieces = EditorPieces();
  auto it = std::find(pieces.begin(), pieces.end(), Pen);
  if (it != pieces.end() && fits(*it) && it + 1 != pieces.end() && fits(*(it + 1)))
    Pen = *(it + 1);
  else
    Pen = *std::find_if(pieces.begin(), pieces.end(), fits);
  Say("Brush: " + PieceName(Pen));
}

bool TLevelEditor::KeyDown(uint8_t vk) {
  const bool shift = Door.Input && Door.Input->LiveKey(vkShift);
  const bool ctrl = Door.Input && Door.Input->LiveKey(vkControl);
  if (!Asking.empty()) {
    if (vk == vkReturn) {
      Asking.clear();
      if (AfterYes == TAfter::Leave) Request = TEditorRequest::Leave;
      if (AfterYes == TAfter::OpenPending) OpenNumber(PendingNumber);
      AfterYes = TAfter::None;
    } else if (vk == vkEscape) {
      Asking.clear();
      AfterYes = TAfter::None;
    }
    return vk != vkF7 && vk != vkF8 && vk != vkF9;
  }
  switch (Mode) {
    case TEditorView::Screen: return ScreenKey(vk, shift, ctrl);
    case TEditorView::Overview: return OverviewKey(vk);
    case TEditorView::Record: return RecordKey(vk, shift);
    case TEditorView::Faults: return FaultsKey(vk);
  }
  return false;
}

bool TLevelEditor::ScreenKey(uint8_t vk, bool shift, bool ctrl) {
  if (ctrl) {
    switch (vk) {
      case 'Z':
        if (shift ? Level.Redo() : Level.Undo()) Say(shift ? "Redone" : "Undone");
        else Say(shift ? "Nothing to redo" : "Nothing to undo");
        return true;
      case 'Y':
        Say(Level.Redo() ? "Redone" : "Nothing to redo");
        return true;
      case 'C':
        Clip = Level.Copy(Selection());
        Say("Copied " + std::to_string(Clip.Rows) + " x " + std::to_string(Clip.Cols) + " cells, " +
            std::to_string(Clip.Monsters.size()) + " monsters");
        return true;
      case 'V':
        if (Clip.Empty()) {
          Say("Nothing copied");
        } else if (Selecting && (Selection().Rows() > Clip.Rows || Selection().Cols() > Clip.Cols)) {
          Level.PasteRepeat(Clip, Selection());
          Say("Pasted over the selection");
        } else {
          Level.Paste(Clip, Selecting ? Selection().Row0 : Row, Selecting ? Selection().Col0 : Col);
          Say("Pasted");
        }
        return true;
      case 'S':
        Save();
        return true;
      case vkPrior:
      case vkNext: {
        // The level before or after this one in the set; unsaved work is asked about.
        const int32_t n = std::max(1, Level.Number() + (vk == vkNext ? 1 : -1));
        if (n == Level.Number()) return true;
        PendingNumber = n;
        if (Level.Unsaved())
          Ask("Open level " + std::to_string(n) + "? This level has unsaved changes.", TAfter::OpenPending);
        else
          OpenNumber(n);
        return true;
      }
      default:
        break;
    }
  }
  switch (vk) {
    case vkUp: MoveCursor(-1, 0, shift); return true;
    case vkDown: MoveCursor(1, 0, shift); return true;
    case vkLeft: MoveCursor(0, -1, shift); return true;
    case vkRight: MoveCursor(0, 1, shift); return true;
    case vkPrior: StepBrush(-1); return true;
    case vkNext: StepBrush(1); return true;
    case vkSpace:
      Level.Paint(Row, Col, Pen);
      return true;
    case 'F':
      Level.Fill(Selection(), Pen);
      Say("Filled with " + PieceName(Pen));
      return true;
    case vkDelete:
    case vkBack:
      Level.Erase(Selection());
      return true;
    case 'V':
      if (Held >= 0) {
        Level.MoveMonster(static_cast<size_t>(Held), Row, Col);
        Held = -1;
        Say("Monster moved");
      } else if ((Held = Level.MonsterAt(Row, Col)) >= 0) {
        Say("Moving the monster: go to its new home and press V");
      } else {
        Say("No monster here to move");
      }
      return true;
    case vkReturn:
      if (const int32_t m = Level.MonsterAt(Row, Col); m >= 0) {
        Form = m;
        Block = Field = 0;
        Before = Mode;
        Mode = TEditorView::Record;
      } else {
        Say("No monster here (M picks a monster brush)");
      }
      return true;
    case vkTab:
      Mode = TEditorView::Overview;
      return true;
    case vkF6:
      CheckNow();
      Before = Mode;
      Mode = TEditorView::Faults;
      return true;
    case vkF5:
      Request = shift ? TEditorRequest::PlayFromEntrance : TEditorRequest::PlayNow;
      return true;
    case vkEscape:
      if (Selecting || Held >= 0) {
        Selecting = false;
        Held = -1;
      } else {
        Leave();
      }
      return true;
    default:
      break;
  }
  if (vk >= 'A' && vk <= 'Z') {
    ChooseGroup(vk);
    return true;
  }
  return vk != vkF7 && vk != vkF8 && vk != vkF9 && vk != vkF1;
}

bool TLevelEditor::OverviewKey(uint8_t vk) {
  // Arrows jump a screen at a time, keeping the cursor's place inside the screen.
  switch (vk) {
    case vkUp: SetCursor(Row - kScreenRows, Col); return true;
    case vkDown: SetCursor(Row + kScreenRows, Col); return true;
    case vkLeft: SetCursor(Row, Col - kScreenCols); return true;
    case vkRight: SetCursor(Row, Col + kScreenCols); return true;
    case vkTab:
    case vkReturn:
    case vkEscape: Mode = TEditorView::Screen; return true;
    default: return vk != vkF7 && vk != vkF8 && vk != vkF9;
  }
}

void TLevelEditor::ChangeField(int32_t by) {
  if (Form < 0 || static_cast<size_t>(Form) >= Level.Monsters().size()) return;
  TMonsterRec m = Level.Monsters()[static_cast<size_t>(Form)];
  if (Field == 0) {
    m.Code = ((m.Code + by) % kMonsterCodes + kMonsterCodes) % kMonsterCodes;
  } else {
    TBehaviour& b = BlockOf(m, Block);
    SetField(b, Field - 1, GetField(b, Field - 1) + by);
  }
  Level.SetMonster(static_cast<size_t>(Form), m);
}

bool TLevelEditor::RecordKey(uint8_t vk, bool shift) {
  switch (vk) {
    case vkUp: Field = (Field + kFields) % (kFields + 1); return true;
    case vkDown: Field = (Field + 1) % (kFields + 1); return true;
    case vkLeft: ChangeField(shift ? -10 : -1); return true;
    case vkRight: ChangeField(shift ? 10 : 1); return true;
    case vkPrior: ChangeField(100); return true;
    case vkNext: ChangeField(-100); return true;
    case vkTab: Block = (Block + (shift ? 2 : 1)) % 3; return true;
    case vkDelete:
      Level.RemoveMonster(static_cast<size_t>(Form));
      Form = -1;
      Mode = Before;
      Say("Monster removed");
      return true;
    case vkReturn:
    case vkEscape:
      Form = -1;
      Mode = Before;
      return true;
    default: return vk != vkF7 && vk != vkF8 && vk != vkF9;
  }
}

void TLevelEditor::CheckNow() {
  FaultList = CheckLevel(Level.File());
  FaultPick = 0;
  Say(FaultList.empty() ? "The checker finds no fault" : std::to_string(FaultList.size()) + " faults");
}

TPoint TLevelEditor::FaultCell(const std::string& fault) {
  int r = 0, c = 0;
  if (const size_t at = fault.find("(row "); at != std::string::npos &&
      std::sscanf(fault.c_str() + at, "(row %d, col %d)", &r, &c) == 2)
    return {c, r};
  if (const size_t at = fault.find("screen "); at != std::string::npos) {
    int s = -1;
    if (std::sscanf(fault.c_str() + at, "screen %d", &s) == 1 && s >= 0 && s < 100) {
      const TCellRect v = ViewOf(s);
      return {v.Left + kScreenCols / 2, v.Top + kScreenRows / 2};
    }
  }
  if (const size_t at = fault.find("monster "); at == 0) {
    // "monster N (code C) ...": its home.
    (void)at;
  }
  return {-1, -1};
}

bool TLevelEditor::FaultsKey(uint8_t vk) {
  const auto n = static_cast<int32_t>(FaultList.size());
  switch (vk) {
    case vkUp: if (n) FaultPick = (FaultPick + n - 1) % n; return true;
    case vkDown: if (n) FaultPick = (FaultPick + 1) % n; return true;
    case vkReturn: {
      if (n == 0) return true;
      const std::string& f = FaultList[static_cast<size_t>(FaultPick)];
      TPoint at = FaultCell(f);
      int idx = -1;
      if (at.X < 0 && std::sscanf(f.c_str(), "monster %d", &idx) == 1 && idx >= 0 &&
          static_cast<size_t>(idx) < Level.Monsters().size())
        at = {Level.Monsters()[static_cast<size_t>(idx)].Col, Level.Monsters()[static_cast<size_t>(idx)].Row};
      if (at.X >= 0) {
        SetCursor(at.Y, at.X);
        Selecting = false;
        Mode = TEditorView::Screen;
      } else {
        Say("This fault names no place");
      }
      return true;
    }
    case vkF6:
      CheckNow();
      return true;
    case vkEscape:
      Mode = TEditorView::Screen;
      return true;
    default: return vk != vkF7 && vk != vkF8 && vk != vkF9;
  }
}

// ----- mouse -----

void TLevelEditor::Mouse() {
  if (!Door.Input || !Asking.empty()) return;
  const TMouse& m = Door.Input->Mouse();
  const bool left = m.Buttons & kMouseLeft, right = m.Buttons & kMouseRight;
  const bool pressed = m.Pressed & (kMouseLeft | kMouseRight);
  if (!m.Inside) {
    if (Stroke) Level.EndGroup();
    Stroke = false;
    return;
  }
  if (Mode == TEditorView::Overview) {
    if (m.Pressed & kMouseLeft) {
      const int32_t c = (m.X - kOverX) / kThumb, r = (m.Y - kOverY) / kThumb;
      if (TLevel::IsInside(r, c) && m.X >= kOverX && m.Y >= kOverY) {
        SetCursor(r, c);
        Mode = TEditorView::Screen;
      }
    }
    return;
  }
  if (Mode != TEditorView::Screen) return;
  // The cell under the pointer, on the screen the cursor is on.
  const TCellRect view = ViewOf(Screen());
  const int32_t c = view.Left + (m.X + kViewCropX) / kCellSize;
  const int32_t r = view.Top + (m.Y + kViewCropY) / kCellSize;
  if (!InView(view, r, c)) return;
  const bool shift = Door.Input->LiveKey(vkShift) || Door.Input->Key(vkShift);
  // A pointer resting over the window leaves the keys' cursor alone.
  const bool moved = m.X != PointerX || m.Y != PointerY;
  PointerX = m.X;
  PointerY = m.Y;
  if (!moved && !pressed && !Stroke) return;
  if (pressed && !Stroke) {
    Stroke = true;
    Erasing = (m.Pressed & kMouseRight) && !(m.Pressed & kMouseLeft);
    if (shift && !Erasing) {
      Selecting = true;
      AnchorRow = r;
      AnchorCol = c;
    } else {
      Selecting = false;
      Level.BeginGroup();
    }
  }
  // The cursor stays on its screen while the pointer paints: a stroke to the edge
  // does not carry the view away.
  Row = r;
  Col = c;
  if (Stroke && (left || right || pressed)) {
    if (Selecting) {
      // The selection follows the pointer.
    } else if (Erasing) {
      Level.Erase({r, c, r, c});
    } else {
      Level.Paint(r, c, Pen);
    }
  }
  if (!left && !right && Stroke) {
    if (!Selecting) Level.EndGroup();
    Stroke = false;
  }
}

void TLevelEditor::Frame() {
  Mouse();
  Draw();
}

// ----- drawing -----

const TTextMask& TLevelEditor::Mask(const std::string& text, int32_t height) const {
  const auto key = std::make_pair(text, height);
  auto it = Masks.find(key);
  if (it == Masks.end()) {
    if (Masks.size() > 512) Masks.clear();  // status lines change; the cache stays small
    TTextMask mask;
    try {
      mask = RenderText(text, height, fsRegular);
    } catch (const TDataError&) {
      // No font: the editor still works, the main window reports the missing font.
    }
    it = Masks.emplace(key, std::move(mask)).first;
  }
  return it->second;
}

void TLevelEditor::Text(const std::string& text, int32_t x, int32_t y, uint16_t color, int32_t height) const {
  const TTextMask& m = Mask(text, height);
  const TRect clip{0, 0, TSurface::Width, TSurface::Height};
  DrawTextMask(*Door.Surface, m, x + 1, y + 1, Rgb565(8, 6, 12), clip);
  DrawTextMask(*Door.Surface, m, x, y, color, clip);
}

void TLevelEditor::DrawCell(int32_t row, int32_t col, int32_t x, int32_t y) const {
  const TCell& cell = Level.Cell(row, col);
  // As the game draws a cell standing still: floor and decoration, the item, the wall.
  if (cell.Wall != wkSolid && cell.Ground <= 1) {
    Background.Draw(bpFloor, 0, x, y);
    if (cell.Ground == 1) Door.ilS->Draw(lpGround, 2 * cell.GroundVar, x, y);
  }
  if (cell.Wall == wkNone || cell.Wall > wkBreakable) {
    if (cell.Item == itGate) Door.ilS->Draw(cell.ItemVar == 0 ? lpEntrance : lpExit, cell.ItemVar == 0 ? 0 : 4, x, y);
    else if (cell.Item == itDot) Door.ilS->Draw(lpDot, 0, x + 12, y + 12);
    else if (cell.Item >= itKey && cell.Item <= itLife) Door.ilS->Draw(cell.Item, 0, x + 12, y + 12);
  }
  if (cell.Wall == wkSolid) Background.Draw(bpSolid, cell.WallVar, x, y);
  if (cell.Wall == wkBreakable) {
    Background.Draw(bpBreakable, std::min<int>(cell.WallVar, 1), x, y);
    // What a breakable wall hides is shown as a small mark: the player must know.
    if (cell.Item != itNone) {
      const int item = cell.Item == itGate ? (cell.ItemVar ? int{lpExit} : int{lpEntrance}) : int{cell.Item};
      Door.ilS->DrawAlpha(item, cell.Item == itGate && cell.ItemVar ? 4 : 0, TRect{x + 30, y + 30, x + 46, y + 46}, 200);
    }
  }
}

void TLevelEditor::DrawScreen() const {
  TSurface& s = *Door.Surface;
  const TCellRect view = ViewOf(Screen());
  s.FillBlack();
  for (int32_t r = view.Top; r <= view.Bottom; ++r)
    for (int32_t c = view.Left; c <= view.Right; ++c) DrawCell(r, c, CellScreenX(view, c), CellScreenY(view, r));
  // Monsters, hidden ones too (play never draws those), at their homes.
  const auto monsters = Level.Monsters();
  for (size_t i = 0; i < monsters.size(); ++i) {
    const TMonsterRec& m = monsters[i];
    if (!InView(view, m.Row, m.Col) || !IsMonsterCode(m.Code)) continue;
    const int32_t x = CellScreenX(view, m.Col), y = CellScreenY(view, m.Row);
    const TMonsterKind& kind = MonsterKind(m.Code);
    Door.ilP->Draw(kind.Sprite, 0, x, y);
    if (kind.Hidden) Outline(s, x + 4, y + 4, x + 44, y + 44, kDim, 1);
    if (static_cast<int32_t>(i) == Held) Outline(s, x, y, x + 48, y + 48, kSelect, 2);
  }
  if (Selecting) {
    const TCellBox b = Selection();
    const int32_t l = CellScreenX(view, std::max(b.Col0, view.Left)), t = CellScreenY(view, std::max(b.Row0, view.Top));
    const int32_t r = CellScreenX(view, std::min(b.Col1, view.Right)) + kCellSize;
    const int32_t bt = CellScreenY(view, std::min(b.Row1, view.Bottom)) + kCellSize;
    Outline(s, l, t, r, bt, kSelect, 2);
  }
  const int32_t cx = CellScreenX(view, Col), cy = CellScreenY(view, Row);
  Outline(s, cx, cy, cx + kCellSize, cy + kCellSize, kCursor, 3);

  char where[96];
  std::snprintf(where, sizeof where, "Level %d  screen %d  row %d col %d   brush: ", Level.Number(), Screen(), Row, Col);
  std::string top = where + PieceName(Pen);
  if (Selecting) top += "   selected " + std::to_string(Selection().Rows()) + " x " + std::to_string(Selection().Cols());
  if (Level.Unsaved()) top += "   (unsaved)";
  DrawBar(top, StatusText.empty()
                   ? "Space paint  F fill  Del erase  Ctrl+C/V copy, paste  Ctrl+Z/Y undo, redo  Tab overview  F5 play  F6 faults"
                   : StatusText);
}

void TLevelEditor::DrawBar(const std::string& top, const std::string& bottom) const {
  TSurface& s = *Door.Surface;
  Shade(s, 0, 436, TSurface::Width, TSurface::Height);
  Shade(s, 0, 436, TSurface::Width, TSurface::Height);
  Fill(s, 0, 436, TSurface::Width, 437, kRim);
  Text(top, 8, 441, kTitle);
  Text(bottom, 8, 460, kBody, 12);
  BarRight = 8 + Mask(top, 13).Advance;
}

void TLevelEditor::DrawOverview() const {
  TSurface& s = *Door.Surface;
  if (OverviewOf != Level.Revision() || OverviewPixels.empty()) {
    // The level tool's map, with the game's own pictures shrunk to a cell of 4 pixels.
    const TMapImage map = RenderLevelMap(Level.File(), Background.AllItems(), Door.ilS->AllItems(), kThumb);
    OverviewPixels.resize(static_cast<size_t>(map.Width) * static_cast<size_t>(map.Height));
    for (size_t i = 0; i < OverviewPixels.size(); ++i)
      OverviewPixels[i] = Rgb565(map.Rgb[3 * i], map.Rgb[3 * i + 1], map.Rgb[3 * i + 2]);
    OverviewOf = Level.Revision();
  }
  s.FillBlack();
  for (int32_t y = 0; y < kLevelRows * kThumb; ++y)
    std::copy_n(OverviewPixels.data() + static_cast<size_t>(y) * kLevelCols * kThumb, kLevelCols * kThumb,
                s.Pixels() + static_cast<size_t>(kOverY + y) * TSurface::Width + kOverX);
  // The screens' borders, and the screen the cursor is on.
  for (int32_t k = 0; k <= 10; ++k) {
    const int32_t x = kOverX + std::min(k * kScreenCols, kLevelCols - 1) * kThumb + (k == 10 ? kThumb : 0);
    Fill(s, x, kOverY, x + 1, kOverY + kLevelRows * kThumb, kGrid);
    const int32_t y = kOverY + std::min(k * kScreenRows, kLevelRows - 1) * kThumb + (k == 10 ? kThumb : 0);
    Fill(s, kOverX, y, kOverX + kLevelCols * kThumb, y + 1, kGrid);
  }
  const TCellRect v = ViewOf(Screen());
  Outline(s, kOverX + v.Left * kThumb - 1, kOverY + v.Top * kThumb - 1, kOverX + (v.Right + 1) * kThumb + 1,
        kOverY + (v.Bottom + 1) * kThumb + 1, kCursor, 2);
  Text("Level " + std::to_string(Level.Number()) + " overview - screen " + std::to_string(Screen()), kOverX, 6, kTitle, 16);
  DrawBar("Arrows or a click choose a screen", "Enter, Tab or Esc: back to the screen");
}

void TLevelEditor::DrawRecord() const {
  DrawScreen();
  TSurface& s = *Door.Surface;
  if (Form < 0 || static_cast<size_t>(Form) >= Level.Monsters().size()) return;
  const TMonsterRec& m = Level.Monsters()[static_cast<size_t>(Form)];
  constexpr int32_t l = 40, t = 40, r = 600, b = 420;
  Fill(s, l, t, r, b, kRim);
  Fill(s, l + 2, t + 2, r - 2, b - 2, kPlate);
  const std::string name = IsMonsterCode(m.Code) ? MonsterKind(m.Code).Name : "unknown";
  Text("Monster " + std::to_string(Form) + " at row " + std::to_string(m.Row) + ", col " + std::to_string(m.Col), l + 14, t + 10,
       kTitle, 16);
  for (int32_t b3 = 0; b3 < 3; ++b3)
    Text(kBlockNames[b3], l + 330 + b3 * 70, t + 12, b3 == Block ? kCursor : kDim, 14);
  int32_t y = t + 42;
  const auto row = [&](int32_t index, const std::string& label, const std::string& value, const std::string& meaning) {
    if (index == Field) Fill(s, l + 8, y - 2, r - 8, y + 19, Rgb565(70, 50, 40));
    Text(label, l + 16, y, index == Field ? kCursor : kBody, 14);
    Text(value, l + 170, y, kTitle, 14);
    Text(meaning.empty() ? "not read by a " + name : meaning, l + 240, y, meaning.empty() ? kDim : kBody, 13);
    y += 25;
  };
  row(0, "kind (code)", std::to_string(m.Code), name);
  const TBehaviour& blk = Block == 0 ? m.Move : Block == 1 ? m.Shot : m.Trap;
  for (int32_t f = 0; f < kFields; ++f)
    row(f + 1, std::string(kBlockNames[Block]) + " " + kFieldNames[f], std::to_string(GetField(blk, f)), Meaning(m, Block, f));
  DrawBar("Up, Down: field   Left, Right: -1, +1 (Shift 10, PgUp/PgDn 100)   Tab: Move, Shot, Trap",
          "Enter or Esc: back   Del: remove the monster   every change can be undone");
}

void TLevelEditor::DrawFaults() const {
  DrawScreen();
  TSurface& s = *Door.Surface;
  constexpr int32_t l = 24, t = 30, r = 616, b = 426;
  Fill(s, l, t, r, b, kRim);
  Fill(s, l + 2, t + 2, r - 2, b - 2, kPlate);
  Text(FaultList.empty() ? "The level checker finds no fault" : "The level checker's faults", l + 14, t + 10, kTitle, 16);
  constexpr int32_t kRows = 19;
  const int32_t first = std::max(0, FaultPick - kRows + 1);
  for (int32_t i = first; i < std::min<int32_t>(static_cast<int32_t>(FaultList.size()), first + kRows); ++i) {
    const int32_t y = t + 40 + (i - first) * 19;
    if (i == FaultPick) Fill(s, l + 8, y - 2, r - 8, y + 16, Rgb565(70, 50, 40));
    Text(FaultList[static_cast<size_t>(i)], l + 16, y, i == FaultPick ? kCursor : kFault, 12);
  }
  DrawBar("Up, Down: choose a fault   Enter: go to its place   F6: check again", "Esc: back to the screen");
}

void TLevelEditor::Draw() const {
  if (!Door.Surface || !Door.ilS || !Door.ilP) return;
  switch (Mode) {
    case TEditorView::Screen: DrawScreen(); break;
    case TEditorView::Overview: DrawOverview(); break;
    case TEditorView::Record: DrawRecord(); break;
    case TEditorView::Faults: DrawFaults(); break;
  }
}

}  // namespace zv
