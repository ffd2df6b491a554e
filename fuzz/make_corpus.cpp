// Writes the seed corpora of the fuzz targets from the game's own writers, so that every
// seed is a file the game itself would write or ship. Run by scripts/make_fuzz_corpus.sh:
//   zelvorn_make_corpus OUT_DIR      (writes OUT_DIR/<target>/<seed>)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/level.h"
#include "game/level_sets.h"
#include "game/level_writer.h"
#include "game/set_archive.h"
#include "targets/level_shape.h"
#include "menu/score.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "platform/pack.h"
#include "platform/zstream.h"
#include "replay/format.h"

namespace {

std::filesystem::path Out;

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path dir = Out / target;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
}
void PutText(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A small level that touches every part of the format: walls of both kinds, every
// item, decorations, and one monster of every class code plus an unknown one.
zv::TLevelBuilder SampleLevel(int32_t number, bool monsters) {
  zv::TLevelBuilder b(number);
  b.Entrance(2, 2).Exit(8, 12).Item(3, 3, zv::itKey).Item(4, 4, zv::itDot);
  for (uint8_t item = 5; item <= 14; ++item) b.Item(5, item, item);
  b.Wall(6, 6, zv::wkBreakable, 1).Wall(6, 7, zv::wkSolid, 2).Ground(7, 7, 1, 3);
  if (monsters) {
    const zv::TBehaviour move = zv::MakeBehaviour({1, 50, 10, 2, 0}, 120, {2, 20, 5, 4, 0});
    const zv::TBehaviour shot = zv::MakeBehaviour({1, 30, 20, 2, 40}, 96, {1, 60, 10, 8, 30});
    const zv::TBehaviour trap = zv::MakeBehaviour({0, 90, 45, 2, 60}, 80, {0, 0, 30, 3, 50});
    for (int32_t code = 0; code < zv::kMonsterCodes; ++code)
      b.Monster(zv::MakeMonster(code, 20 + code, 30 + code, move, shot, trap));
    b.Monster(zv::MakeMonster(-1, 0, 0, move));
  }
  return b;
}

// The sample level on the level targets' small grid: its top left corner, the monsters
// moved into it. Laid out as the writer lays out a whole level.
std::vector<uint8_t> SmallPayload(const zv::TLevelBuilder& b) {
  const zv::TGridShape shape = zv::fuzz::kLevelShape;
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(p);
    out.insert(out.end(), bytes, bytes + n);
  };
  const int32_t number = b.Number();
  put(&number, 4);
  for (int32_t r = 0; r < shape.Rows; ++r)
    for (int32_t c = 0; c < shape.Cols; ++c) put(&b.At(r, c), sizeof(zv::TCell));
  std::vector<zv::TMonsterRec> monsters(b.Monsters().begin(), b.Monsters().end());
  for (zv::TMonsterRec& m : monsters) {
    if (m.Code < 0) continue;
    m.Row = 1 + m.Code % (shape.Rows - 2);
    m.Col = 1 + m.Code;
  }
  const auto count = static_cast<uint16_t>(monsters.size());
  put(&count, 2);
  if (!monsters.empty()) put(monsters.data(), monsters.size() * sizeof(zv::TMonsterRec));
  return out;
}

zv::TImageItem Picture(const std::string& name, int32_t w, int32_t h, int32_t pw, int32_t ph, bool transparent) {
  zv::TImageItem it;
  it.Name = name;
  it.Width = w;
  it.Height = h;
  it.PatternWidth = pw;
  it.PatternHeight = ph;
  it.Transparent = transparent;
  it.TransparentColor = {255, 0, 255};
  for (int32_t i = 0; i < w * h; ++i) it.Pixels.push_back(static_cast<uint16_t>(i * 2654435761u >> 16));
  return it;
}

std::vector<uint8_t> Gradient(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb.push_back(static_cast<uint8_t>(x * 255 / w));
      rgb.push_back(static_cast<uint8_t>(y * 255 / h));
      rgb.push_back(static_cast<uint8_t>((x ^ y) * 16));
    }
  return rgb;
}

std::vector<uint8_t> ContinueBytes(const zv::TContinueData& d, bool full) {
  std::vector<uint8_t> raw = {d.BombPower, static_cast<uint8_t>(d.ShotRange), static_cast<uint8_t>(d.ShotRange >> 8),
                              static_cast<uint8_t>(d.Lives), static_cast<uint8_t>(d.TotalEaten),
                              static_cast<uint8_t>(d.TotalSpent), static_cast<uint8_t>(d.TotalKills)};
  auto put = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) raw.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  put(d.LevelNo);
  if (full) {
    put(d.TotalEaten);
    put(d.TotalSpent);
    put(d.TotalKills);
  }
  return zv::Deflate(raw, 9);
}

std::vector<uint8_t> ScoreBytes(const zv::TScore& t) {
  std::vector<uint8_t> raw(480);
  std::memcpy(raw.data(), t.Entries.data(), raw.size());
  return zv::Deflate(raw, 9);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  Out = argv[1];

  Put("level_file", "monsters", zv::Deflate(SmallPayload(SampleLevel(1, true)), 9));
  Put("level_file", "empty_roster", zv::Deflate(SmallPayload(SampleLevel(7, false)), 9));
  Put("level_payload", "monsters", SmallPayload(SampleLevel(1, true)));
  Put("level_payload", "empty_roster", SmallPayload(SampleLevel(12, false)));

  Put("pack", "one_item", zv::WritePack({Picture("floor", 4, 3, 0, 0, false)}));
  Put("pack", "patterns", zv::WritePack({Picture("walls", 8, 4, 4, 2, true), Picture("floor", 2, 2, 0, 0, false),
                                         Picture("door", 6, 6, 3, 3, true)}));

  const std::vector<uint8_t> small = Gradient(8, 8), wide = Gradient(19, 5);
  Put("jpeg", "8x8", zv::EncodeJpegRgb(small.data(), 8, 8, 90));
  Put("jpeg", "19x5", zv::EncodeJpegRgb(wide.data(), 19, 5, 60));

  Put("continue_file", "short", ContinueBytes({3, 35, 1, 4, 44, 10, 5}, false));
  Put("continue_file", "long", ContinueBytes({13, 80, 7, 12, 12345, 678, 90}, true));

  zv::TScore table("unused");
  Put("score_file", "defaults", ScoreBytes(table));
  table.Insert("Ada", 900);
  table.Insert("A name of exactly forty characters......", 700);
  table.Insert("", 5);
  Put("score_file", "played", ScoreBytes(table));

  PutText("input_script", "keys",
          "# walk, shoot and lay a bomb\n0-30 Right\n31 Space\n32-40 Up+Ctrl  # fire while walking\n41 Alt\n");
  PutText("input_script", "events",
          "0 lag 3\n5 focus off\n6 focus on\n10 text Ada\n11 text \"two words # \\\" \\\\\"\n12 Enter\n"
          "13 F1\n14-15 Numpad7+F12\n\t16 esc # trailing comment\n");
  // A continued game over two levels, as the game writes one when it ends (the seeds
  // beside it, the shipped demo and a golden level run, were written by the runner).
  {
    zv::TReplay g;
    g.Version = zv::kReplayVersionGame;
    g.GameVersion = ZELVORN_VERSION;
    g.Recorder = "game";
    g.FromContinue = true;
    g.Continue = {2, 30, 3, 2, 400, 20, 3};
    g.Levels = {{2, 0x0123456789abcdefull, 6000, 0}, {3, 0x1122334455667788ull, 6100, 40}};
    for (int f = 0; f < 150; ++f) g.Frames.push_back({static_cast<uint8_t>(f < 90 ? zv::rkRight : zv::rkUp | zv::rkFire), 1, false});
    g.Frames[12].Lag = 2;
    for (int64_t f : {127, 149}) g.Checks.push_back({f, {0x9c3e0d4f62a1b7e5ull + static_cast<uint64_t>(f), {1, 2, 3, 4, 5, 6}}});
    g.Ending = zv::TGameEnding::GameOver;
    g.FinalScore = 512;
    g.PlayerName = "Ann";
    PutText("replay_file", "continued-game", zv::WriteReplay(g));
  }
  // A set of two levels as the editor exports it (made in a folder of its own, then gone).
  {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zelvorn-corpus-set" / "Two rooms";
    std::filesystem::create_directories(dir);
    SampleLevel(1, true).Write((dir / "L01.lvl").string());
    SampleLevel(2, false).Write((dir / "L02.lvl").string());
    zv::WriteSetInfo(dir.string(), "Two rooms", "Ada");
    Put("set_archive", "exported", zv::ExportLevelSet(dir.string()));
    std::filesystem::remove_all(dir.parent_path());
  }
  return 0;
}
