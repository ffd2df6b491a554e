// The status panel: every read-out's clamps, digit rows and positions.
#include <gtest/gtest.h>

#include <vector>

#include "assets/catalogue.h"
#include "game_fixture.h"

namespace zv {
namespace {

struct TDigit {
  int Pattern, X;
  bool operator==(const TDigit&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TDigit& d) { return os << "{" << d.Pattern << "@" << d.X << "}"; }

struct TDeskCase {
  int32_t LevelNo;
  uint8_t KeysLeft;
  int8_t Lives;
  int32_t Dots;
  std::vector<TDigit> Expected;  // level, keys, lives, bullets in drawing order
};

TEST(Desk, ReadOutsAreClampedAndDrawnInTheirRowsAndPlaces) {
  const std::vector<TDeskCase> cases = {
      // One digit: the tens place in the tens row; 7 bullets at 534 in row 6.
      {1, 3, 5, 7, {{1, 87}, {3 + 22, 258}, {5 + 44, 378}, {7 + 66, 534}}},
      // Two digits each; 70 bullets: 7 in row 6, 0 in row 7.
      {12, 10, 12, 70, {{1, 87}, {2 + 11, 107}, {1 + 22, 258}, {0 + 33, 278}, {1 + 44, 378}, {2 + 55, 398},
                        {7 + 66, 534}, {0 + 77, 554}}},
      // Level 100 shows 99; negative lives and dots show 0; keys read as signed.
      {100, 200, -1, -3, {{9, 87}, {9 + 11, 107}, {0 + 22, 258}, {0 + 44, 378}, {0 + 66, 534}}},
      // Bullets stop at 99999, each position in its own row.
      {5, 120, 99, 123456, {{5, 87}, {9 + 22, 258}, {9 + 33, 278}, {9 + 44, 378}, {9 + 55, 398}, {9 + 66, 534},
                            {9 + 77, 554}, {9 + 88, 574}, {9 + 99, 594}, {9 + 110, 614}}},
      {3, 0, 0, 10203, {{3, 87}, {22, 258}, {44, 378}, {1 + 66, 534}, {0 + 77, 554}, {2 + 88, 574},
                        {0 + 99, 594}, {3 + 110, 614}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.LevelNo);
    test::TGameFixture f;
    f.Game->LevelNo = tc.LevelNo;
    f.Game->KeysLeft = tc.KeysLeft;
    f.Game->Lives = tc.Lives;
    f.Game->Dots = tc.Dots;
    f.Draws.Ops.clear();
    f.Game->Desk->Draw();
    ASSERT_FALSE(f.Draws.Ops.empty());
    const auto& back = f.Draws.Ops[0];
    EXPECT_EQ(back.List, "ilD");
    EXPECT_EQ(back.Item, dpDesk);
    EXPECT_EQ(back.X, 0);
    EXPECT_EQ(back.Y, 0);
    std::vector<TDigit> got;
    for (const auto& op : f.Draws.Of("ilD", dpDigits)) {
      EXPECT_EQ(op.Y, 0);
      got.push_back({op.Pattern, op.X});
    }
    EXPECT_EQ(got, tc.Expected);
  }
}

TEST(Desk, IsDrawnLastOverThePlayField) {
  test::TGameFixture f;
  f.PlaceHero(5, 5);
  f.Frame();
  ASSERT_FALSE(f.Draws.Ops.empty());
  EXPECT_EQ(f.Draws.Ops.back().List, "ilD");
}

}  // namespace
}  // namespace zv
