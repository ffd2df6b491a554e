#include "tools/levelgen/generator.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <stdexcept>

#include "game/rules.h"
#include "platform/splitmix.h"

namespace zv::levelgen {

namespace {

// The level's generator (splitmix64), the same on every machine.
class TRng : public TSplitMix64 {
 public:
  using TSplitMix64::TSplitMix64;
  int32_t Below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  bool Chance(int32_t percent) { return Below(100) < percent; }
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(Below(static_cast<int32_t>(i)))]);
  }
};

// The walkable skeleton: nodes on odd rows and columns (50 x 70, 5 x 7 per screen),
// the cells between two nodes are the links, cells with both coordinates even are
// posts. Screen borders fall on even rows and columns, so a door is a link cell on
// the border and always lines up with a node on each side.
constexpr int32_t kNodeRows = 50, kNodeCols = 70;
constexpr int32_t kNodesPerScreenRow = 5, kNodesPerScreenCol = 7;
constexpr int32_t kCells = kLevelRows * kLevelCols;
constexpr std::array<int32_t, 4> kDR{-1, 0, 1, 0};
constexpr std::array<int32_t, 4> kDC{0, 1, 0, -1};

// Salt of the reinforcements' random streams (any constant; changing it moves them all).
constexpr uint64_t kReinforcementSalt = 0x2E1F'0C3A'11D5'7B09ull;

int32_t Idx(int32_t r, int32_t c) { return r * kLevelCols + c; }
int32_t RowOf(int32_t i) { return i / kLevelCols; }
int32_t ColOf(int32_t i) { return i % kLevelCols; }
int32_t NodeCell(int32_t ni, int32_t nj) { return Idx(2 * ni + 1, 2 * nj + 1); }
bool IsNodeCell(int32_t i) { return RowOf(i) % 2 == 1 && ColOf(i) % 2 == 1; }
int32_t ScreenOfCell(int32_t i) {
  return std::min(RowOf(i) / kScreenRows, 9) * 10 + std::min(ColOf(i) / kScreenCols, 9);
}

class TGenerator {
 public:
  TGenerator(int32_t number, const TLevelPlan& plan, uint64_t seed)
      : Number(number), Plan(plan), Seed(seed), Rng(seed), B(number, TLevelBuilder::TStart::Solid),
        RoomOf(static_cast<size_t>(kNodeRows * kNodeCols), -1), Sealed(kCells), OnPath(kCells) {}

  TGenerated Run() {
    ChooseStyles();
    CarveSkeleton();
    for (int32_t s = 0; s < 100; ++s) CarveScreen(s);
    PlaceEntrance();
    PlanJourney();
    PlaceSecrets();
    PlaceShortcuts();
    PlaceGifts();
    PlaceDots();
    Decorate();
    PlaceMonsters();
    TGenerated g{std::move(B), Tour, Vaults, ""};
    return g;
  }

 private:
  // ---- cells ----
  TCell& Cell(int32_t i) { return B.At(RowOf(i), ColOf(i)); }
  bool Open(int32_t i) { return Cell(i).Wall == wkNone; }
  void SetWall(int32_t i, uint8_t kind) { B.Wall(RowOf(i), ColOf(i), kind); }

  // Open neighbours of a node cell (links and doors).
  int32_t Degree(int32_t i) {
    int32_t n = 0;
    for (int d = 0; d < 4; ++d) {
      const int32_t r = RowOf(i) + kDR[d], c = ColOf(i) + kDC[d];
      if (r > 0 && c > 0 && r < kLevelRows - 1 && c < kLevelCols - 1 && Open(Idx(r, c))) ++n;
    }
    return n;
  }
  // The single open link of a dead end.
  int32_t OnlyLink(int32_t i) {
    for (int d = 0; d < 4; ++d) {
      const int32_t n = Idx(RowOf(i) + kDR[d], ColOf(i) + kDC[d]);
      if (Open(n)) return n;
    }
    return -1;
  }

  // Walking distances over open cells; -1 where unreachable.
  std::vector<int32_t> Distances(int32_t from) {
    std::vector<int32_t> dist(kCells, -1);
    std::deque<int32_t> q{from};
    dist[static_cast<size_t>(from)] = 0;
    while (!q.empty()) {
      const int32_t i = q.front();
      q.pop_front();
      for (int d = 0; d < 4; ++d) {
        const int32_t r = RowOf(i) + kDR[d], c = ColOf(i) + kDC[d];
        if (r < 0 || c < 0 || r >= kLevelRows || c >= kLevelCols) continue;
        const int32_t n = Idx(r, c);
        if (dist[static_cast<size_t>(n)] >= 0 || !Open(n)) continue;
        dist[static_cast<size_t>(n)] = dist[static_cast<size_t>(i)] + 1;
        q.push_back(n);
      }
    }
    return dist;
  }
  // A shortest way from the source of `dist` to `to` (both ends included).
  std::vector<int32_t> PathTo(const std::vector<int32_t>& dist, int32_t to) {
    std::vector<int32_t> path{to};
    int32_t i = to;
    while (dist[static_cast<size_t>(i)] > 0) {
      for (int d = 0; d < 4; ++d) {
        const int32_t n = Idx(RowOf(i) + kDR[d], ColOf(i) + kDC[d]);
        if (dist[static_cast<size_t>(n)] == dist[static_cast<size_t>(i)] - 1) {
          i = n;
          break;
        }
      }
      path.push_back(i);
    }
    return path;
  }

  // ---- 1. screen styles, and doors between screens ----
  enum class TStyle : uint8_t { Maze, Rooms, Hall, Blocks };
  void ChooseStyles() {
    const int32_t total = Plan.MazeWeight + Plan.RoomsWeight + Plan.HallWeight + Plan.BlocksWeight;
    for (TStyle& style : Styles) {
      int32_t pick = Rng.Below(total);
      if ((pick -= Plan.MazeWeight) < 0) style = TStyle::Maze;
      else if ((pick -= Plan.RoomsWeight) < 0) style = TStyle::Rooms;
      else if ((pick -= Plan.HallWeight) < 0) style = TStyle::Hall;
      else style = TStyle::Blocks;
    }
  }
  // A blocks screen has corridors only on every other node row and column (thick
  // walls between them), so its doors must sit on one of those.
  static bool Coarse(int32_t localNode) { return localNode % 2 == 0; }
  void CarveSkeleton() {
    // A spanning tree over the screens, grown depth first so the level winds.
    std::array<bool, 100> seen{};
    std::vector<std::pair<int32_t, int32_t>> tree;
    std::vector<int32_t> stack{Rng.Below(100)};
    seen[static_cast<size_t>(stack.back())] = true;
    while (!stack.empty()) {
      const int32_t s = stack.back();
      std::vector<int32_t> next;
      for (int d = 0; d < 4; ++d) {
        const int32_t sr = s / 10 + kDR[d], sc = s % 10 + kDC[d];
        if (sr >= 0 && sc >= 0 && sr < 10 && sc < 10 && !seen[static_cast<size_t>(sr * 10 + sc)]) next.push_back(sr * 10 + sc);
      }
      if (next.empty()) {
        stack.pop_back();
        continue;
      }
      const int32_t t = next[static_cast<size_t>(Rng.Below(static_cast<int32_t>(next.size())))];
      seen[static_cast<size_t>(t)] = true;
      tree.emplace_back(std::min(s, t), std::max(s, t));
      stack.push_back(t);
    }
    std::sort(tree.begin(), tree.end());
    for (int32_t s = 0; s < 100; ++s)
      for (int32_t t : {s + 1, s + 10}) {
        if ((t == s + 1 && s % 10 == 9) || t >= 100) continue;
        const bool inTree = std::binary_search(tree.begin(), tree.end(), std::make_pair(s, t));
        if (inTree) {
          AddDoor(s, t, wkNone);
          if (Rng.Chance(25)) AddDoor(s, t, wkNone);  // a wide connection
        } else if (Rng.Chance(Plan.LoopPercent)) {
          AddDoor(s, t, Rng.Chance(Plan.BreakDoorPercent) ? wkBreakable : wkNone);
        }
      }
  }
  void AddDoor(int32_t s, int32_t t, uint8_t kind) {
    const int32_t sr = s / 10, sc = s % 10;
    const bool coarse = Styles[static_cast<size_t>(s)] == TStyle::Blocks || Styles[static_cast<size_t>(t)] == TStyle::Blocks;
    const int32_t span = t == s + 1 ? kNodesPerScreenRow : kNodesPerScreenCol;
    int32_t local = Rng.Below(span);
    while (coarse && !Coarse(local)) local = Rng.Below(span);
    int32_t cell;
    if (t == s + 1) cell = Idx(2 * (kNodesPerScreenRow * sr + local) + 1, kScreenCols * (sc + 1));
    else cell = Idx(kScreenRows * (sr + 1), 2 * (kNodesPerScreenCol * sc + local) + 1);
    SetWall(cell, kind);
    if (kind == wkNone) Doors.push_back(cell);
  }

  // ---- 2. the inside of one screen: rooms, halls and corridors ----
  struct TRoom {
    int32_t I0, J0, I1, J1;  // local nodes, inclusive
    bool Pillars;
  };
  void CarveScreen(int32_t s) {
    const int32_t baseI = (s / 10) * kNodesPerScreenRow, baseJ = (s % 10) * kNodesPerScreenCol;
    const TStyle style = Styles[static_cast<size_t>(s)];
    if (style == TStyle::Blocks) return CarveBlocks(s);
    for (int32_t li = 0; li < kNodesPerScreenRow; ++li)
      for (int32_t lj = 0; lj < kNodesPerScreenCol; ++lj) SetWall(NodeCell(baseI + li, baseJ + lj), wkNone);
    std::vector<TRoom> rooms;
    int32_t newest = 80;  // percent of steps that grow from the newest cell: long corridors
    if (style == TStyle::Hall) {
      const int32_t h = 3 + Rng.Below(2), w = 4 + Rng.Below(3);
      const int32_t i0 = Rng.Below(kNodesPerScreenRow - h + 1), j0 = Rng.Below(kNodesPerScreenCol - w + 1);
      rooms.push_back({i0, j0, i0 + h - 1, j0 + w - 1, Rng.Chance(60)});
      newest = 50;
    } else if (style == TStyle::Rooms) {
      const int32_t want = 1 + Rng.Below(2);
      for (int attempt = 0; attempt < 30 && static_cast<int32_t>(rooms.size()) < want; ++attempt) {
        const int32_t h = 2 + Rng.Below(2), w = 2 + Rng.Below(2);
        const int32_t i0 = Rng.Below(kNodesPerScreenRow - h + 1), j0 = Rng.Below(kNodesPerScreenCol - w + 1);
        const TRoom room{i0, j0, i0 + h - 1, j0 + w - 1, false};
        bool clear = true;
        for (const TRoom& o : rooms)  // keep a corridor between rooms
          if (room.I0 <= o.I1 + 1 && o.I0 <= room.I1 + 1 && room.J0 <= o.J1 + 1 && o.J0 <= room.J1 + 1) clear = false;
        if (clear) rooms.push_back(room);
      }
      newest = 65;
    }
    auto node = [&](int32_t li, int32_t lj) { return (baseI + li) * kNodeCols + baseJ + lj; };
    for (size_t k = 0; k < rooms.size(); ++k) {
      const TRoom& rm = rooms[k];
      for (int32_t li = rm.I0; li <= rm.I1; ++li)
        for (int32_t lj = rm.J0; lj <= rm.J1; ++lj) RoomOf[static_cast<size_t>(node(li, lj))] = static_cast<int16_t>(RoomCount);
      // Open the block of cells the room's nodes span, then stand pillars on every
      // other post of a pillared hall.
      const int32_t r0 = 2 * (baseI + rm.I0) + 1, r1 = 2 * (baseI + rm.I1) + 1;
      const int32_t c0 = 2 * (baseJ + rm.J0) + 1, c1 = 2 * (baseJ + rm.J1) + 1;
      B.Carve(r0, c0, r1, c1);
      if (rm.Pillars)
        for (int32_t r = r0 + 1; r < r1; r += 2)
          for (int32_t c = c0 + 1; c < c1; c += 2)
            if (((r - r0) / 2 + (c - c0) / 2) % 2 == 0) SetWall(Idx(r, c), wkSolid);
      ++RoomCount;
    }
    // Growing tree over the screen's 35 nodes; a room counts as one node.
    std::vector<uint8_t> seen(kNodesPerScreenRow * kNodesPerScreenCol);
    std::vector<int32_t> active;
    auto visit = [&](int32_t li, int32_t lj) {
      const int16_t room = RoomOf[static_cast<size_t>(node(li, lj))];
      for (int32_t a = 0; a < kNodesPerScreenRow; ++a)
        for (int32_t b = 0; b < kNodesPerScreenCol; ++b)
          if ((a == li && b == lj) || (room >= 0 && RoomOf[static_cast<size_t>(node(a, b))] == room)) {
            if (seen[static_cast<size_t>(a * kNodesPerScreenCol + b)]) continue;
            seen[static_cast<size_t>(a * kNodesPerScreenCol + b)] = 1;
            active.push_back(a * kNodesPerScreenCol + b);
          }
    };
    // Drawn one after the other: the order of a call's arguments is the compiler's choice.
    const int32_t startCol = Rng.Below(kNodesPerScreenCol);
    visit(Rng.Below(kNodesPerScreenRow), startCol);
    while (!active.empty()) {
      const size_t at = Rng.Chance(newest) ? active.size() - 1 : static_cast<size_t>(Rng.Below(static_cast<int32_t>(active.size())));
      const int32_t li = active[at] / kNodesPerScreenCol, lj = active[at] % kNodesPerScreenCol;
      std::vector<int> dirs;
      for (int d = 0; d < 4; ++d) {
        const int32_t a = li + kDR[d], b = lj + kDC[d];
        if (a >= 0 && b >= 0 && a < kNodesPerScreenRow && b < kNodesPerScreenCol && !seen[static_cast<size_t>(a * kNodesPerScreenCol + b)])
          dirs.push_back(d);
      }
      if (dirs.empty()) {
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(at));
        continue;
      }
      const int d = dirs[static_cast<size_t>(Rng.Below(static_cast<int32_t>(dirs.size())))];
      SetWall(Idx(2 * (baseI + li) + 1 + kDR[d], 2 * (baseJ + lj) + 1 + kDC[d]), wkNone);
      visit(li + kDR[d], lj + kDC[d]);
    }
    // Braid some dead ends into loops, preferring to join two dead ends.
    for (int32_t li = 0; li < kNodesPerScreenRow; ++li)
      for (int32_t lj = 0; lj < kNodesPerScreenCol; ++lj) {
        const int32_t cell = NodeCell(baseI + li, baseJ + lj);
        if (Degree(cell) != 1 || !Rng.Chance(Plan.BraidPercent)) continue;
        int32_t best = -1, bestScore = -1;
        for (int d = 0; d < 4; ++d) {
          const int32_t a = li + kDR[d], b = lj + kDC[d];
          if (a < 0 || b < 0 || a >= kNodesPerScreenRow || b >= kNodesPerScreenCol) continue;
          const int32_t link = Idx(RowOf(cell) + kDR[d], ColOf(cell) + kDC[d]);
          if (Open(link)) continue;
          const int32_t score = (Degree(NodeCell(baseI + a, baseJ + b)) == 1 ? 10 : 0) + Rng.Below(10);
          if (score > bestScore) bestScore = score, best = link;
        }
        if (best >= 0) SetWall(best, wkNone);
      }
  }

  // Corridors on node rows and columns 0, 2, 4 (and 6): a maze of 3 x 4 crossings
  // joined by three-cell corridors, around solid blocks, with most dead ends looped.
  void CarveBlocks(int32_t s) {
    const int32_t baseI = (s / 10) * kNodesPerScreenRow, baseJ = (s % 10) * kNodesPerScreenCol;
    constexpr int32_t kRows = 3, kCols = 4;
    auto cell = [&](int32_t a, int32_t b) { return NodeCell(baseI + 2 * a, baseJ + 2 * b); };
    for (int32_t a = 0; a < kRows; ++a)
      for (int32_t b = 0; b < kCols; ++b) SetWall(cell(a, b), wkNone);
    auto join = [&](int32_t a, int32_t b, int d) {
      const int32_t from = cell(a, b);
      for (int32_t k = 1; k <= 3; ++k) SetWall(Idx(RowOf(from) + kDR[static_cast<size_t>(d)] * k, ColOf(from) + kDC[static_cast<size_t>(d)] * k), wkNone);
    };
    std::array<bool, kRows * kCols> seen{};
    std::vector<int32_t> stack{Rng.Below(kRows * kCols)};
    seen[static_cast<size_t>(stack.back())] = true;
    while (!stack.empty()) {
      const int32_t a = stack.back() / kCols, b = stack.back() % kCols;
      std::vector<int> dirs;
      for (int d = 0; d < 4; ++d) {
        const int32_t na = a + kDR[static_cast<size_t>(d)], nb = b + kDC[static_cast<size_t>(d)];
        if (na >= 0 && nb >= 0 && na < kRows && nb < kCols && !seen[static_cast<size_t>(na * kCols + nb)]) dirs.push_back(d);
      }
      if (dirs.empty()) {
        stack.pop_back();
        continue;
      }
      const int d = dirs[static_cast<size_t>(Rng.Below(static_cast<int32_t>(dirs.size())))];
      join(a, b, d);
      const int32_t next = (a + kDR[static_cast<size_t>(d)]) * kCols + b + kDC[static_cast<size_t>(d)];
      seen[static_cast<size_t>(next)] = true;
      stack.push_back(next);
    }
    for (int32_t a = 0; a < kRows; ++a)
      for (int32_t b = 0; b < kCols; ++b) {
        if (Degree(cell(a, b)) != 1 || !Rng.Chance(70)) continue;
        std::vector<int> dirs;
        for (int d = 0; d < 4; ++d) {
          const int32_t na = a + kDR[static_cast<size_t>(d)], nb = b + kDC[static_cast<size_t>(d)];
          if (na >= 0 && nb >= 0 && na < kRows && nb < kCols &&
              !Open(Idx(RowOf(cell(a, b)) + kDR[static_cast<size_t>(d)], ColOf(cell(a, b)) + kDC[static_cast<size_t>(d)])))
            dirs.push_back(d);
        }
        if (!dirs.empty()) join(a, b, dirs[static_cast<size_t>(Rng.Below(static_cast<int32_t>(dirs.size())))]);
      }
  }

  // ---- 3. entrance ----
  void PlaceEntrance() {
    const int32_t s = Rng.Below(100);
    std::vector<int32_t> choices;
    for (int32_t li = 1; li < kNodesPerScreenRow - 1; ++li)
      for (int32_t lj = 1; lj < kNodesPerScreenCol - 1; ++lj) {
        const int32_t cell = NodeCell((s / 10) * kNodesPerScreenRow + li, (s % 10) * kNodesPerScreenCol + lj);
        if (Open(cell) && Degree(cell) >= 2) choices.push_back(cell);
      }
    if (choices.empty()) choices.push_back(NodeCell((s / 10) * kNodesPerScreenRow + 2, (s % 10) * kNodesPerScreenCol + 3));
    Entrance = choices[static_cast<size_t>(Rng.Below(static_cast<int32_t>(choices.size())))];
    EntranceScreen = s;
    B.Entrance(RowOf(Entrance), ColOf(Entrance));
    FromEntrance = Distances(Entrance);
  }

  // ---- 4. keys and exit: the journey ----
  void PlanJourney() {
    const int32_t step = Plan.Tour / (Plan.Keys + 1);
    std::vector<std::vector<int32_t>> fromKey;
    int32_t prev = Entrance;
    std::vector<int32_t> fromPrev = FromEntrance;
    std::vector<bool> vault(static_cast<size_t>(Plan.Keys));
    // Vaults on every other key from the last: the journey starts with open keys.
    for (int32_t v = 0; v < Plan.Vaults && Plan.Keys - 1 - 2 * v >= 0; ++v) vault[static_cast<size_t>(Plan.Keys - 1 - 2 * v)] = true;
    auto spacing = [&](int32_t cell) {
      int32_t m = 1000000;
      for (const auto& d : fromKey) m = std::min(m, d[static_cast<size_t>(cell)]);
      return m;
    };
    for (int32_t k = 0; k <= Plan.Keys; ++k) {
      const bool exit = k == Plan.Keys;
      int32_t best = -1, bestScore = -1;
      // Widen the window until something fits; the first rounds also ask the way to
      // lead away from the entrance so the journey does not fold back on itself.
      static constexpr int32_t kLo[] = {60, 40, 20, 0}, kHi[] = {140, 200, 300, 100000};
      for (int round = 0; round < 4 && best < 0; ++round)
        for (int32_t ni = 0; ni < kNodeRows; ++ni)
          for (int32_t nj = 0; nj < kNodeCols; ++nj) {
            const int32_t cell = NodeCell(ni, nj);
            const int32_t dp = fromPrev[static_cast<size_t>(cell)], de = FromEntrance[static_cast<size_t>(cell)];
            if (dp < 0 || cell == Entrance || de < 6 || Cell(cell).Item != itNone) continue;
            if (dp * 100 < kLo[round] * step || dp * 100 > kHi[round] * step) continue;
            if (spacing(cell) * 100 < (round < 2 ? 40 : 15) * step) continue;
            if (round < 2 && de * 4 < FromEntrance[static_cast<size_t>(prev)] * 4 + step) continue;
            const int32_t deg = Degree(cell);
            int32_t score = Rng.Below(100);
            if (exit) score += de;  // the exit goes far from the entrance
            else if (vault[static_cast<size_t>(k)]) score += deg == 1 ? 1000 : 0;
            else score += (deg == 1 ? 120 : 0) + (RoomOf[static_cast<size_t>(ni * kNodeCols + nj)] >= 0 ? 60 : 0);
            if (score > bestScore) bestScore = score, best = cell;
          }
      if (best < 0) throw std::runtime_error("level " + std::to_string(Number) + ": no place for key " + std::to_string(k));
      for (int32_t i : PathTo(fromPrev, best)) OnPath[static_cast<size_t>(i)] = 1;
      Tour += fromPrev[static_cast<size_t>(best)];
      if (exit) {
        Exit = best;
        B.Exit(RowOf(best), ColOf(best));
      } else {
        Keys.push_back(best);
        B.Item(RowOf(best), ColOf(best), itKey);
      }
      prev = best;
      fromPrev = Distances(best);
      fromKey.push_back(fromPrev);
    }
    // Seal the vaults last: sealing a dead end changes no other distance.
    for (int32_t k = 0; k < Plan.Keys; ++k)
      if (vault[static_cast<size_t>(k)] && Degree(Keys[static_cast<size_t>(k)]) == 1) {
        SetWall(OnlyLink(Keys[static_cast<size_t>(k)]), wkBreakable);
        Sealed[static_cast<size_t>(Keys[static_cast<size_t>(k)])] = 1;
        ++Vaults;
      }
    KeyDistances = std::move(fromKey);
  }

  // ---- 5. secrets: dead ends sealed with a reward inside ----
  void PlaceSecrets() {
    std::vector<std::pair<int32_t, int32_t>> scored;  // (score, cell)
    for (int32_t ni = 0; ni < kNodeRows; ++ni)
      for (int32_t nj = 0; nj < kNodeCols; ++nj) {
        const int32_t cell = NodeCell(ni, nj);
        if (!Open(cell) || Degree(cell) != 1 || Cell(cell).Item != itNone || FromEntrance[static_cast<size_t>(cell)] < 20) continue;
        if (ScreenOfCell(cell) == EntranceScreen) continue;
        int32_t nearest = 1 << 30;  // rewards lie near the journey
        for (const auto& d : KeyDistances)
          if (d[static_cast<size_t>(cell)] >= 0) nearest = std::min(nearest, d[static_cast<size_t>(cell)]);
        scored.emplace_back(Rng.Below(60) - nearest, cell);
      }
    std::sort(scored.begin(), scored.end(), std::greater<>());
    std::array<bool, 100> used{};
    int32_t placed = 0;
    for (const auto& [score, cell] : scored) {
      if (placed == Plan.Secrets + Plan.Lives) break;
      if (used[static_cast<size_t>(ScreenOfCell(cell))] || Degree(cell) != 1) continue;
      used[static_cast<size_t>(ScreenOfCell(cell))] = true;
      const uint8_t reward = placed < Plan.Lives ? static_cast<uint8_t>(itLife)
                                                 : Plan.SecretPool[static_cast<size_t>(Rng.Below(static_cast<int32_t>(Plan.SecretPool.size())))];
      SetWall(OnlyLink(cell), wkBreakable);
      Sealed[static_cast<size_t>(cell)] = 1;
      B.Item(RowOf(cell), ColOf(cell), reward);
      ++placed;
    }
  }

  // ---- 6. shortcuts: breakable walls between corridors far apart on foot ----
  void PlaceShortcuts() {
    std::vector<std::pair<int32_t, int32_t>> scored;
    for (int32_t r = 1; r < kLevelRows - 1; ++r)
      for (int32_t c = 1; c < kLevelCols - 1; ++c) {
        if ((r % 2) == (c % 2)) continue;  // links only: one coordinate odd, one even
        const int32_t cell = Idx(r, c);
        if (Cell(cell).Wall != wkSolid) continue;
        const int32_t a = r % 2 == 0 ? Idx(r - 1, c) : Idx(r, c - 1);
        const int32_t b = r % 2 == 0 ? Idx(r + 1, c) : Idx(r, c + 1);
        if (Sealed[static_cast<size_t>(a)] || Sealed[static_cast<size_t>(b)]) continue;
        const int32_t da = FromEntrance[static_cast<size_t>(a)], db = FromEntrance[static_cast<size_t>(b)];
        if (da < 0 || db < 0 || std::abs(da - db) < 30) continue;
        scored.emplace_back(std::abs(da - db) + Rng.Below(40), cell);
      }
    std::sort(scored.begin(), scored.end(), std::greater<>());
    std::array<bool, 100> used{};
    int32_t placed = 0;
    for (const auto& [score, cell] : scored) {
      if (placed == Plan.Shortcuts) break;
      if (used[static_cast<size_t>(ScreenOfCell(cell))]) continue;
      used[static_cast<size_t>(ScreenOfCell(cell))] = true;
      SetWall(cell, wkBreakable);
      if (Rng.Chance(35)) Cell(cell).Item = itDot;  // a dot hidden in the bricks
      Shortcuts.push_back(cell);
      ++placed;
    }
  }

  // ---- 7. power-ups in the open, along the journey ----
  void PlaceGifts() {
    std::vector<int32_t> way;  // node cells of the journey, in walking order
    int32_t from = Entrance;
    std::vector<int32_t> stops = Keys;
    stops.push_back(Exit);
    std::vector<int32_t> dist = FromEntrance;
    for (size_t k = 0; k < stops.size(); ++k) {
      std::vector<int32_t> seg = PathTo(dist, stops[k]);
      std::reverse(seg.begin(), seg.end());
      for (int32_t i : seg)
        if (IsNodeCell(i) && i != from && Cell(i).Item == itNone) way.push_back(i);
      from = stops[k];
      dist = KeyDistances[k];
    }
    const int32_t n = static_cast<int32_t>(Plan.Gifts.size());
    for (int32_t g = 0; g < n && !way.empty(); ++g) {
      // Early in the journey, spread out: the first gifts teach.
      const size_t at = static_cast<size_t>(static_cast<int64_t>(way.size()) * (2 * g + 1) / (3 * n + 1));
      B.Item(RowOf(way[at]), ColOf(way[at]), Plan.Gifts[static_cast<size_t>(g)]);
    }
  }

  // ---- 8. dots ----
  void PlaceDots() {
    auto dot = [&](int32_t i) {
      if (Open(i) && Cell(i).Item == itNone && !Sealed[static_cast<size_t>(i)] && i != Entrance) Cell(i).Item = itDot;
    };
    if (Plan.DotTrail)
      for (int32_t i = 0; i < kCells; ++i)
        if (OnPath[static_cast<size_t>(i)]) dot(i);
    // Straight runs of corridor lined with dots, in both directions.
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t outer = pass == 0 ? kLevelRows : kLevelCols, inner = pass == 0 ? kLevelCols : kLevelRows;
      for (int32_t a = 1; a < outer - 1; ++a) {
        int32_t start = -1;
        for (int32_t b = 1; b <= inner - 1; ++b) {
          const int32_t cell = pass == 0 ? Idx(a, b) : Idx(b, a);
          const bool open = b < inner - 1 && Open(cell) && !Sealed[static_cast<size_t>(cell)];
          if (open && start < 0) start = b;
          if (!open && start >= 0) {
            if (b - start >= 3 && Rng.Chance(Plan.DotRunPercent))
              for (int32_t k = start; k < b; ++k) dot(pass == 0 ? Idx(a, k) : Idx(k, a));
            start = -1;
          }
        }
      }
    }
  }

  // ---- 9. ground decorations and worn walls ----
  void Decorate() {
    auto deco = [&](int32_t i, uint8_t var) {
      if (Cell(i).Wall != wkSolid) B.Ground(RowOf(i), ColOf(i), 1, var);
    };
    // Lamps beside every door: crossing a border lights the two on either side.
    for (int32_t door : Doors) {
      const bool vertical = RowOf(door) % kScreenRows == 0 && ColOf(door) % 2 == 1;
      if (vertical) deco(door - kLevelCols, 3), deco(door + kLevelCols, 3);
      else deco(door - 1, 3), deco(door + 1, 3);
    }
    // Cracks in the floor hint at a shortcut.
    for (int32_t cell : Shortcuts) {
      const int32_t side = RowOf(cell) % 2 == 0 ? cell - kLevelCols : cell - 1;
      deco(side, 2);
    }
    // Moss in patches, pebbles here and there.
    for (int32_t s = 0; s < 100; ++s) {
      if (!Rng.Chance(40)) continue;
      int32_t at = RandomNode(Rng, s);
      for (int32_t k = 6 + Rng.Below(8); k > 0; --k) {
        if (Cell(at).Ground == 0) deco(at, 0);
        const int d = Rng.Below(4);
        const int32_t r = RowOf(at) + kDR[static_cast<size_t>(d)], c = ColOf(at) + kDC[static_cast<size_t>(d)];
        if (r > 0 && c > 0 && r < kLevelRows - 1 && c < kLevelCols - 1 && Open(Idx(r, c)) && ScreenOfCell(Idx(r, c)) == s)
          at = Idx(r, c);
      }
    }
    for (int32_t i = 0; i < kCells; ++i) {
      TCell& c = Cell(i);
      if (c.Wall == wkNone && c.Ground == 0 && Rng.Chance(3)) deco(i, 1);
      if (c.Wall == wkSolid) {
        const int32_t roll = Rng.Below(1000);
        c.WallVar = roll < 15 ? 2 : roll < 70 ? 1 : 0;
      }
    }
  }

  // ---- 10. monsters ----
  // No breakable wall within `reach` cells in a straight line (a solid wall stops the
  // look): a hidden turret or bomb layer would otherwise open a secret by itself.
  bool ClearOfBricks(int32_t cell, int32_t reach) {
    for (int d = 0; d < 4; ++d)
      for (int32_t k = 1; k <= reach; ++k) {
        const int32_t r = RowOf(cell) + kDR[d] * k, c = ColOf(cell) + kDC[d] * k;
        if (r < 0 || c < 0 || r >= kLevelRows || c >= kLevelCols) break;
        const uint8_t w = Cell(Idx(r, c)).Wall;
        if (w == wkBreakable) return false;
        if (w == wkSolid) break;
      }
    return true;
  }
  // A node of screen `s`, its column drawn before its row: two draws in one call's
  // arguments would leave their order to the compiler, and the levels with it.
  static int32_t RandomNode(TRng& rng, int32_t s) {
    const int32_t col = (s % 10) * kNodesPerScreenCol + rng.Below(kNodesPerScreenCol);
    const int32_t row = (s / 10) * kNodesPerScreenRow + rng.Below(kNodesPerScreenRow);
    return NodeCell(row, col);
  }
  int32_t ScaledCount(int32_t count) const {
    return count > 0 ? std::max<int32_t>(1, (count * Plan.MonsterPercent + 50) / 100) : 0;
  }
  // Screens weighted for monster homes: the journey's screens PathWeight times the rest,
  // the entrance's screen never.
  struct TScreenWeights {
    std::array<int32_t, 100> Of{};
    int32_t Total = 0;
  };
  TScreenWeights MonsterWeights() const {
    TScreenWeights w;
    for (int32_t i = 0; i < kCells; ++i)
      if (OnPath[static_cast<size_t>(i)]) w.Of[static_cast<size_t>(ScreenOfCell(i))] = Plan.PathWeight;
    for (int32_t s = 0; s < 100; ++s) {
      if (w.Of[static_cast<size_t>(s)] == 0) w.Of[static_cast<size_t>(s)] = 1;
      if (s == EntranceScreen) w.Of[static_cast<size_t>(s)] = 0;
      w.Total += w.Of[static_cast<size_t>(s)];
    }
    return w;
  }
  // One machine of `squad` on a free node drawn from `rng`; gives up after `attempts`
  // nodes that break a rule: near the entrance, sealed, on a key or gate, or (for the
  // shooters and layers that stand still) a breakable wall in reach.
  bool PlaceOne(const TSquad& squad, TRng& rng, const TScreenWeights& w, std::vector<uint8_t>& taken, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      int32_t roll = rng.Below(w.Total), s = 0;
      while (roll >= w.Of[static_cast<size_t>(s)]) roll -= w.Of[static_cast<size_t>(s++)];
      const int32_t cell = RandomNode(rng, s);
      const int32_t de = FromEntrance[static_cast<size_t>(cell)];
      if (taken[static_cast<size_t>(cell)] || Sealed[static_cast<size_t>(cell)] || de < 12) continue;
      if (Cell(cell).Item == itGate || Cell(cell).Item == itKey) continue;
      const TTuning& t = squad.Tuning;
      const int32_t shotReach = t.Life * kShotSpeed / kCellSize + 1;
      if (squad.Kind == TArchetype::Sentry && (Degree(cell) < 3 || !ClearOfBricks(cell, shotReach))) continue;
      if (squad.Kind == TArchetype::Turret && !ClearOfBricks(cell, shotReach)) continue;
      if (squad.Kind == TArchetype::BombLayer && (!ClearOfBricks(cell, t.Power + 1) || OnPath[static_cast<size_t>(cell)]))
        continue;
      taken[static_cast<size_t>(cell)] = 1;
      B.Monster(MakeArchetype(squad.Kind, squad.Code, RowOf(cell), ColOf(cell), t));
      return true;
    }
    return false;
  }
  void PlaceMonsters() {
    const TScreenWeights w = MonsterWeights();
    std::vector<uint8_t> taken(kCells);
    for (const TSquad& squad : Plan.Squads)
      for (int32_t n = 0; n < ScaledCount(squad.Count); ++n) PlaceOne(squad, Rng, w, taken, 60);
    // The reinforcements come last, each squad from a stream of its own, so the level's
    // stream is untouched and one more in a count adds that one machine and moves none
    // (unless it takes the very node a later reinforcement would have drawn). Patient:
    // a count is a promise of that many machines.
    for (size_t j = 0; j < Plan.Reinforcements.size(); ++j) {
      TRng extra(Seed ^ kReinforcementSalt ^ (static_cast<uint64_t>(j + 1) << 40));
      for (int32_t n = 0; n < Plan.Reinforcements[j].Count; ++n)
        if (!PlaceOne(Plan.Reinforcements[j], extra, w, taken, 4000))
          throw std::runtime_error("level " + std::to_string(Number) + ": no room for reinforcement " +
                                   std::to_string(n + 1) + " of " + ArchetypeName(Plan.Reinforcements[j].Kind));
    }
  }

  int32_t Number;
  TLevelPlan Plan;
  uint64_t Seed;  // the draft's seed, from which the reinforcements' streams derive
  TRng Rng;
  TLevelBuilder B;
  std::array<TStyle, 100> Styles{};
  std::vector<int16_t> RoomOf;  // per node
  int16_t RoomCount = 0;
  std::vector<int32_t> Doors;                      // open doors between screens
  std::vector<int32_t> Shortcuts;
  std::vector<uint8_t> Sealed;  // node cells closed by a breakable wall (vaults, secrets)
  std::vector<uint8_t> OnPath;  // cells of the planned journey
  int32_t Entrance = 0, EntranceScreen = 0, Exit = 0, Tour = 0, Vaults = 0;
  std::vector<int32_t> FromEntrance;
  std::vector<int32_t> Keys;
  std::vector<std::vector<int32_t>> KeyDistances;
};

}  // namespace

TGenerated GenerateLevel(int32_t number, const TLevelPlan& plan, uint64_t seed) {
  // A few drafts; the one with all its vaults whose journey comes closest to the
  // planned length wins, so the journeys grow steadily through the campaign.
  std::optional<TGenerated> best;
  for (uint64_t draft = 0; draft < 8; ++draft) {
    TGenerated candidate = TGenerator(number, plan, seed + draft * 0x9E3779B97F4A7C15ull).Run();
    // Every planned vault first, then the journey's length.
    const bool allVaults = candidate.Vaults == plan.Vaults, bestAllVaults = best && best->Vaults == plan.Vaults;
    const bool better = !best || (allVaults && !bestAllVaults) ||
                        (allVaults == bestAllVaults &&
                         std::abs(candidate.TourCells - plan.Tour) < std::abs(best->TourCells - plan.Tour));
    if (better) best = std::move(candidate);
  }
  TGenerated out = std::move(*best);
  int32_t dots = 0, keys = 0;
  for (const TCell& c : out.Level.Cells()) dots += c.Item == itDot, keys += c.Item == itKey;
  out.Summary = "L" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ": " + std::to_string(keys) + " keys (" +
                std::to_string(out.Vaults) + " in vaults), journey " + std::to_string(out.TourCells) + " cells, " +
                std::to_string(dots) + " dots, " + std::to_string(out.Level.Monsters().size()) + " monsters";
  int32_t extra = 0;
  for (const TSquad& r : plan.Reinforcements) extra += r.Count;
  if (extra > 0) out.Summary += " (" + std::to_string(extra) + " of them reinforcements)";
  return out;
}

}  // namespace zv::levelgen
