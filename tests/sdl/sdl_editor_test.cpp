// The level editor through the real event pump, as a player at the keyboard and the
// mouse meets it: the keys and clicks change the grid exactly as asked, every monster
// code and behaviour field goes through saving and loading byte for byte, the
// checker's faults are listed and jumped to, unsaved work is never lost without a
// question (Esc, the close button, opening another level), and the set is exported
// and imported as one file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "main_target.h"
#include "app/main_window.h"
#include "game/level_check.h"
#include "game/monster_kinds.h"
#include "game/set_archive.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/sdl/event_pump.h"
#include "platform/shell.h"

using namespace zv;
using namespace zv::sdl;

namespace {

using zv::test::TMainTarget;

// Keeps the addresses the game would open or hold back.
class TShellLog : public TShell {
 public:
  void OpenURL(const std::string& url) override { Urls.push_back(url); }
  void Withhold(const std::string& url) override { Urls.push_back(url); }
  std::vector<std::string> Urls;
};

class SdlEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    TMainWindowServices s;
    s.Paths = {ZELVORN_TEST_DATA_DIR, Home};
    s.Shell = &Shell;
    Main = std::make_unique<TfmZVMain>(s);
    Target = std::make_unique<TMainTarget>(*Main);
    Pump = std::make_unique<TEventPump>(Main->dxi, *Target);
    // From the main menu, as the player comes after the intro: its hint line names F4.
    Main->Menu->SetMenuState(msMain);
    Frames(2);
    Tap(SDL_SCANCODE_F4);
    ASSERT_EQ(Main->Mode(), TAppMode::Edit);
  }
  void TearDown() override {
    Pump.reset();
    Target.reset();
    Main.reset();
    SDL_Quit();
  }
  void Send(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    SDL_Event got;
    while (SDL_PollEvent(&got)) Pump->Handle(got);
  }
  void Key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    Send(e);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Main->dxtTimer(1);
  }
  // A key pressed and let go, with a frame between; with a modifier held around it.
  void Tap(SDL_Scancode s, SDL_Scancode mod = SDL_SCANCODE_UNKNOWN, int times = 1) {
    if (mod != SDL_SCANCODE_UNKNOWN) Key(mod, true);
    for (int i = 0; i < times; ++i) {
      Key(s, true);
      Frames(1);
      Key(s, false);
      Frames(1);
    }
    if (mod != SDL_SCANCODE_UNKNOWN) Key(mod, false);
    Frames(1);
  }
  void Mouse(int x, int y, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Send(e);
  }
  void MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Send(e);
  }
  TLevelEditor& Ed() { return *Main->Editor(); }
  const TCell& At(int32_t r, int32_t c) { return Ed().Model().Cell(r, c); }

  zv::test::TTempDir Folder;
  const std::string Home = Folder.Path();
  TShellLog Shell;
  std::unique_ptr<TfmZVMain> Main;
  std::unique_ptr<TMainTarget> Target;
  std::unique_ptr<TEventPump> Pump;
};

TEST_F(SdlEditorTest, KeysPaintSelectCopyPasteFillUndoAndRedoExactlyAsAsked) {
  // What the keys should do, made on a model of its own.
  TEditorModel want;
  ASSERT_EQ(Ed().CursorRow(), 1);
  ASSERT_EQ(Ed().CursorCol(), 1);

  Tap(SDL_SCANCODE_B);      // breakable wall 1
  Tap(SDL_SCANCODE_W);      // solid wall 1
  Tap(SDL_SCANCODE_W);      // solid wall 2: the letter again steps through its kind
  Tap(SDL_SCANCODE_RIGHT);
  Tap(SDL_SCANCODE_SPACE);  // (1, 2)
  want.Paint(1, 2, {TPiece::Wall, wkSolid, 1});
  EXPECT_EQ(Ed().Brush(), (TPiece{TPiece::Wall, wkSolid, 1}));

  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_LSHIFT, 2);
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LSHIFT);
  Tap(SDL_SCANCODE_B);  // breakable wall 1
  Tap(SDL_SCANCODE_F);  // fills rows 1-3, columns 2-3
  want.Fill({1, 2, 3, 3}, {TPiece::Wall, wkBreakable, 0});
  Tap(SDL_SCANCODE_K);
  Tap(SDL_SCANCODE_UP);  // one cell again: (2, 3)
  Tap(SDL_SCANCODE_SPACE);
  want.Paint(2, 3, {TPiece::Item, itKey, 0});

  Tap(SDL_SCANCODE_UP, SDL_SCANCODE_LSHIFT);
  Tap(SDL_SCANCODE_LEFT, SDL_SCANCODE_LSHIFT);
  Tap(SDL_SCANCODE_C, SDL_SCANCODE_LCTRL);  // rows 1-2, columns 2-3
  const TClipboard clip = want.Copy({1, 2, 2, 3});
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN, 6);  // (7, 2), the selection gone
  Tap(SDL_SCANCODE_V, SDL_SCANCODE_LCTRL);
  want.Paste(clip, 7, 2);
  EXPECT_EQ(Ed().Model().Encode(), want.Encode());

  // Pasted over a larger selection, the block is laid again and again to fill it.
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 10);
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_LSHIFT, 3);
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LSHIFT, 5);
  Tap(SDL_SCANCODE_V, SDL_SCANCODE_LCTRL);
  want.PasteRepeat(clip, {7, 12, 10, 17});
  EXPECT_EQ(Ed().Model().Encode(), want.Encode());
  EXPECT_EQ(At(8, 15).Item, itKey);

  const std::vector<uint8_t> all = want.Encode();
  Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL, 2);
  want.Undo();
  want.Undo();
  EXPECT_EQ(Ed().Model().Encode(), want.Encode());
  EXPECT_EQ(At(8, 3).Item, itNone);
  Tap(SDL_SCANCODE_Y, SDL_SCANCODE_LCTRL, 2);
  EXPECT_EQ(Ed().Model().Encode(), all);
  // Delete clears the selection's walls and items.
  Tap(SDL_SCANCODE_DELETE);
  want.Redo();
  want.Redo();
  want.Erase({7, 12, 10, 17});
  EXPECT_EQ(Ed().Model().Encode(), want.Encode());
}

TEST_F(SdlEditorTest, EveryMonsterCodeAndBehaviourFieldRoundTripsThroughSaveAndLoad) {
  // A monster of each code, from the M brush stepping through all ten.
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN, 2);
  for (int code = 0; code < kMonsterCodes; ++code) {
    Tap(SDL_SCANCODE_M);
    ASSERT_EQ(Ed().Brush(), (TPiece{TPiece::Monster, static_cast<uint8_t>(code), 0}));
    Tap(SDL_SCANCODE_RIGHT);
    Tap(SDL_SCANCODE_SPACE);
  }
  ASSERT_EQ(Ed().Model().Monsters().size(), 10u);
  // The form: every field of every block of the mine (code 4, column 6) changed.
  Tap(SDL_SCANCODE_LEFT, SDL_SCANCODE_UNKNOWN, 5);
  ASSERT_EQ(Ed().Model().MonsterAt(3, 6), 4);
  Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Ed().View(), TEditorView::Record);
  for (int block = 0; block < 3; ++block) {
    for (int field = 1; field <= 11; ++field) {
      Tap(SDL_SCANCODE_DOWN);
      ASSERT_EQ(Ed().FormField(), field);
      Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 1 + block);
      Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LSHIFT);  // +10
    }
    Tap(SDL_SCANCODE_DOWN);  // back to the kind
    Tap(SDL_SCANCODE_TAB);
  }
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Ed().View(), TEditorView::Screen);
  TMonsterRec mine = Ed().Model().Monsters()[4];
  TMonsterRec want = DefaultMonster(mcMine, 3, 6);
  for (TBehaviour* b : {&want.Move, &want.Shot, &want.Trap}) {
    const int by = 11 + static_cast<int>(b == &want.Shot) + 2 * static_cast<int>(b == &want.Trap);
    b->FarMode += by, b->FarParam += by, b->FarCount += by, b->FarArg1 += by, b->FarArg2 += by;
    b->Radius += by, b->NearMode += by, b->NearParam += by, b->NearCount += by, b->NearArg1 += by, b->NearArg2 += by;
  }
  EXPECT_EQ(std::memcmp(&mine, &want, sizeof mine), 0);

  // Saved into the player's set, read by the game's reader, opened again unchanged.
  Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
  const std::string saved = Home + "levels/My levels/L01.lvl";
  ASSERT_TRUE(FileExists(saved)) << Ed().Status();
  EXPECT_FALSE(Ed().Model().Unsaved());
  const std::vector<uint8_t> bytes = ReadWholeFile(saved, kMaxLevelFileBytes);
  EXPECT_EQ(bytes, Ed().Model().Encode());
  const TLevelFile file = ParseLevelFile(bytes, saved);
  ASSERT_EQ(file.Monsters.size(), 10u);
  for (int code = 0; code < kMonsterCodes; ++code) EXPECT_EQ(file.Monsters[static_cast<size_t>(code)].Code, code);
  Main->OpenEditor(saved);
  EXPECT_EQ(Ed().Model().Encode(), bytes);
}

TEST_F(SdlEditorTest, TheMousePaintsErasesAndSelectsAndAStrokeIsOneStep) {
  // Screen 0 shows cell (r, c) at x = 48c - 40, y = 48r - 8.
  const auto x = [](int c) { return 48 * c - 40 + 20; };
  const auto y = [](int r) { return 48 * r - 8 + 20; };
  Tap(SDL_SCANCODE_W);
  MoveTo(x(2), y(3));
  Mouse(x(2), y(3), SDL_BUTTON_LEFT, true);
  Frames(1);
  for (int c = 3; c <= 5; ++c) {
    MoveTo(x(c), y(3));
    Frames(1);
  }
  Mouse(x(5), y(3), SDL_BUTTON_LEFT, false);
  Frames(1);
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(At(3, c).Wall, wkSolid) << c;
  EXPECT_EQ(Ed().CursorRow(), 3);
  EXPECT_EQ(Ed().CursorCol(), 5);
  // A click shorter than a frame still counts; the right button erases.
  Mouse(x(4), y(3), SDL_BUTTON_RIGHT, true);
  Mouse(x(4), y(3), SDL_BUTTON_RIGHT, false);
  Frames(1);
  EXPECT_EQ(At(3, 4).Wall, wkNone);
  Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
  EXPECT_EQ(At(3, 4).Wall, wkSolid);
  Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);  // the whole stroke
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(At(3, c).Wall, wkNone) << c;

  // Shift and a drag select; the overview picks a screen with a click.
  Key(SDL_SCANCODE_LSHIFT, true);
  Mouse(x(2), y(2), SDL_BUTTON_LEFT, true);
  Frames(1);
  MoveTo(x(4), y(5));
  Frames(1);
  Mouse(x(4), y(5), SDL_BUTTON_LEFT, false);
  Frames(1);
  Key(SDL_SCANCODE_LSHIFT, false);
  Tap(SDL_SCANCODE_F);
  int walls = 0;
  for (int r = 1; r < 8; ++r)
    for (int c = 1; c < 8; ++c) walls += At(r, c).Wall == wkSolid;
  EXPECT_EQ(walls, 12);
  Tap(SDL_SCANCODE_TAB);
  ASSERT_EQ(Ed().View(), TEditorView::Overview);
  // The overview draws 4 pixels a cell from (38, 30): screen 57 is row 50, column 98 on.
  Mouse(38 + 4 * 100, 30 + 4 * 55, SDL_BUTTON_LEFT, true);
  Mouse(38 + 4 * 100, 30 + 4 * 55, SDL_BUTTON_LEFT, false);
  Frames(1);
  EXPECT_EQ(Ed().View(), TEditorView::Screen);
  EXPECT_EQ(Ed().Screen(), 57);
}

TEST_F(SdlEditorTest, TheCheckersFaultsAreListedAndEnterGoesToTheirPlace) {
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 4);
  Tap(SDL_SCANCODE_E);
  Tap(SDL_SCANCODE_SPACE);  // the entrance at (1, 5)
  Tap(SDL_SCANCODE_M);
  Tap(SDL_SCANCODE_LEFT);
  Tap(SDL_SCANCODE_SPACE);  // a roller beside it, in wait within 3 cells
  Tap(SDL_SCANCODE_F6);
  ASSERT_EQ(Ed().View(), TEditorView::Faults);
  const std::vector<std::string> faults = Ed().Faults();
  EXPECT_EQ(faults, CheckLevel(Ed().Model().File()));
  const auto has = [&](const std::string& text) {
    for (const std::string& f : faults)
      if (f.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("exits (one is needed)"));
  EXPECT_TRUE(has("no key"));
  EXPECT_TRUE(has("within 3 cells of the entrance"));
  // The faults are walked with the arrows; Enter on one that names a place goes there
  // (a monster's fault, to its home).
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN, 40);  // far from it, and then to it
  size_t monsterFault = 0;
  while (monsterFault < faults.size() && faults[monsterFault].rfind("monster 0 ", 0) != 0) ++monsterFault;
  ASSERT_LT(monsterFault, faults.size());
  const size_t n = faults.size();
  Tap(SDL_SCANCODE_UP, SDL_SCANCODE_UNKNOWN, static_cast<int>((40 % n + n - monsterFault) % n));
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Ed().View(), TEditorView::Screen);
  EXPECT_EQ(Ed().CursorRow(), 1);
  EXPECT_EQ(Ed().CursorCol(), 4);
  EXPECT_EQ(TLevelEditor::FaultCell("the exit (row 12, col 34) lies inside a solid wall"), (TPoint{34, 12}));
  EXPECT_EQ(TLevelEditor::FaultCell("screen 7 cannot be reached"), (TPoint{105, 5}));
  EXPECT_EQ(TLevelEditor::FaultCell("the level has no key: its exit would be open from the start"), (TPoint{-1, -1}));
}

TEST_F(SdlEditorTest, UnsavedWorkIsNeverLostWithoutAQuestion) {
  // Nothing changed: Esc leaves at once.
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  Tap(SDL_SCANCODE_F4);
  ASSERT_EQ(Main->Mode(), TAppMode::Edit);
  Tap(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(Ed().Model().Unsaved());

  // Esc asks; Esc again answers no and the work is there.
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Ed().Question().empty());
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(Ed().Question().empty());
  EXPECT_EQ(Main->Mode(), TAppMode::Edit);
  EXPECT_EQ(At(1, 1).Wall, wkSolid);

  // Another level: asked; no keeps this one, yes opens the other.
  Tap(SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_LCTRL);
  EXPECT_FALSE(Ed().Question().empty());
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Ed().Model().Number(), 1);
  Tap(SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_LCTRL);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Ed().Model().Number(), 2);
  // Level 2 of the game's own, as a copy that saves into the player's set.
  EXPECT_EQ(Ed().FileName(), std::string(ZELVORN_TEST_DATA_DIR) + "L02.lvl");
  EXPECT_EQ(Ed().SavePath(), Home + "levels/My levels/L02.lvl");
  Tap(SDL_SCANCODE_SPACE);

  // The close button: asked; answered no, the window stays; asked twice, it closes.
  Target->WindowClose();
  Frames(1);
  EXPECT_FALSE(Ed().Question().empty());
  EXPECT_FALSE(Main->CloseRequested());
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Main->CloseRequested());
  EXPECT_EQ(Main->Mode(), TAppMode::Edit);
  Target->WindowClose();
  Target->WindowClose();
  EXPECT_TRUE(Main->CloseRequested());

  // Nothing of the game's own was written.
  EXPECT_FALSE(FileExists(Home + "levels/My levels/L02.lvl"));
}

}  // namespace

namespace {

TEST_F(SdlEditorTest, PlayNowStartsTheLevelWhereTheEditorIsAndEscComesBackToItAsItWas) {
  // A small level: the entrance, a key and the exit on the first row.
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 4);
  Tap(SDL_SCANCODE_E);
  Tap(SDL_SCANCODE_SPACE);  // (1, 5)
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 3);
  Tap(SDL_SCANCODE_K);
  Tap(SDL_SCANCODE_SPACE);  // (1, 8)
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 4);
  Tap(SDL_SCANCODE_X);
  Tap(SDL_SCANCODE_SPACE);  // (1, 12)
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_UNKNOWN, 4);
  Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 8);  // (5, 20), on screen 1
  Tap(SDL_SCANCODE_DOWN, SDL_SCANCODE_LSHIFT);      // a selection, to be kept too
  const std::vector<uint8_t> level = Ed().Model().Encode();
  const size_t steps = Ed().Model().Steps();

  Tap(SDL_SCANCODE_F5);
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  EXPECT_EQ(Main->Game->StartRow, 6);
  EXPECT_EQ(Main->Game->StartCol, 20);
  EXPECT_EQ(Main->Game->Level->View.Left, 14);
  EXPECT_EQ(Main->Game->KeysLeft, 1);
  Frames(20);
  Tap(SDL_SCANCODE_F1);  // the game's menus stay away while the level is tried
  EXPECT_EQ(Main->Mode(), TAppMode::Play);
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Mode(), TAppMode::Edit);
  EXPECT_EQ(Ed().Model().Encode(), level);
  EXPECT_EQ(Ed().Model().Steps(), steps);
  EXPECT_EQ(Ed().CursorRow(), 6);
  EXPECT_EQ(Ed().CursorCol(), 20);
  EXPECT_EQ(Ed().Screen(), 1);
  // Undo still knows the steps made before.
  Tap(SDL_SCANCODE_Z, SDL_SCANCODE_LCTRL);
  EXPECT_EQ(At(1, 12).Item, itNone);
  Tap(SDL_SCANCODE_Y, SDL_SCANCODE_LCTRL);

  // Shift+F5 from the entrance; the level's end comes back to the editor too.
  Tap(SDL_SCANCODE_F5, SDL_SCANCODE_LSHIFT);
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  EXPECT_EQ(Main->Game->StartRow, 1);
  EXPECT_EQ(Main->Game->StartCol, 5);
  Main->Game->LevelDone = true;
  Frames(1);
  EXPECT_EQ(Main->Mode(), TAppMode::Edit);
  EXPECT_EQ(Main->Note(), "Level done");
  // Closing the window while the level is tried asks about the unsaved level.
  Tap(SDL_SCANCODE_F5);
  Target->WindowClose();
  EXPECT_EQ(Main->Mode(), TAppMode::Edit);
  EXPECT_FALSE(Ed().Question().empty());
  EXPECT_FALSE(Main->CloseRequested());

  // Saved, the level is what the game's reader, the checker and the game take.
  Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
  const std::string saved = Home + "levels/My levels/L01.lvl";
  const TLevelFile file = ParseLevelFile(ReadWholeFile(saved, kMaxLevelFileBytes), saved);
  for (const std::string& fault : CheckLevel(file, 1)) EXPECT_EQ(fault.find("entrance"), std::string::npos) << fault;
  Main->Game->PlayLevelFile(file, {-1, -1});
  EXPECT_EQ(Main->Game->KeysLeft, 1);
  EXPECT_EQ(Main->Game->ExitCol, 12);
}

}  // namespace

namespace {

TEST_F(SdlEditorTest, ASetMadeInTheEditorIsOfferedAtNewGameAndPlaysInOrderWithItsOwnTable) {
  // Two levels made and saved: an entrance, a key and an exit each.
  for (int level = 1; level <= 2; ++level) {
    Tap(SDL_SCANCODE_E);
    Tap(SDL_SCANCODE_SPACE);
    Tap(SDL_SCANCODE_RIGHT, SDL_SCANCODE_UNKNOWN, 2 + level);
    Tap(SDL_SCANCODE_K);
    Tap(SDL_SCANCODE_SPACE);
    Tap(SDL_SCANCODE_RIGHT);
    Tap(SDL_SCANCODE_X);
    Tap(SDL_SCANCODE_SPACE);
    Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
    if (level == 1) {
      Tap(SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_LCTRL);  // level 2 of the set: the game's own, as a copy
      ASSERT_EQ(Ed().Model().Number(), 2);
      Main->Editor()->NewLevel(2);  // a fresh one rather than the copy
    }
  }
  const std::string setDir = Home + "levels/My levels/";
  ASSERT_TRUE(FileExists(setDir + "set.txt"));
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Mode(), TAppMode::Menu);

  // New game asks which set; the campaign comes first.
  ASSERT_EQ(Main->Menu->Page, PageOf(TMainEntry::NewGame));
  for (int i = 0; i < 20 && !Main->ChoosingSet(); ++i) Tap(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(Main->ChoosingSet());
  EXPECT_EQ(Main->Mode(), TAppMode::Menu);
  Tap(SDL_SCANCODE_DOWN);
  Tap(SDL_SCANCODE_RETURN);
  Frames(2);
  ASSERT_FALSE(Main->ChoosingSet());
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  EXPECT_EQ(Main->LevelSet().Name, "My levels");
  EXPECT_EQ(Main->Game->LevelNo, 1);
  EXPECT_EQ(Main->Game->LevelFileName(1), setDir + "L01.lvl");
  EXPECT_EQ(Main->Game->ExitCol, 5);
  EXPECT_EQ(Main->Game->ContinueFileName(), setDir + "save.lvl");
  EXPECT_EQ(Main->ScoreTable->FileName(), setDir + "scores.sav");
  // Its games are kept beside its table, so its pruning never reaches the campaign's.
  EXPECT_EQ(Main->Tapes().Shelf().Folder(), setDir + "replays/");

  // Its levels in order: the second follows the first.
  Main->Game->LevelDone = true;
  Frames(2);
  ASSERT_EQ(Main->Menu->MenuState, msLevelDone);
  for (int i = 0; i < 200 && Main->Mode() != TAppMode::Play; ++i) Tap(SDL_SCANCODE_RETURN);
  ASSERT_EQ(Main->Mode(), TAppMode::Play);
  EXPECT_EQ(Main->Game->LevelNo, 2);
  EXPECT_EQ(Main->Game->ExitCol, 6);

  // A set's table is the player's own: F2 in its top-ten window sends nothing anywhere.
  Main->ScoreTable->Insert("Ann", 500);
  Main->ShowTop10();
  Tap(SDL_SCANCODE_F2);
  EXPECT_TRUE(Shell.Urls.empty());

  // Back to the campaign: its own table again.
  Main->UseLevelSet({std::string(ZELVORN_TEST_DATA_DIR), "The campaign", "", true});
  EXPECT_EQ(Main->ScoreTable->FileName(), Home + "scores.sav");
  EXPECT_EQ(Main->Tapes().Shelf().Folder(), Home + "replays/");
  EXPECT_EQ(Main->Game->LevelFileName(1), std::string(ZELVORN_TEST_DATA_DIR) + "L01.lvl");
  Main->ScoreTable->Insert("Ann", 500);
  Main->ShowTop10();
  Tap(SDL_SCANCODE_F2);
  EXPECT_EQ(Shell.Urls.size(), 1u);  // the campaign's does go out

  // A set given on the command line (--levels) is played without the question.
  Main->UseLevelSet(ReadLevelSet(setDir), true);
  Tap(SDL_SCANCODE_ESCAPE);
  Main->Menu->CanResume = false;
  Main->Menu->SetMenuState(msNewGame);
  Frames(2);
  EXPECT_FALSE(Main->ChoosingSet());
  EXPECT_EQ(Main->Mode(), TAppMode::Play);
  EXPECT_EQ(Main->Game->LevelFileName(1), setDir + "L01.lvl");
  EXPECT_THROW(ReadLevelSet(Home), TDataError);
}

TEST_F(SdlEditorTest, F2ExportsTheSetAsOneFileAndAnImportIsCheckedAndAskedAboutBeforeItReplaces) {
  Tap(SDL_SCANCODE_F2);
  EXPECT_EQ(Main->Note(), "Nothing to export yet: level 1 of the set is saved with Ctrl+S");
  Tap(SDL_SCANCODE_E);
  Tap(SDL_SCANCODE_SPACE);
  Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
  const std::string mine = Home + "levels/My levels/";
  const std::vector<uint8_t> level = ReadWholeFile(mine + "L01.lvl", kMaxLevelFileBytes);
  // The desktop has no download: the file goes beside the player's sets.
  Tap(SDL_SCANCODE_F2);
  const std::string exported = Home + "exports/My levels.zip";
  EXPECT_EQ(Main->Note(), "Exported to " + exported);
  const std::vector<uint8_t> zip = ReadWholeFile(exported, kMaxSetArchiveBytes);
  const TSetArchive set = ReadSetArchive(zip, "My levels.zip");
  ASSERT_EQ(set.Levels(), 1u);
  EXPECT_EQ(set.Files.back().second, level);
  Tap(SDL_SCANCODE_F3);
  EXPECT_EQ(Main->Note(), "Drop the level set's .zip file on the window");

  // A damaged file dropped on the window is named and nothing is written.
  std::vector<uint8_t> damaged = zip;
  damaged[damaged.size() / 3] ^= 0x5A;
  const std::string dropped = Folder.Path() + "damaged.zip";
  WriteFileAtomic(dropped, damaged);
  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup(dropped.c_str());  // the pump frees it, as SDL's own
  Send(drop);
  ASSERT_FALSE(Main->Errors().empty());
  EXPECT_EQ(Main->Errors().back().rfind("damaged.zip: My levels/", 0), 0u) << Main->Errors().back();
  EXPECT_EQ(Main->Note(), "Not imported");
  EXPECT_EQ(ReadWholeFile(mine + "L01.lvl", kMaxLevelFileBytes), level);

  // The same set again: asked about, and Esc keeps what is here.
  Tap(SDL_SCANCODE_X);
  Tap(SDL_SCANCODE_RIGHT);
  Tap(SDL_SCANCODE_SPACE);
  Tap(SDL_SCANCODE_S, SDL_SCANCODE_LCTRL);
  const std::vector<uint8_t> changed = ReadWholeFile(mine + "L01.lvl", kMaxLevelFileBytes);
  ASSERT_NE(changed, level);
  Main->FileChosen("My levels.zip", zip);
  Tap(SDL_SCANCODE_SPACE);  // the question has the keys: the editor paints nothing
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Main->Mode(), TAppMode::Edit);
  EXPECT_EQ(Main->Note(), "Not imported: the set here stays as it was");
  EXPECT_EQ(ReadWholeFile(mine + "L01.lvl", kMaxLevelFileBytes), changed);
  EXPECT_FALSE(Ed().Model().Unsaved());
  // Enter replaces it (dropped as the player would).
  drop.drop.file = SDL_strdup(exported.c_str());
  Send(drop);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Main->Note(), "Imported My levels: 1 level, offered at New game");
  EXPECT_EQ(ReadWholeFile(mine + "L01.lvl", kMaxLevelFileBytes), level);

  // A set of another name goes beside it, with no question, and New game offers both.
  const std::string dir = Folder.Path() + "elsewhere/Ann's set/";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(mine + "L01.lvl", dir + "L01.lvl");
  WriteSetInfo(dir, "Ann's corridors", "Ann");
  Main->FileChosen("Shared by Ann.zip", ExportLevelSet(dir));
  EXPECT_EQ(Main->Note(), "Imported Ann_s set: 1 level, offered at New game");
  EXPECT_EQ(ReadLevelSet(Home + "levels/Ann_s set/").Name, "Ann's corridors");
  const std::vector<TLevelSet> sets = FindLevelSets(Home + "levels/");
  ASSERT_EQ(sets.size(), 2u);

  // Outside the editor a file is not taken.
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(Main->Mode(), TAppMode::Menu);
  Main->FileChosen("My levels.zip", zip);
  EXPECT_EQ(Main->Note(), "Level sets are imported in the level editor: F4, then F3");
}

}  // namespace
