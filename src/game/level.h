#pragma once
// The level grid: 101 rows of 141 cells, the view of the current screen, and the cell
// queries and mutations that the other parts share. Every cell access goes through
// CellAt/IsInside: a cell beyond the border reads as a solid wall and is never written.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/types.h"
#include "platform/geometry.h"

namespace zv {

class TGame;

// The shape of the grid a level file holds; the game's levels are kLevelRows x kLevelCols.
// The fuzz targets read files of a much smaller shape through the same checks, so that
// an input is a few kilobytes instead of the 170 892-byte grid.
struct TGridShape {
  int32_t Rows = kLevelRows;
  int32_t Cols = kLevelCols;

  constexpr size_t CellCount() const { return static_cast<size_t>(Rows) * static_cast<size_t>(Cols); }
  constexpr size_t Bytes() const { return CellCount() * sizeof(TCell); }
  // Upper bound of the decompressed content: number, grid, count, 65535 records.
  constexpr size_t MaxPayload() const { return 4 + Bytes() + 2 + 65535u * sizeof(TMonsterRec); }
  constexpr bool Contains(int32_t row, int32_t col) const {
    return row >= 0 && row < Rows && col >= 0 && col < Cols;
  }
};

// A level file read and checked completely, not yet applied to the game.
struct TLevelFile {
  int32_t Number = 0;
  std::vector<TCell> Cells;         // kLevelRows * kLevelCols (the shape read)
  std::vector<TMonsterRec> Monsters;  // every record, unknown codes included (skipped at creation)
};

// Parses a level file's bytes (compressed). Throws TDataError naming `fileName` for
// anything malformed: bad zlib data, a grid cut short, a monster count beyond the data,
// trailing bytes, a home cell outside the grid, a cluster of more than 16 parts.
// The stream is inflated and verified completely (end, checksum, no stray bytes) first.
TLevelFile ParseLevelFile(std::span<const uint8_t> file, const std::string& fileName);
// The same checks on the decompressed content (level number, grid, monster section).
TLevelFile ParseLevelPayload(std::span<const uint8_t> payload, const std::string& fileName);
// The same into `into`, reusing its storage (its content is unspecified after an error).
void ParseLevelPayload(std::span<const uint8_t> payload, const std::string& fileName, TLevelFile& into,
                       TGridShape shape = {});
// Upper bound of a level file's decompressed size (header, grid, count, 65535 records).
constexpr size_t kMaxLevelPayload = TGridShape{}.MaxPayload();
static_assert(kMaxLevelPayload == 4 + kGridBytes + 2 + 65535u * sizeof(TMonsterRec));
// Largest level file anything reads: the game, the level tool, the replays.
constexpr size_t kMaxLevelFileBytes = size_t{16} * 1024 * 1024;

// Reads level files with ParseLevelFile's checks into memory kept from one read to the
// next: a game loads many levels, and each load then writes into memory already in use
// instead of having fresh pages faulted in.
class TLevelReader {
 public:
  explicit TLevelReader(TGridShape shape = {}) : Shape(shape) {}
  // The file read; valid until the next Read. Its grid may be taken (TLevel::Apply),
  // which hands back the grid it replaces for the next read to fill.
  TLevelFile& Read(std::span<const uint8_t> file, const std::string& fileName);

 private:
  TGridShape Shape;
  std::vector<uint8_t> Payload;
  TLevelFile Level;
};

class TLevel {
 public:
  explicit TLevel(TGame* game) : Game(game) {}

  TGame* Game;
  // Always kLevelRows * kLevelCols cells, row by row. A loaded level's grid is taken
  // over from its file, not copied.
  std::vector<TCell> Cells = std::vector<TCell>(static_cast<size_t>(kLevelRows) * kLevelCols);
  TCellRect View{};

  static bool IsInside(int32_t row, int32_t col) {
    return row >= 0 && row < kLevelRows && col >= 0 && col < kLevelCols;
  }
  // The cell at (row, col); outside the grid a solid wall (a shared read-only cell).
  const TCell& CellAt(int32_t row, int32_t col) const;
  // Writable cell, or nullptr outside the grid.
  TCell* MutableCell(int32_t row, int32_t col);
  uint8_t WallAt(int32_t row, int32_t col) const { return CellAt(row, col).Wall; }

  // Applies a checked file (ParseLevelFile): grid and roster; the file's grid is taken.
  // The game object's LoadLevel reads the file, checks its number and applies it.
  void Apply(TLevelFile&& file);

  int32_t CountKeys() const;
  TPoint FindEntrance() const;  // (column, row); (1, 1) if none
  TPoint FindExit() const;
  void ClearCell(int32_t row, int32_t col, int32_t layer);
  void CrackWall(int32_t row, int32_t col);
  void SetView(uint8_t screen);
  // The drawing pass over the view: Animate ticks the cell animations of the shown
  // cells (decoration, gates, power-ups) and breaks up the collapsing walls, removing
  // them when they are gone; Render then only paints.
  void Animate();
  void Render() const;
  void Draw() {
    Animate();
    Render();
  }

 private:
  TPoint FindGate(uint8_t var) const;
  // What each cell of the view shows in this frame (Animate leaves it for Render): the
  // decoration pattern and the item pattern, -1 for none.
  struct TShownCell {
    int16_t Ground = -1;
    int16_t Item = -1;
  };
  std::array<std::array<TShownCell, kScreenCols + 1>, kScreenRows + 1> Shown{};
  TShownCell* ShownAt(int32_t row, int32_t col);
  const TShownCell* ShownAt(int32_t row, int32_t col) const;
};

}  // namespace zv
