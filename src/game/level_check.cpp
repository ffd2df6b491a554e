#include "game/level_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "game/monster_kinds.h"
#include "game/playfield.h"
#include "game/rules.h"

namespace zv {

namespace {

constexpr int32_t kCells = kLevelRows * kLevelCols;
constexpr std::array<int32_t, 4> kDR{-1, 0, 1, 0};
constexpr std::array<int32_t, 4> kDC{0, 1, 0, -1};

int32_t Index(int32_t r, int32_t c) { return r * kLevelCols + c; }
bool Inside(int32_t r, int32_t c) { return r >= 0 && r < kLevelRows && c >= 0 && c < kLevelCols; }
bool IsBorder(int32_t r, int32_t c) { return r == 0 || c == 0 || r == kLevelRows - 1 || c == kLevelCols - 1; }
// Walls 1 and 2 stop the hero; 0 and 3-255 are passable.
bool Passable(uint8_t wall) { return wall != wkSolid && wall != wkBreakable; }

std::string At(int32_t r, int32_t c) { return "(row " + std::to_string(r) + ", col " + std::to_string(c) + ")"; }

// Calls visit(n) for each neighbour n of cell i inside the grid: up, right, down, left.
template <class F>
void ForNeighbours(int32_t i, F&& visit) {
  const int32_t r = i / kLevelCols, c = i % kLevelCols;
  for (int d = 0; d < 4; ++d) {
    const int32_t nr = r + kDR[d], nc = c + kDC[d];
    if (Inside(nr, nc)) visit(Index(nr, nc));
  }
}

// Collects cells with the same fault into one line.
class TTally {
 public:
  explicit TTally(std::string what) : What(std::move(what)) {}
  void Add(int32_t r, int32_t c, int32_t value) {
    if (Count++ == 0) First = At(r, c) + (value >= 0 ? " (" + std::to_string(value) + ")" : "");
  }
  void Report(std::vector<std::string>& out) const {
    if (Count == 1) out.push_back(What + " at " + First);
    else if (Count > 1) out.push_back(std::to_string(Count) + " cells: " + What + ", first at " + First);
  }

 private:
  std::string What;
  std::string First;
  int32_t Count = 0;
};

struct TTarget {
  int32_t Cell;
  std::string Name;
};

// Floods from `region` over passable cells, adding the cells reached; returns the
// dots found (items on passable cells only, hidden ones appear once their wall is gone).
int32_t Flood(const TLevelFile& level, std::vector<uint8_t>& passable, std::vector<uint8_t>& region,
              std::deque<int32_t> queue) {
  int32_t dots = 0;
  for (int32_t i : queue)
    if (level.Cells[static_cast<size_t>(i)].Item == itDot) ++dots;
  while (!queue.empty()) {
    const int32_t i = queue.front();
    queue.pop_front();
    ForNeighbours(i, [&](int32_t n) {
      if (region[static_cast<size_t>(n)] || !passable[static_cast<size_t>(n)]) return;
      region[static_cast<size_t>(n)] = 1;
      if (level.Cells[static_cast<size_t>(n)].Item == itDot) ++dots;
      queue.push_back(n);
    });
  }
  return dots;
}

// The dot budget: starting with the cells reached without breaking anything, break
// the fewest breakable walls that reach the nearest unreached key or the exit, eat the
// dots that opens up, and go on. Reports the first target the dots cannot pay for.
void CheckDotBudget(const TLevelFile& level, int32_t entrance, const std::vector<TTarget>& targets,
                    std::vector<std::string>& faults) {
  std::vector<uint8_t> passable(kCells), region(kCells);
  for (int32_t i = 0; i < kCells; ++i) passable[static_cast<size_t>(i)] = Passable(level.Cells[static_cast<size_t>(i)].Wall);
  region[static_cast<size_t>(entrance)] = 1;
  int32_t dots = Flood(level, passable, region, {entrance});
  std::vector<uint8_t> done(targets.size());
  int32_t broken = 0;
  for (;;) {
    // 0-1 search from the whole region: stepping into a breakable wall costs 1.
    std::vector<int32_t> cost(kCells, std::numeric_limits<int32_t>::max()), from(kCells, -1);
    std::deque<int32_t> q;
    for (int32_t i = 0; i < kCells; ++i)
      if (region[static_cast<size_t>(i)]) {
        cost[static_cast<size_t>(i)] = 0;
        q.push_back(i);
      }
    while (!q.empty()) {
      const int32_t i = q.front();
      q.pop_front();
      ForNeighbours(i, [&](int32_t n) {
        if (level.Cells[static_cast<size_t>(n)].Wall == wkSolid) return;
        const int32_t step = passable[static_cast<size_t>(n)] ? 0 : 1;
        if (cost[static_cast<size_t>(i)] + step < cost[static_cast<size_t>(n)]) {
          cost[static_cast<size_t>(n)] = cost[static_cast<size_t>(i)] + step;
          from[static_cast<size_t>(n)] = i;
          if (step == 0) q.push_front(n);
          else q.push_back(n);
        }
      });
    }
    int32_t best = -1;
    for (size_t t = 0; t < targets.size(); ++t) {
      if (done[t]) continue;
      const int32_t c = cost[static_cast<size_t>(targets[t].Cell)];
      if (c == std::numeric_limits<int32_t>::max()) {
        done[t] = 1;  // unreachable: reported by the reachability check
        continue;
      }
      if (best < 0 || c < cost[static_cast<size_t>(targets[static_cast<size_t>(best)].Cell)]) best = static_cast<int32_t>(t);
    }
    if (best < 0) return;
    const TTarget& target = targets[static_cast<size_t>(best)];
    done[static_cast<size_t>(best)] = 1;
    const int32_t walls = cost[static_cast<size_t>(target.Cell)];
    if (walls == 0) continue;
    if (dots < walls * kDotsPerWall) {
      faults.push_back("reaching the " + target.Name + " needs " + std::to_string(walls) +
                       " more breakable walls broken (" + std::to_string(walls * kDotsPerWall) + " dots), but only " +
                       std::to_string(dots) + " dots can be eaten before (" + std::to_string(broken) +
                       " walls broken so far)");
      return;
    }
    dots -= walls * kDotsPerWall;
    broken += walls;
    std::deque<int32_t> opened;
    for (int32_t i = target.Cell; i >= 0 && !region[static_cast<size_t>(i)]; i = from[static_cast<size_t>(i)]) {
      passable[static_cast<size_t>(i)] = 1;
      region[static_cast<size_t>(i)] = 1;
      opened.push_back(i);
    }
    dots += Flood(level, passable, region, opened);
  }
}

void CheckMonsters(const TLevelFile& level, int32_t entranceRow, int32_t entranceCol,
                   std::vector<std::string>& faults) {
  // A walker must land on every cell's corner exactly.
  auto dividesCell = [](int v) { return v == 0 || kCellSize % v == 0; };
  const std::string cell = std::to_string(kCellSize);
  for (size_t i = 0; i < level.Monsters.size(); ++i) {
    const TMonsterRec& m = level.Monsters[i];
    const std::string who = "monster " + std::to_string(i) + " (code " + std::to_string(m.Code) + ")";
    if (!IsMonsterCode(m.Code)) {
      faults.push_back(who + " has an unknown class code");
      continue;
    }
    const TMonsterKind& kind = MonsterKind(m.Code);
    if (!Inside(m.Row, m.Col)) {
      faults.push_back(who + " has its home " + At(m.Row, m.Col) + " outside the grid");
      continue;
    }
    if (IsBorder(m.Row, m.Col)) faults.push_back(who + " has its home on the outer border " + At(m.Row, m.Col));
    const uint8_t wall = level.Cells[static_cast<size_t>(Index(m.Row, m.Col))].Wall;
    if (!Passable(wall)) faults.push_back(who + " has its home inside a wall " + At(m.Row, m.Col));
    if (!kind.Hidden) {
      if (!dividesCell(m.Move.FarArg1))
        faults.push_back(who + " walks at speed " + std::to_string(m.Move.FarArg1) + ", which does not divide " + cell);
      if (m.Move.Radius > 0 && !dividesCell(m.Move.NearArg1))
        faults.push_back(who + " chases at speed " + std::to_string(m.Move.NearArg1) + ", which does not divide " + cell);
      if (m.Move.FarMode > 2 || (m.Move.Radius > 0 && m.Move.NearMode > 2))
        faults.push_back(who + " has an unknown way-finding mode");
      if (std::max(std::abs(m.Row - entranceRow), std::abs(m.Col - entranceCol)) <= 3)
        faults.push_back(who + " waits within 3 cells of the entrance");
    }
    if (kind.Shoots) {
      auto badPower = [](uint8_t mode, uint8_t power) { return (mode == 1 || mode == 2) && (power < 1 || power > 4); };
      if (badPower(m.Shot.FarMode, m.Shot.FarArg1) || (m.Shot.Radius > 0 && badPower(m.Shot.NearMode, m.Shot.NearArg1)))
        faults.push_back(who + " fires shots of a power outside 1-4");
    }
    if (kind.Class == mkCluster && m.Shot.NearArg1 > kMaxClusterParts)
      faults.push_back(who + " is a cluster of " + std::to_string(m.Shot.NearArg1) + " parts (at most 16)");
    if (kind.Class == mkMine && (m.Trap.NearArg2 < 1 || m.Trap.NearArg2 > 127))
      faults.push_back(who + " is a mine with fuse " + std::to_string(m.Trap.NearArg2) + " (1-127)");
    if (kind.Class == mkBombLayer) {
      if (m.Trap.FarParam <= 0) faults.push_back(who + " lays a bomb in every frame (period " + std::to_string(m.Trap.FarParam) + ")");
      if (m.Trap.FarArg2 < 1 || m.Trap.FarArg2 > 127)
        faults.push_back(who + " lays bombs with fuse " + std::to_string(m.Trap.FarArg2) + " (1-127)");
      if (m.Trap.FarArg1 < 1 || m.Trap.FarArg1 > 13)
        faults.push_back(who + " lays bombs of power " + std::to_string(m.Trap.FarArg1) + " (1-13)");
    }
    if (kind.Class == mkTurret) {
      if (m.Shot.FarParam <= 0) faults.push_back(who + " fires in every frame (period " + std::to_string(m.Shot.FarParam) + ")");
      if (m.Shot.FarArg1 < 1 || m.Shot.FarArg1 > 4) faults.push_back(who + " fires shots of a power outside 1-4");
    }
  }
}

}  // namespace

int32_t ScreenOf(int32_t row, int32_t col) {
  return ScreenOfCell(row, col);
}

int32_t LevelNumberFromName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.size() < 7 || (name[0] != 'L' && name[0] != 'l') || name.substr(name.size() - 4) != ".lvl") return -1;
  const std::string digits = name.substr(1, name.size() - 5);
  if (digits.size() < 2 || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; })) return -1;
  return std::stoi(digits);
}

std::vector<std::string> CheckLevel(const TLevelFile& level, int32_t expectedNumber) {
  std::vector<std::string> faults;
  if (level.Cells.size() != static_cast<size_t>(kCells)) {
    faults.push_back("the grid has " + std::to_string(level.Cells.size()) + " cells instead of 14241");
    return faults;
  }
  if (expectedNumber >= 0 && level.Number != expectedNumber)
    faults.push_back("the file carries level number " + std::to_string(level.Number) + ", its name asks for " +
                     std::to_string(expectedNumber));

  TTally openBorder("the outer border is not a solid wall"), badWall("unknown wall kind"),
      badWallVar("wall stage out of range"), collapsing("breakable wall already collapsing"),
      badGround("unknown ground kind"), badGroundVar("decoration variant above 7"), badItem("unknown item"),
      buried("item inside a solid wall");
  std::vector<int32_t> entrances, exits, keys;
  for (int32_t r = 0; r < kLevelRows; ++r)
    for (int32_t c = 0; c < kLevelCols; ++c) {
      const TCell& cell = level.Cells[static_cast<size_t>(Index(r, c))];
      if (IsBorder(r, c) && cell.Wall != wkSolid) openBorder.Add(r, c, cell.Wall);
      if (cell.Wall > wkBreakable) badWall.Add(r, c, cell.Wall);
      if (cell.Wall == wkSolid && cell.WallVar > 2) badWallVar.Add(r, c, cell.WallVar);
      if (cell.Wall == wkBreakable && cell.WallVar >= 2) collapsing.Add(r, c, cell.WallVar);
      if (cell.Ground > 1) badGround.Add(r, c, cell.Ground);
      if (cell.Ground == 1 && cell.GroundVar > 7) badGroundVar.Add(r, c, cell.GroundVar);
      const bool gate = cell.Item == itGate && cell.ItemVar <= 1;
      const bool known = cell.Item == itNone || gate || cell.Item == itDot || (cell.Item >= itKey && cell.Item <= itLife);
      if (!known) badItem.Add(r, c, cell.Item);
      else if (cell.Item != itNone && cell.Wall == wkSolid) buried.Add(r, c, cell.Item);
      if (gate && cell.ItemVar == 0) entrances.push_back(Index(r, c));
      if (gate && cell.ItemVar == 1) exits.push_back(Index(r, c));
      if (cell.Item == itKey) keys.push_back(Index(r, c));
    }
  for (const TTally* t : {&openBorder, &badWall, &badWallVar, &collapsing, &badGround, &badGroundVar, &badItem, &buried})
    t->Report(faults);
  if (entrances.size() != 1) faults.push_back("the level has " + std::to_string(entrances.size()) + " entrances (one is needed)");
  if (exits.size() != 1) faults.push_back("the level has " + std::to_string(exits.size()) + " exits (one is needed)");
  if (keys.empty()) faults.push_back("the level has no key: its exit would be open from the start");
  if (entrances.empty()) return faults;

  const int32_t entrance = entrances.front();
  const int32_t er = entrance / kLevelCols, ec = entrance % kLevelCols;
  if (!Passable(level.Cells[static_cast<size_t>(entrance)].Wall)) faults.push_back("the entrance " + At(er, ec) + " lies inside a wall");
  for (int32_t x : exits)
    if (level.Cells[static_cast<size_t>(x)].Wall == wkSolid)
      faults.push_back("the exit " + At(x / kLevelCols, x % kLevelCols) + " lies inside a solid wall");

  // Reachability when every breakable wall may be broken.
  std::vector<uint8_t> open(kCells), reached(kCells);
  for (int32_t i = 0; i < kCells; ++i) open[static_cast<size_t>(i)] = level.Cells[static_cast<size_t>(i)].Wall != wkSolid;
  if (open[static_cast<size_t>(entrance)]) {
    reached[static_cast<size_t>(entrance)] = 1;
    Flood(level, open, reached, {entrance});
  }
  std::vector<TTarget> targets;
  for (int32_t k : keys) {
    const std::string name = "key at " + At(k / kLevelCols, k % kLevelCols);
    if (!reached[static_cast<size_t>(k)]) faults.push_back("the " + name + " cannot be reached from the entrance");
    targets.push_back({k, name});
  }
  if (!exits.empty()) {
    const int32_t x = exits.front();
    const std::string name = "exit at " + At(x / kLevelCols, x % kLevelCols);
    if (!reached[static_cast<size_t>(x)]) faults.push_back("the " + name + " cannot be reached from the entrance");
    targets.push_back({x, name});
  }
  std::array<bool, 100> screenReached{};
  for (int32_t i = 0; i < kCells; ++i)
    if (reached[static_cast<size_t>(i)]) {
      const int32_t r = i / kLevelCols, c = i % kLevelCols;
      // A cell counts for every screen that shows it whole (not on the border it shares).
      if (r % kScreenRows != 0 && c % kScreenCols != 0) screenReached[static_cast<size_t>(ScreenOf(r, c))] = true;
    }
  for (int32_t s = 0; s < 100; ++s)
    if (!screenReached[static_cast<size_t>(s)]) faults.push_back("screen " + std::to_string(s) + " cannot be reached");
  CheckDotBudget(level, entrance, targets, faults);
  CheckMonsters(level, er, ec, faults);
  return faults;
}

int64_t MaxLevelScore(const TLevelFile& level) {
  int64_t dots = 0;
  for (const TCell& cell : level.Cells)
    if (cell.Item == itDot) ++dots;
  return dots + 20 * static_cast<int64_t>(level.Monsters.size());
}

std::string LevelInfo(const TLevelFile& level) {
  std::ostringstream out;
  struct TScreen {
    int32_t Keys = 0, Dots = 0, PowerUps = 0, Lives = 0, Breakable = 0;
    std::map<int32_t, int32_t> Monsters;
  };
  std::array<TScreen, 100> screens{};
  TScreen total;
  std::map<int32_t, int32_t> items;
  std::string entrance = "none", exit = "none";
  for (int32_t r = 0; r < kLevelRows; ++r)
    for (int32_t c = 0; c < kLevelCols; ++c) {
      const TCell& cell = level.Cells[static_cast<size_t>(Index(r, c))];
      TScreen& s = screens[static_cast<size_t>(ScreenOf(r, c))];
      if (cell.Wall == wkBreakable) ++s.Breakable, ++total.Breakable;
      if (cell.Item == itGate && cell.ItemVar == 0 && entrance == "none")
        entrance = At(r, c) + " screen " + std::to_string(ScreenOf(r, c));
      if (cell.Item == itGate && cell.ItemVar == 1 && exit == "none")
        exit = At(r, c) + " screen " + std::to_string(ScreenOf(r, c));
      if (cell.Item == itKey) ++s.Keys, ++total.Keys;
      if (cell.Item == itDot) ++s.Dots, ++total.Dots;
      if (cell.Item >= itBlastPower && cell.Item < itLife) ++s.PowerUps, ++total.PowerUps, ++items[cell.Item];
      if (cell.Item == itLife) ++s.Lives, ++total.Lives;
    }
  for (const TMonsterRec& m : level.Monsters) {
    ++total.Monsters[m.Code];
    if (Inside(m.Row, m.Col)) ++screens[static_cast<size_t>(ScreenOf(m.Row, m.Col))].Monsters[m.Code];
  }
  auto monsterList = [](const std::map<int32_t, int32_t>& ms) {
    std::string text;
    for (const auto& [code, n] : ms) {
      if (!text.empty()) text += ", ";
      const std::string name = IsMonsterCode(code) ? MonsterKind(code).Name : "unknown";
      text += std::to_string(n) + " " + name + " (" + std::to_string(code) + ")";
    }
    return text.empty() ? std::string("none") : text;
  };
  static const char* kItemNames[] = {"blast power", "shield", "gun x2", "gun x3", "gun x4", "range",
                                     "spread forward", "spread back", "spread all"};
  out << "level " << level.Number << "\n";
  out << "entrance " << entrance << "; exit " << exit << "\n";
  out << "keys " << total.Keys << ", dots " << total.Dots << ", breakable walls " << total.Breakable << ", extra lives "
      << total.Lives << "\n";
  out << "power-ups " << total.PowerUps << ":";
  for (const auto& [item, n] : items) out << " " << kItemNames[item - itBlastPower] << " " << n << ";";
  out << "\nmonsters " << level.Monsters.size() << ": " << monsterList(total.Monsters) << "\n";
  out << "per screen (keys, dots, power-ups, lives, breakable walls, monsters):\n";
  for (int32_t s = 0; s < 100; ++s) {
    const TScreen& sc = screens[static_cast<size_t>(s)];
    char head[64];
    std::snprintf(head, sizeof head, "  %02d: %d, %3d, %d, %d, %2d, ", s, sc.Keys, sc.Dots, sc.PowerUps, sc.Lives, sc.Breakable);
    out << head << monsterList(sc.Monsters) << "\n";
  }
  return out.str();
}

}  // namespace zv
