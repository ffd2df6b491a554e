#!/usr/bin/env python3
"""The whole journey in a real Chromium: a fresh zelvorn-server (SQLite, --web-root the
built site, a free port of 127.0.0.1) serves the games page and the game at /play.

A game is played to its end through the page's key events, a name typed and F2 pressed
in the top-ten window: the result reaches the server's table, the game's note shows its
rank and the result page opens in a new tab. The same page served by a plain static
server with ?server= pointing at the result server sends its result there too. Touch
controls appear only under touch emulation and drive the game; the picture scales as on
the desktop. Screenshots for review go to --work.
Prints 'N passed, N failed'; exit status 1 when any failed.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import (Page, Script, Suite, assert_like_runner, scripted_game_over, serve, start_chromium,  # noqa: E402
                          stop_chromium)


def start_server(binary, work, site, *extra, port=0):
    db = os.path.join(tempfile.mkdtemp(prefix="db-", dir=work), "scores.db")
    proc = subprocess.Popen([binary, "--listen", f"127.0.0.1:{port}", "--database", db, "--web-root", site, *extra],
                            stderr=subprocess.PIPE, text=True)
    while True:
        line = proc.stderr.readline()
        if not line:
            raise RuntimeError("zelvorn-server did not start")
        m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
        if m:
            break
    threading.Thread(target=lambda: [None for _ in proc.stderr], daemon=True).start()
    return proc, f"http://127.0.0.1:{m.group(1)}"


def get(url, headers=None):
    req = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, dict(r.headers), r.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()


# Where each of the runner's keys is on the touch controls: a button, or a place on the pad.
TOUCH_BUTTONS = {"Enter": ".enter", "Esc": ".menu", "Space": ".fire", "Alt": ".bomb", "Ctrl": ".hold", "F2": ".send"}
TOUCH_LABELS = {"Enter": "Enter", "Esc": "Menu", "Space": "Fire", "Alt": "Bomb", "Ctrl": "Hold", "F2": "F2",
                "Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right"}
PAD_PLACES = {"Up": (0, -0.7), "Down": (0, 0.7), "Left": (-0.7, 0), "Right": (0.7, 0)}


class Touches:
    """Plays a Script through the touch controls: each key held is a finger on its
    control (all the pad's directions one finger), changed between frames."""

    def __init__(self, cdp):
        self.cdp = cdp
        self.fingers = {}

    def centre(self, selector):
        r = self.cdp.eval(f"(() => {{ const r = document.querySelector('#touch {selector}').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height]; })()")
        return r[0] + r[2] / 2, r[1] + r[3] / 2, r[2] / 2

    def points_for(self, keys):
        points = {}
        dirs = [k for k in keys if k in PAD_PLACES]
        if dirs:
            x, y, radius = self.centre("#pad")
            dx = sum(PAD_PLACES[k][0] for k in dirs)
            dy = sum(PAD_PLACES[k][1] for k in dirs)
            points[1] = (x + dx * radius, y + dy * radius)
        for n, k in enumerate(sorted(k for k in keys if k in TOUCH_BUTTONS)):
            x, y, _ = self.centre(TOUCH_BUTTONS[k])
            points[10 + list(TOUCH_BUTTONS).index(k)] = (x, y)
        return points

    def hold(self, keys):
        want = self.points_for(keys)
        if want == self.fingers:
            return
        released = any(want.get(i) != at for i, at in self.fingers.items())
        if released:
            # Every finger is lifted and the ones that stay put back: a touchMove does
            # not lift the fingers it leaves out, and a finger's move reaches the page
            # only with its next animation frame, after the frames run here.
            self.cdp.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            self.fingers = {}
        if want:
            kind = "touchStart" if any(i not in self.fingers for i in want) else "touchMove"
            self.cdp.call("Input.dispatchTouchEvent", type=kind,
                          touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in sorted(want.items())])
        self.fingers = want
        # A finger's move reaches the page with its next animation frame: the controls
        # lit are the sign that it arrived.
        labels = sorted(TOUCH_LABELS[k] for k in keys)
        lit = "JSON.stringify([...document.querySelectorAll('#touch .held')].map((b) => b.getAttribute('aria-label')).sort())"
        try:
            self.cdp.wait(f"{lit} === {json.dumps(json.dumps(labels, separators=(',', ':')))}", 10)
        except TimeoutError:
            raise AssertionError(f"the controls lit are {self.cdp.eval(lit)}, not {labels} (fingers {want})")
        if released:
            # A key is held at least 70 ms and let go by a timer of the page's own: a
            # page timer set now for longer fires after it, however busy the machine.
            self.cdp.eval("new Promise((done) => setTimeout(done, 80))")

    def run(self, script):
        f = 0
        last = len(script.held) - 1
        while f <= last:
            self.hold(script.held[f])
            g = f
            while g + 1 <= last and script.held[g + 1] == script.held[f] and script.lag[g + 1] == script.lag[f]:
                g += 1
            self.cdp.eval(f"Module.zvStep({g - f + 1}, {script.lag[f]})")
            f = g + 1
        self.hold(set())


def table(base):
    return json.loads(get(base + "/api/v1/scores")[2])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", required=True, help="folder with zelvorn.html")
    ap.add_argument("--server", required=True, help="the native zelvorn-server")
    ap.add_argument("--sim", required=True, help="the native zelvorn-sim")
    ap.add_argument("--work", required=True, help="scratch folder (emptied)")
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    suite = Suite(args)
    server, base = start_server(args.server, args.work, args.site, "--rate", "0")
    static = serve(args.site)
    static_base = f"http://127.0.0.1:{static.server_address[1]}"
    proc, cdp = start_chromium(args.work)
    page = Page(cdp)
    try:

        def load(url, clear=False):
            # Left for a page without the game (it writes its files as it goes), where
            # the site's storage can be emptied.
            cdp.call("Page.navigate", url=re.sub(r"^(https?://[^/]+).*", r"\1/no-game-here", url))
            cdp.wait("document.readyState === 'complete' && !window.Module")
            if clear:
                cdp.eval("localStorage.clear()")
            page.down.clear()
            cdp.call("Page.navigate", url=url)
            # A result page opened in a tab of its own may have left this one behind it.
            cdp.call("Page.bringToFront")
            cdp.wait("window.Module && Module.zvState && Module.zvState() !== '' && document.visibilityState === 'visible'",
                     120, "the game to start")

        def state():
            return page.state()

        def play_and_send(url, name, server_base, shot=None):
            """Plays the scripted game on the page at url, types name and presses F2 in
            the top-ten window; returns the note the game shows for the answer."""
            game, end, _ = scripted_game_over(suite, name)
            load(url)
            cdp.wait(f"JSON.parse(Module.zvState()).ResultServer === {json.dumps(server_base)}", 30,
                     "the page to know its result server")
            page.run(game)
            st = state()
            assert st["Modal"] == "top10", f"no top-ten window after the game: {st['Modal']}"
            assert st["Scores"][0]["Name"] == name, st["Scores"][:2]
            tabs_before = {t["targetId"] for t in cdp.call("Target.getTargets")["targetInfos"]}
            page.key("F2", True)
            page.key("F2", False)
            note = ""
            for _ in range(400):
                page.cdp.eval("Module.zvStep(1, 1)")
                note = state()["Note"]
                if note.startswith("Sent") or "cannot" in note or "refused" in note:
                    break
                time.sleep(0.02)
            if shot:
                page.cdp.eval("Module.zvStep(2, 1)")
                page.screenshot(os.path.join(args.work, shot))
            tabs = [t for t in cdp.call("Target.getTargets")["targetInfos"]
                    if t["targetId"] not in tabs_before and t["type"] == "page"]
            result = [t for t in tabs if "/cgi-bin/gameres.pl?e=" in t["url"]]
            assert result, f"no result page opened in a new tab: {[t['url'] for t in tabs]}"
            # What the player reads there: the result page as the server answers the tab.
            session = cdp.call("Target.attachToTarget", targetId=result[0]["targetId"], flatten=True)["sessionId"]
            text, end = "", time.time() + 20
            while "See the table" not in text and time.time() < end:
                time.sleep(0.1)
                text = cdp.call("Runtime.evaluate", session=session, returnByValue=True,
                                expression="document.body ? document.body.innerText : ''")["result"].get("value", "")
            for t in tabs:
                cdp.call("Target.closeTarget", targetId=t["targetId"])
            return note, st["Scores"][0]["Score"], text

        def f2_at_play():
            note, score, result_page = play_and_send(base + "/play?step", "Walker", base, "note-after-f2.png")
            t = table(base)
            rows = [r for r in t["scores"] if r["name"] == "Walker"]
            assert rows and rows[0]["score"] == score, f"the result is not on the server's table: {t}"
            want = f"Sent: rank {rows[0]['rank']} of {t['names']}"
            assert note == want, f"the game's note is {note!r}, the table says {want!r}"
            # The tab repeats the game's own request: it shows the result's rank, not a repeat.
            assert f"Rank {rows[0]['rank']} on the all-time table" in result_page, result_page
            assert "sent before" not in result_page, result_page
            status, _, html = get(base + "/cgi-bin/screen.pl/games.shtml?r=p&c=b")
            # The row may carry its proven mark already: F2 sent the game's replay too.
            assert status == 200 and (b"<td>Walker</td>" in html or b"<td>Walker <span class=\"proven\"" in html), \
                "the games page does not list the result"
            suite.figures["note after F2"] = note
        suite.check("served at /play: F2 sends the result, the note shows its rank, the table lists it", f2_at_play)

        def watch_the_proven_game():
            # F2 above sent Walker's kept game after the result: the server proves it, the
            # games page offers Watch, and the page it leads to plays that replay, fetched
            # from the server, through to its end with every checkpoint matching.
            html = b""
            for _ in range(200):
                html = get(base + "/cgi-bin/screen.pl/games.shtml?r=p&c=b")[2]
                if b"Walker <span class=\"proven\"" in html:
                    break
                time.sleep(0.05)
            m = re.search(rb'<td>Walker <span class="proven"[^>]*>[^<]*</span> <a class="watch" href="([^"]+)">Watch</a>',
                          html)
            assert m, f"the games page shows no proven mark and Watch for Walker (replay 1: {get(base + '/api/v1/replays/1')[2]!r})"
            watch = m.group(1).decode()
            replay = re.search(r"replay=(\d+)", watch).group(1)
            status, _, text = get(f"{base}/api/v1/replays/{replay}/replay")
            assert status == 200, f"the proven replay is not served: {status}"
            # The native runner's verdict on the same replay: its final score.
            saved = os.path.join(args.work, "watched.replay")
            with open(saved, "wb") as f:
                f.write(text)
            verdict = subprocess.run([args.sim, "--verify", saved], capture_output=True, text=True)
            assert verdict.returncode == 0, f"the runner does not take the proven replay: {verdict.stderr}"
            native_score = int(re.search(r"with (-?\d+)", verdict.stdout).group(1))
            load(base + watch + "&step")
            st = state()
            for _ in range(1500):  # the fetch's answer reaches the game in its frames
                if "Watch" in st:
                    break
                page.cdp.eval("Module.zvStep(1, 1)")
                time.sleep(0.01)
                st = state()
            assert "Watch" in st, f"the page does not show the replay (note: {st['Note']!r})"
            w = st["Watch"]
            for _ in range(4000):
                if w["AtEnd"] or w["Failed"]:
                    break
                page.cdp.eval("Module.zvStep(30, 1)")
                w = state().get("Watch", w)
            page.screenshot(os.path.join(args.work, "watching.png"))
            assert not w["Failed"], f"the browser's game went another way than recorded: {w}"
            assert w["AtEnd"] and w["Frames"] == w["Of"], f"the watch did not reach the replay's end: {w}"
            assert w["FinalScore"] == native_score, f"page {w['FinalScore']}, runner {native_score}"
            suite.figures["watched frames"] = w["Of"]
        suite.check("Watch on the games page plays the proven replay in the browser game to the runner's end",
                    watch_the_proven_game)

        def games_page():
            # It opens with the game, above the table, on a phone as on a desktop.
            games = base + "/cgi-bin/screen.pl/games.shtml?r=p&c=b"
            for (w, h, mobile), shot in (((390, 844, True), "games-phone.png"), ((1366, 768, False), "games-desktop.png")):
                cdp.call("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=2 if mobile else 1,
                         mobile=mobile)
                cdp.call("Page.navigate", url=games)
                cdp.wait("document.readyState === 'complete' && !!document.getElementById('play-now')", 30, "the games page")
                box = cdp.eval("(() => { const a = document.getElementById('play-now').getBoundingClientRect();"
                               " const t = document.getElementById('top-table').getBoundingClientRect();"
                               " return [a.top, a.bottom, t.top]; })()")
                assert box[1] <= box[2], f"Play now is below the table at {w} x {h}: {box}"
                assert box[1] <= h, f"Play now is out of sight at {w} x {h}: {box}"
                page.screenshot(os.path.join(args.work, shot))
        suite.check("the games page opens with Play now, in sight on a phone and a desktop", games_page)

        def f2_from_elsewhere():
            note, score, _ = play_and_send(static_base + "/zelvorn.html?step&server=" + base, "Elsewhere", base)
            rows = [r for r in table(base)["scores"] if r["name"] == "Elsewhere"]
            assert rows and rows[0]["score"] == score, "the result sent from another site did not arrive"
            assert note.startswith("Sent: rank "), note
        suite.check("served elsewhere with ?server=: the result arrives at that server", f2_from_elsewhere)

        def no_server():
            load(static_base + "/zelvorn.html?step")
            cdp.eval("localStorage.clear()")
            load(static_base + "/zelvorn.html?step")
            assert state()["ResultServer"] == "", "a page with no server found one"
            assert cdp.eval("document.getElementById('table-link').hidden"), "a table link with no table"
        suite.check("served elsewhere without a server: none is assumed", no_server)

        def phone(width, height, touch=True):
            cdp.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                     mobile=touch, screenOrientation={"type": "landscapePrimary" if width > height else
                                                      "portraitPrimary", "angle": 90 if width > height else 0})
            cdp.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

        def desktop(width=1280, height=900):
            cdp.call("Emulation.setTouchEmulationEnabled", enabled=False)
            cdp.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)

        def walk_script(keys):
            s = Script(330)
            s.hold(150, 150, "Enter")
            s.hold(160, 160, "Enter")
            s.hold(170, 170, "Enter")  # which levels: the campaign
            for k in keys:
                s.hold(180, 240, k)
            s.hold(241, 329, "Right")
            return s

        def touch_like_keys(keys, shot):
            script = walk_script(keys)
            native, native_rgb = suite.runner(script, len(script.held), tempfile.mkdtemp(prefix="home-", dir=args.work))
            phone(844, 390)
            load(base + "/play/zelvorn.html?step", clear=True)
            assert not cdp.eval("document.getElementById('touch').hidden"), "no touch controls on a touch screen"
            labels = cdp.eval("[...document.querySelectorAll('#touch button')].map((b) => b.getAttribute('aria-label'))")
            for want in ("Up", "Down", "Left", "Right", "Fire", "Bomb", "Hold", "Menu", "Enter"):
                assert want in labels, f"no control named {want}: {labels}"
            Touches(cdp).run(script)
            assert_like_runner(page, native, native_rgb)
            if shot:
                page.screenshot(os.path.join(args.work, shot))
            return native

        def touch_walks():
            native = touch_like_keys(["Up"], "phone-landscape.png")
            assert native["Mode"] == 2, "the script did not start a game"
        suite.check("touch: taps skip the intro and start a game, the pad walks the hero, as the keys do",
                    touch_walks)

        def touch_walks_and_fires():
            native = touch_like_keys(["Down", "Space"], None)
            walk = walk_script(["Down"])
            plain, _ = suite.runner(walk, len(walk.held), tempfile.mkdtemp(prefix="home-", dir=args.work))
            assert native["Dots"] < plain["Dots"], "no shot was fired while walking"
        suite.check("touch: two fingers at once walk and fire, as the keys do", touch_walks_and_fires)

        def touch_portrait():
            phone(390, 844)
            load(base + "/play/zelvorn.html?step")
            cdp.eval("Module.zvStep(150, 1)")
            box = cdp.eval("(() => { const c = document.getElementById('canvas').getBoundingClientRect();"
                           " const p = document.getElementById('pad').getBoundingClientRect();"
                           " return [c.left, c.top, c.width, c.height, p.top]; })()")
            assert box[2] >= 380, f"the picture is {box[2]:.0f} px wide on a 390 px phone"
            assert box[1] + box[3] <= box[4], f"the pad covers the picture: {box}"
            clipped = cdp.eval("[...document.querySelectorAll('header > *')].filter((e) => !e.hidden &&"
                               " getComputedStyle(e).display !== 'none' && e.scrollWidth > e.clientWidth + 1).length")
            assert clipped == 0, "the header's text is clipped"
            page.screenshot(os.path.join(args.work, "phone-portrait.png"))
        suite.check("touch upright: the picture spans the width above the controls, the header unclipped",
                    touch_portrait)

        def no_touch_no_controls():
            desktop()
            load(base + "/play/zelvorn.html?step")
            assert cdp.eval("document.getElementById('touch').hidden"), "touch controls without a touch screen"
        suite.check("without touch the controls are absent", no_touch_no_controls)

        def scaling():
            # The stage is the window less the page's 34 px header.
            cases = [((1366, 768), "fit"), ((1280, 720), "fit"), ((800, 600), "fit"), ((1920, 1080), "integer"),
                     ((1300, 1040), "integer"), ((700, 600), "fit")]
            for (w, h), want in cases:
                desktop(w, h)
                load(base + "/play/zelvorn.html?step", clear=True)
                room = cdp.eval("[document.getElementById('stage').clientWidth, document.getElementById('stage').clientHeight]")
                cw = cdp.eval("document.getElementById('canvas').getBoundingClientRect().width")
                k = max(1, min(room[0] // 640, room[1] // 480))
                expect = 640 * k if want == "integer" else int(640 * min(room[0] / 640, room[1] / 480))
                assert abs(cw - expect) <= 1, f"{w} x {h}: picture {cw} wide, {want} gives {expect}"
            # F9 on 1366 x 768: from fit to stretch (the whole stage), integer, fit; kept.
            desktop(1366, 768)
            load(base + "/play/zelvorn.html?step", clear=True)
            seen = []
            for _ in range(3):
                page.key("F9", True)
                page.key("F9", False)
                cdp.eval("Module.zvStep(1, 1)")
                seen.append((state()["Note"], round(cdp.eval("document.getElementById('canvas').getBoundingClientRect().width"))))
            stage_w = cdp.eval("document.getElementById('stage').clientWidth")
            assert seen == [("Scaling: stretch", stage_w), ("Scaling: integer", 640), ("Scaling: fit", 978)], seen
            page.key("F9", True)
            page.key("F9", False)
            load(base + "/play/zelvorn.html?step")
            assert round(cdp.eval("document.getElementById('canvas').getBoundingClientRect().width")) == stage_w, \
                "the scaling chosen with F9 is not kept"
        suite.check("scaling: integer or fit by the desktop's rule, F9 switches integer, fit and stretch", scaling)

        def music_deadline():
            # The page fetches the tracks one at a time when the browser is idle (each
            # waits up to 4 s for that): a guard against a hang that grows with the
            # number of tracks, not a verdict on how fast a busy machine is.
            tracks = len(os.listdir(os.path.join(args.site, "music")))
            return tracks * 8 + 30

        def serving():
            # The first visit with an empty cache, then a reload: every game file is
            # then revalidated (304) or taken from the cache; the wasm came compressed;
            # under the page's Content-Security-Policy nothing was refused or failed.
            desktop()
            cdp.call("Network.enable")
            cdp.call("Log.enable")
            cdp.call("Network.clearBrowserCache")
            load(base + "/play/", clear=True)
            cdp.wait("Module.zvFirstFrameAt", 60, "the first frame")
            # The music follows the first frame: the visit is whole once it is here.
            all_music = "Module.zvMusicFiles.urls.every((_, k) => Module.zvMusicFiles.state[k] === 2)"
            cdp.wait(all_music, music_deadline(), "every music file")
            first = network_log()
            del cdp.events[:]
            cdp.eval("window.zvBeforeReload = true")  # the old page cannot answer the wait below
            cdp.call("Page.reload")
            cdp.wait("!window.zvBeforeReload && window.Module && Module.zvFirstFrameAt", 60,
                     "the first frame after a reload")
            end = time.time() + 10
            repeat = network_log()
            while not all(n in repeat for n in ("zelvorn.js", "zelvorn.wasm", "zelvorn.data")) and time.time() < end:
                time.sleep(0.1)
                repeat = network_log()
            cdp.wait(all_music, music_deadline(), "every music file after the reload")
            time.sleep(0.5)  # and their last bytes counted
            repeat = network_log()
            errors = [e for e in cdp.events if (e["method"] == "Runtime.exceptionThrown") or
                      (e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error") or
                      (e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")]
            cdp.call("Network.disable")
            cdp.call("Log.disable")
            names = ("zelvorn.js", "zelvorn.wasm", "zelvorn.data")
            for n in names:
                r = first.get(n)
                assert r and r["status"] == 200, f"first visit: {n}: {r}"
                assert r["encoding"] == "gzip", f"{n} came uncompressed: {r}"
                again = repeat.get(n)
                # A revalidated copy is reported with its cached status: its few hundred
                # bytes on the wire tell it.
                assert again and (again["status"] == 304 or again["cached"] or again["bytes"] < 2000), \
                    f"repeat visit: {n}: {again}"
            assert not errors, "console errors under the page's policy: " + json.dumps(errors)[:600]
            suite.figures["first visit bytes"] = sum(r["bytes"] for r in first.values())
            suite.figures["repeat visit bytes"] = sum(r["bytes"] for r in repeat.values())

        def network_log():
            """The page's own requests since the last call: name -> status, bytes, encoding."""
            cdp.call("Runtime.evaluate", expression="0")
            out, ids = {}, {}
            for e in cdp.events:
                if e["method"] == "Network.responseReceived":
                    r = e["params"]["response"]
                    name = r["url"].split("?")[0].rsplit("/", 1)[-1] or "(page)"
                    headers = {k.lower(): v for k, v in r.get("headers", {}).items()}
                    ids[e["params"]["requestId"]] = name
                    out[name] = {"status": r["status"], "cached": r.get("fromDiskCache") or r.get("fromServiceWorker")
                                 or r.get("fromPrefetchCache", False), "encoding": headers.get("content-encoding", ""),
                                 "bytes": 0}
                elif e["method"] == "Network.loadingFinished" and e["params"]["requestId"] in ids:
                    out[ids[e["params"]["requestId"]]]["bytes"] = e["params"]["encodedDataLength"]
            return out
        suite.check("served: a reload costs only revalidations, the wasm comes compressed, no console errors",
                    serving)

        def quit_script():
            s = Script(221)  # the last frame quits (the page may be gone after it)
            s.hold(150, 150, "Enter")  # the intro ends on the main menu
            s.hold(170, 171, "Up")  # from the first entry round to Quit, the last
            s.hold(220, 220, "Enter")
            return s

        def quit_goes_to_the_games_page():
            desktop()
            load(base + "/play?step", clear=True)
            cdp.wait(f"JSON.parse(Module.zvState()).ResultServer === {json.dumps(base)}", 30, "the server")
            page.run(quit_script())
            try:
                cdp.wait("location.pathname === '/cgi-bin/screen.pl/games.shtml'", 20, "the games page after Quit")
            except TimeoutError:
                raise AssertionError(f"no games page after Quit: {cdp.eval('location.href')} {state()}")
            load(static_base + "/zelvorn.html?step", clear=True)
            page.run(quit_script())
            cdp.eval("Module.zvStep(1, 1)")
            note = state()["Note"]
            assert "close" in note and "tab" in note, f"Quit with no games page says {note!r}"
            assert cdp.eval("location.pathname") == "/zelvorn.html"
        suite.check("Quit goes to the games page, or says the tab can be closed where there is none",
                    quit_goes_to_the_games_page)

        def offline():
            # A site of its own, so that a new build can be put in its place.
            site = os.path.join(args.work, "site-copy")
            shutil.copytree(args.site, site)
            own, own_base = start_server(args.server, args.work, site, "--rate", "0")
            try:
                desktop()
                load(own_base + "/play/", clear=True)
                cdp.wait("navigator.serviceWorker.controller !== null", 60, "the service worker to take the page")
                version = cdp.eval("caches.keys()")
                assert len(version) == 1 and version[0].startswith("zelvorn-"), version
                names = (f"caches.open({json.dumps(version[0])}).then((c) => c.keys())"
                         ".then((k) => k.map((r) => new URL(r.url).pathname.replace(/^\\/play\\//, '')))")
                game = [n for n in cdp.eval(names) if not n.startswith("music/")]
                assert len(game) == 7, f"the cache holds the game's files {game}"
                # The music arrives after the game has started and is kept as it comes.
                music = sorted("music/" + n for n in os.listdir(os.path.join(site, "music")))
                cdp.wait("Module.zvMusicFiles.urls.every((_, k) => Module.zvMusicFiles.state[k] === 2)",
                         music_deadline(), "every music file to arrive")
                end = time.time() + 30
                while sorted(n for n in cdp.eval(names) if n.startswith("music/")) != music:
                    assert time.time() < end, f"the cache keeps the music {sorted(cdp.eval(names))}"
                    time.sleep(0.2)
            finally:
                own.terminate()
                own.wait(30)
            # The server is gone: a reload still starts the game, with its music.
            cdp.call("Page.reload")
            cdp.wait("window.Module && Module.zvFirstFrameAt", 60, "the game to start offline")
            cdp.wait("Module.zvMusicFiles.state[0] === 2", 30, "the intro's music offline")
            page.screenshot(os.path.join(args.work, "offline.png"))
            # A new build where the old one was: the worker and its cache are replaced.
            with open(os.path.join(site, "sw.js")) as f:
                sw = f.read()
            sw = re.sub(r"const VERSION = '[^']*'", "const VERSION = 'next-build'", sw)
            with open(os.path.join(site, "sw.js"), "w") as f:
                f.write(sw)
            with open(os.path.join(site, "zelvorn.html"), "a") as f:
                f.write("<!-- the next build -->\n")
            for gz in ("zelvorn.html.gz",):
                os.remove(os.path.join(site, gz))
            # The same address (an origin's workers and caches are its own).
            again, _ = start_server(args.server, args.work, site, "--rate", "0", port=int(own_base.rsplit(":", 1)[1]))
            try:
                load(own_base + "/play/", clear=False)
                cdp.wait("caches.keys().then((k) => k.length === 1 && k[0] === 'zelvorn-next-build')", 60,
                         "the new build's cache to replace the old")
                page_text = cdp.eval("caches.open('zelvorn-next-build').then((c) => c.match('zelvorn.html'))"
                                     ".then((r) => r.text())")
                assert "the next build" in page_text, "the new cache holds the old page"
            finally:
                again.terminate()
                again.wait(30)
        suite.check("offline: after one visit a reload with the server stopped starts the game; a new build replaces "
                    "the cache", offline)

    finally:
        stop_chromium(proc, cdp)
        static.shutdown()
        server.terminate()
        server.wait(30)
    return suite.report(f"screenshots in {args.work}")


if __name__ == "__main__":
    sys.exit(main())
