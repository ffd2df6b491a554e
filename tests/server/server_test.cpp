// zelvorn-server over HTTP, in process, against both stores: results scrambled by the
// game's own code are taken once, every bad query is refused and stores nothing, the
// games page and the JSON list show the table, names are always text.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "server/app.h"
#include "server_fixture.h"
#include "server/migrations.h"
#include "server/store.h"
#include "web/record.h"
#include "web/result_answer.h"

namespace zv::server {
namespace {

// The game's side: the query the top-ten window's F2 sends.
std::string Query(const std::string& name, int32_t score) {
  return "/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord(name, score));
}

// PostgreSQL older than 12 is refused by name and with the version needed; 12 and
// newer are taken.
TEST(PostgresVersion, OlderThanTwelveIsRefusedClearly) {
  const std::pair<int, std::string> cases[] = {
      {90624, "PostgreSQL 9.6 is too old: the result server needs PostgreSQL 12 or newer"},
      {110022, "PostgreSQL 11 is too old: the result server needs PostgreSQL 12 or newer"},
      {120000, ""},
      {150004, ""},
  };
  for (const auto& [version, refusal] : cases) EXPECT_EQ(PostgresVersionRefusal(version), refusal) << version;
}

class ServerTest : public TServerFixture {
 protected:
  int64_t Results() { return Server->Store().CountResults(); }
  // A statement on the test's database through a connection of the test's own.
  void Exec(const std::string& statement) {
    if (GetParam() == "sqlite") {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(Options.Database.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
      sqlite3_close(db);
    } else {
      PGconn* c = PQconnectdb(PostgresAddress());
      PGresult* r = PQexec(c, statement.c_str());
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << statement << ": " << PQerrorMessage(c);
      PQclear(r);
      PQfinish(c);
    }
  }
};

TEST_P(ServerTest, RecordsFromTheGameAreTakenOnceAndRanked) {
  StartServer();
  struct TCase {
    std::string Name;  // as the game holds it, Windows-1252
    int32_t Score;
    std::string Shown;  // in the page, UTF-8 and escaped
    int64_t Rank;
  };
  const TCase cases[] = {
      {"Ann", 1200, "Ann", 1},
      {"Zo\xEB M\xFCller \x80", 900, "Zo\xC3\xAB M\xC3\xBCller \xE2\x82\xAC", 2},
      {std::string(40, 'W'), 0, std::string(40, 'W'), 3},
      {"Minus", -15, "Minus", 4},
      {"<b>&\"'", 1200, "&lt;b&gt;&amp;&quot;&#39;", 1},  // a tie shares the rank
  };
  for (const TCase& c : cases) {
    auto r = Get(Query(c.Name, c.Score));
    ASSERT_TRUE(r) << c.Name;
    EXPECT_EQ(r->status, 200) << c.Name << r->body;
    EXPECT_NE(r->body.find("<strong id=\"name\">" + c.Shown + "</strong>"), std::string::npos) << c.Name;
    EXPECT_NE(r->body.find("<p class=\"big\" id=\"score\">" + std::to_string(c.Score) + "</p>"), std::string::npos);
    EXPECT_NE(r->body.find("Rank <strong id=\"rank\">" + std::to_string(c.Rank) + "</strong>"), std::string::npos)
        << c.Name << r->body;
    EXPECT_NE(r->body.find("/cgi-bin/screen.pl/games.shtml?r=p&amp;c=b"), std::string::npos);
  }
  EXPECT_EQ(Results(), 5);
  // The same digits again (the browser the game opens after its own F2 request) are
  // not stored again and get the first page, with its rank.
  const auto repeat = Get(Query("Ann", 1200));
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->status, 200);
  EXPECT_NE(repeat->body.find("Rank <strong id=\"rank\">1</strong>"), std::string::npos);
  EXPECT_EQ(repeat->body.find("sent before"), std::string::npos) << repeat->body;
  EXPECT_EQ(Results(), 5);
  // The window is the database's: a server started again still shows the first page...
  StopServer();
  StartServer();
  auto restarted = Get(Query("Ann", 1200));
  ASSERT_TRUE(restarted);
  EXPECT_EQ(restarted->body.find("sent before"), std::string::npos) << restarted->body;
  // ...and once the first arrival is older than the window, a repeat is told that it
  // had been sent before.
  Exec("UPDATE results SET created_at = created_at - " + std::to_string(kRepeatShownAsFirstSeconds + 5));
  auto again = Get(Query("Ann", 1200));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_NE(again->body.find("Rank <strong id=\"rank\">1</strong>"), std::string::npos);
  EXPECT_NE(again->body.find("sent before"), std::string::npos);
  EXPECT_EQ(Results(), 5);
  // A lower result of a name keeps the name's best on the table.
  auto lower = Get(Query("Ann", 5));
  ASSERT_TRUE(lower);
  EXPECT_NE(lower->body.find("with your best score, 1200"), std::string::npos);
  EXPECT_EQ(Server->Store().CountNames(), 5);
}

// Two instances over one database: the game's F2 request taken by one and the browser
// it opens sent to the other still sees the page of the first arrival.
TEST_P(ServerTest, TheBrowsersRepeatOnAnotherInstanceSeesTheFirstPage) {
  StartServer();
  TResultServer other(Options, OpenStore(Options.Database, Options.Workers));
  const int otherPort = other.Bind();
  std::thread runner([&] { other.Run(); });
  httplib::Client game("127.0.0.1", Port);
  auto first = game.Get(Query("Ida", 700), {{"Accept", "application/json"}});
  httplib::Client browser("127.0.0.1", otherPort);
  auto repeat = browser.Get(Query("Ida", 700));
  other.Stop();
  runner.join();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, R"({"rank":1,"names":1,"score":700,"best":700,"repeat":false})");
  ASSERT_TRUE(repeat);
  EXPECT_EQ(repeat->status, 200);
  EXPECT_NE(repeat->body.find("Rank <strong id=\"rank\">1</strong>"), std::string::npos) << repeat->body;
  EXPECT_EQ(repeat->body.find("sent before"), std::string::npos) << repeat->body;
  EXPECT_EQ(Results(), 1);
}

// The game's own submission asks for the short answer: the same digits give the same
// storing and ranking, told in JSON that any page may read; a browser still gets the page.
TEST_P(ServerTest, TheGameGetsItsAnswerAsJson) {
  Options.RatePerSecond = 0.5;
  Options.RateBurst = 4;
  StartServer();
  httplib::Client c("127.0.0.1", Port);
  const httplib::Headers json = {{"Accept", "application/json"}};
  struct TCase {
    std::string Query;
    int Status;
    std::string Body;
  };
  const TCase cases[] = {
      {Query("Ann", 300), 200, R"({"rank":1,"names":1,"score":300,"best":300,"repeat":false})"},
      {Query("Bo", 200), 200, R"({"rank":2,"names":2,"score":200,"best":200,"repeat":false})"},
      {Query("Ann", 300), 200, R"({"rank":1,"names":2,"score":300,"best":300,"repeat":true})"},
      {"/cgi-bin/gameres.pl?e=12", 400, R"({"error":"The result was refused: )"},
      {Query("Cy", 1), 429, R"({"error":"The result server is busy: please try again in a moment."})"},
  };
  for (const TCase& k : cases) {
    auto r = c.Get(k.Query, json);
    ASSERT_TRUE(r) << k.Query;
    EXPECT_EQ(r->status, k.Status) << k.Query;
    EXPECT_EQ(r->body.substr(0, k.Body.size()), k.Body) << k.Query;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << k.Query;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*") << k.Query;
    TResultAnswer a;
    EXPECT_TRUE(ParseResultAnswer(r->body, a)) << r->body;
  }
  EXPECT_EQ(Results(), 2);
  // A browser's own request names text/html: the page, as before.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto page = c.Get(Query("Di", 5), {{"Accept", "text/html,application/json;q=0.9"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Rank <strong id=\"rank\">3</strong>"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Vary"), "Accept");
}

TEST_P(ServerTest, EveryBadQueryIsRefusedAndStoresNothing) {
  Options.MaxScore = 5000;
  StartServer();
  ASSERT_EQ(Get(Query("Kept", 10))->status, 200);
  const std::string good = ScrambleResult(ResultRecord("Eve", 100));
  std::string flipped = good;
  flipped[flipped.size() - 1] = flipped.back() == '0' ? '1' : '0';
  const std::string queries[] = {
      "/cgi-bin/gameres.pl",                                                    // missing
      "/cgi-bin/gameres.pl?e=",                                                 // empty
      "/cgi-bin/gameres.pl?x=" + good,                                          // another name
      "/cgi-bin/gameres.pl?e=" + good.substr(0, 6) + "a" + good.substr(7),     // not digits
      "/cgi-bin/gameres.pl?e=%2D" + good.substr(1),                             // not digits
      "/cgi-bin/gameres.pl?e=" + good + "1",                                    // length
      "/cgi-bin/gameres.pl?e=" + good.substr(0, good.size() - 3) + "256",       // group above 255
      "/cgi-bin/gameres.pl?e=" + flipped,                                       // check bytes
      "/cgi-bin/gameres.pl?e=" + good + "&e=" + Query("Other", 1).substr(22),  // twice, differing
      "/cgi-bin/gameres.pl?e=" + std::string(3000, '1'),                        // too long
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("100\t0\tEve\tzzz\texe"),       // another game
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("100\t0\tEve\tzel\tdll"),       // kind
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("100\t1\tEve\tzel\texe"),       // version
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("0100\t0\tEve\tzel\texe"),      // leading zero
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("1e2\t0\tEve\tzel\texe"),       // not decimal
      "/cgi-bin/gameres.pl?e=" + ScrambleResult("100\t0\tE\tve\tzel\texe"),     // a tab in the name
      "/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord(std::string(41, 'L'), 100)),  // name too long
      "/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord("", 100)),         // no name
      "/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord("Eve", 5001)),     // above the cap
      "/cgi-bin/gameres.pl?e=" + ScrambleResult(""),                            // no fields at all
      "/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord("E\x01ve", 100)),  // a C0 control
  };
  std::vector<std::string> all(std::begin(queries), std::end(queries));
  for (const char c1 : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})  // undefined in Windows-1252: C1 controls
    all.push_back("/cgi-bin/gameres.pl?e=" + ScrambleResult(ResultRecord(std::string("E") + c1 + "ve", 100)));
  for (const std::string& q : all) {
    auto r = Get(q);
    ASSERT_TRUE(r) << q;
    EXPECT_EQ(r->status, 400) << q;
    EXPECT_NE(r->body.find("Nothing was stored"), std::string::npos) << q;
  }
  EXPECT_EQ(Results(), 1);
  EXPECT_EQ(Get(Query("Cap", 5000))->status, 200);  // the cap itself is taken
}

TEST_P(ServerTest, TheGamesPageAndTheListShowTheTableAsText) {
  StartServer();
  ASSERT_EQ(Get(Query("<script>alert(1)</script>", 300))->status, 200);
  ASSERT_EQ(Get(Query("Bo", 500))->status, 200);
  ASSERT_EQ(Get(Query("Bo", 200))->status, 200);
  for (const std::string q : {"?r=p&c=b", "", "?r=x&c=y&z=1"}) {
    auto r = Get("/cgi-bin/screen.pl/games.shtml" + q);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    const std::string& b = r->body;
    EXPECT_EQ(b.find("<script>"), std::string::npos);
    EXPECT_NE(b.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Best per name: Bo once on the table (500), ranked above the script name.
    const size_t top = b.find("id=\"top-table\""), latest = b.find("id=\"latest-table\"");
    ASSERT_NE(top, std::string::npos);
    ASSERT_NE(latest, std::string::npos);
    const std::string table = b.substr(top, latest - top);
    EXPECT_LT(table.find("<td>Bo</td><td class=\"num\">500"), table.find("&lt;script"));
    EXPECT_EQ(table.find("200"), std::string::npos);
    // The latest results: all three, newest first.
    const std::string recent = b.substr(latest);
    EXPECT_LT(recent.find("<td>Bo</td><td class=\"num\">200"), recent.find("<td>Bo</td><td class=\"num\">500"));
    EXPECT_NE(b.find("<meta name=\"description\" content=\"The high scores of Zelvorn"), std::string::npos);
  }
  auto api = Get("/api/v1/scores?limit=1&offset=1");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
  const auto j = nlohmann::json::parse(api->body);
  EXPECT_EQ(j["names"], 2);
  ASSERT_EQ(j["scores"].size(), 1u);
  EXPECT_EQ(j["scores"][0]["name"], "<script>alert(1)</script>");
  EXPECT_EQ(j["scores"][0]["rank"], 2);
  for (const char* bad : {"?limit=0", "?limit=101", "?offset=-1", "?limit=abc", "?limit=1e2"})
    EXPECT_EQ(Get(std::string("/api/v1/scores") + bad)->status, 400) << bad;
  EXPECT_EQ(Get("/healthz")->body, "ok\n");
  EXPECT_EQ(Get("/art/title.png")->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(Get("/art/hero.png")->body.substr(1, 3), "PNG");
  auto robots = Get("/robots.txt");
  EXPECT_EQ(robots->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_NE(robots->body.find("User-agent: *\nDisallow: /cgi-bin/gameres.pl\n"), std::string::npos) << robots->body;
  EXPECT_EQ(Get("/nothing")->status, 404);
}

TEST_P(ServerTest, ManyClientsAtOnceLoseNothingAndDuplicateNothing) {
  Options.Workers = 8;
  StartServer();
  constexpr int kClients = 32, kRecords = 10000;
  std::atomic<int> next{0}, ok{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t)
    clients.emplace_back([&] {
      httplib::Client c("127.0.0.1", Port);
      for (int i; (i = next++) < kRecords;) {
        // Every fifth record is sent twice (F2 pressed again): still stored once.
        for (int n = 0; n < (i % 5 == 0 ? 2 : 1); ++n) {
          auto r = c.Get(Query("p" + std::to_string(i), i % 997 - 100));
          if (r && r->status == 200 && n == 0) ++ok;
          else if (n == 0) ADD_FAILURE() << (r ? std::to_string(r->status) + r->body : httplib::to_string(r.error()));
        }
      }
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(ok, kRecords);
  EXPECT_EQ(Results(), kRecords);
  EXPECT_EQ(Server->Store().CountNames(), kRecords);
  std::set<std::string> names;
  for (const TStoredResult& r : Server->Store().Latest(kRecords + 10)) names.insert(r.Name);
  EXPECT_EQ(names.size(), static_cast<size_t>(kRecords));
}

TEST_P(ServerTest, ClientsPastTheirRateAreToldToWait) {
  Options.RatePerSecond = 0.5;
  Options.RateBurst = 3;
  StartServer();
  httplib::Client c("127.0.0.1", Port);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Get(Query("r" + std::to_string(i), i))->status, 200);
  auto r = c.Get(Query("late", 1));
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  EXPECT_EQ(c.Get("/healthz")->status, 200);  // the health check is never limited
  EXPECT_EQ(Results(), 3);
}

TEST_P(ServerTest, AdminRemovalsKeepTheTableRight) {
  StartServer();
  TScoreStore& s = Server->Store();
  const TAddOutcome a = s.Add("r1", "Ann", 900, 1);
  s.Add("r2", "Ann", 400, 2);
  s.Add("r3", "Bob", 600, 3);
  ASSERT_TRUE(a.Inserted);
  EXPECT_EQ(s.Top(10, 0)[0].Name, "Ann");
  ASSERT_TRUE(s.RemoveResult(a.Id));
  EXPECT_FALSE(s.RemoveResult(a.Id));
  auto top = s.Top(10, 0);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].Name, "Bob");
  EXPECT_EQ(top[1].Name, "Ann");
  EXPECT_EQ(top[1].Score, 400);  // the next best result of the name
  EXPECT_EQ(s.CountNames(), 2);  // Ann's best moved to another band, still one name
  EXPECT_EQ(s.RemoveName("Ann"), 1);
  EXPECT_EQ(s.CountNames(), 1);
  EXPECT_EQ(s.CountResults(), 1);
}

// Ranks come from counts per band of scores: they must equal a plain count of the
// names with a higher best, across bands, negative scores, improvements and removals.
TEST_P(ServerTest, RanksMatchACountOfHigherBests) {
  auto s = OpenStore(Options.Database, 1);
  std::map<std::string, int32_t> best;
  auto expected = [&](int32_t score) {
    int64_t higher = 0;
    for (const auto& [n, b] : best) higher += b > score;
    return higher + 1;
  };
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<int32_t>((seed >> 8) % 7000) - 2000; };
  std::vector<int64_t> ids;
  for (int i = 0; i < 400; ++i) {
    const std::string name = "n" + std::to_string(i % 150);
    const int32_t score = next();
    const TAddOutcome o = s->Add("rec" + std::to_string(i), name, score, i);
    ids.push_back(o.Id);
    best[name] = best.count(name) ? std::max(best[name], score) : score;
    ASSERT_EQ(o.Best, best[name]);
    ASSERT_EQ(o.Rank, expected(o.Best)) << i;
  }
  for (const TTableRow& r : s->Top(50, 60)) EXPECT_EQ(r.Rank, expected(r.Score));
  // Remove some results and a name; the bands follow.
  for (int i = 0; i < 400; i += 7) s->RemoveResult(ids[static_cast<size_t>(i)]);
  s->RemoveName("n3");
  best.clear();
  for (const TTableRow& r : s->Top(1000, 0)) best[r.Name] = r.Score;
  for (const TTableRow& r : s->Top(40, 33)) EXPECT_EQ(r.Rank, expected(r.Score));
  const TAddOutcome late = s->Add("late", "newcomer", 1234, 999);
  EXPECT_EQ(late.Rank, expected(1234));
}

// A batch (one transaction for results that arrived together) answers each result as
// if it had come alone, in order: a record twice in one batch is stored once, a name
// that improves inside a batch is ranked on its new best.
TEST_P(ServerTest, ABatchAnswersAsResultsOneByOne) {
  auto batched = OpenStore(Options.Database, 2);
  const std::filesystem::path other = Dir / "alone";
  std::filesystem::create_directories(other);
  auto alone = OpenStore((other / "alone.db").string(), 1);  // the reference: SQLite, one by one
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::vector<TNewResult> all;
  for (int i = 0; i < 300; ++i) {
    const uint32_t k = next();
    // Repeats of earlier records (F2 again), few names so that bests move, scores
    // across several bands and below zero.
    if (i > 0 && k % 9 == 0) {
      all.push_back(all[k % all.size()]);
      continue;
    }
    all.push_back({"rec" + std::to_string(i), "n" + std::to_string(k % 40), static_cast<int32_t>(k % 3000) - 500, i});
  }
  size_t at = 0;
  for (size_t size : {1u, 5u, 2u, 17u, 64u, 3u, 40u, 1u, 100u, 200u}) {
    const std::vector<TNewResult> batch(all.begin() + static_cast<std::ptrdiff_t>(at),
                                        all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + size)));
    const std::vector<TAddOutcome> got = batched->AddBatch(batch);
    ASSERT_EQ(got.size(), batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
      const TNewResult& r = batch[i];
      const TAddOutcome want = alone->Add(r.Record, r.Name, r.Score, r.At);
      EXPECT_EQ(got[i].Inserted, want.Inserted) << r.Record;
      EXPECT_EQ(got[i].Best, want.Best) << r.Record;
      EXPECT_EQ(got[i].Rank, want.Rank) << r.Record;
    }
    at += batch.size();
    if (at >= all.size()) break;
  }
  EXPECT_EQ(batched->CountResults(), alone->CountResults());
  EXPECT_EQ(batched->CountNames(), alone->CountNames());
}

TEST_P(ServerTest, TheSchemaIsMigratedOnceAndANewerOneRefused) {
  { OpenStore(Options.Database, 1)->Add("r1", "Ann", 5, 1); }
  auto again = OpenStore(Options.Database, 2);
  EXPECT_EQ(again->SchemaVersion(), LatestSchemaVersion());
  EXPECT_EQ(again->CountResults(), 1);
  again.reset();
  // A database written by a newer server: this one refuses it and changes nothing.
  const std::string newer = "INSERT INTO schema_version (version) VALUES (" + std::to_string(LatestSchemaVersion() + 1) + ")";
  Exec(newer);
  try {
    OpenStore(Options.Database, 1);
    ADD_FAILURE() << "a newer schema was opened";
  } catch (const TStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
}

// A page deep in the table starts from the rank counts instead of skipping the rows
// above it: it reads about what the first page reads, and shows the same rows and
// ranks as the whole table read from the top.
TEST_P(ServerTest, ADeepPageCostsAboutTheFirstPage) {
  auto s = OpenStore(Options.Database, 1);
  std::vector<TStoredResult> rows;
  for (int64_t i = 0; i < 30000; ++i)  // ties, bands with few and many names, below zero
    rows.push_back({i, "n" + std::to_string(i), static_cast<int32_t>((i * 7919) % 9000 - 700 + (i % 3 == 0 ? 0 : i % 40)), i});
  s->AddMany(rows, "deep-");
  const std::vector<TTableRow> whole = s->Top(30000, 0);
  ASSERT_EQ(whole.size(), 30000u);
  for (const int64_t offset : {1, 99, 255, 4000, 17777, 29950, 29999, 30000, 1000000000}) {
    const std::vector<TTableRow> page = s->Top(100, offset);
    ASSERT_EQ(page.size(), static_cast<size_t>(std::clamp<int64_t>(30000 - offset, 0, 100))) << offset;
    for (size_t i = 0; i < page.size(); ++i) {
      const TTableRow& want = whole[static_cast<size_t>(offset) + i];
      EXPECT_EQ(std::tie(page[i].Rank, page[i].Name, page[i].Score), std::tie(want.Rank, want.Name, want.Score))
          << offset << "+" << i;
    }
  }
  if (GetParam() != "sqlite") return;  // the work is counted in SQLite's steps
  auto steps = [&](int64_t offset) {
    const int64_t before = SqliteSteps();
    s->Top(100, offset);
    return SqliteSteps() - before;
  };
  // OFFSET alone walks every row above the page (15,000 of them for the middle one); the
  // counts cost a few pages' worth at any depth (the band and score sums).
  const int64_t first = steps(0);
  for (const int64_t offset : {100, 15000, 29900})
    EXPECT_LE(steps(offset), 10 * first) << "offset " << offset << " against " << first << " for the first page";
}

// The browser version's folder: its files are served with their types; nothing outside
// it is, neither through ".." nor through a symbolic link unless the setting asks.
TEST_P(ServerTest, TheWebRootServesItsOwnFilesOnly) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "the store plays no part";
  const std::filesystem::path root = Dir / "site", outside = Dir / "secret.txt";
  std::filesystem::create_directories(root / "sub");
  auto write = [](const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; };
  write(root / "zelvorn.html", "<p>page</p>");
  write(root / "sub" / "zelvorn.js", "var x;");
  write(root / "index.html", "index");
  write(outside, "secret");
  std::filesystem::create_symlink(outside, root / "link.txt");
  std::filesystem::create_directory_symlink(Dir, root / "up");
  Options.WebRoot = root.string();
  for (const bool follow : {false, true}) {
    Options.FollowSymlinks = follow;
    StartServer();
    const struct {
      std::string Path;
      int Status;
      std::string Type, Body;
    } cases[] = {
        {"/play/zelvorn.html", 200, "text/html", "<p>page</p>"},
        {"/play/sub/zelvorn.js", 200, "text/javascript", "var x;"},
        {"/play/", 200, "text/html", "<p>page</p>"},  // the folder is the game's page
        {"/play/sub", 404, "", ""},
        {"/play/nothing.html", 404, "", ""},
        {"/play/../secret.txt", 404, "", ""},
        {"/play/%2e%2e/secret.txt", 404, "", ""},
        {"/play/sub/..%2f..%2fsecret.txt", 404, "", ""},
        {"/play/link.txt", follow ? 200 : 404, follow ? "text/plain" : "", follow ? "secret" : ""},
        {"/play/up/secret.txt", follow ? 200 : 404, follow ? "text/plain" : "", follow ? "secret" : ""},
    };
    for (const auto& c : cases) {
      auto r = Get(c.Path);
      ASSERT_TRUE(r) << c.Path;
      EXPECT_EQ(r->status, c.Status) << c.Path << " follow " << follow;
      if (c.Status != 200) continue;
      EXPECT_EQ(r->get_header_value("Content-Type"), c.Type) << c.Path;
      EXPECT_EQ(r->body, c.Body) << c.Path;
      EXPECT_NE(r->get_header_value("Content-Security-Policy").find("'wasm-unsafe-eval'"), std::string::npos);
    }
    StopServer();
  }
}

// The game's folder as a player's browser meets it: /play and /play/ open the page, a
// file the browser holds is answered 304, the wasm goes compressed to a client that
// takes it, reloads never cost a submission, and every answer has its security headers.
TEST_P(ServerTest, TheGameIsServedWellAndItsFilesAreNeverRateLimited) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "the store plays no part";
  const std::filesystem::path root = Dir / "site";
  std::filesystem::create_directories(root);
  auto write = [](const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; };
  write(root / "zelvorn.html", "<p>the game</p>");
  write(root / "zelvorn.wasm", std::string(3000, 'w'));
  write(root / "zelvorn.wasm.gz", "the build's compressed copy");
  Options.WebRoot = root.string();
  Options.RatePerSecond = 0.01;
  Options.RateBurst = 3;
  StartServer();
  httplib::Client c("127.0.0.1", Port);
  c.set_decompress(false);
  for (const auto& [path, location] : {std::pair<std::string, std::string>{"/play", "/play/"}, {"/play?step", "/play/?step"}}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302) << path;
    EXPECT_EQ(r->get_header_value("Location"), location) << path;
  }
  for (int i = 0; i < 50; ++i) {
    for (const char* path : {"/play/", "/play/zelvorn.wasm", "/play", "/favicon.ico"}) {
      auto r = c.Get(path);
      ASSERT_TRUE(r) << path;
      ASSERT_NE(r->status, 429) << path << " load " << i;
    }
  }
  auto page = c.Get("/play/");
  EXPECT_EQ(page->body, "<p>the game</p>");
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_FALSE(page->get_header_value("Referrer-Policy").empty());
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("'wasm-unsafe-eval'"), std::string::npos);
  EXPECT_EQ(c.Get("/favicon.ico")->get_header_value("Content-Type"), "image/png");
  auto packed = c.Get("/play/zelvorn.wasm", {{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(packed->body, "the build's compressed copy");
  auto again = c.Get("/play/zelvorn.wasm", {{"Accept-Encoding", "gzip, deflate"}, {"If-None-Match", packed->get_header_value("ETag")}});
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  // A 304 names no length: one would have to be the full answer's, not 0.
  EXPECT_FALSE(again->has_header("Content-Length"));
  auto head = c.Head("/play/zelvorn.wasm", {{"Accept-Encoding", "gzip, deflate"}, {"If-None-Match", packed->get_header_value("ETag")}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 304);
  EXPECT_FALSE(head->has_header("Content-Length"));
  auto plain = c.Get("/play/zelvorn.wasm", {{"Accept-Encoding", "identity"}});
  EXPECT_EQ(plain->body.size(), 3000u);
  // Submissions still count: three go through, the fourth waits.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.Get(Query("r" + std::to_string(i), i))->status, 200) << i;
  EXPECT_EQ(c.Get(Query("late", 1))->status, 429);
  // A missing file is named; an address that stores nothing does not speak of storing.
  auto missing = c.Get("/play/zelvorn.js");
  EXPECT_EQ(missing->status, 404);
  EXPECT_NE(missing->body.find("The game has no file called zelvorn.js."), std::string::npos) << missing->body;
  EXPECT_EQ(missing->body.find("Nothing was stored"), std::string::npos);
}

// The first column of a query's rows, through a connection of the test's own.
std::vector<std::string> PgColumn(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(c);
  std::vector<std::string> out;
  for (int i = 0; i < PQntuples(r); ++i) out.push_back(PQgetvalue(r, i, 0));
  PQclear(r);
  return out;
}

std::vector<int64_t> Numbers(const std::vector<std::string>& texts) {
  std::vector<int64_t> out;
  for (const std::string& t : texts) out.push_back(std::stoll(t));
  return out;
}

// Tidy puts PostgreSQL's per-score counts in score order on disk (a database that
// starts empty writes them in the order scores first appear) and changes no rank;
// it skips while another tidy holds the database.
TEST_P(ServerTest, TidyPutsTheCountsInScoreOrderAndKeepsEveryRank) {
  auto s = OpenStore(Options.Database, 2);
  uint32_t seed = 4242;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int b = 0; b < 8; ++b) {
    std::vector<TNewResult> batch;
    for (int i = 0; i < 60; ++i) {
      const int k = b * 60 + i;
      const uint32_t r = next();
      batch.push_back({"rec" + std::to_string(k), "n" + std::to_string(r % 200), static_cast<int32_t>(r % 4000) - 700, k});
    }
    s->AddBatch(batch);
  }
  ASSERT_TRUE(s->RemoveResult(5));
  const auto table = [&](int64_t limit, int64_t offset) {
    std::vector<std::tuple<int64_t, std::string, int32_t, int64_t>> rows;
    for (const TTableRow& r : s->Top(limit, offset)) rows.emplace_back(r.Rank, r.Name, r.Score, r.At);
    return rows;
  };
  const auto whole = table(1000, 0), page = table(30, 77);
  ASSERT_GT(whole.size(), 100u);

  PGconn* pg = nullptr;
  std::vector<int64_t> byScore;
  const char* const physical = "SELECT score FROM score_counts ORDER BY ctid";
  if (GetParam() == "postgres") {
    pg = PQconnectdb(PostgresAddress());
    ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
    byScore = Numbers(PgColumn(pg, "SELECT score FROM score_counts ORDER BY score"));
    ASSERT_NE(Numbers(PgColumn(pg, physical)), byScore) << "the fixture should write the counts out of order";
    // Another tidy (another instance's timer) at work: this one skips.
    ASSERT_EQ(PgColumn(pg, "SELECT pg_try_advisory_lock(7305263)"), std::vector<std::string>{"t"});
    const std::vector<std::string> skipped = s->Tidy();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("skipped"), std::string::npos) << skipped[0];
    EXPECT_NE(Numbers(PgColumn(pg, physical)), byScore);
    PgColumn(pg, "SELECT pg_advisory_unlock(7305263)");
  }

  for (int run = 0; run < 2; ++run) {  // a second run finds the order made and keeps it
    const std::vector<std::string> done = s->Tidy();
    EXPECT_FALSE(done.empty());
    EXPECT_EQ(table(1000, 0), whole);
    EXPECT_EQ(table(30, 77), page);
    if (pg) {
      EXPECT_EQ(Numbers(PgColumn(pg, physical)), byScore);
      EXPECT_EQ(PgColumn(pg, "SELECT indisclustered FROM pg_index WHERE indexrelid = 'score_counts_pkey'::regclass"),
                std::vector<std::string>{"t"});
    }
  }
  // Writing goes on as before, ranked the same way.
  const TAddOutcome late = s->Add("late", "newcomer", 1000, 9999);
  int64_t higher = 0;
  for (const auto& row : whole) higher += std::get<2>(row) > 1000;
  EXPECT_EQ(late.Rank, higher + 1);
  if (pg) PQfinish(pg);
}

// On a new, empty database tidy succeeds and leaves the counts table as the
// migration left it: not clustered and without statistics, since a table recorded
// as empty gets plans that stay slow while it fills.
TEST_P(ServerTest, TidyOfAnEmptyDatabaseLeavesItAsMigrated) {
  auto s = OpenStore(Options.Database, 1);
  EXPECT_FALSE(s->Tidy().empty());
  EXPECT_EQ(s->CountResults(), 0);
  if (GetParam() != "postgres") return;
  PGconn* pg = PQconnectdb(PostgresAddress());
  ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
  EXPECT_EQ(PgColumn(pg, "SELECT indisclustered FROM pg_index WHERE indexrelid = 'score_counts_pkey'::regclass"),
            std::vector<std::string>{"f"});
  EXPECT_EQ(PgColumn(pg, "SELECT reltuples < 0 FROM pg_class WHERE relname IN ('results', 'best', 'rank_buckets', "
                         "'score_counts') GROUP BY 1"),
            std::vector<std::string>{"t"});
  PQfinish(pg);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param == "sqlite" ? std::string("Sqlite") : std::string("Postgres"); });

}  // namespace
}  // namespace zv::server
