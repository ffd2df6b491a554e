/*
 * Turns text recipes into level grids, turns levels back into recipes, and builds a whole
 * directory of recipes into level files. Reading has two stages: the directives are collected line
 * by line, then the grid is laid from what they left behind. So glyphs and monsters may be defined
 * below the drawings that use them, while a room must stand above the layout that names it. Reader
 * and writer share the item table and the default legend, so a change to either alters both what a
 * recipe means and how a level is written out. Input that cannot be represented raises TDataError
 * instead of being dropped.
 */
#include "tools/levelgen/recipe.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "game/level.h"
#include "game/level_check.h"
#include "game/monster_kinds.h"
#include "game/playfield.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace zv::levelgen {

namespace {

// 1 << 20 is 1048576 bytes; BuildRecipeSet passes it as the size limit when it reads a recipe.
constexpr size_t kMaxRecipeBytes = 1 << 20;

// What one glyph lays down: a whole cell, and the monster (by name) that lives there.
struct TGlyph {
  TCell Cell{};
  bool VaryWall = true;  // a breakable wall's pattern alternates with the cell, unless given
  // Empty when the glyph places no monster. The name is resolved in GlyphFor while the grid is
  // laid, not when the glyph is defined.
  std::string Monster;
};

// Searched by Name when reading and by the pair Item and Var when writing, so both the names and
// the pairs must stay unique.
struct TNamedItem {
  const char* Name;
  uint8_t Item;
  uint8_t Var;
};
// Entrance and exit are the same item, told apart by variant 0 and 1. The writer does not emit
// "nothing", since it names an item only when Item or ItemVar is set.
constexpr std::array<TNamedItem, 15> kItems{{{"dot", itDot, 0},
                                             {"key", itKey, 0},
                                             {"entrance", itGate, 0},
                                             {"exit", itGate, 1},
                                             {"blast-power", itBlastPower, 0},
                                             {"shield", itShield, 0},
                                             {"gun-2", itGun2, 0},
                                             {"gun-3", itGun3, 0},
                                             {"gun-4", itGun4, 0},
                                             {"range", itRange, 0},
                                             {"spread-forward", itSpreadForward, 0},
                                             {"spread-back", itSpreadBack, 0},
                                             {"spread-all", itSpreadAll, 0},
                                             {"life", itLife, 0},
                                             {"nothing", itNone, 0}}};

// The legend every recipe starts with; `glyph` lines add to it or change it.
const char* const kDefaultLegend[] = {
    "# = solid",          "% = breakable",        "  = floor",           ". = dot",
    "K = key",            "E = entrance",         "X = exit",            "B = blast-power",
    "S = shield",         "G = gun-2",            "R = range",           "L = life",
    "~ = decor 0",        ", = decor 1",          "; = decor 2",         ": = decor 3",
    "$ = breakable dot",  "k = breakable key",
};

struct TNamedValue {
  const char* Name;
  int32_t Value;
};
// Several names share a value because one number reads differently by block: 1 is "roam" for a far
// move, "chase" for a near move and "by-chance" for a shot. The reader accepts any of these names
// in any block; the writer picks the fitting one from its own lists.
constexpr std::array<TNamedValue, 8> kModes{{{"spin", 0},
                                             {"roam", 1},
                                             {"chase", 1},
                                             {"roam-pausing", 2},
                                             {"chase-pausing", 2},
                                             {"never", 0},
                                             {"by-chance", 1},
                                             {"at-rate", 2}}};

// The index into Blocks is fixed by kBlocks in MonsterBlocks and by the argument order of
// MakeMonster in Build; the three must agree.
struct TMonsterDef {
  int32_t Code = 0;
  TBehaviour Blocks[3]{};  // move, shot, trap
};

// Holds the recipe's lines and a cursor, Next, that Directive, Rows and MonsterBlocks all advance.
// Build runs the directives to the end of the text before it lays a single cell.
class TParser {
 public:
  TParser(const std::string& text, std::string source) : Source(std::move(source)) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // getline leaves the carriage return of a CRLF file on the line, where it would become the
      // last character and so the fill glyph of a "fill" line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Lines.push_back(line);
    }
    // The legend goes through the same parser as the recipe's own glyph lines, so a later line for
    // the same character simply replaces it.
    for (const char* def : kDefaultLegend) DefineGlyph(def);
  }

  // Lays the fill, then the drawings in the order they were read, then the border, then the
  // monsters. A later drawing overwrites an earlier one cell by cell, and because glyphs are
  // looked up here, the last definition of a glyph applies to every drawing, even those above it.
  TLevelBuilder Build() {
    while (Next < Lines.size()) Directive();
    // A level line accepts 1 to 99, so a negative number can only mean that none was read.
    if (Number < 0) Fail(0, "no 'level N' line");
    TLevelBuilder b(Number, TLevelBuilder::TStart::Solid);
    const TGlyph& fill = GlyphFor(FillGlyph, FillLine);
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c) Lay(b, r, c, fill);
    for (const TDrawing& d : Drawings)
      for (size_t i = 0; i < d.Rows.size(); ++i)
        for (size_t j = 0; j < d.Rows[i].size(); ++j) {
          const int32_t r = d.Row + static_cast<int32_t>(i), c = d.Col + static_cast<int32_t>(j);
          // Map drawings start anywhere and take any size, so their cells are checked before Lay
          // touches the grid. Line + i names the row at fault.
          if (r < 0 || r >= kLevelRows || c < 0 || c >= kLevelCols)
            Fail(d.Line + i, "the drawing runs outside the grid at (row " + std::to_string(r) + ", col " +
                                 std::to_string(c) + ")");
          Lay(b, r, c, GlyphFor(d.Rows[i][j], d.Line + i));
        }
    // The outer border is always solid: rooms laid along it keep their doors shut there
    // (a solid wall drawn there stays as drawn, cracks and all).
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c)
        if (r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelCols - 1) {
          if (b.At(r, c).Wall != wkSolid || b.At(r, c).Item != itNone) {
            b.At(r, c) = TCell{};
            b.At(r, c).Wall = wkSolid;
          }
          // Outside the test above, so a monster drawn on a border cell is dropped even where the
          // wall itself is kept.
          Homes.erase(r * kLevelCols + c);
        }
    // Monsters in the order of their cells, row by row.
    for (const auto& [cell, name] : Homes) {
      // GlyphFor has already refused undefined names, so at() finds every name held in Homes.
      const TMonsterDef& m = Monsters.at(name);
      // The cell index is row * columns + column. With 141 columns, index 145 gives row 1 and
      // column 4.
      b.Monster(MakeMonster(m.Code, cell / kLevelCols, cell % kLevelCols, m.Blocks[0], m.Blocks[1], m.Blocks[2]));
    }
    return b;
  }

 private:
  // Kept as raw characters until Build, which is why unknown glyphs and cells off the grid are
  // reported only after all lines have been read.
  struct TDrawing {
    int32_t Row = 0, Col = 0;
    size_t Line = 0;  // index of its first row
    std::vector<std::string> Rows;
  };

  // An index past the last line leaves out the "line N" prefix; DefineGlyph's default index of -1
  // wraps to the largest size_t and relies on this. Indexes count from 0, the message from 1.
  [[noreturn]] void Fail(size_t index, const std::string& what) const {
    throw TDataError(Source, (index < Lines.size() ? "line " + std::to_string(index + 1) + ": " : "") + what);
  }

  static std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  }

  // Reads a decimal number that must fill the whole word and lie within lo and hi, both included.
  // The range is tested on 64 bits before narrowing, so a large value fails instead of wrapping.
  int32_t Int(size_t line, const std::string& s, int32_t lo, int32_t hi) const {
    size_t used = 0;
    int64_t v = 0;
    try {
      v = std::stoll(s, &used, 10);
    } catch (const std::exception&) {
      // Text that is no number and values too large for stoll both throw, and both end in the "is
      // not a number" message.
      used = 0;
    }
    // "12x" stops after two of its three characters and is refused.
    if (used == 0 || used != s.size()) Fail(line, "'" + s + "' is not a number");
    if (v < lo || v > hi) Fail(line, s + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int32_t>(v);
  }

  // A drawn row "|...|", its cells without the bars; nullopt for any other line.
  static std::optional<std::string> Row(const std::string& line) {
    const size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] != '|') return std::nullopt;
    const size_t b = line.find_last_not_of(" \t");
    // A lone '|' is no row, while "||" is a row of zero cells. Spaces between the bars are kept,
    // as they may be glyphs.
    if (b == a || line[b] != '|') return std::nullopt;
    return line.substr(a + 1, b - a - 1);
  }

  // The rows that follow a drawing's heading: exactly `rows` of `cols` cells when they
  // are given, else as many as there are.
  std::vector<std::string> Rows(size_t heading, size_t rows, size_t cols) {
    // The cursor already stands just below the heading. Reading stops at the first line that is
    // not a row, so a blank or comment line between heading and rows leaves the drawing short and
    // fails.
    std::vector<std::string> out;
    while (Next < Lines.size() && (rows == 0 || out.size() < rows)) {
      const auto row = Row(Lines[Next]);
      if (!row) break;
      if (cols != 0 && row->size() != cols)
        Fail(Next, "a row of " + std::to_string(row->size()) + " cells where " + std::to_string(cols) + " belong");
      out.push_back(*row);
      ++Next;
    }
    if (out.empty() || (rows != 0 && out.size() != rows))
      Fail(heading, "needs " + (rows ? std::to_string(rows) : std::string("its")) + " rows drawn as |...| below it");
    return out;
  }

  // Parts are applied from left to right onto an empty cell, a later wall, decor or item replacing
  // an earlier one of its sort. The glyph is stored only once all its parts are valid.
  void DefineGlyph(const std::string& def, size_t line = static_cast<size_t>(-1)) {
    // "C = part part ...": C is the first character, so that a space can be a glyph too.
    if (def.size() < 3 || def.substr(1, 2) != " =") Fail(line, "a glyph is defined as 'glyph C = parts'");
    const char c = def[0];
    if (c == '|') Fail(line, "'|' closes the rows and cannot be a glyph");
    TGlyph g;
    const std::vector<std::string> w = Words(def.substr(3));
    if (w.empty()) Fail(line, "glyph '" + std::string(1, c) + "' lays nothing: name its parts");
    for (size_t i = 0; i < w.size(); ++i) {
      const std::string& p = w[i];
      // Takes the next word as this part's number if it starts with a digit, and moves i past it.
      // In "solid 1 dot" the 1 belongs to the wall; in "solid dot" the fallback stands and "dot"
      // is read as the next part.
      auto number = [&](int32_t lo, int32_t hi, int32_t fallback) {
        if (i + 1 < w.size() && std::isdigit(static_cast<unsigned char>(w[i + 1][0]))) return Int(line, w[++i], lo, hi);
        return fallback;
      };
      if (p == "floor") {
      } else if (p == "solid") {
        g.Cell.Wall = wkSolid;
        g.Cell.WallVar = static_cast<uint8_t>(number(0, 2, 0));
      } else if (p == "breakable") {
        g.Cell.Wall = wkBreakable;
        // The fallback -1 marks a missing number. Plain "breakable" keeps VaryWall on with pattern
        // 0 as a placeholder; "breakable 1" turns it off and fixes pattern 1.
        const int32_t v = number(0, 1, -1);
        g.VaryWall = v < 0;
        g.Cell.WallVar = static_cast<uint8_t>(std::max(v, 0));
      } else if (p == "decor") {
        g.Cell.Ground = 1;
        g.Cell.GroundVar = static_cast<uint8_t>(number(0, 7, 0));
      } else if (p == "monster") {
        if (i + 1 >= w.size()) Fail(line, "'monster' needs the monster's name");
        // The word is taken as it stands, whether or not the monster exists yet.
        g.Monster = w[++i];
      } else {
        const auto item = std::find_if(kItems.begin(), kItems.end(), [&](const TNamedItem& n) { return p == n.Name; });
        if (item == kItems.end()) Fail(line, "unknown part '" + p + "' (see docs/recipes.md)");
        g.Cell.Item = item->Item;
        g.Cell.ItemVar = item->Var;
      }
    }
    Glyphs[c] = g;
  }

  const TGlyph& GlyphFor(char c, size_t line) const {
    const auto it = Glyphs.find(c);
    if (it == Glyphs.end()) Fail(line, "unknown glyph '" + std::string(1, c) + "'");
    // Checked on use, so a glyph naming an undefined monster does no harm until it is laid.
    if (!it->second.Monster.empty() && !Monsters.count(it->second.Monster))
      Fail(line, "glyph '" + std::string(1, c) + "' places monster '" + it->second.Monster + "', which is not defined");
    return it->second;
  }

  // Replaces the whole cell, including any monster an earlier drawing put there.
  void Lay(TLevelBuilder& b, int32_t r, int32_t c, const TGlyph& g) {
    TCell& cell = b.At(r, c);
    cell = g.Cell;
    // Gives a checkerboard: row 3, column 4 gets pattern 1 and its neighbour at column 5 gets 0.
    // TWriter::Parts uses the same formula to decide when the number can be left out, so change
    // both together.
    if (g.Cell.Wall == wkBreakable && g.VaryWall) cell.WallVar = static_cast<uint8_t>((r + c) % 2);
    if (g.Monster.empty()) Homes.erase(r * kLevelCols + c);
    else Homes[r * kLevelCols + c] = g.Monster;
  }

  // Sets one field of a block. half is 1 for near, 0 for far and -1 before either word; only
  // radius belongs to the whole block and ignores it. Alternative names such as param, period and
  // chance write the same field, so the last one on a line wins.
  void SetField(size_t line, TBehaviour& b, int half, const std::string& name, const std::string& value) {
    if (name == "radius") {
      b.Radius = static_cast<uint16_t>(Int(line, value, 0, 65535));
      return;
    }
    if (half < 0) Fail(line, "'" + name + "' needs 'far' or 'near' before it");
    const bool nearHalf = half == 1;
    if (name == "mode") {
      const auto m = std::find_if(kModes.begin(), kModes.end(), [&](const TNamedValue& n) { return value == n.Name; });
      // A mode is a name from kModes or, failing that, a number from 0 to 255.
      const auto v = static_cast<uint8_t>(m != kModes.end() ? m->Value : Int(line, value, 0, 255));
      (nearHalf ? b.NearMode : b.FarMode) = v;
    } else if (name == "param" || name == "period" || name == "chance") {
      (nearHalf ? b.NearParam : b.FarParam) = static_cast<int16_t>(Int(line, value, -32768, 32767));
    } else if (name == "count") {
      (nearHalf ? b.NearCount : b.FarCount) = static_cast<int16_t>(Int(line, value, -32768, 32767));
    } else if (name == "arg1" || name == "speed" || name == "power" || name == "range" || name == "parts") {
      (nearHalf ? b.NearArg1 : b.FarArg1) = static_cast<uint8_t>(Int(line, value, 0, 255));
    } else if (name == "arg2" || name == "life" || name == "fuse") {
      (nearHalf ? b.NearArg2 : b.FarArg2) = static_cast<uint8_t>(Int(line, value, 0, 255));
    } else {
      Fail(line, "unknown field '" + name + "' (see docs/recipes.md)");
    }
  }

  // Reads the move, shot and trap lines below a monster heading and leaves the first other line to
  // Directive. A '#' line ends the blocks as well, so a comment between two of them makes the
  // second an unknown line.
  void MonsterBlocks(TMonsterDef& m) {
    static const char* const kBlocks[3] = {"move", "shot", "trap"};
    while (Next < Lines.size()) {
      const std::vector<std::string> w = Words(Lines[Next]);
      if (w.empty()) break;
      const auto block = std::find(std::begin(kBlocks), std::end(kBlocks), w[0]) - std::begin(kBlocks);
      // find returns the end of the list for any other word, which is index 3.
      if (block == 3) break;
      // Reset for each line: a "near" on the move line does not carry over to the shot line.
      int half = -1;
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "far" || w[i] == "near") {
          half = w[i] == "near";
          continue;
        }
        const size_t eq = w[i].find('=');
        // Refuses a missing '=', an empty name and an empty value.
        if (eq == std::string::npos || eq == 0 || eq + 1 == w[i].size())
          Fail(Next, "'" + w[i] + "' is no field=value");
        SetField(Next, m.Blocks[block], half, w[i].substr(0, eq), w[i].substr(eq + 1));
      }
      ++Next;
    }
  }

  // Handles one line and whatever rows or blocks belong to it. The word counts are part of each
  // match, so "level 3 4" falls through to the unknown-line error at the end.
  void Directive() {
    // Next moves on before anything is parsed, because Rows and MonsterBlocks start reading at the
    // line below the heading.
    const size_t at = Next++;
    const std::string& line = Lines[at];
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') return;
    const std::string& d = w[0];
    if (d == "level" && w.size() == 2) {
      Number = Int(at, w[1], 1, 99);
    } else if (d == "title" || d == "idea") {
      // What the level is about, for whoever reads the recipe; the file does not keep it.
    } else if (d == "glyph") {
      // Cuts from the raw line, since Words would swallow a space glyph. The 6 covers the word and
      // one separator: "glyph ~ = decor 3" leaves "~ = decor 3".
      const size_t a = line.find("glyph") + 6;
      DefineGlyph(a < line.size() ? line.substr(a) : "", at);
    } else if (d == "fill" && line.size() == line.find("fill") + 6) {
      // The glyph is the one character after "fill ", so that a space can fill too.
      FillGlyph = line.back();
      FillLine = at;
    } else if (d == "monster" && w.size() == 4 && w[2] == "code") {
      TMonsterDef m;
      m.Code = Int(at, w[3], 0, kMonsterCodes - 1);
      MonsterBlocks(m);
      Monsters[w[1]] = m;
    } else if (d == "room" && w.size() == 2 && w[1].size() == 1) {
      // at + 1 is the first drawn row, kept so that faults can be reported there.
      RoomDefs[w[1][0]] = {at + 1, Rows(at, kScreenRows, kScreenCols)};
    } else if (d == "layout" && w.size() == 1) {
      const std::vector<std::string> rows = Rows(at, 10, 10);
      // Each character stands for one screen. For s = 37 it is row 3, column 7 of the layout, and
      // the room lands at grid row 3 * kScreenRows, column 7 * kScreenCols.
      for (int32_t s = 0; s < 100; ++s) {
        const char room = rows[static_cast<size_t>(s / 10)][static_cast<size_t>(s % 10)];
        // A '-' adds no drawing, so the fill or an earlier drawing stays visible there. A room
        // named '-' could therefore not be placed by a layout.
        if (room == '-') continue;
        const auto it = RoomDefs.find(room);
        if (it == RoomDefs.end()) Fail(at + 1 + static_cast<size_t>(s / 10), "no room '" + std::string(1, room) + "' defined above");
        // Drawn where the layout puts it, its faults told at the room's own lines.
        Drawings.push_back({(s / 10) * kScreenRows, (s % 10) * kScreenCols, it->second.Line, it->second.Rows});
      }
    } else if (d == "screen" && w.size() == 2) {
      const int32_t s = Int(at, w[1], 0, 99);
      Drawings.push_back({(s / 10) * kScreenRows, (s % 10) * kScreenCols, at + 1, Rows(at, kScreenRows, kScreenCols)});
    } else if (d == "map" && w.size() == 3) {
      const int32_t r = Int(at, w[1], 0, kLevelRows - 1), c = Int(at, w[2], 0, kLevelCols - 1);
      Drawings.push_back({r, c, at + 1, Rows(at, 0, 0)});
    } else if (Row(line)) {
      // Also reached by surplus rows: a room or screen takes exactly kScreenRows of them and
      // leaves the next one to be read as a directive.
      Fail(at, "a drawn row with no 'room', 'screen' or 'map' line above it");
    } else {
      Fail(at, "unknown line '" + line + "' (see docs/recipes.md)");
    }
  }

  std::string Source;
  std::vector<std::string> Lines;
  size_t Next = 0;
  int32_t Number = -1;
  char FillGlyph = '#';
  size_t FillLine = 0;
  std::map<char, TGlyph> Glyphs;
  struct TRoomDef {
    size_t Line = 0;  // index of its first row
    std::vector<std::string> Rows;
  };
  std::map<char, TRoomDef> RoomDefs;
  std::map<std::string, TMonsterDef> Monsters;
  std::vector<TDrawing> Drawings;
  // Ordered by cell index, which is what gives Build its row-by-row monster order.
  std::map<int32_t, std::string> Homes;  // cell index -> monster name
};

// ----- writing a recipe -----

std::string Joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

// Serves for one Write: names, glyphs and lines pile up in its members, and a second call would
// find the monsters' cells already taken. It refers to the level without copying it, so the level
// must outlive it.
class TWriter {
 public:
  TWriter(const TLevelFile& level, std::string source) : Level(level), Source(std::move(source)) {
    // Skips the four characters "C = " and keys the legend by its parts, so a cell described as
    // "breakable dot" finds '$'. The match is on text: Parts must word and order its output as the
    // legend does.
    for (const char* def : kDefaultLegend) Defaults[std::string(def + 4)] = def[0];
  }

  std::string Write(const std::string& title) {
    // The loops below index by row and column, so the cell count has to be exact first.
    if (Level.Cells.size() != static_cast<size_t>(kLevelRows) * kLevelCols) Fail("the grid is not 101 x 141 cells");
    // Must run before the grid pass, which looks up each cell's monster in Homes.
    Monsters();
    std::vector<std::string> rows(kLevelRows, std::string(kLevelCols, '#'));
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c) {
        const TCell& cell = Level.Cells[static_cast<size_t>(r * kLevelCols + c)];
        const auto home = Homes.find(r * kLevelCols + c);
        const bool border = r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelCols - 1;
        // Build would replace or strip such cells, so they are refused here, where the loss can
        // still be reported.
        if (border && (cell.Wall != wkSolid || cell.Item != itNone || cell.ItemVar != 0 || home != Homes.end()))
          Fail("the outer border at " + At(r, c) + " is not a solid wall alone, which a recipe always lays there");
        std::string def = Parts(cell, r, c);
        // "floor" lays nothing, so a monster on bare floor becomes "monster NAME" alone.
        if (home != Homes.end()) def = (def == "floor" ? "" : def + " ") + "monster " + home->second;
        rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = GlyphOf(def);
      }
    std::ostringstream out;
    out << "# " << (title.empty() ? "Level " + std::to_string(Level.Number) : title) << "\n";
    out << "# Written from " << std::filesystem::path(Source).filename().string()
        << "; the outer border is always solid.\n";
    out << "level " << Level.Number << "\n";
    if (!title.empty()) out << "title " << title << "\n";
    out << "\n";
    for (const std::string& line : MonsterLines) out << line << "\n";
    // GlyphLines was filled by GlyphOf during the grid pass, so the text can only be put together
    // after it.
    for (const std::string& line : GlyphLines) out << line << "\n";
    for (int32_t s = 0; s < 100; ++s) {
      out << "\nscreen " << s << "\n";
      for (int32_t r = 0; r < kScreenRows; ++r)
        out << '|' << rows[static_cast<size_t>((s / 10) * kScreenRows + r)].substr(static_cast<size_t>((s % 10) * kScreenCols), kScreenCols)
            << "|\n";
    }
    // The last row and column belong to no screen: drawn apart where they are more than
    // plain wall.
    const std::string& last = rows[kLevelRows - 1];
    // '#' is both the plain solid wall and the reader's default fill, so a row made of it alone
    // needs no drawing.
    if (last.find_first_not_of('#') != std::string::npos) out << "\nmap " << kLevelRows - 1 << " 0\n|" << last << "|\n";
    std::string column;
    for (const std::string& row : rows) column += row.back();
    if (column.find_first_not_of('#') != std::string::npos) {
      out << "\nmap 0 " << kLevelCols - 1 << "\n";
      // A drawing one cell wide, with a row for each grid row. The corner cell may be drawn by the
      // last row too, with the same glyph.
      for (char g : column) out << '|' << g << "|\n";
    }
    return out.str();
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw TDataError(Source, what + " (a recipe cannot hold it)"); }
  static std::string At(int32_t r, int32_t c) { return "(row " + std::to_string(r) + ", col " + std::to_string(c) + ")"; }

  // Describes a cell in the words DefineGlyph reads, always wall, then decor, then item. A value
  // that has no word fails with its position.
  std::string Parts(const TCell& cell, int32_t r, int32_t c) const {
    if (cell.GroundTick || cell.ItemTick || cell.WallTick) Fail("the animation counters at " + At(r, c) + " run");
    std::vector<std::string> p;
    if (cell.Wall == wkSolid && cell.WallVar <= 2) p.push_back(cell.WallVar ? "solid " + std::to_string(cell.WallVar) : "solid");
    else if (cell.Wall == wkBreakable && cell.WallVar <= 1)
      p.push_back(cell.WallVar == (r + c) % 2 ? "breakable" : "breakable " + std::to_string(cell.WallVar));
    else if (cell.Wall != wkNone || cell.WallVar != 0)
      Fail("the wall " + std::to_string(cell.Wall) + " stage " + std::to_string(cell.WallVar) + " at " + At(r, c));
    if (cell.Ground == 1 && cell.GroundVar <= 7) p.push_back("decor " + std::to_string(cell.GroundVar));
    else if (cell.Ground != 0 || cell.GroundVar != 0)
      Fail("the ground " + std::to_string(cell.Ground) + " variant " + std::to_string(cell.GroundVar) + " at " + At(r, c));
    if (cell.Item != itNone || cell.ItemVar != 0) {
      const auto item = std::find_if(kItems.begin(), kItems.end(),
                                     [&](const TNamedItem& n) { return n.Item == cell.Item && n.Var == cell.ItemVar; });
      if (item == kItems.end())
        Fail("the item " + std::to_string(cell.Item) + " variant " + std::to_string(cell.ItemVar) + " at " + At(r, c));
      p.push_back(item->Name);
    }
    return p.empty() ? "floor" : Joined(p);
  }

  // Looks in the default legend first, then among the glyphs already made, and only then takes a
  // new character. Equal descriptions thus share one glyph.
  char GlyphOf(const std::string& def) {
    if (const auto d = Defaults.find(def); d != Defaults.end()) return d->second;
    if (const auto g = Made.find(def); g != Made.end()) return g->second;
    // Leaves out every character of the default legend and '|'. Adding a glyph to the legend means
    // removing it here, or one character would get two meanings.
    static const std::string kPool =
        "abcdefghijlmnopqrstuvwxyzACDFHIJMNOPQTUVWYZ0123456789!\"&'()*+-/<=>?@[\\]^_`{}";
    if (Made.size() >= kPool.size()) Fail("more than " + std::to_string(kPool.size()) + " new kinds of cell");
    const char g = kPool[Made.size()];
    Made[def] = g;
    GlyphLines.push_back(std::string("glyph ") + g + " = " + def);
    return g;
  }

  // Appends one half of a block, or nothing when all its values are zero; the reader's blocks have
  // to start at zero for the omitted fields to come back. Without a names list, or above 2, the
  // mode is written as a number.
  static void Half(std::vector<std::string>& words, const char* name, uint8_t mode, int16_t param, int16_t count, uint8_t arg1,
                   uint8_t arg2, const char* const names[3], const char* arg1Name, const char* arg2Name) {
    std::vector<std::string> f;
    if (mode) f.push_back("mode=" + (names && mode <= 2 ? std::string(names[mode]) : std::to_string(mode)));
    if (param) f.push_back("param=" + std::to_string(param));
    if (count) f.push_back("count=" + std::to_string(count));
    if (arg1) f.push_back(std::string(arg1Name) + "=" + std::to_string(arg1));
    if (arg2) f.push_back(std::string(arg2Name) + "=" + std::to_string(arg2));
    if (f.empty()) return;
    words.push_back(name);
    words.insert(words.end(), f.begin(), f.end());
  }

  // Gives each distinct monster record a name and a definition, and notes in Homes which name
  // lives in which cell. Monsters that differ only in their home share a definition.
  void Monsters() {
    static const char* const kFar[3] = {"spin", "roam", "roam-pausing"};
    static const char* const kNear[3] = {"spin", "chase", "chase-pausing"};
    static const char* const kShots[3] = {"never", "by-chance", "at-rate"};
    std::map<std::string, std::string> names;  // record bytes (all but the home) -> name
    std::map<std::string, int> perKind;
    for (const TMonsterRec& m : Level.Monsters) {
      const std::string who = "monster at " + At(m.Row, m.Col);
      if (!IsMonsterCode(m.Code)) Fail(who + " has class code " + std::to_string(m.Code));
      if (m.Row <= 0 || m.Col <= 0 || m.Row >= kLevelRows - 1 || m.Col >= kLevelCols - 1) Fail(who + " lives outside the grid's inside");
      const TBehaviour* blocks[3] = {&m.Move, &m.Shot, &m.Trap};
      for (const TBehaviour* b : blocks)
        if (b->Near || b->Reserved1 || b->Reserved2 || b->Reserved3) Fail(who + " has its records' unused bytes set");
      // The empty name only reserves the cell; the real one is filled in at the end of the loop.
      if (!Homes.emplace(m.Row * kLevelCols + m.Col, "").second) Fail("two monsters share the cell " + At(m.Row, m.Col));
      // The key is the raw bytes from Code onward. The length counts on Code following directly
      // after two 32-bit fields, the row and column; a reordered record would make this read the
      // wrong bytes.
      const std::string key(reinterpret_cast<const char*>(&m.Code), sizeof(TMonsterRec) - 2 * sizeof(int32_t));
      auto [it, fresh] = names.emplace(key, "");
      if (fresh) {
        std::string kind = MonsterKind(m.Code).Name;
        // The reader splits lines at spaces, so a name must be a single word.
        std::replace(kind.begin(), kind.end(), ' ', '-');
        const int n = ++perKind[kind];
        // The first record of a kind takes the plain name, the next different one gets "-2", then
        // "-3".
        it->second = n == 1 ? kind : kind + "-" + std::to_string(n);
        MonsterLines.push_back("monster " + it->second + " code " + std::to_string(m.Code));
        const bool shooter = MonsterKind(m.Code).Shoots;
        const char* const blockNames[3] = {"move", "shot", "trap"};
        for (int i = 0; i < 3; ++i) {
          const TBehaviour& b = *blocks[i];
          std::vector<std::string> words{std::string("  ") + blockNames[i]};
          const char* arg1 = i == 0 ? "speed" : i == 1 ? "power" : "range";
          const char* arg2 = i == 0 ? "arg2" : i == 1 ? "life" : "fuse";
          Half(words, "far", b.FarMode, b.FarParam, b.FarCount, b.FarArg1, b.FarArg2,
               i == 0 ? kFar : i == 1 && shooter ? kShots : nullptr, arg1, arg2);
          // Its place between the halves is free, as the reader takes radius with or without a
          // half before it.
          if (b.Radius) words.push_back("radius=" + std::to_string(b.Radius));
          Half(words, "near", b.NearMode, b.NearParam, b.NearCount, b.NearArg1, b.NearArg2,
               i == 0 ? kNear : i == 1 && shooter ? kShots : nullptr, arg1, arg2);
          // The first word is the block's own name, so a size of 1 means the block is all zero and
          // its line is left out.
          if (words.size() > 1) MonsterLines.push_back(Joined(words));
        }
      }
      Homes[m.Row * kLevelCols + m.Col] = it->second;
    }
    if (!MonsterLines.empty()) MonsterLines.push_back("");
  }

  const TLevelFile& Level;
  std::string Source;
  std::map<std::string, char> Defaults, Made;
  std::map<int32_t, std::string> Homes;
  std::vector<std::string> MonsterLines, GlyphLines;
};

}  // namespace

std::string WriteRecipe(const TLevelFile& level, const std::string& title, const std::string& source) {
  return TWriter(level, source).Write(title);
}

TLevelBuilder BuildRecipe(const std::string& text, const std::string& source) { return TParser(text, source).Build(); }

// Builds and checks the recipes one at a time and returns how many levels were written. The first
// fault throws: levels written before it stay, and neither the removal of stale levels nor the
// copy of set.txt has happened yet.
int BuildRecipeSet(const std::string& recipeDir, const std::string& outDir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> recipes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(recipeDir, ec))
    if (e.path().extension() == ".recipe") recipes.push_back(e.path());
  // A directory that cannot be opened makes the loop above run zero times, so the error has to be
  // looked at afterwards.
  if (ec) throw TDataError(recipeDir, ec.message());
  // Directory order is unspecified; sorting fixes the order of building and which faulty recipe is
  // reported first.
  std::sort(recipes.begin(), recipes.end());
  fs::create_directories(outDir);
  int written = 0;
  for (const fs::path& p : recipes) {
    const std::string name = p.string();
    // The ".lvl" ending lets a recipe's name go through the same function as a level file's name.
    const int32_t number = LevelNumberFromName(p.stem().string() + ".lvl");
    if (number < 1) throw TDataError(name, "a recipe is named after its level: L01.recipe, L02.recipe, ...");
    const std::vector<uint8_t> bytes = ReadWholeFile(name, kMaxRecipeBytes);
    const TLevelBuilder b = BuildRecipe(std::string(bytes.begin(), bytes.end()), name);
    TLevelFile file{b.Number(), std::vector<TCell>(b.Cells().begin(), b.Cells().end()),
                    std::vector<TMonsterRec>(b.Monsters().begin(), b.Monsters().end())};
    // The file carries the number from the recipe's level line, while the check is given the one
    // from the file name, which also names the output.
    const std::vector<std::string> faults = CheckLevel(file, number);
    if (!faults.empty()) {
      std::string all;
      for (const std::string& f : faults) all += (all.empty() ? "" : "; ") + f;
      throw TDataError(name, all);
    }
    char out[16];
    std::snprintf(out, sizeof out, "L%02d.lvl", number);
    b.Write((fs::path(outDir) / out).string());
    ++written;
  }
  // Has to come before the removal below: with no recipes, every numbered level in the output
  // directory would count as stale.
  if (written == 0) throw TDataError(recipeDir, "no level recipes (L01.recipe, ...) here");
  // A level whose recipe is gone goes too: the set is exactly its recipes.
  for (const auto& e : fs::directory_iterator(outDir)) {
    const int32_t n = LevelNumberFromName(e.path().string());
    // Files whose name gives no positive level number are left alone.
    if (n > 0 && std::none_of(recipes.begin(), recipes.end(), [&](const fs::path& p) {
          return LevelNumberFromName(p.stem().string() + ".lvl") == n;
        }))
      fs::remove(e.path());
  }
  const std::string info = (fs::path(recipeDir) / "set.txt").string();
  // The text is read in full before the write begins, so a failed read leaves the previous set.txt
  // in place.
  WriteFileAtomic((fs::path(outDir) / "set.txt").string(), ReadWholeFile(info, 4096));
  return written;
}

}  // namespace zv::levelgen
