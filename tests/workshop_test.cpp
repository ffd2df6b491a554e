// Level recipes and the Workshop set built from them: a recipe lays exactly the cells
// and records it draws and names, a faulty one is refused with its line, the shipped
// files are the recipes' own, each level is built round its idea and passes the
// checker, the level-tuning player finishes every one, and New game offers the set
// with its table kept in the player's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "editor/editor_model.h"
#include "game/game.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/level_check.h"
#include "game/level_sets.h"
#include "game/monster_kinds.h"
#include "game/monsters.h"
#include "game/playfield.h"
#include "game_fixture.h"
#include "menu/menu.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "sim/planner.h"
#include "sim/replay.h"
#include "sim/simulator.h"
#include "tools/levelgen/recipe.h"

namespace zv::test {
namespace {

namespace fs = std::filesystem;

const std::string kRecipes = std::string(ZELVORN_SOURCE_DIR) + "levels/workshop/";
const std::string kBuilt = std::string(ZELVORN_TEST_DATA_DIR) + "sets/Workshop/";

std::string RecipePath(int n) { return kRecipes + "L0" + std::to_string(n) + ".recipe"; }
std::string BuiltPath(int n) { return kBuilt + "L0" + std::to_string(n) + ".lvl"; }

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> b = ReadWholeFile(path, 1 << 20);
  return {b.begin(), b.end()};
}

TLevelFile Built(int n) { return ParseLevelFile(ReadWholeFile(BuiltPath(n), kMaxLevelFileBytes), BuiltPath(n)); }

// ----- the format -----

// A small recipe that uses every kind of line.
const char* const kSmall = R"(# a comment
level 7
title A test
monster dog code 1
  move far mode=roam chance=25 speed=2 near mode=chase chance=90 speed=4 radius=300
  shot far mode=at-rate period=40 power=2 life=30
  trap near count=-5 arg1=7 arg2=255
glyph d = dot monster dog
glyph q = breakable 1 key
room A
|#######  #####|
|#     d       |
|#             |
|#             |
|#             |
|              |
|#             |
|#             |
|#             |
|#             |
layout
|A--------A|
|----------|
|----------|
|----------|
|----------|
|----------|
|----------|
|----------|
|----------|
|A--------A|
screen 11
|#####%########|
|#E           X|
|#             |
|#      q      |
|#             |
|#             |
|#             |
|#             |
|#             |
|#  :        K |
map 30 2
|%%d|
)";

TEST(RecipeTest, LaysTheCellsAndMonstersItDraws) {
  const TLevelBuilder b = levelgen::BuildRecipe(kSmall, "small");
  EXPECT_EQ(b.Number(), 7);
  // The fill is solid; rooms laid by the layout at their screens, the outer border
  // closed over their doors (screen 0's top door) while inner doors stay open.
  EXPECT_EQ(b.At(50, 50).Wall, wkSolid);
  EXPECT_EQ(b.At(0, 7).Wall, wkSolid);
  EXPECT_EQ(b.At(0, 133).Wall, wkSolid);
  EXPECT_EQ(b.At(5, 126).Wall, wkNone);  // screen 9's west door, inside the level
  EXPECT_EQ(b.At(90, 7).Wall, wkNone);    // screen 90's north door
  EXPECT_EQ(b.At(5, 0).Wall, wkSolid);
  // screen 11 at row 10, col 14.
  EXPECT_EQ(b.At(10, 19).Wall, wkBreakable);
  EXPECT_EQ(b.At(10, 19).WallVar, (10 + 19) % 2);  // patterns alternate unless given
  EXPECT_EQ(b.At(11, 15).Item, itGate);
  EXPECT_EQ(b.At(11, 15).ItemVar, 0);
  EXPECT_EQ(b.At(11, 27).ItemVar, 1);
  EXPECT_EQ(b.At(13, 21).Wall, wkBreakable);
  EXPECT_EQ(b.At(13, 21).WallVar, 1);
  EXPECT_EQ(b.At(13, 21).Item, itKey);
  EXPECT_EQ(b.At(19, 17).Ground, 1);
  EXPECT_EQ(b.At(19, 17).GroundVar, 3);
  EXPECT_EQ(b.At(19, 26).Item, itKey);
  EXPECT_EQ(b.At(30, 2).Wall, wkBreakable);
  EXPECT_EQ(b.At(30, 4).Item, itDot);

  // Monsters in the order of their cells, row by row, every field as named.
  const auto m = b.Monsters();
  ASSERT_EQ(m.size(), 5u);
  const std::array<std::array<int32_t, 2>, 5> homes{{{1, 6}, {1, 132}, {30, 4}, {91, 6}, {91, 132}}};
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(m[i].Row, homes[i][0]);
    EXPECT_EQ(m[i].Col, homes[i][1]);
    EXPECT_EQ(m[i].Code, mcShooter);
  }
  const TBehaviour want[3] = {MakeBehaviour({1, 25, 0, 2, 0}, 300, {1, 90, 0, 4, 0}),
                              MakeBehaviour({2, 40, 0, 2, 30}), MakeBehaviour({}, 0, {0, 0, -5, 7, 255})};
  for (int blk = 0; blk < 3; ++blk) {
    const TBehaviour& got = blk == 0 ? m[0].Move : blk == 1 ? m[0].Shot : m[0].Trap;
    EXPECT_EQ(std::memcmp(&got, &want[blk], sizeof(TBehaviour)), 0) << "block " << blk;
  }
}

TEST(RecipeTest, AFaultIsRefusedWithItsRecipeAndLine) {
  struct TCase {
    const char* Text;
    const char* Says;
  };
  // A room laid by the layout: a fault inside it is told at the room's own line.
  std::string room = "level 1\nroom A\n";
  for (int r = 0; r < 10; ++r) room += r == 1 ? "|      ?       |\n" : "|              |\n";
  room += "layout\n";
  for (int r = 0; r < 10; ++r) room += r == 0 ? "|A---------|\n" : "|----------|\n";
  const TCase cases[] = {
      {room.c_str(), "line 4: unknown glyph '?'"},
      {"title no number\n", "no 'level N' line"},
      {"level 100\n", "line 1: 100 is outside 1 to 99"},
      {"level 1\nscreen 3\n|###|\n", "line 3: a row of 3 cells where 14 belong"},
      {"level 1\nscreen 3\n|              |\n", "line 2: needs 10 rows"},
      {"level 1\nmap 1 1\n|?|\n", "line 3: unknown glyph '?'"},
      {"level 1\nglyph z = monster cat\nmap 1 1\n|z|\n", "line 4: glyph 'z' places monster 'cat', which is not defined"},
      {"level 1\nmonster cat code 0\n  move far gait=3\n", "line 3: unknown field 'gait'"},
      {"level 1\nmonster cat code 0\n  move speed=3\n", "line 3: 'speed' needs 'far' or 'near' before it"},
      {"level 1\nmonster cat code 10\n", "line 2: 10 is outside 0 to 9"},
      {"level 1\nmonster cat code 0\n  shot far life=256\n", "line 3: 256 is outside 0 to 255"},
      {"level 1\nmonster cat code 0\n  shot far life=0x10\n", "line 3: '0x10' is not a number"},
      {"level 1\nglyph w = wobbly\n", "line 2: unknown part 'wobbly'"},
      {"level 1\nlayout\n|A|\n", "line 3: a row of 1 cells where 10 belong"},
      {"level 1\nmap 100 140\n|  |\n", "line 3: the drawing runs outside the grid at (row 100, col 141)"},
      {"level 1\n|  |\n", "line 2: a drawn row with no 'room', 'screen' or 'map' line above it"},
      {"level 1\nlevels 2\n", "line 2: unknown line 'levels 2'"},
  };
  for (const TCase& c : cases) {
    try {
      levelgen::BuildRecipe(c.Text, "bad.recipe");
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, "bad.recipe");
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what() << "\nwanted: " << c.Says;
    }
  }
}

TEST(RecipeTest, ASetIsBuiltWholeOrNotAtAllAndItsFaultsNameTheRecipe) {
  TTempDir src, out;
  auto put = [&](const std::string& name, const std::string& text) {
    WriteFileAtomic(src / name, std::vector<uint8_t>(text.begin(), text.end()));
  };
  put("set.txt", "name = Tiny\nauthor = Tests\n");
  // A level with no key fails the checker, and with it the set.
  put("L01.recipe", "level 1\nmap 5 3\n|E X|\n");
  try {
    levelgen::BuildRecipeSet(src.Path(), out.Path());
    ADD_FAILURE() << "a keyless level was built";
  } catch (const TDataError& e) {
    EXPECT_EQ(e.FileName, src / "L01.recipe");
    EXPECT_NE(std::string(e.what()).find("no key"), std::string::npos) << e.what();
  }
  put("L01.recipe", "level 1\nfill  \nmap 5 3\n|EKX|\n");
  put("L02.recipe", "level 3\nfill  \nmap 5 3\n|EKX|\n");
  EXPECT_THROW(levelgen::BuildRecipeSet(src.Path(), out.Path()), TDataError);  // L02 carries 3
  put("L02.recipe", "level 2\nfill  \nmap 5 3\n|EKX|\n");
  EXPECT_EQ(levelgen::BuildRecipeSet(src.Path(), out.Path()), 2);
  const TLevelSet set = ReadLevelSet(out.Path());
  EXPECT_EQ(set.Name, "Tiny");
  EXPECT_EQ(set.Author, "Tests");
  EXPECT_TRUE(FileExists(out / "L02.lvl"));
}

// ----- from a level file to a recipe -----

// A level back through its recipe: the same file, or (for one whose monsters are not
// stored row by row) the same grid and the same monsters in cell order.
void ExpectRoundTrip(const TLevelFile& level, const std::string& what) {
  SCOPED_TRACE(what);
  const std::string text = levelgen::WriteRecipe(level, "Again", what);
  const TLevelBuilder b = levelgen::BuildRecipe(text, what + ".recipe");
  EXPECT_EQ(b.Number(), level.Number);
  EXPECT_TRUE(std::equal(level.Cells.begin(), level.Cells.end(), b.Cells().begin(), b.Cells().end(),
                         [](const TCell& x, const TCell& y) { return std::memcmp(&x, &y, sizeof(TCell)) == 0; }));
  std::vector<TMonsterRec> want = level.Monsters;
  std::stable_sort(want.begin(), want.end(), [](const TMonsterRec& x, const TMonsterRec& y) {
    return std::make_pair(x.Row, x.Col) < std::make_pair(y.Row, y.Col);
  });
  ASSERT_EQ(b.Monsters().size(), want.size());
  EXPECT_EQ(std::memcmp(b.Monsters().data(), want.data(), want.size() * sizeof(TMonsterRec)), 0);
}

TEST(RecipeTest, ALevelGoesThroughItsRecipeAndBackUnchanged) {
  // Every piece the editor offers, one on each cell of a row, and a monster of every
  // code with its records changed the way the editor's form changes them.
  TEditorModel m;
  const auto pieces = EditorPieces();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto r = static_cast<int32_t>(2 + 2 * (i / 60)), c = static_cast<int32_t>(2 + 2 * (i % 60));
    m.Paint(r, c, pieces[i]);
    if (pieces[i].Layer == TPiece::Wall) m.Paint(r, c, {TPiece::Item, itDot, 0});  // a dot in the wall
  }
  for (int32_t code = 0; code < kMonsterCodes; ++code) {
    TMonsterRec rec = DefaultMonster(code, 20 + code, 30);
    rec.Move.NearCount = static_cast<int16_t>(-3 - code);
    rec.Trap.Radius = static_cast<uint16_t>(1000 + code);
    rec.Shot.FarMode = static_cast<uint8_t>(code * 25);
    m.AddMonster(rec);
    m.AddMonster(DefaultMonster(code, 50, 60 + code));  // the same kind again: one definition
  }
  m.Paint(0, 9, {TPiece::Wall, wkSolid, 2});  // a cracked wall on the outer border stays cracked
  m.Paint(40, 40, {TPiece::Ground, 1, 6});
  m.Paint(40, 40, {TPiece::Item, itKey, 0});
  ExpectRoundTrip(m.File(), "every piece");

  for (int n = 1; n <= 5; ++n) {
    const TLevelFile f = Built(n);
    EXPECT_EQ(levelgen::BuildRecipe(levelgen::WriteRecipe(f, "", "w"), "w").Encode(),
              ReadWholeFile(BuiltPath(n), kMaxLevelFileBytes));
  }
  // A generated level of the campaign, its monsters stored squad by squad.
  const std::string campaign = std::string(ZELVORN_TEST_DATA_DIR) + "L04.lvl";
  ExpectRoundTrip(ParseLevelFile(ReadWholeFile(campaign, kMaxLevelFileBytes), campaign), "campaign L04");
}

TEST(RecipeTest, WhatARecipeCannotHoldIsRefusedWithTheCell) {
  struct TCase {
    const char* What;
    std::function<void(TLevelFile&)> Spoil;
    const char* Says;
  };
  auto cell = [](TLevelFile& f, int32_t r, int32_t c) -> TCell& { return f.Cells[static_cast<size_t>(r * kLevelCols + c)]; };
  const TCase cases[] = {
      {"counter", [&](TLevelFile& f) { cell(f, 5, 5).ItemTick = 3; }, "the animation counters at (row 5, col 5) run"},
      {"ground", [&](TLevelFile& f) { cell(f, 5, 6).Ground = 2; }, "the ground 2 variant 0 at (row 5, col 6)"},
      {"item", [&](TLevelFile& f) { cell(f, 5, 7).Item = 3; }, "the item 3 variant 0 at (row 5, col 7)"},
      {"wall", [&](TLevelFile& f) { cell(f, 5, 8).Wall = 7; }, "the wall 7 stage 0 at (row 5, col 8)"},
      {"border", [&](TLevelFile& f) { cell(f, 0, 8).Wall = wkNone; }, "the outer border at (row 0, col 8)"},
      {"sharing", [&](TLevelFile& f) { f.Monsters.push_back(f.Monsters.back()); }, "two monsters share the cell (row 9, col 9)"},
      {"code", [&](TLevelFile& f) { f.Monsters.back().Code = 12; }, "monster at (row 9, col 9) has class code 12"},
      {"reserved", [&](TLevelFile& f) { f.Monsters.back().Shot.Reserved2 = 1; }, "unused bytes"},
  };
  for (const TCase& c : cases) {
    TEditorModel m;
    m.AddMonster(DefaultMonster(0, 9, 9));
    TLevelFile f = m.File();
    c.Spoil(f);
    try {
      levelgen::WriteRecipe(f, "", "spoilt.lvl");
      ADD_FAILURE() << c.What << " written";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, "spoilt.lvl");
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
  }
}

// ----- the shipped set -----

constexpr int kWorkshopLevels = 5;

TEST(WorkshopSetTest, IsBuiltFromItsRecipesNamedAndSound) {
  const TLevelSet set = ReadLevelSet(kBuilt);
  EXPECT_EQ(set.Name, "Workshop");
  EXPECT_FALSE(set.Author.empty());
  for (int n = 1; n <= kWorkshopLevels; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    // The file shipped is exactly what its recipe makes.
    const TLevelBuilder b = levelgen::BuildRecipe(ReadText(RecipePath(n)), RecipePath(n));
    EXPECT_EQ(b.Encode(), ReadWholeFile(BuiltPath(n), kMaxLevelFileBytes));
    const TLevelFile file = Built(n);
    EXPECT_EQ(file.Number, n);
    const std::vector<std::string> faults = CheckLevel(file, n);
    EXPECT_TRUE(faults.empty()) << faults.front();
  }
  EXPECT_FALSE(FileExists(kBuilt + "L0" + std::to_string(kWorkshopLevels + 1) + ".lvl"));
}

// Cells reached from the entrance over cells `open` lets through.
std::vector<uint8_t> Reach(const TLevelFile& f, const std::function<bool(int32_t, int32_t)>& open) {
  std::vector<uint8_t> seen(f.Cells.size());
  std::deque<int32_t> q;
  for (size_t i = 0; i < f.Cells.size(); ++i)
    if (f.Cells[i].Item == itGate && f.Cells[i].ItemVar == 0) q.push_back(static_cast<int32_t>(i)), seen[i] = 1;
  while (!q.empty()) {
    const int32_t i = q.front();
    q.pop_front();
    const int32_t r = i / kLevelCols, c = i % kLevelCols;
    const int32_t dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
    for (int d = 0; d < 4; ++d) {
      const int32_t nr = r + dr[d], nc = c + dc[d];
      if (nr < 0 || nc < 0 || nr >= kLevelRows || nc >= kLevelCols) continue;
      const auto n = static_cast<size_t>(nr * kLevelCols + nc);
      if (seen[n] || !open(nr, nc)) continue;
      seen[n] = 1;
      q.push_back(static_cast<int32_t>(n));
    }
  }
  return seen;
}

struct TCounts {
  int32_t Keys = 0, KeysWithoutBreaking = 0, ExitWithoutBreaking = 0;
  std::array<int32_t, kMonsterCodes> Codes{};
};

TCounts Count(const TLevelFile& f) {
  TCounts t;
  const auto walk = Reach(f, [&](int32_t r, int32_t c) { return f.Cells[static_cast<size_t>(r * kLevelCols + c)].Wall == wkNone; });
  for (size_t i = 0; i < f.Cells.size(); ++i) {
    const TCell& cell = f.Cells[i];
    if (cell.Item == itKey) t.Keys++, t.KeysWithoutBreaking += walk[i];
    if (cell.Item == itGate && cell.ItemVar == 1) t.ExitWithoutBreaking += walk[i];
  }
  for (const TMonsterRec& m : f.Monsters) t.Codes[static_cast<size_t>(m.Code)]++;
  return t;
}

TEST(WorkshopSetTest, EachLevelIsBuiltRoundItsIdea) {
  {
    SCOPED_TRACE("1: a vault of keys behind breakable walls");
    const TLevelFile f = Built(1);
    const TCounts t = Count(f);
    EXPECT_GE(t.Keys, 5);
    EXPECT_EQ(t.KeysWithoutBreaking, 0);  // every key behind bricks
    EXPECT_EQ(t.ExitWithoutBreaking, 1);
    for (size_t i = 0; i < f.Cells.size(); ++i)  // all in the strongroom, screens 44, 45, 54, 55
      if (f.Cells[i].Item == itKey) {
        const int32_t s = ScreenOf(static_cast<int32_t>(i) / kLevelCols, static_cast<int32_t>(i) % kLevelCols);
        EXPECT_TRUE(s == 44 || s == 45 || s == 54 || s == 55) << "a key on screen " << s;
      }
  }
  {
    SCOPED_TRACE("2: a chase from screen to screen");
    const TLevelFile f = Built(2);
    int chasers = 0;
    for (const TMonsterRec& m : f.Monsters) {
      const bool walker = !MonsterKind(m.Code).Hidden;
      // Chasing (near mode 1, mostly towards the hero) from farther off than a screen is wide.
      if (walker && m.Move.NearMode == 1 && m.Move.NearParam >= 80 && m.Move.Radius > kScreenCols * kCellSize) ++chasers;
    }
    EXPECT_GE(chasers, 10);
    // One road: the keys lie on the way and nothing needs breaking.
    const TCounts t = Count(f);
    EXPECT_EQ(t.KeysWithoutBreaking, t.Keys);
    EXPECT_EQ(t.ExitWithoutBreaking, 1);
  }
  {
    SCOPED_TRACE("3: an ambush room of hidden bomb layers");
    const TLevelFile f = Built(3);
    const TCounts t = Count(f);
    EXPECT_GE(t.Codes[mcBombLayer], 8);
    for (const TMonsterRec& m : f.Monsters)
      if (m.Code == mcBombLayer) {
        const int32_t s = ScreenOf(m.Row, m.Col);
        EXPECT_TRUE(s == 55 || s == 56 || s == 65 || s == 66) << "a bomb layer on screen " << s;
      }
    for (size_t i = 0; i < f.Cells.size(); ++i)
      if (f.Cells[i].Item == itKey) {
        const int32_t s = ScreenOf(static_cast<int32_t>(i) / kLevelCols, static_cast<int32_t>(i) % kLevelCols);
        EXPECT_TRUE(s == 55 || s == 56 || s == 65 || s == 66) << "a key outside the hall, on screen " << s;
      }
  }
  {
    SCOPED_TRACE("4: a gauntlet of turrets");
    const TLevelFile f = Built(4);
    EXPECT_GE(Count(f).Codes[mcTurret], 10);
    // The exit is out of reach if the corridor (rows 44-46) is closed: every way runs through it.
    const auto around = Reach(f, [&](int32_t r, int32_t c) {
      return (r < 44 || r > 46) && f.Cells[static_cast<size_t>(r * kLevelCols + c)].Wall != wkSolid;
    });
    for (size_t i = 0; i < f.Cells.size(); ++i)
      if (f.Cells[i].Item == itGate && f.Cells[i].ItemVar == 1) {
        EXPECT_FALSE(around[i]);
      }
  }
  {
    SCOPED_TRACE("5: a maze that needs bombs");
    const TLevelFile f = Built(5);
    const TCounts t = Count(f);
    EXPECT_EQ(t.KeysWithoutBreaking, 0);
    EXPECT_EQ(t.ExitWithoutBreaking, 0);
    EXPECT_GE(t.Codes[mcArmouredRoller], 5);  // shots pass them by: a blast stops them
  }
}

// The level-tuning player plays each level from a new game until it is done.
class WorkshopPlayTest : public testing::TestWithParam<int> {};

TEST_P(WorkshopPlayTest, TheTuningPlayerFinishesIt) {
  const int n = GetParam();
  TTempDir home;
  const std::string data = home / "DATA/";
  CopyPicturePacks(data);
  // The set's files as a DATA folder's levels (the game looks for level 1 at start-up).
  for (int k = 1; k <= kWorkshopLevels; ++k) fs::copy_file(BuiltPath(k), data + "L0" + std::to_string(k) + ".lvl");
  sim::TSimOptions o;
  o.DataDir = data;
  o.HomeDir = home.Path();
  o.PlayLevel = n;
  sim::TPlanner planner(static_cast<uint64_t>(n));
  constexpr int64_t kFrames = 40000;
  sim::TReplayRecorder recorder(o, planner, kFrames);
  const TGame& g = recorder.Sim().Game();
  // On the hunt, the hounds that came after the hero onto his screen two screens or
  // more from their dens (by home cell).
  std::set<int32_t> followers;
  auto screenOf = [](int32_t x, int32_t y) { return ScreenOf((y + kCellSize / 2) / kCellSize, (x + kCellSize / 2) / kCellSize); };
  int64_t f = 0;
  for (; f < kFrames && !g.LevelDone && recorder.Restarts() == 0; ++f) {
    recorder.RunFrame();
    if (n != 2) continue;
    const int32_t hero = screenOf(g.Hero->X, g.Hero->Y);
    for (const auto& m : g.Bad->List) {
      const int32_t home = ScreenOf(m->Home.Y, m->Home.X), now = screenOf(m->X, m->Y);
      if (now == hero && std::abs(now % 10 - home % 10) + std::abs(now / 10 - home / 10) >= 2)
        followers.insert(m->Home.Y * kLevelCols + m->Home.X);
    }
  }
  if (n == 2) {
    EXPECT_GE(followers.size(), 5u) << "hounds that followed the hero across screens";
  }
  EXPECT_TRUE(g.LevelDone) << "after " << f << " frames: " << int{g.KeysLeft} << " keys left, " << int{g.Lives}
                           << " lives, " << recorder.Restarts() << " restarts, hero at (" << g.Hero->Y / kCellSize << ", "
                           << g.Hero->X / kCellSize << ")";
}

INSTANTIATE_TEST_SUITE_P(Workshop, WorkshopPlayTest, testing::Range(1, kWorkshopLevels + 1),
                         [](const testing::TestParamInfo<int>& i) { return "L0" + std::to_string(i.param); });

TEST(WorkshopSetTest, NewGameOffersItAndKeepsItsTableInThePlayersFolder) {
  TTempDir home;
  sim::TSimOptions o;
  o.DataDir = ZELVORN_TEST_DATA_DIR;
  o.HomeDir = home.Path();
  sim::TSimulator s(o);
  TfmZVMain& main = s.Main();
  main.Menu->SetMenuState(msMain);
  s.RunFrames(2);
  for (int i = 0; i < 20 && !main.ChoosingSet(); ++i) {
    s.TapKey(vkReturn);
    s.RunFrames(2);
  }
  ASSERT_TRUE(main.ChoosingSet());
  s.TapKey(vkDown);  // after the campaign (and the player's own sets, here none)
  s.RunFrames(2);
  s.TapKey(vkReturn);
  s.RunFrames(2);
  ASSERT_EQ(main.Mode(), TAppMode::Play);
  EXPECT_EQ(main.LevelSet().Name, "Workshop");
  EXPECT_EQ(main.Game->LevelFileName(1), kBuilt + "L01.lvl");
  // DATA may be read-only: the set's table, continue file and games are the player's.
  const std::string keep = home / "sets/Workshop/";
  EXPECT_TRUE(fs::is_directory(keep));
  EXPECT_EQ(main.ScoreTable->FileName(), keep + "scores.sav");
  EXPECT_EQ(main.Game->ContinueFileName(), keep + "save.lvl");
  // Played from the command line (--levels), named another way: the same table.
  main.UseLevelSet(ReadLevelSet(kBuilt + "../Workshop/"), true);
  EXPECT_EQ(main.ScoreTable->FileName(), keep + "scores.sav");
  EXPECT_EQ(main.Game->LevelFileName(2), kBuilt + "../Workshop/L02.lvl");
  // However the folder is named, as --levels may name it.
  EXPECT_EQ(LevelSetHome(ReadLevelSet(kBuilt + "../Workshop"), home.Path(), ZELVORN_TEST_DATA_DIR), keep);
  EXPECT_EQ(LevelSetHome(ReadLevelSet(kBuilt), home.Path(), std::string(ZELVORN_TEST_DATA_DIR) + "sets/.."), keep);
  // A set of the player's keeps its own folder, the campaign the player's.
  TLevelSet own{home / "levels/Mine/", "Mine", "", false};
  EXPECT_EQ(LevelSetHome(own, home.Path(), ZELVORN_TEST_DATA_DIR), own.Dir);
  EXPECT_EQ(LevelSetHome({ZELVORN_TEST_DATA_DIR, "The campaign", "", true}, home.Path(), ZELVORN_TEST_DATA_DIR), home.Path());
}

}  // namespace
}  // namespace zv::test
