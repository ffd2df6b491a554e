#!/usr/bin/env python3
"""End to end with a real browser: a fresh zelvorn-server on a free port, the game
(the headless runner) played to a game over, a name typed, the top-ten window and F2;
the address the game opened is loaded in headless Chromium, whose DOM must show the
name (as text, though it looks like a script) and its rank; the games page then lists
it. Screenshots of both pages are written to --out for review.
Exit 77 (skipped) with a message when Chromium is not installed."""
import argparse, json, os, re, shutil, subprocess, sys, tempfile, threading

NAME = "<script>alert(1)</script>"
ESCAPED = "&lt;script&gt;alert(1)&lt;/script&gt;"

# Eat 14 dots of level 1, then stand on one's own bomb six times: game over with a
# score of 2; Enter on the summary, the name, Enter, and F2 in the top-ten window.
SCRIPT = "0-80 Up\n81-300 Left\n" + "".join("%d Alt\n" % (310 + i * 200) for i in range(8)) + \
    "1500 Enter\n1530 text %s\n1540 Enter\n1600 F2\n" % NAME

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--hide-scrollbars"]


def chromium(binary, tmp, *args):
    profile = tempfile.mkdtemp(prefix="profile-", dir=tmp)
    r = subprocess.run([binary] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile] + list(args),
                       capture_output=True, text=True, timeout=120)
    return r.stdout


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("SKIPPED: chromium is not installed (scripts/deps.sh test installs it)", file=sys.stderr)
        return 77
    os.makedirs(a.out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="zelvorn-e2e-")
    try:
        server = subprocess.Popen([a.server, "--listen", "127.0.0.1:0", "--database", os.path.join(tmp, "scores.db"),
                                   "--rate", "0"], stderr=subprocess.PIPE, text=True)
        port = None
        while port is None:
            line = server.stderr.readline()
            if not line:
                fail("the server did not start")
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
            port = int(m.group(1)) if m else None
        threading.Thread(target=lambda: [None for _ in server.stderr], daemon=True).start()
        base = "http://127.0.0.1:%d" % port
        try:
            home = os.path.join(tmp, "home")
            os.makedirs(home)
            script = os.path.join(tmp, "input.txt")
            with open(script, "w") as f:
                f.write(SCRIPT)
            state = os.path.join(tmp, "state.json")
            subprocess.run([a.sim, "--data", a.data, "--home", home, "--play", "1", "--frames", "1620",
                            "--input", script, "--state", state, "--result-server", base], check=True)
            with open(state) as f:
                st = json.load(f)
            if not st["Urls"]:
                fail("the game opened no address (Scores: %s)" % st["Scores"][:2])
            url = st["Urls"][-1]
            if not url.startswith(base + "/cgi-bin/gameres.pl?e="):
                fail("unexpected address " + url)
            score = st["Scores"][0]["Score"]

            dom = chromium(browser, tmp, "--dump-dom", url)
            if '<strong id="name">%s</strong>' % ESCAPED not in dom:
                fail("the result page does not show the name as text:\n" + dom[:2000])
            if "<script>" in dom:
                fail("the name became a script element")
            if '<p class="big" id="score">%d</p>' % score not in dom or '<strong id="rank">1</strong>' not in dom:
                fail("the result page lacks the score %d or rank 1:\n%s" % (score, dom[:2000]))
            games = base + "/cgi-bin/screen.pl/games.shtml?r=p&c=b"
            page = chromium(browser, tmp, "--dump-dom", games)
            row = '<td class="num">1</td><td>%s</td><td class="num">%d</td>' % (ESCAPED, score)
            if row not in page:
                fail("the games page does not list the result:\n" + page[:3000])
            chromium(browser, tmp, "--window-size=900,700", "--screenshot=" + os.path.join(a.out, "result.png"), url)
            chromium(browser, tmp, "--window-size=1200,1600", "--screenshot=" + os.path.join(a.out, "games.png"), games)
            chromium(browser, tmp, "--window-size=390,1400", "--screenshot=" + os.path.join(a.out, "games-phone.png"),
                     games)
            for shot in ("result.png", "games.png", "games-phone.png"):
                if os.path.getsize(os.path.join(a.out, shot)) < 2000:
                    fail("screenshot %s is empty" % shot)
            print("result page and games page checked; screenshots in " + a.out)
        finally:
            server.terminate()
            server.wait(timeout=30)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


sys.exit(main())
