#!/usr/bin/env python3
"""The browser journey's figures (not a test): the bytes of a first and a repeat visit of
/play, the time from navigation to the first intro frame with the network held to
10 Mbit/s, and the frames from a touch to the first frame that shows it.

A visit's bytes are counted on the wire, by a relay between Chromium and the server
(so the service worker's own fetches count as well as the page's), twice: up to the
first intro frame, and for the whole visit once every music file has arrived too (the
music is fetched only after the first frame: the track needed first, the others while
the page is idle).

A fresh zelvorn-server (SQLite, --web-root the built site, a free port of 127.0.0.1)
serves the page to headless Chromium through the DevTools protocol; each figure is the
median of --runs runs, each in a fresh browser profile (an empty cache).
  bench/web_journey.py --site build-web/site --server build/server/zelvorn-server --sim build/tools/sim/zelvorn-sim
"""
import argparse
import os
import socket
import socketserver
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import Page, start_chromium, stop_chromium  # noqa: E402
from journey_test import start_server  # noqa: E402

# Counts the bytes of every response as it finishes, and each frame the game presents
# with the hero's place then.
PROBE = """
    window.zvFrames = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
      const r = put.apply(this, a);
      if (window.zvWatchHero && window.Module && Module.zvState) {
        const st = JSON.parse(Module.zvState());
        zvFrames.push([performance.now(), st.Hero ? st.Hero.X + ',' + st.Hero.Y : null]);
      }
      return r;
    };"""


class Relay(socketserver.ThreadingTCPServer):
    """Passes connections on to the server and counts the bytes that come back."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, upstream_port):
        self.upstream = upstream_port
        self.received = 0
        self.arrivals = []  # (time.time(), bytes received by then)
        self.lock = threading.Lock()

        relay = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                up = socket.create_connection(("127.0.0.1", relay.upstream))

                def pipe(src, dst, count):
                    try:
                        while True:
                            b = src.recv(65536)
                            if not b:
                                break
                            if count:
                                with relay.lock:
                                    relay.received += len(b)
                                    relay.arrivals.append((time.time(), relay.received))
                            dst.sendall(b)
                    except OSError:
                        pass
                    for sock in (src, dst):
                        try:
                            sock.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                t = threading.Thread(target=pipe, args=(self.request, up, False), daemon=True)
                t.start()
                pipe(up, self.request, True)
                t.join()
                up.close()
        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def take(self):
        with self.lock:
            n, self.received = self.received, 0
            self.arrivals = []
        return n

    def received_by(self, at):
        """The bytes received up to the time `at` (time.time())."""
        with self.lock:
            return max([n for t, n in self.arrivals if t <= at], default=0)


def visit_bytes(cdp, url, throttle, relay):
    cdp.call("Network.enable")
    if throttle:
        cdp.call("Network.emulateNetworkConditions", offline=False, latency=20,
                 downloadThroughput=10e6 / 8, uploadThroughput=10e6 / 8)
    del cdp.events[:]
    relay.take()
    cdp.call("Page.navigate", url=url)
    cdp.wait("window.Module && Module.zvFirstFrameAt", 120, "the first frame")
    first_frame = cdp.eval("Module.zvFirstFrameAt")  # from the navigation's start
    at_first_frame = relay.received_by(cdp.eval("performance.timeOrigin + Module.zvFirstFrameAt") / 1000)
    cdp.wait("Module.zvMusicFiles && Module.zvMusicFiles.urls.every((_, k) => Module.zvMusicFiles.state[k] === 2)",
             120, "every music file")
    time.sleep(1.0)  # the service worker's own fetches
    total = relay.take()
    cdp.call("Runtime.evaluate", expression="0")
    urls = {e["params"]["requestId"]: e["params"]["response"]["url"] for e in cdp.events
            if e["method"] == "Network.responseReceived"}
    done = [(urls.get(e["params"]["requestId"], "?"), e["params"]["encodedDataLength"]) for e in cdp.events
            if e["method"] == "Network.loadingFinished"]
    # The page's own view (DevTools: what the service worker fetched for it is not there).
    if os.environ.get("ZELVORN_BENCH_VERBOSE"):
        for u, n in done:
            print(f"  {n:>9} {u}")
        print(f"  {sum(n for _, n in done):>9} seen by the page, {total} on the wire")
    cdp.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    cdp.call("Network.disable")
    return at_first_frame, total, first_frame


def touch_latency(cdp, base):
    """Frames from a touch on the pad to the first presented frame where the hero moved."""
    cdp.call("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=2, mobile=True)
    cdp.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    cdp.call("Page.navigate", url=base + "/play/")
    cdp.wait("window.Module && Module.zvFirstFrameAt", 120, "the first frame")
    page = Page(cdp)
    for _ in range(60):  # past the intro, a new game
        if cdp.eval("JSON.parse(Module.zvState()).Mode") == 2:
            break
        page.key("Enter", True)
        time.sleep(0.1)  # held over a frame, as a finger would
        page.key("Enter", False)
        time.sleep(0.5)
    st = cdp.eval("Module.zvState()")
    assert '"Mode":2' in st, st[:300]
    time.sleep(1.0)
    r = cdp.eval("(() => { const r = document.querySelector('#pad').getBoundingClientRect();"
                 " return [r.left + r.width / 2, r.top + r.height / 2, r.width / 2]; })()")
    # Each way in turn: those the corridor lets the hero go count.
    results = []
    for dx, dy in ((0, -0.7), (0.7, 0), (0, 0.7), (-0.7, 0)):
        cdp.eval("zvFrames = []; window.zvWatchHero = true; window.zvTouchAt = 0;"
                 "document.getElementById('pad').addEventListener('pointerdown',"
                 " () => { zvTouchAt = performance.now(); }, {once: true, capture: true})")
        time.sleep(0.2)
        cdp.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": r[0] + dx * r[2], "y": r[1] + dy * r[2], "id": 1}])
        time.sleep(0.5)
        cdp.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        frames = cdp.eval("zvFrames")
        at = cdp.eval("zvTouchAt")
        cdp.eval("window.zvWatchHero = false")
        before = [x for t, x in frames if t < at]
        after = [x for t, x in frames if t >= at]
        if not before or not after:
            continue
        moved = next((i for i, x in enumerate(after) if x != before[-1]), None)
        if moved is not None:
            results.append(moved + 1)
        time.sleep(0.3)
    return min(results) if results else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--server", required=True)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="journey-bench-")
    server, base = start_server(args.server, work, args.site, "--rate", "0")
    relay = Relay(int(base.rsplit(":", 1)[1]))
    relayed = f"http://127.0.0.1:{relay.server_address[1]}"
    figures = {"first visit, up to the first intro frame (bytes)": [], "first visit with all its music (bytes)": [],
               "repeat visit, up to the first intro frame (bytes)": [], "repeat visit with all its music (bytes)": [],
               "first intro frame at 10 Mbit/s (ms)": [], "touch to the first frame that shows it (frames)": []}
    try:
        for _ in range(args.runs):
            proc, cdp = start_chromium(work)
            try:
                cdp.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
                for visit in ("first", "repeat"):
                    early, total, _ = visit_bytes(cdp, relayed + "/play/", False, relay)
                    figures[f"{visit} visit, up to the first intro frame (bytes)"].append(early)
                    figures[f"{visit} visit with all its music (bytes)"].append(total)
            finally:
                stop_chromium(proc, cdp)
            proc, cdp = start_chromium(work)
            try:
                _, _, ms = visit_bytes(cdp, relayed + "/play/", True, relay)
                figures["first intro frame at 10 Mbit/s (ms)"].append(round(ms))
                cdp.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
                frames = touch_latency(cdp, base)
                if frames is not None:
                    figures["touch to the first frame that shows it (frames)"].append(frames)
            finally:
                stop_chromium(proc, cdp)
    finally:
        server.terminate()
        server.wait(30)
    for k, v in figures.items():
        print(f"{k}: median {statistics.median(v) if v else 'n/a'} of {v}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
