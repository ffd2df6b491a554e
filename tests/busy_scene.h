#pragma once
// A busy play screen over the real pictures, for the allocation check, the blitter's
// pixel check and the frame benchmarks: walls of every kind (solid variants,
// breakable, collapsing), floor decorations, dots and every item, the gates, 20
// monsters of every class, 10 bombs (some already blasting), 40 shots in flight, the
// shielded hero firing and the status panel. Everything is deterministic: the same
// build always gives the same frames.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/catalogue.h"
#include "assets/embedded.h"
#include "game/level_writer.h"
#include "game_fixture.h"
#include "platform/keys.h"

namespace zv::test {

class TBusyScene : public TGameFixture {
 public:
  // The view: screen 11 (rows 10-20, columns 14-28); the hero in its middle.
  static constexpr int32_t kTop = 10, kLeft = 14, kHeroRow = 15, kHeroCol = 21;
  static constexpr int kWarmUpFrames = 24;  // monsters have faded in, blasts are under way

  // `dataDir` holds the build's picture packs; B01.gp is the background of level 1.
  explicit TBusyScene(const std::string& dataDir) {
    ilS.Assign(LoadLevelPictures());
    ilP.Assign(LoadActorPictures());
    ilD.Assign(LoadDeskPictures());
    std::filesystem::copy_file(dataDir + "B01.gp", Temp / "B01.gp");
    Build().Write(Temp / "L01.lvl");
    dxd.Surface.SetDrawLog(nullptr);  // the recorder would allocate per drawing
    Sound.Started.reserve(1 << 16);   // so that recording a sound never allocates
    Game->NewGame();
  }

  // Back to the same busy state: the level as loaded, then the set-up and the warm-up.
  void Restart() {
    Game->LoadLevel(1);
    Game->Dots = 900;
    PlaceHero(kHeroRow, kHeroCol, /*shielded=*/true);
    Hero().BombPower = 3;
    Hero().GunPower = 4;
    Hero().GunSpread = 2;
    ReleaseAll();
    Hold({vkSpace});
    for (int i = 0; i < kWarmUpFrames; ++i) {
      if (i == 10) AddBombsAndShots();
      Frame();
    }
  }

  // One frame as the main window runs it, with no recorder attached.
  void Step() {
    Sound.Started.clear();
    dxi.Update();
    Game->Think(1);
    Game->Draw();
  }

 private:
  static TLevelBuilder Build() {
    TLevelBuilder b(1, TLevelBuilder::TStart::Open);
    const int32_t bottom = kTop + kScreenRows, right = kLeft + kScreenCols;
    // The frame of the screen: solid walls in every variant.
    for (int32_t c = kLeft; c <= right; ++c) {
      b.Wall(kTop, c, wkSolid, static_cast<uint8_t>(c % 4));
      b.Wall(bottom, c, wkSolid, static_cast<uint8_t>((c + 1) % 4));
    }
    for (int32_t r = kTop; r <= bottom; ++r) {
      b.Wall(r, kLeft, wkSolid, static_cast<uint8_t>(r % 4));
      b.Wall(r, right, wkSolid, static_cast<uint8_t>((r + 2) % 4));
    }
    // A gap to the next screen, so that the view's last column is partly open.
    b.Carve(kHeroRow, right, kHeroRow, right);
    // Pillars, breakable walls whole and cracked, and walls collapsing at every stage.
    for (int32_t i = 0; i < 4; ++i) b.Wall(12, 16 + 3 * i, wkSolid, static_cast<uint8_t>(i));
    for (int32_t i = 0; i < 6; ++i) {
      b.Wall(18, 15 + 2 * i, wkBreakable, static_cast<uint8_t>(i % 2));
      b.Wall(13, 15 + 2 * i, wkBreakable, static_cast<uint8_t>(2 + i % 2));
      b.At(13, 15 + 2 * i).WallTick = static_cast<uint16_t>(15 * i);
    }
    // Floor decorations of every variant, and ground that draws nothing.
    for (int32_t v = 0; v < 8; ++v) b.Ground(11, 15 + v, 1, static_cast<uint8_t>(v));
    b.Ground(19, 26, 2);
    b.Ground(19, 27, 2);
    // Dots everywhere free, every item, the entrance and the exit.
    for (int32_t r = kTop + 1; r < bottom; ++r)
      for (int32_t c = kLeft + 1; c < right; ++c)
        if (b.At(r, c).Wall == wkNone) b.Item(r, c, itDot);
    for (uint8_t it = itKey; it <= itLife; ++it) b.Item(19, 15 + (it - itKey), it);
    b.Entrance(kHeroRow, kHeroCol);
    b.Exit(11, 27);
    b.Item(11, 26, itKey);  // keys left: the exit stays closed

    // Twenty monsters, two of every class code, spread over the screen.
    const int32_t spots[20][2] = {{11, 15}, {11, 19}, {11, 23}, {14, 15}, {14, 18}, {14, 24}, {14, 27},
                                  {15, 16}, {15, 26}, {16, 15}, {16, 18}, {16, 24}, {16, 27}, {17, 16},
                                  {17, 20}, {17, 22}, {17, 26}, {19, 16}, {19, 26}, {12, 25}};
    for (int32_t i = 0; i < 20; ++i) b.Monster(MonsterOf(i % kMonsterCodes, spots[i][0], spots[i][1]));
    return b;
  }

  // Behaviours that keep every class busy: walkers roam and chase, shooters fire in a
  // rhythm, clusters burst near the hero, mines arm, layers lay, turrets fire.
  static TMonsterRec MonsterOf(int32_t code, int32_t row, int32_t col) {
    constexpr uint8_t kRoam = 1, kChase = 1, kRhythm = 2, kByChance = 1;
    switch (code) {
      case 0: case 3: case 7:
        return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 30, .Arg1 = 2}, 144,
                                                         {.Mode = kChase, .Param = 60, .Arg1 = 3}));
      case 1: case 8: case 9:
        return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 30, .Arg1 = 2}, 400,
                                                         {.Mode = kChase, .Param = 60, .Arg1 = 2}),
                           MakeBehaviour({.Mode = kByChance, .Param = 20, .Arg1 = 1, .Arg2 = 24}, 400,
                                         {.Mode = kRhythm, .Param = 8, .Count = 8, .Arg1 = 2, .Arg2 = 24}));
      case 2:
        return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 35, .Arg1 = 2}, 144,
                                                         {.Mode = kChase, .Param = 60, .Arg1 = 3}),
                           MakeBehaviour({}, 72, {.Arg1 = 12, .Arg2 = 24}));
      case 4:
        return MakeMonster(code, row, col, MakeBehaviour({.Mode = kRoam, .Param = 20, .Arg1 = 2}), {},
                           MakeBehaviour({}, 120, {.Arg1 = 2, .Arg2 = 40}));
      case 5:
        return MakeMonster(code, row, col, {}, {}, MakeBehaviour({.Mode = 0, .Param = 20, .Arg1 = 2, .Arg2 = 75}));
      default:
        return MakeMonster(code, row, col, {}, MakeBehaviour({.Param = 10, .Arg1 = 2, .Arg2 = 30}));
    }
  }

  void AddBombsAndShots() {
    // Ten bombs with staggered fuses: some blast during the warm-up, some during the
    // measured frames.
    const int32_t bombs[10][2] = {{11, 16}, {11, 21}, {12, 18}, {12, 23}, {15, 18},
                                  {15, 24}, {16, 21}, {17, 18}, {17, 24}, {19, 21}};
    for (int32_t i = 0; i < 10; ++i)
      Game->Bomb->Add(bombs[i][0], bombs[i][1], 2, 2 + 2 * i, apHeroBomb);
    // Forty shots in flight, hostile and the hero's, in all four directions.
    for (int32_t i = 0; i < 40; ++i) {
      const int32_t row = kTop + 1 + i % 9, col = kLeft + 1 + (i * 7) % 13;
      const int32_t dir = i % 4;
      const int32_t dx = dir == 0 ? 1 : dir == 1 ? -1 : 0, dy = dir == 2 ? 1 : dir == 3 ? -1 : 0;
      Game->Gun->Fire(col * kCellSize, row * kCellSize, dx, dy, 60, 1, 0, i % 2 ? apShot1 : apHeroShot, i % 2 != 0);
    }
  }
};

}  // namespace zv::test
