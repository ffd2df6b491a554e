// The level writer lays out exactly the bytes the loader reads: number, grid at
// offset 4 (1692 bytes per row, 12 per cell), monster count at 170896, 72-byte records.
#include "game/level_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "game/monster_kinds.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {
namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<size_t>(i));
  return v;
}

size_t CellOffset(int32_t row, int32_t col) { return 4 + static_cast<size_t>(row) * 1692 + static_cast<size_t>(col) * 12; }

TLevelBuilder SampleLevel() {
  TLevelBuilder b(7);
  b.Entrance(1, 1).Exit(99, 139).Item(5, 6, itKey).Wall(5, 7, wkBreakable, 1).Ground(2, 3, 1, 3);
  b.Monster(MakeMonster(mcMine, 50, 70, MakeBehaviour({.Mode = 1, .Param = 20, .Arg1 = 2}, 300, {.Mode = 2, .Param = -2, .Count = 0x1234, .Arg1 = 6}),
                        {}, MakeBehaviour({}, 96, {.Count = 5, .Arg1 = 2, .Arg2 = 45})));
  b.Monster(MakeMonster(-1, 3, 4));
  return b;
}

TEST(LevelWriter, PayloadLaysOutNumberGridAndMonsters) {
  const std::vector<uint8_t> p = SampleLevel().Payload();
  ASSERT_EQ(p.size(), 4u + 170892u + 2u + 2u * 72u);
  EXPECT_EQ(Le(p, 0, 4), 7u);
  // Border solid, inside open.
  EXPECT_EQ(p[CellOffset(0, 0) + 8], wkSolid);
  EXPECT_EQ(p[CellOffset(100, 140) + 8], wkSolid);
  EXPECT_EQ(p[CellOffset(50, 0) + 8], wkSolid);
  EXPECT_EQ(p[CellOffset(50, 1) + 8], wkNone);
  // Items, walls and ground at their cells.
  EXPECT_EQ(p[CellOffset(1, 1) + 4], itGate);
  EXPECT_EQ(p[CellOffset(1, 1) + 5], 0);
  EXPECT_EQ(p[CellOffset(99, 139) + 4], itGate);
  EXPECT_EQ(p[CellOffset(99, 139) + 5], 1);
  EXPECT_EQ(p[CellOffset(5, 6) + 4], itKey);
  EXPECT_EQ(p[CellOffset(5, 7) + 8], wkBreakable);
  EXPECT_EQ(p[CellOffset(5, 7) + 9], 1);
  EXPECT_EQ(p[CellOffset(2, 3) + 0], 1);
  EXPECT_EQ(p[CellOffset(2, 3) + 1], 3);
  // Monster section.
  const size_t m = 170896;
  EXPECT_EQ(Le(p, m, 2), 2u);
  const size_t r0 = m + 2;
  EXPECT_EQ(Le(p, r0 + 0, 4), 70u);   // Col first
  EXPECT_EQ(Le(p, r0 + 4, 4), 50u);   // then Row
  EXPECT_EQ(Le(p, r0 + 8, 4), 4u);    // Code
  const size_t move = r0 + 12;
  EXPECT_EQ(p[move + 2], 1);           // FarMode
  EXPECT_EQ(Le(p, move + 4, 2), 20u);  // FarParam
  EXPECT_EQ(p[move + 8], 2);           // FarArg1
  EXPECT_EQ(Le(p, move + 10, 2), 300u);  // Radius
  EXPECT_EQ(p[move + 12], 2);          // NearMode
  EXPECT_EQ(Le(p, move + 14, 2), 0xFFFEu);  // NearParam -2
  EXPECT_EQ(Le(p, move + 16, 2), 0x1234u);  // NearCount
  EXPECT_EQ(p[move + 18], 6);          // NearArg1
  const size_t trap = r0 + 52;
  EXPECT_EQ(Le(p, trap + 10, 2), 96u);
  EXPECT_EQ(Le(p, trap + 16, 2), 5u);
  EXPECT_EQ(p[trap + 18], 2);
  EXPECT_EQ(p[trap + 19], 45);
  EXPECT_EQ(Le(p, r0 + 72 + 8, 4), 0xFFFFFFFFu);  // code -1 kept as written
}

TEST(LevelWriter, FileIsOneZlibStreamOfThePayload) {
  const TLevelBuilder b = SampleLevel();
  const std::vector<uint8_t> file = b.Encode();
  EXPECT_EQ(file[0], 0x78);  // zlib header
  EXPECT_EQ(file[1], 0xDA);  // best compression
  EXPECT_EQ(Inflate(file, 1u << 20, "L07.lvl"), b.Payload());
  // Same input, same bytes: the generator relies on it.
  EXPECT_EQ(SampleLevel().Encode(), file);
}

TEST(LevelWriter, WriteLevelFileRoundTrips) {
  const std::string path = (std::filesystem::temp_directory_path() / "zv_level_writer_test.lvl").string();
  const TLevelBuilder b = SampleLevel();
  b.Write(path);
  EXPECT_EQ(Inflate(ReadWholeFile(path, 1u << 20), 1u << 20, path), b.Payload());
  std::filesystem::remove(path);
}

TEST(LevelWriter, BuilderStartsAndGuards) {
  TLevelBuilder solid(1, TLevelBuilder::TStart::Solid);
  EXPECT_EQ(solid.At(50, 70).Wall, wkSolid);
  solid.Carve(10, 10, 12, 20);
  EXPECT_EQ(solid.At(11, 15).Wall, wkNone);
  EXPECT_EQ(solid.At(13, 15).Wall, wkSolid);
  EXPECT_THROW(solid.Wall(101, 0), std::out_of_range);
  EXPECT_THROW(solid.Item(0, -1, itDot), std::out_of_range);
  const std::vector<TCell> shortGrid(10);
  EXPECT_THROW(EncodeLevelPayload(1, shortGrid, {}), std::invalid_argument);
}

}  // namespace
}  // namespace zv
