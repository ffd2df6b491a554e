#!/usr/bin/env python3
"""The browser version in a real Chromium, driven through the DevTools protocol.

The built page is served from 127.0.0.1; headless Chromium loads it. Real key events
go through the page (skip the intro, start a game, walk) and the state and the picture
must equal the native runner's for the same input, pixel for pixel; a game is played
to its end and a name typed through key events lands in the table; a virtual gamepad
closes the top-ten window; sound starts after the first key, one source per sound of
the runner; F8, Alt+Enter and the page's button switch full screen, and the game follows
the browser out of it; Alt+Enter in play also pauses at once, so its Alt's bomb costs no
life, while Alt alone still lays a bomb in play; the table survives a reload; level 1
finished with its golden replay's input, saved with F2 and resumed with Continue after a reload; a damaged stored file is
handled as on the desktop; a browser that refuses storage gets the page's message.
Prints 'N passed, N failed'; exit status 1 when any failed.

Python's standard library only: the DevTools WebSocket is spoken by hand.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]


# --- a minimal WebSocket client (RFC 6455: client frames masked, text messages) ---
class WebSocket:
    def __init__(self, url):
        assert url.startswith("ws://")
        hostport, path = url[5:].split("/", 1)
        host, port = hostport.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the DevTools socket closed during the handshake")
            head += chunk
        status = head.split(b"\r\n", 1)[0]
        if b" 101 " not in status:
            raise ConnectionError(f"WebSocket handshake refused: {status!r}")
        self.buf = head.split(b"\r\n\r\n", 1)[1]

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("the DevTools socket closed")
            self.buf += chunk
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def recv(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("the DevTools socket was closed")
            if opcode in (9, 10):
                continue
            message += payload
            if b0 & 0x80:
                return message.decode()


class Cdp:
    def __init__(self, url):
        self.ws = WebSocket(url)
        self.next_id = 0
        self.events = []

    def call(self, method, session=None, **params):
        """A DevTools command; `session`: to a target attached with flatten=True."""
        self.next_id += 1
        my = self.next_id
        msg = {"id": my, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            if "method" in msg:
                self.events.append(msg)

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expr[:60]}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r["result"].get("value")

    def wait(self, expr, timeout=60.0, what=None):
        end = time.time() + timeout
        while time.time() < end:
            try:
                v = self.eval(expr)
            except RuntimeError as e:
                # A page on its way to another (what some waits are for) answers no
                # evaluation for a moment: asked again.
                if "navigated or closed" not in str(e):
                    raise
                v = None
            if v:
                return v
            time.sleep(0.05)
        raise TimeoutError(f"waited {timeout:.0f} s for {what or expr}")


# --- keys: the runner's names, as a browser reports them ---
KEYS = {
    "Enter": ("Enter", "Enter", 13), "Esc": ("Escape", "Escape", 27), "Space": ("Space", " ", 32),
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Right": ("ArrowRight", "ArrowRight", 39),
    "Alt": ("AltLeft", "Alt", 18), "Ctrl": ("ControlLeft", "Control", 17), "F2": ("F2", "F2", 113),
    "F8": ("F8", "F8", 119), "F9": ("F9", "F9", 120), "F4": ("F4", "F4", 115),
    "E": ("KeyE", "e", 69), "S": ("KeyS", "s", 83),
}
REPLAY_KEYS = {"U": "Up", "D": "Down", "L": "Left", "R": "Right", "B": "Alt", "F": "Space", "H": "Ctrl"}
MODIFIER_BIT = {"Alt": 1, "Ctrl": 2}


def replay_input(path):
    """The keys and lag of every frame of a replay, up to its first restart."""
    lines = open(path).read().split("\ninput\n", 1)[1].split("\nchecks\n", 1)[0].splitlines()
    frames = []
    for line in lines:
        if line.startswith("#") or not line.strip():
            continue
        if line.strip() == "restart":
            break
        count, keys, lag = line.split()
        frames += [(set() if keys == "-" else {REPLAY_KEYS[k] for k in keys}, int(lag))] * int(count)
    return frames


class Script:
    """Per-frame input: the keys held and the lag count of every frame, plus typed text."""

    def __init__(self, frames):
        self.held = [set() for _ in range(frames)]
        self.lag = [1] * frames
        self.text = {}

    def hold(self, first, last, key):
        for f in range(first, min(last, len(self.held) - 1) + 1):
            self.held[f].add(key)

    def runner_text(self):
        lines = []
        for key in sorted({k for h in self.held for k in h}):
            f = 0
            while f < len(self.held):
                if key in self.held[f]:
                    g = f
                    while g + 1 < len(self.held) and key in self.held[g + 1]:
                        g += 1
                    lines.append(f"{f}-{g} {key}" if g > f else f"{f} {key}")
                    f = g + 1
                else:
                    f += 1
        lines += [f"{f} lag {n}" for f, n in enumerate(self.lag) if n != 1]
        lines += [f"{f} text {t}" for f, t in sorted(self.text.items())]
        return "\n".join(lines) + "\n"


# The frame where a replay's input starts: the intro skipped and a new game begun by
# Enters from the menu, the last answering which levels (the campaign, the first choice).
GAME_START = 180


def game_from_menu(frames, after):
    """A script that skips the intro, starts a game and then plays a replay's input,
    followed by `after` frames with no key."""
    game = Script(GAME_START + len(frames) + after)
    game.hold(150, 150, "Enter")
    game.hold(160, 160, "Enter")
    game.hold(170, 170, "Enter")
    for i, (keys, lag) in enumerate(frames):
        game.held[GAME_START + i] = set(keys)
        game.lag[GAME_START + i] = lag
    return game


class Page:
    def __init__(self, cdp):
        self.cdp = cdp
        self.down = set()

    def key(self, name, down):
        code, key, vk = KEYS[name]
        mods = sum(MODIFIER_BIT.get(k, 0) for k in self.down)
        params = dict(type="keyDown" if down else "keyUp", code=code, key=key, windowsVirtualKeyCode=vk,
                      nativeVirtualKeyCode=vk, modifiers=mods)
        if down and len(key) == 1:
            params.update(type="keyDown", text=key)
        self.cdp.call("Input.dispatchKeyEvent", **params)
        (self.down.add if down else self.down.discard)(name)

    def type_text(self, text):
        for ch in text:
            code = "Key" + ch.upper() if ch.isalpha() else "Digit" + ch
            self.cdp.call("Input.dispatchKeyEvent", type="keyDown", code=code, key=ch, text=ch,
                          windowsVirtualKeyCode=ord(ch.upper()))
            self.cdp.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=ch,
                          windowsVirtualKeyCode=ord(ch.upper()))

    def run(self, script, first=0, last=None):
        """Frames first..last of the script, each after the key changes before it."""
        last = len(script.held) - 1 if last is None else last
        f = first
        while f <= last:
            want = script.held[f]
            for k in sorted(self.down - want):
                self.key(k, False)
            for k in sorted(want - self.down):
                self.key(k, True)
            if f in script.text:
                self.type_text(script.text[f])
            # Frames with nothing changing before them run in one call.
            g = f
            while (g + 1 <= last and script.held[g + 1] == want and script.lag[g + 1] == script.lag[f]
                   and g + 1 not in script.text):
                g += 1
            self.cdp.eval(f"Module.zvStep({g - f + 1}, {script.lag[f]})")
            f = g + 1

    def state(self):
        return json.loads(self.cdp.eval("Module.zvState()"))

    def canvas_rgb(self):
        data = self.cdp.eval("""(() => {
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return btoa(s);
        })()""")
        rgba = base64.b64decode(data)
        return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)

    def screenshot(self, path):
        shot = self.cdp.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG without interlace, as the runner writes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color == 2, "8-bit RGB expected"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, out, prev = zlib.decompress(idat), width * 3, bytearray(), bytearray(width * 3)
    for y in range(height):
        ftype, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return bytes(out)


# Counts what the page asks of the browser: each sound source started (by its wave's
# index among the decoded ones; the music's sources apart) and each full-screen
# request, and full-screen changes.
PROBE = """
    window.zvProbe = {waves: [], music: [], fullscreenRequests: 0, fullscreenChanges: 0};
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...a) {
      const m = window.Module && Module.zvMusic;
      if (m && m.cache.some(e => e.buffer === this.buffer)) zvProbe.music.push(m.cache.find(e => e.buffer === this.buffer).track);
      else zvProbe.waves.push(window.Module && Module.zvWaves ? Module.zvWaves.indexOf(this.buffer) : -1);
      return start.apply(this, a);
    };
    const request = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (...a) {
      ++zvProbe.fullscreenRequests;
      return request.apply(this, a);
    };
    document.addEventListener('fullscreenchange', () => ++zvProbe.fullscreenChanges);"""

COMPARED = ["Mode", "MenuState", "Page", "CanResume", "LevelNo", "Lives", "Dots", "KeysLeft", "RandSeed",
            "PlayerName", "Modal"]


def compare_states(web, native):
    diffs = [f"{k}: page {web.get(k)!r}, runner {native.get(k)!r}" for k in COMPARED if web.get(k) != native.get(k)]
    if web.get("Hero") and native.get("Hero"):
        for k in ("X", "Y"):
            if web["Hero"][k] != native["Hero"][k]:
                diffs.append(f"Hero.{k}: page {web['Hero'][k]}, runner {native['Hero'][k]}")
    ws = [(e["Name"], e["Score"]) for e in web.get("Scores", [])]
    ns = [(e["Name"], e["Score"]) for e in native.get("Scores", [])]
    if ws != ns:
        diffs.append(f"Scores: page {ws}, runner {ns}")
    return diffs


def assert_like_runner(page, native, native_rgb):
    """The page's state and picture equal the runner's, pixel for pixel."""
    diffs = compare_states(page.state(), native)
    assert not diffs, "; ".join(diffs)
    rgb = page.canvas_rgb()
    differ = sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != native_rgb[i:i + 3])
    assert len(rgb) == len(native_rgb) and differ == 0, f"{differ} of 307200 pixels differ from the runner's"


class Suite:
    def __init__(self, args):
        self.args = args
        self.passed = self.failed = 0
        self.figures = {}

    def check(self, name, fn):
        only = os.environ.get("ZELVORN_CHECKS")  # a word of the checks to run, when working on one
        if only and only not in name:
            return
        try:
            fn()
            self.passed += 1
            print(f"PASS {name}", flush=True)
        except Exception as e:  # every failure is reported and the next check runs
            self.failed += 1
            print(f"FAIL {name}: {e}", flush=True)

    def report(self, where):
        """Prints the figures and the count; the exit status."""
        for k, v in self.figures.items():
            print(f"figure: {k}: {v}")
        print(where)
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0

    def runner(self, script, frames, home):
        script_file = os.path.join(self.args.work, "input.txt")
        with open(script_file, "w") as f:
            f.write(script.runner_text())
        state, shot = os.path.join(self.args.work, "state.json"), os.path.join(self.args.work, "shot.png")
        # The page keeps every game, as the desktop game does: so does the runner here.
        subprocess.run([self.args.sim, "--home", home, "--keep-replays", "--input", script_file, "--frames", str(frames),
                        "--state", state, "--shot", f"{frames - 1}:{shot}"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(state) as f:
            return json.load(f), read_png_rgb(shot)

    def runner_trace(self, script, frames, home):
        script_file = os.path.join(self.args.work, "input.txt")
        with open(script_file, "w") as f:
            f.write(script.runner_text())
        trace = os.path.join(self.args.work, "trace.jsonl")
        subprocess.run([self.args.sim, "--home", home, "--keep-replays", "--input", script_file, "--frames", str(frames),
                        "--trace", trace], check=True, stdout=subprocess.DEVNULL)
        with open(trace) as f:
            return [json.loads(line) for line in f]


def scripted_game_over(suite, name):
    """A script of a whole game from the intro: the runner's own player gathers dots for
    1500 frames, then the hero lays bombs at its feet until the last life is gone; Enter
    on the game-over screen opens the name window, where `name` is typed, and Enter
    enters it (the top-ten window then opens). Returns the script, its length and the
    runner's home folder of the trial run."""
    work, sim = suite.args.work, suite.args.sim
    bot = os.path.join(work, "bot.replay")
    subprocess.run([sim, "--home", tempfile.mkdtemp(dir=work), "--play", "1", "--frames", "1500",
                    "--bot", "1", "--record", bot], check=True, stdout=subprocess.DEVNULL)
    start, frames = GAME_START, replay_input(bot)
    game = game_from_menu(frames, 30 * 60 + 200)
    total = len(game.held)
    for k in range(60):
        game.hold(start + len(frames) + 30 * k + 5, start + len(frames) + 30 * k + 5, "Alt")
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    trace = suite.runner_trace(game, total, home)
    over = next((i for i, t in enumerate(trace) if t.get("MenuState") == 16), None)
    assert over is not None, "the scripted game did not end"
    end = over + 60
    game.held = game.held[:end]
    game.lag = game.lag[:end]
    for f in range(over + 1, end):
        game.held[f] = set()
    game.hold(over + 10, over + 10, "Enter")
    game.text[over + 20] = name
    game.hold(over + 30, over + 30, "Enter")
    return game, end, home


def serve(site):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
    handler.extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                              ".data": "application/octet-stream"}
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.handle_error = lambda *a: None  # a browser that left mid-answer (a broken pipe)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(work):
    exe = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    if not exe:
        raise RuntimeError("no Chromium found (scripts/deps.sh test installs it)")
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    proc = subprocess.Popen([exe, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "--remote-debugging-port=0",
                             "--window-size=1280,900", "about:blank"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    end = time.time() + 30
    while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
        if time.time() > end or proc.poll() is not None:
            proc.kill()
            raise RuntimeError("Chromium did not start its DevTools server")
        time.sleep(0.05)
    port = int(open(port_file).read().split()[0])
    pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
    page = next(p for p in pages if p.get("type") == "page")
    cdp = Cdp(page["webSocketDebuggerUrl"])
    cdp.call("Page.enable")
    cdp.call("Runtime.enable")
    cdp.call("Emulation.setFocusEmulationEnabled", enabled=True)
    return proc, cdp


def stop_chromium(proc, cdp):
    try:
        cdp.ws.sock.close()
    except OSError:
        pass
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", required=True, help="folder with zelvorn.html")
    ap.add_argument("--sim", required=True, help="the native zelvorn-sim")
    ap.add_argument("--work", required=True, help="scratch folder (emptied)")
    ap.add_argument("--replays", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "replays"),
                    help="the golden replays (level 1's finishes the level)")
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    suite = Suite(args)
    server = serve(args.site)
    base = f"http://127.0.0.1:{server.server_address[1]}/zelvorn.html"
    # A page of the same site without the game: its storage can be changed there with
    # no game running that writes its own files back when it is left.
    elsewhere = f"http://127.0.0.1:{server.server_address[1]}/no-game-here"
    proc, cdp = start_chromium(args.work)
    page = Page(cdp)
    try:

        def leave():
            cdp.call("Page.navigate", url=elsewhere)  # pagehide: the game writes its files
            cdp.wait("document.readyState === 'complete' && !window.Module")

        def load(query="", clear=True):
            if clear:
                leave()
                cdp.eval("localStorage.clear()")
            page.down.clear()
            cdp.call("Page.navigate", url=base + query)
            cdp.wait("window.Module && Module.zvState && Module.zvState() !== ''", 120, "the game to start")

        def intro():
            load()
            cdp.wait("Module.zvFirstFrameAt", 60, "the first frame")
            suite.figures["first intro frame (ms after navigation)"] = round(cdp.eval("Module.zvFirstFrameAt"))
            st = page.state()
            assert st["MenuState"] == 12 and st["Mode"] == 1, f"not the intro: {st}"
            time.sleep(1.5)  # the titles fade in
            page.screenshot(os.path.join(args.work, "intro.png"))
            assert cdp.eval("!document.getElementById('loading').hidden") is False, "loading panel still shown"
            assert "How to play" in cdp.eval("document.body.innerText"), "no how-to-play on the page"
        suite.check("the page loads and shows the intro", intro)

        # Skip the intro, start a game, walk up and then right.
        walk = Script(420)
        walk.hold(150, 150, "Enter")
        walk.hold(160, 160, "Enter")
        walk.hold(170, 170, "Enter")  # which levels: the campaign
        walk.hold(180, 260, "Up")
        walk.hold(261, 400, "Right")

        def walk_like_runner():
            home = tempfile.mkdtemp(prefix="home-", dir=args.work)
            native, native_rgb = suite.runner(walk, len(walk.held), home)
            load("?step")
            page.run(walk)
            assert_like_runner(page, native, native_rgb)
            page.screenshot(os.path.join(args.work, "play.png"))
        suite.check("key events skip the intro, start a game and walk, equal to the runner pixel for pixel",
                    walk_like_runner)

        def sound_like_runner():
            # The page's sound: one AudioContext, suspended until the player's first key
            # (as browsers require), then one source started per sound of the game, the
            # same waves in the same order as the runner's. Counted by the DevTools
            # protocol's WebAudio events and by the probe on AudioBufferSourceNode.start.
            trace = suite.runner_trace(walk, len(walk.held), tempfile.mkdtemp(prefix="home-", dir=args.work))
            before = [w for t in trace[:150] for w in t.get("Sounds", [])]
            sounds = [w for t in trace for w in t.get("Sounds", [])]
            assert len(sounds) >= 5, f"the walk makes too few sounds to compare: {sounds}"
            probe = cdp.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            cdp.call("WebAudio.enable")
            try:
                load("?step")
                del cdp.events[:]
                assert page.state()["SoundOn"], "the game has no sound on the page"
                page.run(walk, 0, 149)  # the intro: no key yet
                assert cdp.eval("Module.zvAudio.state") == "suspended", "sound runs before the player's first gesture"
                assert cdp.eval("zvProbe.waves") == before
                page.run(walk, 150)
                cdp.wait("Module.zvAudio.state === 'running'", 10, "the sound to start after the first key")
                # The waves are made when the game first needs them, each once.
                assert cdp.eval("Module.zvWaves.filter(Boolean).length") == 8, "the eight waves are not decoded"
                waves = cdp.eval("zvProbe.waves")
                assert waves == sounds, f"sources started for waves {waves}, the runner's sounds {sounds}"
                cdp.call("Runtime.evaluate", expression="0")  # takes in the events sent meanwhile
                made = sum(1 for e in cdp.events if e["method"] == "WebAudio.audioNodeCreated"
                           and e["params"]["node"]["nodeType"] == "AudioBufferSource")
                states = [e["params"]["context"]["contextState"] for e in cdp.events
                          if e["method"] == "WebAudio.contextChanged"]
                music = len(cdp.eval("zvProbe.music"))
                assert made == len(sounds) + music, \
                    f"DevTools saw {made} sources made, the runner {len(sounds)} sounds and {music} tracks"
                assert states and states[-1] == "running", f"context states seen: {states}"
                suite.figures["sounds started in the walk"] = len(waves)
            finally:
                cdp.call("WebAudio.disable")
                cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=probe["identifier"])
        suite.check("sound waits for the first key, then one source per sound event, as the runner's",
                    sound_like_runner)

        def music_follows_screen():
            # The music: silent until the first key (the context is suspended till then),
            # then the screen's track, one source at a time, changing with the screen
            # (intro 0, main menu 1, play in level 1's garden 4) and dimmed in a pause.
            def until_track(track, what):
                end = time.time() + 20
                while cdp.eval("Module.zvMusic.track") != track:
                    if time.time() > end:
                        raise AssertionError(f"{what}: track {cdp.eval('Module.zvMusic.track')}, not {track}")
                    cdp.eval("Module.zvStep(1, 1)")  # the screen stays; the director waits for the fade
                    time.sleep(0.03)
            load("?step")
            page.run(walk, 0, 140)
            assert cdp.eval("Module.zvAudio.state") == "suspended", "music sounds before the player's first gesture"
            until_track(0, "the intro")
            page.run(walk, 141, 151)  # Enter: the main menu, and the browser lets the sound start
            cdp.wait("Module.zvAudio.state === 'running'", 10, "the sound to start after the first key")
            until_track(1, "the main menu")
            page.run(walk, 152, 175)  # Enter: a new game, Enter: the campaign
            until_track(4, "play in the garden")
            full = cdp.eval("Module.zvMusic.master.gain.value")
            assert full > 0.3, f"the music's volume {full}"
            page.key("Esc", True)
            page.key("Esc", False)
            cdp.eval("Module.zvStep(20, 1)")
            dimmed = cdp.eval("Module.zvMusic.master.gain.value")
            assert 0.25 * full < dimmed < 0.5 * full, f"paused: the music at {dimmed} of {full}"
            assert cdp.eval("Module.zvMusic.track") == 4, "a pause changed the track"
            # A window without the focus pauses the music where it is; the focus resumes it.
            cdp.eval("window.dispatchEvent(new FocusEvent('blur'))")
            assert cdp.eval("Module.zvMusic.pausedAt >= 0 && !Module.zvMusic.source"), "the music goes on without focus"
            cdp.eval("window.dispatchEvent(new FocusEvent('focus'))")
            assert cdp.eval("Module.zvMusic.pausedAt < 0 && !!Module.zvMusic.source"), "the music stays paused"
            assert cdp.eval("Module.zvMusic.track") == 4, "the focus changed the track"
            assert cdp.eval("Module.zvMusic.maxLive") == 1, "more than one music source at once"
            started = cdp.eval("Module.zvMusic.started")
            assert started == [0, 1, 4], f"tracks started: {started}"
            suite.figures["music tracks decoded in the browser"] = len(started)
            # The tracks are files of their own, asked for only once the first frame was shown.
            early = cdp.eval("performance.getEntriesByType('resource').filter((e) => e.name.includes('/music/'))"
                             ".filter((e) => e.startTime < Module.zvFirstFrameAt).map((e) => e.name)")
            assert early == [], f"music fetched before the first frame: {early}"
            fetched = cdp.eval("Module.zvMusicFiles.state.map((s, k) => s === 2 ? k : -1).filter((k) => k >= 0)")
            assert {0, 1, 4} <= set(fetched), f"tracks fetched: {fetched}"
        suite.check("music waits for the first key, then follows the screen with one source at a time",
                    music_follows_screen)

        def music_unreachable():
            # With every music file refused the game starts and plays, silent, and the
            # page says why in its console.
            cdp.call("Network.enable")
            cdp.call("Network.setBlockedURLs", urls=["*/music/*"])
            try:
                del cdp.events[:]
                load("?step")
                page.run(walk, 0, 175)  # the intro, the main menu, a new game
                cdp.wait("Module.zvMusicFiles.state[4] === 3", 20, "the garden's file to be refused")
                page.run(walk, 176, 260)
                st = page.state()
                assert st["Mode"] == 2 and st["LevelNo"] == 1, f"no game under way: {st}"
                assert cdp.eval("Module.zvMusic.track") == -1 and not cdp.eval("Module.zvMusic.started"), \
                    "a track plays without its file"
                cdp.call("Runtime.evaluate", expression="0")
                warned = [e for e in cdp.events if e["method"] == "Runtime.consoleAPICalled" and
                          any("could not be fetched" in str(a.get("value", "")) for a in e["params"]["args"])]
                assert warned, "the page did not say why the music is silent"
                thrown = [e for e in cdp.events if e["method"] == "Runtime.exceptionThrown"]
                assert not thrown, f"exceptions: {thrown[:1]}"
            finally:
                cdp.call("Network.setBlockedURLs", urls=[])
                cdp.call("Network.disable")
        suite.check("with the music files unreachable the game starts and plays, silent",
                    music_unreachable)

        def full_screen():
            probe = cdp.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            try:
                load("?step")
                page.run(walk, 0, 165)  # the intro skipped, a game begun, no key held

                def probe_of():
                    return cdp.eval("zvProbe")
                in_browser = "!!document.fullscreenElement"
                assert probe_of()["fullscreenRequests"] == 0, "full screen asked for before any key or click"
                assert not page.state()["FullScreen"]

                def toggle(how):
                    if how == "F8":
                        page.key("F8", True)
                        page.key("F8", False)
                    elif how == "Alt+Enter":
                        page.key("Alt", True)
                        page.key("Enter", True)
                        page.key("Enter", False)
                        page.key("Alt", False)
                    else:  # the page's button, clicked
                        x, y = cdp.eval("""(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();
                                                    return [r.x + r.width / 2, r.y + r.height / 2]; })()""")
                        for kind in ("mousePressed", "mouseReleased"):
                            cdp.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
                    cdp.eval("Module.zvStep(1, 1)")

                toggle("F8")
                cdp.wait(in_browser, 5, "full screen after F8")
                assert page.state()["FullScreen"] and probe_of()["fullscreenRequests"] == 1
                # The browser leaves full screen by itself (the player's Esc): the game follows.
                cdp.eval("document.exitFullscreen()")
                cdp.wait("!document.fullscreenElement && !JSON.parse(Module.zvState()).FullScreen", 5,
                         "the game to follow the browser out of full screen")
                toggle("button")
                cdp.wait(in_browser, 5, "full screen after the page's button")
                assert page.state()["FullScreen"] and probe_of()["fullscreenRequests"] == 2
                toggle("Alt+Enter")
                cdp.wait("!" + in_browser, 5, "the window back after Alt+Enter")
                assert not page.state()["FullScreen"]
                cdp.wait("zvProbe.fullscreenChanges === 4", 5, "the browser's four full-screen changes")
                assert probe_of()["fullscreenRequests"] == 2, probe_of()
            finally:
                cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=probe["identifier"])
        suite.check("full screen: F8, the page's button and Alt+Enter ask the browser; the game follows it out",
                    full_screen)

        def alt_enter_pauses_play():
            # Alt is the bomb key and Alt+Enter the display switch: in play the chord
            # pauses at once (the main menu over the game), so the bomb its Alt laid waits
            # with the game; the first time a note points to F8. Alt alone plays on.
            load("?step")
            page.run(walk)  # the walk eats the dots that two bombs cost
            st = page.state()
            assert st["Mode"] == 2 and st["Dots"] >= 4, f"not in play with dots for two bombs: {st}"
            lives, dots = st["Lives"], st["Dots"]
            page.key("Alt", True)
            cdp.eval("Module.zvStep(1, 1)")
            assert page.state()["Dots"] < dots, "Alt laid no bomb"
            page.key("Enter", True)
            cdp.eval("Module.zvStep(1, 1)")
            cdp.wait("JSON.parse(Module.zvState()).FullScreen", 5, "full screen after Alt+Enter")
            st = page.state()
            assert st["Mode"] == 1 and st["MenuState"] == 0 and st["CanResume"], f"not paused: {st}"
            assert st["Note"] == "Paused: F8 switches the display without a bomb", st["Note"]
            page.key("Enter", False)
            page.key("Alt", False)
            cdp.eval("Module.zvStep(200, 1)")  # far longer than a fuse
            st = page.state()
            assert st["Mode"] == 1 and st["Lives"] == lives, f"the bomb went off: {st}"
            # Back in play (the browser's window first, so that Esc reaches the page): Alt
            # alone lays a bomb and play goes on.
            cdp.eval("document.exitFullscreen()")
            cdp.wait("!document.fullscreenElement && !JSON.parse(Module.zvState()).FullScreen", 5,
                     "the game to follow the browser out of full screen")
            page.key("Esc", True)
            page.key("Esc", False)
            cdp.eval("Module.zvStep(60, 1)")
            st = page.state()
            assert st["Mode"] == 2, f"Esc did not resume: {st}"
            dots = st["Dots"]
            page.key("Alt", True)
            cdp.eval("Module.zvStep(30, 1)")
            page.key("Alt", False)
            cdp.eval("Module.zvStep(1, 1)")
            st = page.state()
            assert st["Dots"] < dots and st["Mode"] == 2, f"Alt alone: {st}"
        suite.check("Alt+Enter in play switches the display and pauses before its bomb can hurt; Alt alone plays on",
                    alt_enter_pauses_play)

        def name_lands_in_table():
            game, end, home = scripted_game_over(suite, "wasm")
            native, native_rgb = suite.runner(game, end, home)
            assert native["Modal"] == "top10" and native["Scores"][0]["Name"] == "wasm", \
                f"the runner did not enter the name: {native['Modal']}, {native['Scores'][:2]}"
            load("?step")
            page.run(game)
            assert_like_runner(page, native, native_rgb)
            st = page.state()
            page.screenshot(os.path.join(args.work, "top10.png"))
            suite.figures["score entered"] = st["Scores"][0]["Score"]
        suite.check("a game played to its end: a name typed through key events lands in the table",
                    name_lands_in_table)

        def pad_closes_top10():
            assert page.state()["Modal"] == "top10", "the top-ten window is not open"
            cdp.eval("""(() => {
                const button = (p) => ({pressed: p, touched: p, value: p ? 1 : 0});
                window.zvPadStart = true;
                navigator.getGamepads = () => [{
                    id: 'virtual pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                    timestamp: performance.now(), axes: [0, 0, 0, 0],
                    buttons: Array.from({length: 17}, (_, i) => button(i === 9 && window.zvPadStart)),
                }];
            })()""")
            cdp.wait("JSON.parse(Module.zvState()).Modal === 'none'", 5, "the top-ten window to close")
            cdp.eval("window.zvPadStart = false")
            time.sleep(0.2)
            cdp.eval("navigator.getGamepads = () => []")
        suite.check("a virtual gamepad's Start closes the top-ten window", pad_closes_top10)

        def table_survives_reload():
            before = page.state()["Scores"]
            assert before[0]["Name"] == "wasm", "no entry to keep"
            # A mark on the old page: the wait below cannot be answered by it.
            cdp.eval("window.zvBeforeReload = true")
            cdp.call("Page.reload")
            cdp.wait("!window.zvBeforeReload && window.Module && Module.zvState && Module.zvState() !== ''", 120,
                     "the game to start again")
            after = page.state()["Scores"]
            assert after == before, f"table after the reload: {after[:2]}"
            stored = cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:')).sort()")
            assert "zelvorn:scores.sav" in stored, f"stored: {stored}"
            # The table's lock file is made again when needed: the storage keeps none.
            assert not [k for k in stored if k.endswith(".lock")], f"stored: {stored}"
        suite.check("the table survives a reload", table_survives_reload)

        def damaged_file():
            leave()
            cdp.eval("localStorage.setItem('zelvorn:scores.sav', btoa('not a score table'))")
            load("", clear=False)
            cdp.wait("!document.getElementById('message').hidden", 10, "the page's message")
            text = cdp.eval("document.getElementById('message-text').textContent")
            assert "scores.sav" in text, f"message: {text}"
            # As on the desktop, the table written before (kept as scores.sav.bak when
            # the page last wrote it) takes its place.
            st = page.state()
            assert "backup" in text and st["Scores"][0]["Name"] == "wasm", \
                f"the backup was not taken: {text}; {st['Scores'][:1]}"
            leave()
            stored = cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:')).sort()")
            assert any(k.startswith("zelvorn:scores.sav.bad") for k in stored), f"stored: {stored}"
        suite.check("a damaged stored table is named, moved aside and its backup taken", damaged_file)

        def saved_game_survives_reload():
            # Level 1 finished with the input of its golden replay, fed through the page's
            # key events from the intro on; F2 on the level summary writes save.lvl.
            game = game_from_menu(replay_input(os.path.join(args.replays, "L01.replay")), 60)
            total = len(game.held)
            trace = suite.runner_trace(game, total, tempfile.mkdtemp(prefix="home-", dir=args.work))
            done = next((i for i, t in enumerate(trace) if t.get("MenuState") == 15), None)
            assert done is not None, "the replay's input did not finish level 1 from the menu"
            end = done + 40
            game.held, game.lag = game.held[:end], game.lag[:end]
            for f in range(done + 1, end):
                game.held[f] = set()
            game.hold(done + 10, done + 10, "F2")
            home = tempfile.mkdtemp(prefix="home-", dir=args.work)
            native, native_rgb = suite.runner(game, end, home)
            saved = open(os.path.join(home, "save.lvl"), "rb").read()
            load("?step")
            page.run(game)
            assert_like_runner(page, native, native_rgb)
            stored = cdp.eval("localStorage.getItem('zelvorn:save.lvl')")
            assert stored and base64.b64decode(stored) == saved, "save.lvl in the browser's storage is not the runner's"

            cdp.call("Page.reload")
            time.sleep(0.3)
            page.down.clear()
            cdp.wait("window.Module && Module.zvState && Module.zvState() !== ''", 120, "the game to start again")
            # Skip the intro; the main menu's Continue entry is there only with a saved game.
            resume = Script(300)
            resume.hold(150, 150, "Enter")
            resume.hold(160, 160, "Down")
            resume.hold(170, 170, "Enter")
            resume.hold(200, 260, "Down")
            native, native_rgb = suite.runner(resume, 300, home)
            assert native["Mode"] == 2 and native["LevelNo"] == 2, \
                f"the runner did not resume at level 2: mode {native['Mode']}, level {native['LevelNo']}"
            page.run(resume)
            assert_like_runner(page, native, native_rgb)
            page.screenshot(os.path.join(args.work, "resumed.png"))
        suite.check("a saved game survives a reload: Continue resumes it as in the runner", saved_game_survives_reload)

        def storage_refused():
            script = cdp.call("Page.addScriptToEvaluateOnNewDocument", source="""
                Object.defineProperty(window, 'localStorage', {get() {
                    throw new DOMException('Access is denied for this document.', 'SecurityError'); }});""")
            try:
                load("", clear=False)
                cdp.wait("Module.zvFirstFrameAt", 30, "the first frame")
                assert cdp.eval("!document.getElementById('storage').hidden"), "no message about storage"
                text = cdp.eval("document.getElementById('storage').textContent")
                assert "lost" in text, text
            finally:
                cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
        suite.check("where storage is refused the page says so and the game still runs", storage_refused)

        def edited_level_survives_reload():
            # F4 on the main menu: the editor; an entrance painted at (1, 1), Ctrl+S saves.
            load()
            edit = Script(230)
            edit.hold(150, 150, "Enter")
            edit.hold(170, 170, "F4")
            edit.hold(180, 180, "E")
            edit.hold(190, 190, "Space")
            edit.hold(200, 206, "Ctrl")
            edit.hold(203, 203, "S")
            page.run(edit)
            leave()
            stored = cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:levels/')).sort()")
            assert stored == ["zelvorn:levels/My levels/L01.lvl", "zelvorn:levels/My levels/set.txt"], f"stored: {stored}"
            # After a reload New game asks which levels: the set made is played.
            load(clear=False)
            play = Script(220)  # the level has no key: it is won soon after it starts
            play.hold(150, 150, "Enter")
            play.hold(170, 170, "Enter")
            play.hold(190, 190, "Down")
            play.hold(210, 210, "Enter")
            page.run(play, 0, 200)
            st = page.state()
            assert st["Mode"] == 1, f"New game did not ask which levels: {st['Mode']}, {st['MenuState']}"
            page.run(play, 201)
            st = page.state()
            assert st["Mode"] == 2, f"not in play: {st['Mode']}, {st['MenuState']}, {st.get('Notes', st.get('Note'))}"
            assert (st["Hero"]["X"], st["Hero"]["Y"]) == (48, 48), f"not the edited level: {st['Hero']}"
            # Won, the set's game is kept beside its own table and stays in the storage: a
            # file not read back at the next start would be dropped when the page is left again.
            cdp.eval("Module.zvStep(300, 1)")
            st = page.state()
            assert st["Mode"] != 2, f"the set's level was not won: {st['Mode']}, {st['MenuState']}"
            kept = "zelvorn:levels/My levels/replays/000001.replay"
            # A shipped set's games are kept in sets/NAME/replays/ of the player's folder;
            # a name that would leave its folder is never read back.
            shipped = "zelvorn:sets/Workshop/replays/000001.replay"
            for again in (False, True):
                if again:
                    cdp.eval(f"localStorage.setItem('{shipped}', localStorage.getItem('{kept}'))")
                    cdp.eval(f"localStorage.setItem('zelvorn:sets/../x.replay', localStorage.getItem('{kept}'))")
                    load(clear=False)
                leave()
                stored = cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:')).sort()")
                assert kept in stored, f"stored (after {'a' if again else 'no'} reload): {stored}"
            assert shipped in stored, f"stored: {stored}"
            assert "zelvorn:sets/../x.replay" not in stored and "zelvorn:x.replay" not in stored, f"stored: {stored}"
        suite.check("a level made in the browser's editor is kept in its storage and played from it after a reload",
                    edited_level_survives_reload)

        def full_storage_lets_old_games_go():
            # The set's game of the check before, and an older copy of it: with the storage
            # full when the next game ends, the oldest goes to make room for the new one.
            kept = "zelvorn:levels/My levels/replays/"
            cdp.eval(f"localStorage.setItem('{kept}000000.replay', localStorage.getItem('{kept}000001.replay'))")
            load("?step", clear=False)
            play = Script(560)
            play.hold(150, 150, "Enter")
            play.hold(170, 170, "Enter")
            play.hold(190, 190, "Down")
            play.hold(210, 210, "Enter")
            try:
                page.run(play, 0, 230)
                assert page.state()["Mode"] == 2, "not in play"
                cdp.eval("""(() => {
                    let i = 0;
                    for (const size of [1 << 20, 1 << 16, 1 << 10, 16, 1])
                        try { for (;;) localStorage.setItem('filler:' + i++, 'x'.repeat(size)); } catch (e) {}
                })()""")
                page.run(play, 231)
                assert page.state()["Mode"] != 2, "the set's level was not won"
                text = cdp.eval("document.getElementById('message-text').textContent")
                assert "storage was full" in text and "no top-ten entry" in text, f"message: {text}"
                stored = cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:')).sort()")
                assert kept + "000000.replay" not in stored, f"the oldest game stayed: {stored}"
                assert kept + "000002.replay" in stored, f"the new game is not kept: {stored}"
                assert "zelvorn:levels/My levels/scores.sav" in stored, f"stored: {stored}"
            finally:
                cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('filler:')).forEach(k => localStorage.removeItem(k))")
        suite.check("a full storage lets the oldest kept games go first, and says so", full_storage_lets_old_games_go)

        def no_simd():
            # A browser whose WebAssembly lacks SIMD refuses the game's module: the page
            # says why instead of failing to compile it.
            script = cdp.call("Page.addScriptToEvaluateOnNewDocument", source="""
                WebAssembly.validate = () => false;""")
            try:
                cdp.call("Page.navigate", url=base)
                cdp.wait("document.readyState === 'complete' && !document.getElementById('fatal').hidden", 30,
                         "the page's message")
                text = cdp.eval("document.getElementById('fatal-text').textContent")
                assert "SIMD" in text, text
                assert cdp.eval("document.getElementById('loading').hidden"), "the loading panel stays"
                time.sleep(1)
                assert not cdp.eval("!!(window.Module && Module.zvFirstFrameAt)"), "the game started all the same"
            finally:
                cdp.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
        suite.check("a browser without WebAssembly SIMD gets the page's message", no_simd)
    finally:
        stop_chromium(proc, cdp)
        server.shutdown()
    return suite.report(f"screenshots in {args.work}: intro.png play.png top10.png resumed.png")


if __name__ == "__main__":
    sys.exit(main())
