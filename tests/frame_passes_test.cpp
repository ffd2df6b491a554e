// Drawing runs in two passes: Animate changes what the rules tie to drawing, Render
// only paints. A Render that moved a counter, drew a random number or started a sound
// would change the game depending on how often a frame is painted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "busy_scene.h"
#include "game/bombs.h"
#include "game/gun.h"
#include "game/hero.h"
#include "game/level.h"
#include "game/monsters.h"
#include "game/shield.h"
#include "platform/byte_order.h"

namespace zv {
namespace {

using test::TBusyScene;
using test::TDrawOp;

// Every byte of the play state a drawing pass could touch.
std::vector<uint8_t> Snapshot(const TGame& g) {
  std::vector<uint8_t> out;
  auto put = [&out](const char*, auto value, TFieldUse) { PutLe(out, value); };
  for (const TCell& c : g.Level->Cells) VisitFields(c, put);
  for (int i = 0; i < g.Bomb->Count; ++i) VisitFields(g.Bomb->Items[static_cast<size_t>(i)], put);
  for (int i = 0; i < g.Gun->Count; ++i) VisitFields(g.Gun->Items[static_cast<size_t>(i)], put);
  auto actor = [&out](const TPlayer& a) {
    PutLe(out, a.X), PutLe(out, a.Y), PutLe(out, a.Fade), PutLe(out, a.State), PutLe(out, a.Visible);
    if (a.Shield)
      for (const TSparkRec& s : a.Shield->Sparks) PutLe(out, s.Phase), PutLe(out, s.Step), PutLe(out, s.Delay);
  };
  actor(*g.Hero);
  for (const auto& m : g.Bad->List) {
    actor(*m);
    if (const auto* cluster = dynamic_cast<const TPlayerB2*>(m.get()))
      for (const TClusterPart& p : cluster->Parts) PutLe(out, p.Frame), PutLe(out, p.Step);
  }
  PutLe(out, g.Rand.RandSeed);
  return out;
}

std::string Text(const std::vector<TDrawOp>& ops) {
  std::string s;
  for (const TDrawOp& op : ops)
    s += op.Op + " " + op.List + " " + std::to_string(op.Item) + " " + std::to_string(op.Pattern) + " " +
         std::to_string(op.X) + " " + std::to_string(op.Y) + " " + std::to_string(op.Alpha) + "\n";
  return s;
}

TEST(FramePasses, RenderChangesNothingAndPaintsTheSameFrameAgain) {
  TBusyScene scene(ZELVORN_TEST_DATA_DIR);
  scene.Restart();
  scene.dxd.Surface.SetDrawLog(&scene.Draws);
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    scene.Sound.Started.clear();
    scene.dxi.Update();
    scene.Game->Think(1);
    scene.Game->Animate();
    const std::vector<uint8_t> state = Snapshot(*scene.Game);
    const size_t sounds = scene.Sound.Started.size();

    scene.Draws.Ops.clear();
    scene.Game->Render();
    const std::string first = Text(scene.Draws.Ops);
    scene.Draws.Ops.clear();
    scene.Game->Render();

    ASSERT_GT(first.size(), 0u);
    EXPECT_EQ(Text(scene.Draws.Ops), first);
    EXPECT_TRUE(Snapshot(*scene.Game) == state);
    EXPECT_EQ(scene.Sound.Started.size(), sounds);
  }
}

}  // namespace
}  // namespace zv
