#include "server/pages.h"

#include <chrono>

#include "web/record.h"

namespace zv::server {

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FormatTime(int64_t unixSeconds) {
  // The calendar worked out here, and the digits written by hand: a page shows 120
  // times, and gmtime_r takes glibc's time zone lock each time (the threads serving
  // pages at once queue on it), while printf's machinery costs more than the rest of
  // a line.
  using namespace std::chrono;
  const sys_seconds t{seconds{unixSeconds}};
  const sys_days day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{t - day};
  const int year = static_cast<int>(ymd.year());
  std::string out;
  out.reserve(24);
  if (year >= 1000 && year <= 9999) {
    for (int div = 1000; div > 0; div /= 10) out += static_cast<char>('0' + year / div % 10);
  } else {
    out = std::to_string(year);  // as strftime's %Y writes it
  }
  auto two = [&out](char sep, unsigned v) {
    out += sep;
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
  };
  two('-', static_cast<unsigned>(ymd.month()));
  two('-', static_cast<unsigned>(ymd.day()));
  two(' ', static_cast<unsigned>(hms.hours().count()));
  two(':', static_cast<unsigned>(hms.minutes().count()));
  out += " UTC";
  return out;
}

// The games page's own address in a page: its query with the ampersand escaped.
std::string GamesPagePath(const std::string& base) { return base + kGamesPageRoute + "?r=p&amp;c=b"; }

namespace {

const char* const kStyle = R"(
:root{--bg:#0e1428;--card:#172042;--ink:#e8ecf8;--muted:#a9b3d6;--gold:#f2c14e;--line:#2a3566;--link:#8fd3ff}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:16px/1.5 "DejaVu Sans",Verdana,system-ui,sans-serif}
main{max-width:58rem;margin:0 auto;padding:1rem}
header{display:flex;flex-wrap:wrap;gap:1rem;align-items:center}
header img.title{width:100%;max-width:34rem;height:auto;border-radius:.5rem;border:1px solid var(--line)}
header img.hero{width:96px;height:96px;image-rendering:pixelated}
h1,h2{color:var(--gold);line-height:1.2}
h1{font-size:1.8rem;margin:.6rem 0}
h2{font-size:1.3rem;margin:1.6rem 0 .6rem;border-bottom:1px solid var(--line);padding-bottom:.2rem}
a{color:var(--link)}
section.card{background:var(--card);border:1px solid var(--line);border-radius:.5rem;padding:1rem;margin:1rem 0}
table{width:100%;border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{padding:.3rem .5rem;text-align:left;border-bottom:1px solid var(--line);overflow-wrap:anywhere}
th{color:var(--muted);font-weight:normal;font-size:.9rem}
td.num,th.num{text-align:right;white-space:nowrap}
td.when{color:var(--muted);font-size:.9rem;white-space:nowrap}
.big{font-size:2.4rem;color:var(--gold);font-weight:bold}
.muted{color:var(--muted)}
code,pre{background:#0a0f20;border:1px solid var(--line);border-radius:.3rem;padding:.1rem .3rem}
pre{padding:.6rem;overflow-x:auto}
.columns{display:grid;grid-template-columns:1fr;gap:0 1.5rem}
@media (min-width:50rem){.columns{grid-template-columns:3fr 2fr}}
@media (max-width:30rem){td.when{display:none}th.when{display:none}}
footer{color:var(--muted);font-size:.85rem;margin:2rem 0 1rem}
a.play{display:inline-block;background:var(--gold);color:#1a1206;font-weight:bold;font-size:1.2rem;padding:.6rem 1.2rem;border-radius:.5rem;text-decoration:none}
p.links a{margin-right:1.2rem}
)";

// The marks of proven results; only a page that shows one carries them.
const char* const kProvenStyle =
    ".proven{color:var(--gold);font-size:.85rem;white-space:nowrap}\n"
    "a.watch{font-size:.85rem;margin-left:.4rem;white-space:nowrap}\n";

std::string Head(const std::string& title, const char* extraStyle = "") {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         HtmlEscape(title) + "</title>\n"
         "<meta name=\"description\" content=\"The high scores of Zelvorn, an arcade maze game for the Linux "
         "desktop and the browser: every player's best result and the latest ones.\">\n"
         "<style>" + kStyle + extraStyle + "</style>\n</head>\n<body>\n<main>\n";
}

// A name cell: the name, and for a proven result its mark and where to watch it.
std::string NameCell(const std::string& name, int64_t replay, const TGamesPage& p, const std::string& base) {
  std::string s = "<td>" + HtmlEscape(name);
  if (replay != 0) {
    const std::string id = std::to_string(replay);
    s += " <span class=\"proven\" title=\"The server played this game again and it gave this score\">&#10003; proven</span>";
    s += p.Playable ? " <a class=\"watch\" href=\"" + base + "/play/?replay=" + id + "\">Watch</a>"
                    : " <a class=\"watch\" href=\"" + base + "/api/v1/replays/" + id + "/replay\">Replay</a>";
  }
  return s + "</td>";
}

const char* const kTail = "</main>\n</body>\n</html>\n";

}  // namespace

std::string ResultPage(const std::string& name, int32_t score, const TAddOutcome& o, const std::string& base,
                       bool playable) {
  std::string s = Head("Zelvorn: result for " + name);
  s += "<header><img class=\"hero\" src=\"" + base + "/art/hero.png\" alt=\"\"><h1>Result received</h1></header>\n";
  s += "<section class=\"card\" id=\"result\">\n<p>Player <strong id=\"name\">" + HtmlEscape(name) +
       "</strong> scored</p>\n<p class=\"big\" id=\"score\">" + std::to_string(score) + "</p>\n";
  s += "<p>Rank <strong id=\"rank\">" + std::to_string(o.Rank) + "</strong> on the all-time table";
  if (o.Best != score) s += " (with your best score, " + std::to_string(o.Best) + ")";
  s += ".</p>\n";
  if (!o.Inserted) s += "<p class=\"muted\">This result had been sent before; it is kept once.</p>\n";
  s += "</section>\n<p class=\"links\">";
  if (playable) s += "<a id=\"play-again\" class=\"play\" href=\"" + base + "/play/\">Play again</a>";
  s += "<a id=\"games\" href=\"" + GamesPagePath(base) + "\">See the table</a></p>\n";
  return s + kTail;
}

std::string ErrorPage(int status, const std::string& title, const std::string& message, const std::string& base) {
  std::string s = Head("Zelvorn: " + title);
  s += "<h1>" + HtmlEscape(title) + "</h1>\n<section class=\"card\"><p id=\"error\">" + HtmlEscape(message) +
       "</p><p class=\"muted\">HTTP status " + std::to_string(status) +
       // Only a request that could have stored something is told that it did not.
       (status == 404 || status == 405 ? "." : ". Nothing was stored.") + "</p></section>\n";
  s += "<p><a href=\"" + GamesPagePath(base) + "\">The games page</a></p>\n";
  return s + kTail;
}

std::string GamesPage(const TGamesPage& p, const std::string& base) {
  bool marks = false;
  for (const TTableRow& r : p.Top) marks = marks || r.Replay != 0;
  for (const TStoredResult& r : p.Latest) marks = marks || r.Replay != 0;
  std::string s = Head("Zelvorn: high scores", marks ? kProvenStyle : "");
  s.reserve(24000);
  s += "<header><img class=\"title\" src=\"" + base +
       "/art/title.png\" width=\"640\" height=\"480\" alt=\"Zelvorn\"></header>\n"
       "<h1>Zelvorn</h1>\n<div class=\"columns\"><p>A maze arcade game: guide the hero through a hundred screens of "
       "walls, eat the dots and take every key, and the exit opens. Dots are your ammunition too: every bomb and every "
       "shot costs some. Six kinds of monsters roll, shoot, swarm, lie in wait as mines or hide in the walls.</p>"
       "<p><img class=\"hero\" src=\"" +
       base + "/art/hero.png\" width=\"96\" height=\"96\" alt=\"The hero\"></p></div>\n";
  if (p.Playable)
    s += "<p><a id=\"play-now\" class=\"play\" href=\"" + base + "/play/\">Play now in your browser</a></p>\n";

  s += "<h2 id=\"top\">All-time top 100</h2>\n";
  s += "<p class=\"muted\">Best score per name.</p>\n";
  s += "<table id=\"top-table\"><thead><tr><th class=\"num\">#</th><th>Name</th><th class=\"num\">Score</th>"
       "<th class=\"when\">When</th></tr></thead><tbody>\n";
  for (const TTableRow& r : p.Top)
    s += "<tr><td class=\"num\">" + std::to_string(r.Rank) + "</td>" + NameCell(r.Name, r.Replay, p, base) +
         "<td class=\"num\">" + std::to_string(r.Score) + "</td><td class=\"when\">" + FormatTime(r.At) + "</td></tr>\n";
  if (p.Top.empty()) s += "<tr><td colspan=\"4\" class=\"muted\">No results yet: be the first.</td></tr>\n";
  s += "</tbody></table>\n";

  s += "<h2 id=\"latest\">Latest results</h2>\n<table id=\"latest-table\"><thead><tr><th>Name</th>"
       "<th class=\"num\">Score</th><th class=\"when\">When</th></tr></thead><tbody>\n";
  for (const TStoredResult& r : p.Latest)
    s += "<tr>" + NameCell(r.Name, r.Replay, p, base) + "<td class=\"num\">" + std::to_string(r.Score) +
         "</td><td class=\"when\">" + FormatTime(r.At) + "</td></tr>\n";
  if (p.Latest.empty()) s += "<tr><td colspan=\"3\" class=\"muted\">None yet.</td></tr>\n";
  s += "</tbody></table>\n";

  s += "<h2 id=\"play\">Install and play</h2>\n<section class=\"card\">\n";
  if (p.Playable)
    s += "<p><a href=\"" + base + "/play/\">Play in your browser</a> (keyboard, gamepad or touch screen).</p>\n";
  s += "<p>On Debian or Ubuntu, from the source folder:</p>\n<pre>./run.sh</pre>\n"
       "<p>installs what the build needs, builds the game and starts it. To install it for every user: "
       "<code>cmake --install build</code>.</p>\n"
       "<p>Arrow keys move, Space fires, Alt lays a bomb, Esc pauses, F1 is help. After a game that reaches the "
       "top ten, type your name; in the top-ten window F2 sends your best result here.</p>\n"
       "<p>The game sends results to the server set with <code>--result-server URL</code>, "
       "<code>ZELVORN_RESULT_SERVER</code> or <code>result_server</code> in "
       "<code>~/.config/zelvorn/zelvorn.conf</code>.</p>\n</section>\n";
  s += "<footer>Scores are sent by players' own copies of the game and are not verified: a record anybody can "
       "build is no proof of a game played. Implausible scores are refused and removed.";
  if (marks)
    s += " A result marked proven came with a replay of its game, which the server played again with the game "
         "itself: it gave that name and score.";
  s += "</footer>\n";
  return s + kTail;
}

}  // namespace zv::server
