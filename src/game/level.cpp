#include "game/level.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "assets/catalogue.h"
#include "game/game.h"
#include "game/monsters.h"
#include "platform/errors.h"
#include "platform/image_list.h"
#include "platform/zstream.h"

namespace zv {

namespace {

// What every cell beyond the border reads as: a solid wall that nothing passes.
constexpr TCell kOutsideCell{0, 0, 0, 0, 0, 0, wkSolid, 0, 0};

// Largest level file read (checked again by ParseLevelFile for callers with the bytes).
constexpr size_t kMaxLevelFileBytes = size_t{16} * 1024 * 1024;

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

constexpr size_t Index(int32_t row, int32_t col) { return static_cast<size_t>(row) * kLevelCols + col; }

// Sized for the grid and a roster of a few hundred monsters: most levels inflate
// without the buffer growing.
constexpr size_t kUsualPayload = 4 + kGridBytes + 2 + 512 * sizeof(TMonsterRec);

}  // namespace

void ParseLevelPayload(std::span<const uint8_t> data, const std::string& fileName, TLevelFile& level) {
  if (data.size() > kMaxLevelPayload) throw TDataError(fileName, "the data is longer than allowed");
  if (data.size() < 4) throw TDataError(fileName, "the level number is cut short");
  level.Number = ReadI32(data.data());
  if (data.size() < 4 + static_cast<size_t>(kGridBytes))
    throw TDataError(fileName, "the grid is cut short (" + std::to_string(data.size() - 4) + " of " +
                                   std::to_string(kGridBytes) + " bytes)");
  level.Cells.resize(static_cast<size_t>(kLevelRows) * kLevelCols);
  std::memcpy(level.Cells.data(), data.data() + 4, kGridBytes);
  size_t pos = 4 + kGridBytes;
  if (data.size() < pos + 2) throw TDataError(fileName, "the monster count is missing");
  const uint32_t count = data[pos] | (data[pos + 1] << 8);
  pos += 2;
  const size_t expected = pos + static_cast<size_t>(count) * sizeof(TMonsterRec);
  if (data.size() < expected)
    throw TDataError(fileName, "the monster section is cut short (" + std::to_string(count) + " records announced, " +
                                   std::to_string((data.size() - pos) / sizeof(TMonsterRec)) + " present)");
  if (data.size() > expected) throw TDataError(fileName, "there are stray bytes after the monster section");
  level.Monsters.resize(count);
  if (count) std::memcpy(level.Monsters.data(), data.data() + pos, static_cast<size_t>(count) * sizeof(TMonsterRec));
  for (uint32_t i = 0; i < count; ++i) {
    const TMonsterRec& m = level.Monsters[i];
    if (static_cast<uint32_t>(m.Code) >= kMonsterCodes) continue;  // skipped at creation
    if (!TLevel::IsInside(m.Row, m.Col))
      throw TDataError(fileName, "monster " + std::to_string(i) + " has its home cell (row " + std::to_string(m.Row) +
                                     ", column " + std::to_string(m.Col) + ") outside the grid");
    if (m.Code == 2 && m.Shot.NearArg1 > kMaxClusterParts)
      throw TDataError(fileName, "monster " + std::to_string(i) + " is a cluster of " + std::to_string(m.Shot.NearArg1) +
                                     " parts; at most 16 are possible");
  }
}

TLevelFile ParseLevelFile(std::span<const uint8_t> file, const std::string& fileName) {
  TLevelReader reader;
  return std::move(reader.Read(file, fileName));
}

TLevelFile ParseLevelPayload(std::span<const uint8_t> data, const std::string& fileName) {
  TLevelFile level;
  ParseLevelPayload(data, fileName, level);
  return level;
}

TLevelFile& TLevelReader::Read(std::span<const uint8_t> file, const std::string& fileName) {
  if (file.size() > kMaxLevelFileBytes) throw TDataError(fileName, "the file is longer than allowed");
  InflateInto(file, kMaxLevelPayload, fileName, kUsualPayload, Payload);
  ParseLevelPayload(Payload, fileName, Level);
  return Level;
}

const TCell& TLevel::CellAt(int32_t row, int32_t col) const {
  return IsInside(row, col) ? Cells[Index(row, col)] : kOutsideCell;
}

TCell* TLevel::MutableCell(int32_t row, int32_t col) {
  return IsInside(row, col) ? &Cells[Index(row, col)] : nullptr;
}

void TLevel::Apply(TLevelFile&& file) {
  // Every parsed file has the whole grid; anything else is a fault of the caller.
  if (file.Cells.size() != Cells.size()) throw std::logic_error("a level grid of the wrong size");
  Cells.swap(file.Cells);
  Game->Bad->LoadFromRecords(file.Monsters);
}

int32_t TLevel::CountKeys() const {
  int32_t n = 0;
  for (const TCell& c : Cells)
    if (c.Item == itKey) ++n;
  return n;
}

TPoint TLevel::FindGate(uint8_t var) const {
  for (int32_t r = 0; r < kLevelRows; ++r)
    for (int32_t c = 0; c < kLevelCols; ++c) {
      const TCell& cell = Cells[Index(r, c)];
      if (cell.Item == itGate && cell.ItemVar == var) return {c, r};
    }
  return {1, 1};
}

TPoint TLevel::FindEntrance() const { return FindGate(0); }
TPoint TLevel::FindExit() const { return FindGate(1); }

void TLevel::ClearCell(int32_t row, int32_t col, TClearLayer layer) {
  TCell* c = MutableCell(row, col);
  if (!c) return;
  if (layer == TClearLayer::Item) {
    c->Item = 0;
    c->ItemVar = 0;
    c->ItemTick = 0;
  } else if (layer == TClearLayer::Wall) {
    c->Wall = 0;
    c->WallVar = 0;
    c->WallTick = 0;
  }
}

void TLevel::CrackWall(int32_t row, int32_t col) {
  TCell* c = MutableCell(row, col);
  if (!c || c->WallVar >= 2) return;
  // The draw happens only below stage 2: the crack stage must not shift the random
  // sequence once a wall is fully cracked.
  if (Game->Random(100) > 50) ++c->WallVar;
}

void TLevel::SetView(uint8_t screen) {
  if (screen >= 100) return;
  View.Left = (screen % 10) * kScreenCols;
  View.Top = (screen / 10) * kScreenRows;
  View.Right = View.Left + kScreenCols;
  View.Bottom = View.Top + kScreenRows;
}

void TLevel::Draw() {
  TImageList& ilS = *Game->ilS;
  TImageList& ilB = *Game->ilB;
  // The view's first column shows only its right-most 8 pixels and its first row its
  // lowest 40, so the 15 x 11 cells fill the 640 x 480 surface exactly.
  auto sx = [&](int32_t c) { return (c - View.Left) * kCellSize - 40; };
  auto sy = [&](int32_t r) { return (r - View.Top) * kCellSize - 8; };

  for (int32_t r = View.Top; r <= View.Bottom; ++r)
    for (int32_t c = View.Left; c <= View.Right; ++c) {
      TCell* cell = MutableCell(r, c);
      if (!cell || cell->Wall == wkSolid) continue;  // ground under solid walls is never seen
      if (cell->Ground == 0) {
        ilB.Draw(bpFloor, 0, sx(c), sy(r));
      } else if (cell->Ground == 1) {
        ilB.Draw(bpFloor, 0, sx(c), sy(r));
        ilS.Draw(lpGround, 2 * cell->GroundVar + ((cell->GroundTick / 60) % 2), sx(c), sy(r));
        ++cell->GroundTick;
      }
    }

  for (int32_t r = View.Top; r <= View.Bottom; ++r)
    for (int32_t c = View.Left; c <= View.Right; ++c) {
      TCell* cell = MutableCell(r, c);
      if (!cell || cell->Wall != wkNone) continue;
      const int32_t x = sx(c), y = sy(r);
      if (cell->Item == itGate) {
        if (cell->ItemVar == 0) {
          ilS.Draw(lpEntrance, (cell->ItemTick / 10) % 4, x, y);
          ++cell->ItemTick;
        } else if (cell->ItemVar == 1) {
          ilS.Draw(lpExit, 4 - ((cell->ItemTick / 10) % 4), x, y);
          // The exit stays closed on pattern 4 until the last key is taken.
          if (Game->KeysLeft != 0)
            cell->ItemTick = 0;
          else
            ++cell->ItemTick;
        }
      } else if (cell->Item == itDot) {
        ilS.Draw(lpDot, 0, x + 12, y + 12);
      } else if (cell->Item >= itKey && cell->Item <= itLife) {
        ilS.Draw(cell->Item, (cell->ItemTick / 5) % 12, x + 12, y + 12);
        ++cell->ItemTick;
      }
    }

  for (int32_t r = View.Top; r <= View.Bottom; ++r)
    for (int32_t c = View.Left; c <= View.Right; ++c) {
      TCell* cell = MutableCell(r, c);
      if (!cell) continue;
      const int32_t x = sx(c), y = sy(r);
      if (cell->Wall == wkSolid) {
        ilB.Draw(bpSolid, cell->WallVar, x, y);
      } else if (cell->Wall == wkBreakable) {
        if (cell->WallVar < 2) {
          ilB.Draw(bpBreakable, cell->WallVar, x, y);
        } else {
          cell->WallTick = static_cast<uint16_t>(cell->WallTick + 15);
          if (cell->WallTick >= 150)
            ClearCell(r, c, TClearLayer::Wall);
          else
            ilB.DrawAlpha(bpBreakable, cell->WallVar - 1, TRect{x, y, x + 48, y + 48}, 255 - cell->WallTick);
        }
      }
    }
}

}  // namespace zv
