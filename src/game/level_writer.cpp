/*
 * Lays out a level as the bytes ParseLevelPayload reads, compresses them and writes them to disk,
 * with a builder for assembling a level cell by cell. TLevelBuilder gathers number, grid and
 * records and hands them to the free functions, where writing the file wraps encoding it, which in
 * turn wraps laying out the payload. Only the sizes of grid and roster are checked here; a monster
 * with its home cell outside the grid is encoded and then refused by the parser.
 */
#include "game/level_writer.h"

#include <cstring>
#include <stdexcept>

#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/zstream.h"

namespace zv {

namespace {

constexpr size_t kCellCount = static_cast<size_t>(kLevelRows) * kLevelCols;

// The structs are packed, but their byte order is the host's, so every field is
// written out little-endian, reserved ones included.
template <class T>
void PutRecord(std::vector<uint8_t>& out, const T& record) {
  // The visiting order becomes the order in the file, so it must follow the members' order in
  // memory: the parser copies whole structs back.
  VisitFields(record, [&out](const char*, auto value, TFieldUse) { PutLe(out, value); });
}

}  // namespace

std::vector<uint8_t> EncodeLevelPayload(int32_t number, std::span<const TCell> cells,
                                        std::span<const TMonsterRec> monsters) {
  if (cells.size() != kCellCount) throw std::invalid_argument("a level grid has 101 x 141 cells");
  // The count is stored in 16 bits: 65536 would be written as 0, and the parser would take the
  // records for stray bytes.
  if (monsters.size() > 65535) throw std::invalid_argument("a level holds at most 65535 monsters");
  std::vector<uint8_t> out;
  out.reserve(4 + kGridBytes + 2 + monsters.size() * sizeof(TMonsterRec));
  PutLe(out, number);
  for (const TCell& c : cells) PutRecord(out, c);
  PutLe(out, static_cast<uint16_t>(monsters.size()));
  for (const TMonsterRec& m : monsters) {
    // The column goes before the row, although the functions here take the row first.
    PutLe(out, m.Col);
    PutLe(out, m.Row);
    PutLe(out, m.Code);
    PutRecord(out, m.Move);
    PutRecord(out, m.Shot);
    PutRecord(out, m.Trap);
  }
  return out;
}

std::vector<uint8_t> EncodeLevelFile(int32_t number, std::span<const TCell> cells,
                                     std::span<const TMonsterRec> monsters) {
  return Deflate(EncodeLevelPayload(number, cells, monsters), 9);
}

void WriteLevelFile(const std::string& path, int32_t number, std::span<const TCell> cells,
                    std::span<const TMonsterRec> monsters) {
  // Encoding finishes before the write begins, so a refused grid or roster leaves an existing file
  // untouched.
  WriteFileAtomic(path, EncodeLevelFile(number, cells, monsters));
}

TBehaviour MakeBehaviour(const THalf& farHalf, uint16_t radius, const THalf& nearHalf) {
  // Zeroing first also covers the reserved fields, which PutRecord writes out, so equal input
  // gives equal bytes. With radius 0 a monster's movement stays on the far half, since ChooseWay
  // needs a radius greater than the distance.
  TBehaviour b{};
  b.FarMode = farHalf.Mode;
  b.FarParam = farHalf.Param;
  b.FarCount = farHalf.Count;
  b.FarArg1 = farHalf.Arg1;
  b.FarArg2 = farHalf.Arg2;
  b.Radius = radius;
  b.NearMode = nearHalf.Mode;
  b.NearParam = nearHalf.Param;
  b.NearCount = nearHalf.Count;
  b.NearArg1 = nearHalf.Arg1;
  b.NearArg2 = nearHalf.Arg2;
  return b;
}

TMonsterRec MakeMonster(int32_t code, int32_t row, int32_t col, const TBehaviour& move, const TBehaviour& shot,
                        const TBehaviour& trap) {
  TMonsterRec m{};
  m.Col = col;
  m.Row = row;
  m.Code = code;
  m.Move = move;
  m.Shot = shot;
  m.Trap = trap;
  return m;
}

// The grid starts with all cells zero. Rows 0 and 100 and columns 0 and 140 become solid with
// either start.
TLevelBuilder::TLevelBuilder(int32_t number, TStart start) : LevelNumber(number), Grid(kCellCount) {
  for (int32_t r = 0; r < kLevelRows; ++r)
    for (int32_t c = 0; c < kLevelCols; ++c) {
      const bool border = r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelCols - 1;
      if (start == TStart::Solid || border) At(r, c).Wall = wkSolid;
    }
}

// The setters all reach cells through here, so none can write outside the grid.
TCell& TLevelBuilder::At(int32_t row, int32_t col) {
  if (row < 0 || row >= kLevelRows || col < 0 || col >= kLevelCols)
    throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is outside the grid");
  return Grid[static_cast<size_t>(row) * kLevelCols + static_cast<size_t>(col)];
}

const TCell& TLevelBuilder::At(int32_t row, int32_t col) const { return const_cast<TLevelBuilder*>(this)->At(row, col); }

// The tick restarts so that a breakable wall placed at stage 2 fades from its beginning. Item and
// ground of the cell stay.
TLevelBuilder& TLevelBuilder::Wall(int32_t row, int32_t col, uint8_t kind, uint8_t var) {
  TCell& c = At(row, col);
  c.Wall = kind;
  c.WallVar = var;
  c.WallTick = 0;
  return *this;
}

TLevelBuilder& TLevelBuilder::Carve(int32_t row0, int32_t col0, int32_t row1, int32_t col1) {
  return Fill(row0, col0, row1, col1, wkNone, 0);
}

// Corners given in reverse order set nothing. A block reaching outside the grid throws at the
// first such cell, with the cells before it already changed.
TLevelBuilder& TLevelBuilder::Fill(int32_t row0, int32_t col0, int32_t row1, int32_t col1, uint8_t kind,
                                   uint8_t var) {
  for (int32_t r = row0; r <= row1; ++r)
    for (int32_t c = col0; c <= col1; ++c) Wall(r, c, kind, var);
  return *this;
}

// The wall is left alone: on a Solid start the cell must also be carved, or the item stays hidden.
TLevelBuilder& TLevelBuilder::Item(int32_t row, int32_t col, uint8_t item, uint8_t var) {
  TCell& c = At(row, col);
  c.Item = item;
  c.ItemVar = var;
  c.ItemTick = 0;
  return *this;
}

TLevelBuilder& TLevelBuilder::Ground(int32_t row, int32_t col, uint8_t ground, uint8_t var) {
  TCell& c = At(row, col);
  c.Ground = ground;
  c.GroundVar = var;
  c.GroundTick = 0;
  return *this;
}

// Nothing is checked here; too many records are noticed only when the level is encoded.
TLevelBuilder& TLevelBuilder::Monster(const TMonsterRec& rec) {
  Records.push_back(rec);
  return *this;
}

}  // namespace zv
