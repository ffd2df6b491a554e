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

constexpr size_t kMaxRecipeBytes = 1 << 20;

// What one glyph lays down: a whole cell, and the monster (by name) that lives there.
struct TGlyph {
  TCell Cell{};
  bool VaryWall = true;  // a breakable wall's pattern alternates with the cell, unless given
  std::string Monster;
};

struct TNamedItem {
  const char* Name;
  uint8_t Item;
  uint8_t Var;
};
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
constexpr std::array<TNamedValue, 8> kModes{{{"spin", 0},
                                             {"roam", 1},
                                             {"chase", 1},
                                             {"roam-pausing", 2},
                                             {"chase-pausing", 2},
                                             {"never", 0},
                                             {"by-chance", 1},
                                             {"at-rate", 2}}};

struct TMonsterDef {
  int32_t Code = 0;
  TBehaviour Blocks[3]{};  // move, shot, trap
};

class TParser {
 public:
  TParser(const std::string& text, std::string source) : Source(std::move(source)) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Lines.push_back(line);
    }
    for (const char* def : kDefaultLegend) DefineGlyph(def);
  }

  TLevelBuilder Build() {
    while (Next < Lines.size()) Directive();
    if (Number < 0) Fail(0, "no 'level N' line");
    TLevelBuilder b(Number, TLevelBuilder::TStart::Solid);
    const TGlyph& fill = GlyphFor(FillGlyph, FillLine);
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c) Lay(b, r, c, fill);
    for (const TDrawing& d : Drawings)
      for (size_t i = 0; i < d.Rows.size(); ++i)
        for (size_t j = 0; j < d.Rows[i].size(); ++j) {
          const int32_t r = d.Row + static_cast<int32_t>(i), c = d.Col + static_cast<int32_t>(j);
          if (r < 0 || r >= kLevelRows || c < 0 || c >= kLevelCols)
            Fail(d.Line + i, "the drawing runs outside the grid at (row " + std::to_string(r) + ", col " +
                                 std::to_string(c) + ")");
          Lay(b, r, c, GlyphFor(d.Rows[i][j], d.Line + i));
        }
    // The outer border is always solid: rooms laid along it keep their doors shut there.
    for (int32_t r = 0; r < kLevelRows; ++r)
      for (int32_t c = 0; c < kLevelCols; ++c)
        if (r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelCols - 1) {
          b.At(r, c) = TCell{};
          b.At(r, c).Wall = wkSolid;
          Homes.erase(r * kLevelCols + c);
        }
    // Monsters in the order of their cells, row by row.
    for (const auto& [cell, name] : Homes) {
      const TMonsterDef& m = Monsters.at(name);
      b.Monster(MakeMonster(m.Code, cell / kLevelCols, cell % kLevelCols, m.Blocks[0], m.Blocks[1], m.Blocks[2]));
    }
    return b;
  }

 private:
  struct TDrawing {
    int32_t Row = 0, Col = 0;
    size_t Line = 0;  // index of its first row
    std::vector<std::string> Rows;
  };

  [[noreturn]] void Fail(size_t index, const std::string& what) const {
    throw TDataError(Source, (index < Lines.size() ? "line " + std::to_string(index + 1) + ": " : "") + what);
  }

  static std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  }

  int32_t Int(size_t line, const std::string& s, int32_t lo, int32_t hi) const {
    size_t used = 0;
    int64_t v = 0;
    try {
      v = std::stoll(s, &used, 0);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != s.size()) Fail(line, "'" + s + "' is not a number");
    if (v < lo || v > hi) Fail(line, s + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int32_t>(v);
  }

  // A drawn row "|...|", its cells without the bars; nullopt for any other line.
  static std::optional<std::string> Row(const std::string& line) {
    const size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] != '|') return std::nullopt;
    const size_t b = line.find_last_not_of(" \t");
    if (b == a || line[b] != '|') return std::nullopt;
    return line.substr(a + 1, b - a - 1);
  }

  // The rows that follow a drawing's heading: exactly `rows` of `cols` cells when they
  // are given, else as many as there are.
  std::vector<std::string> Rows(size_t heading, size_t rows, size_t cols) {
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
        const int32_t v = number(0, 1, -1);
        g.VaryWall = v < 0;
        g.Cell.WallVar = static_cast<uint8_t>(std::max(v, 0));
      } else if (p == "decor") {
        g.Cell.Ground = 1;
        g.Cell.GroundVar = static_cast<uint8_t>(number(0, 7, 0));
      } else if (p == "monster") {
        if (i + 1 >= w.size()) Fail(line, "'monster' needs the monster's name");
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
    if (!it->second.Monster.empty() && !Monsters.count(it->second.Monster))
      Fail(line, "glyph '" + std::string(1, c) + "' places monster '" + it->second.Monster + "', which is not defined");
    return it->second;
  }

  void Lay(TLevelBuilder& b, int32_t r, int32_t c, const TGlyph& g) {
    TCell& cell = b.At(r, c);
    cell = g.Cell;
    if (g.Cell.Wall == wkBreakable && g.VaryWall) cell.WallVar = static_cast<uint8_t>((r + c) % 2);
    if (g.Monster.empty()) Homes.erase(r * kLevelCols + c);
    else Homes[r * kLevelCols + c] = g.Monster;
  }

  void SetField(size_t line, TBehaviour& b, int half, const std::string& name, const std::string& value) {
    if (name == "radius") {
      b.Radius = static_cast<uint16_t>(Int(line, value, 0, 65535));
      return;
    }
    if (half < 0) Fail(line, "'" + name + "' needs 'far' or 'near' before it");
    const bool nearHalf = half == 1;
    if (name == "mode") {
      const auto m = std::find_if(kModes.begin(), kModes.end(), [&](const TNamedValue& n) { return value == n.Name; });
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

  void MonsterBlocks(TMonsterDef& m) {
    static const char* const kBlocks[3] = {"move", "shot", "trap"};
    while (Next < Lines.size()) {
      const std::vector<std::string> w = Words(Lines[Next]);
      if (w.empty()) break;
      const auto block = std::find(std::begin(kBlocks), std::end(kBlocks), w[0]) - std::begin(kBlocks);
      if (block == 3) break;
      int half = -1;
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "far" || w[i] == "near") {
          half = w[i] == "near";
          continue;
        }
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == w[i].size())
          Fail(Next, "'" + w[i] + "' is no field=value");
        SetField(Next, m.Blocks[block], half, w[i].substr(0, eq), w[i].substr(eq + 1));
      }
      ++Next;
    }
  }

  void Directive() {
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
      RoomDefs[w[1][0]] = Rows(at, kScreenRows, kScreenCols);
    } else if (d == "layout" && w.size() == 1) {
      const std::vector<std::string> rows = Rows(at, 10, 10);
      for (int32_t s = 0; s < 100; ++s) {
        const char room = rows[static_cast<size_t>(s / 10)][static_cast<size_t>(s % 10)];
        if (room == '-') continue;
        const auto it = RoomDefs.find(room);
        if (it == RoomDefs.end()) Fail(at + 1 + static_cast<size_t>(s / 10), "no room '" + std::string(1, room) + "' defined above");
        Drawings.push_back({(s / 10) * kScreenRows, (s % 10) * kScreenCols, at + 1 + static_cast<size_t>(s / 10), it->second});
      }
    } else if (d == "screen" && w.size() == 2) {
      const int32_t s = Int(at, w[1], 0, 99);
      Drawings.push_back({(s / 10) * kScreenRows, (s % 10) * kScreenCols, at + 1, Rows(at, kScreenRows, kScreenCols)});
    } else if (d == "map" && w.size() == 3) {
      const int32_t r = Int(at, w[1], 0, kLevelRows - 1), c = Int(at, w[2], 0, kLevelCols - 1);
      Drawings.push_back({r, c, at + 1, Rows(at, 0, 0)});
    } else if (Row(line)) {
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
  std::map<char, std::vector<std::string>> RoomDefs;
  std::map<std::string, TMonsterDef> Monsters;
  std::vector<TDrawing> Drawings;
  std::map<int32_t, std::string> Homes;  // cell index -> monster name
};

}  // namespace

TLevelBuilder BuildRecipe(const std::string& text, const std::string& source) { return TParser(text, source).Build(); }

int BuildRecipeSet(const std::string& recipeDir, const std::string& outDir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> recipes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(recipeDir, ec))
    if (e.path().extension() == ".recipe") recipes.push_back(e.path());
  if (ec) throw TDataError(recipeDir, ec.message());
  std::sort(recipes.begin(), recipes.end());
  fs::create_directories(outDir);
  int written = 0;
  for (const fs::path& p : recipes) {
    const std::string name = p.string();
    const int32_t number = LevelNumberFromName(p.stem().string() + ".lvl");
    if (number < 1) throw TDataError(name, "a recipe is named after its level: L01.recipe, L02.recipe, ...");
    const std::vector<uint8_t> bytes = ReadWholeFile(name, kMaxRecipeBytes);
    const TLevelBuilder b = BuildRecipe(std::string(bytes.begin(), bytes.end()), name);
    TLevelFile file{b.Number(), std::vector<TCell>(b.Cells().begin(), b.Cells().end()),
                    std::vector<TMonsterRec>(b.Monsters().begin(), b.Monsters().end())};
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
  if (written == 0) throw TDataError(recipeDir, "no level recipes (L01.recipe, ...) here");
  // A level whose recipe is gone goes too: the set is exactly its recipes.
  for (const auto& e : fs::directory_iterator(outDir)) {
    const int32_t n = LevelNumberFromName(e.path().string());
    if (n > 0 && std::none_of(recipes.begin(), recipes.end(), [&](const fs::path& p) {
          return LevelNumberFromName(p.stem().string() + ".lvl") == n;
        }))
      fs::remove(e.path());
  }
  const std::string info = (fs::path(recipeDir) / "set.txt").string();
  WriteFileAtomic((fs::path(outDir) / "set.txt").string(), ReadWholeFile(info, 4096));
  return written;
}

}  // namespace zv::levelgen
