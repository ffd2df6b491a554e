// The server's pages and settings on their own: escaping, the command line.
#include <gtest/gtest.h>

#include <ctime>

#include "server/options.h"
#include "server/pages.h"
#include "server/rate_limit.h"

namespace zv::server {
namespace {

TEST(Pages, PlayersTextIsEscapedEverywhere) {
  // Both kinds of quote are escaped as well, so the text can also stand inside an attribute value.
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  TGamesPage p;
  // The two lists carry different markup, so a failed check below tells which of them let a name
  // through raw.
  p.Top = {{1, "<img src=x onerror=alert(1)>", 5, 0}};
  p.Latest = {{1, "</td><script>", 5, 0}};
  const std::string page = GamesPage(p, "");
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  // The search covers the whole page, so this also fails if the page's own markup gains a bare
  // script tag.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  const std::string result = ResultPage("<i>", 1, {}, "");
  EXPECT_EQ(result.find("<i>"), std::string::npos);
  EXPECT_EQ(FormatTime(0), "1970-01-01 00:00 UTC");
}

// A result's time as the page shows it: the calendar's edges (a leap day, the turn of a
// year and of a century, times before 1970) as the C library reads them.
TEST(Pages, TimesAreShownAsTheCalendarHasThem) {
  for (const int64_t t : {int64_t{0}, int64_t{59}, int64_t{86399}, int64_t{951782400}, int64_t{951868799}, int64_t{978307199},
                          int64_t{1700000000}, int64_t{1798761599}, int64_t{4102444800}, int64_t{-1}, int64_t{-86401},
                          int64_t{-2208988800}}) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char want[48];
    std::strftime(want, sizeof want, "%Y-%m-%d %H:%M UTC", &tm);
    EXPECT_EQ(FormatTime(t), want) << t;
  }
}

// Proven results gain a mark and a way to watch them; a page with none is as it was.
TEST(Pages, ProvenResultsAreMarkedAndOthersLeftAlone) {
  TGamesPage plain;
  plain.Top = {{1, "Ann", 900, 0}, {2, "Bo", 800, 0}};
  plain.Latest = {{7, "Ann", 900, 0}};
  const std::string before = GamesPage(plain, "/z");
  EXPECT_EQ(before.find("proven"), std::string::npos);
  EXPECT_NE(before.find("<tr><td class=\"num\">1</td><td>Ann</td><td class=\"num\">900</td>"), std::string::npos);
  TGamesPage marked = plain;
  marked.Top[0].Replay = 42;
  marked.Latest[0].Replay = 42;
  marked.Playable = true;
  const std::string after = GamesPage(marked, "/z");
  EXPECT_NE(after.find("<td>Ann <span class=\"proven\""), std::string::npos);
  EXPECT_NE(after.find("<a class=\"watch\" href=\"/z/play/?replay=42\">Watch</a>"), std::string::npos);
  EXPECT_NE(after.find("<td class=\"num\">2</td><td>Bo</td>"), std::string::npos);  // Bo's row as it was
  marked.Playable = false;  // no browser version here: the replay's text instead
  EXPECT_NE(GamesPage(marked, "").find("href=\"/api/v1/replays/42/replay\">Replay</a>"), std::string::npos);
}

// Where the server serves the game, its pages lead to it: the games page opens with it,
// above the table; the result page offers another game and the table.
TEST(Pages, ThePagesLinkTheGameAndTheTable) {
  for (const bool playable : {false, true}) {
    TGamesPage p;
    p.Playable = playable;
    const std::string games = GamesPage(p, "/z");
    const size_t play = games.find("<a id=\"play-now\" class=\"play\" href=\"/z/play/\">Play now in your browser</a>");
    EXPECT_EQ(play != std::string::npos, playable);
    if (playable) {
      EXPECT_LT(play, games.find("id=\"top-table\""));
    }
    const std::string result = ResultPage("Ann", 5, {}, "/z", playable);
    EXPECT_EQ(result.find("href=\"/z/play/\">Play again</a>") != std::string::npos, playable);
    EXPECT_NE(result.find("href=\"/z/cgi-bin/screen.pl/games.shtml?r=p&amp;c=b\">See the table</a>"), std::string::npos);
  }
}

TEST(ServerCommandLine, TakesItsOptionsAndRefusesTheRest) {
  auto ok = ParseServerCommand({"--listen", "0.0.0.0:9000", "--database", "postgresql://u@h/db", "--rate", "2.5",
                                "--max-score", "77", "--workers", "4", "--base-path", "/zel"},
                               10);
  ASSERT_EQ(ok.Action, TServerAction::Serve) << ok.Error;
  EXPECT_EQ(ok.Options.Host, "0.0.0.0");
  EXPECT_EQ(ok.Options.Port, 9000);
  EXPECT_EQ(ok.Options.Database, "postgresql://u@h/db");
  EXPECT_EQ(ok.Options.RatePerSecond, 2.5);
  EXPECT_EQ(ok.Options.MaxScore, 77);
  EXPECT_EQ(ok.Options.BasePath, "/zel");
  EXPECT_EQ(ParseServerCommand({}, 10).Options.MaxScore, 10);
  EXPECT_EQ(ParseServerCommand({}, 10).Options.Port, 8080);
  const std::vector<std::vector<std::string>> bad = {
      {"--listen", "nowhere"}, {"--listen", "h:70000"}, {"--workers", "0"}, {"--rate", "-1"}, {"--max-score", "x"},
      {"--base-path", "/a/"},  {"--base-path", "a"},    {"--bogus"},        {"stray"},        {"--database"},
      {"--checkers", "-1"},    {"--check-seconds", "0"}, {"--replay-max-bytes", "10"}, {"--levels"}};
  for (const auto& args : bad) EXPECT_EQ(ParseServerCommand(args, 10).Action, TServerAction::Error) << args[0];
  auto admin = ParseServerCommand({"admin", "--database", "x.db", "remove-name", "Ann"}, 10);
  EXPECT_EQ(admin.Action, TServerAction::Admin);
  EXPECT_EQ(admin.AdminArgs, (std::vector<std::string>{"remove-name", "Ann"}));
  EXPECT_EQ(ParseServerCommand({"--help", "--version"}, 10).Action, TServerAction::Help);
}

TEST(RateLimiter, ABurstThenTheSteadyRatePerClient) {
  // Two requests a second with a burst of three. Times are passed in, so the test never sleeps.
  TRateLimiter limit(2, 3);
  const auto t0 = TRateLimiter::TClock::now();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Allow("a", t0));
  EXPECT_FALSE(limit.Allow("a", t0));
  EXPECT_TRUE(limit.Allow("b", t0));  // another client has its own bucket
  // Half a second at 2 per second earns 0.5 * 2 = 1 request; the refusal at t0 left no debt, or
  // this would fail.
  EXPECT_TRUE(limit.Allow("a", t0 + std::chrono::milliseconds(500)));  // one more after half a second
  EXPECT_FALSE(limit.Allow("a", t0 + std::chrono::milliseconds(500)));
  // A rate of zero turns limiting off, whatever the burst: 100 calls at one instant pass with a
  // burst of 1.
  TRateLimiter off(0, 1);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.Allow("a", t0));
}

}  // namespace
}  // namespace zv::server
