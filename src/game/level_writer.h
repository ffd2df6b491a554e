#pragma once
// Writing level files: the one place that lays out the level file format for
// writing, used by the level generator and by every test fixture. A level file is a
// zlib stream of: the level number (signed 32-bit), the grid (101 x 141 cells of 12
// bytes), the monster count (unsigned 16-bit) and 72 bytes per monster.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/types.h"

namespace zv {

// The decompressed content of a level file. Throws std::invalid_argument when the
// grid is not 101 x 141 cells or there are more than 65535 monsters.
std::vector<uint8_t> EncodeLevelPayload(int32_t number, std::span<const TCell> cells,
                                        std::span<const TMonsterRec> monsters);
// The level file's bytes: the payload compressed at zlib level 9.
std::vector<uint8_t> EncodeLevelFile(int32_t number, std::span<const TCell> cells,
                                     std::span<const TMonsterRec> monsters);
// Writes the level file atomically (temporary file, then rename). Throws TWriteError.
void WriteLevelFile(const std::string& path, int32_t number, std::span<const TCell> cells,
                    std::span<const TMonsterRec> monsters);

// One half (far or near) of a behaviour record, by name.
struct THalf {
  uint8_t Mode = 0;
  int16_t Param = 0;
  int16_t Count = 0;
  uint8_t Arg1 = 0;
  uint8_t Arg2 = 0;
};
// A behaviour record from its far half, switching radius and near half.
TBehaviour MakeBehaviour(const THalf& farHalf, uint16_t radius = 0, const THalf& nearHalf = {});
// A monster record; the blocks not given are all zero.
TMonsterRec MakeMonster(int32_t code, int32_t row, int32_t col, const TBehaviour& move = {},
                        const TBehaviour& shot = {}, const TBehaviour& trap = {});

// A level under construction, for tests and the generator. Cells are addressed row
// first; an address outside the grid throws std::out_of_range.
class TLevelBuilder {
 public:
  // Open: every cell floor, the outer border solid. Solid: every cell a solid wall,
  // to be carved out.
  enum class TStart { Open, Solid };
  explicit TLevelBuilder(int32_t number = 1, TStart start = TStart::Open);

  TLevelBuilder& Wall(int32_t row, int32_t col, uint8_t kind = wkSolid, uint8_t var = 0);
  // Removes the wall of every cell in the inclusive block.
  TLevelBuilder& Carve(int32_t row0, int32_t col0, int32_t row1, int32_t col1);
  // Sets the wall of every cell in the inclusive block.
  TLevelBuilder& Fill(int32_t row0, int32_t col0, int32_t row1, int32_t col1, uint8_t kind = wkSolid,
                      uint8_t var = 0);
  TLevelBuilder& Item(int32_t row, int32_t col, uint8_t item, uint8_t var = 0);
  TLevelBuilder& Entrance(int32_t row, int32_t col) { return Item(row, col, itGate, 0); }
  TLevelBuilder& Exit(int32_t row, int32_t col) { return Item(row, col, itGate, 1); }
  TLevelBuilder& Ground(int32_t row, int32_t col, uint8_t ground, uint8_t var = 0);
  TLevelBuilder& Monster(const TMonsterRec& rec);

  TCell& At(int32_t row, int32_t col);
  const TCell& At(int32_t row, int32_t col) const;
  int32_t Number() const { return LevelNumber; }
  void SetNumber(int32_t number) { LevelNumber = number; }
  std::span<const TCell> Cells() const { return Grid; }
  std::span<const TMonsterRec> Monsters() const { return Records; }
  std::vector<TMonsterRec>& MutableMonsters() { return Records; }

  std::vector<uint8_t> Payload() const { return EncodeLevelPayload(LevelNumber, Grid, Records); }
  std::vector<uint8_t> Encode() const { return EncodeLevelFile(LevelNumber, Grid, Records); }
  void Write(const std::string& path) const { WriteLevelFile(path, LevelNumber, Grid, Records); }

 private:
  int32_t LevelNumber;
  std::vector<TCell> Grid;
  std::vector<TMonsterRec> Records;
};

}  // namespace zv
