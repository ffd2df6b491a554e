#!/usr/bin/env python3
"""A level set shared through the browser, in a real Chromium driven through DevTools.

In one profile a level is made in the browser's editor by keys and by the mouse (its
key and exit clicked on the picture while the page shows it fitted, then stretched),
saved with Ctrl+S (kept from the browser's own save) and exported with F2: the
download is captured and read back as a zip. In a fresh profile a damaged copy is refused by name with nothing stored, the good file is
imported with F3 through the page's file chooser, and importing it again is asked
about and can be declined. The imported set is then chosen at New game and played: the
hero starts on the entrance, takes the key the mouse laid and finishes on its exit.
Prints 'N passed, N failed'; exit status 1 when any failed.
"""
import argparse
import base64
import json
import os
import shutil
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402  (the DevTools client, the page's keys, the server)

bt.KEYS.update({"F3": ("F3", "F3", 114), "K": ("KeyK", "k", 75), "X": ("KeyX", "x", 88)})



# The editor's screen 0: cell (row, col) has its top-left corner at (col * 48 - 40,
# row * 48 - 8) of the 640 x 480 picture.
def cell_centre(row, col):
    return col * 48 - 16, row * 48 + 16


class Browser:
    """One Chromium with a profile of its own, its page and its downloads."""

    def __init__(self, work, name):
        self.proc, self.cdp = bt.start_chromium(work)
        self.page = bt.Page(self.cdp)
        self.downloads = os.path.join(work, name + "-downloads")
        os.makedirs(self.downloads)
        # Downloads are the browser's to allow: asked on its own DevTools endpoint.
        profile = next(a.split("=", 1)[1] for a in self.proc.args if a.startswith("--user-data-dir="))
        port, path = open(os.path.join(profile, "DevToolsActivePort")).read().split()[:2]
        self.browser = bt.Cdp(f"ws://127.0.0.1:{port}{path}")
        self.browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads,
                          eventsEnabled=True)

    def close(self):
        try:
            self.browser.ws.sock.close()
        except OSError:
            pass
        bt.stop_chromium(self.proc, self.cdp)

    def load(self, url):
        self.page.down.clear()
        self.cdp.call("Page.navigate", url=url)
        self.cdp.wait("window.Module && Module.zvState && Module.zvState() !== ''", 120, "the game to start")

    def tap(self, name, frames=2):
        self.page.key(name, True)
        self.step(1)
        self.page.key(name, False)
        self.step(frames)

    def step(self, n):
        self.cdp.eval(f"Module.zvStep({n}, 1)")

    def state(self):
        return self.page.state()

    def click(self, sx, sy):
        """A left click on surface pixel (sx, sy), through the canvas as the page now shows it."""
        r = self.cdp.eval("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height]; })()")
        x, y = r[0] + (sx + 0.5) * r[2] / 640, r[1] + (sy + 0.5) * r[3] / 480
        self.cdp.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.step(1)
        self.cdp.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1, clickCount=1)
        self.step(1)
        self.cdp.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0, clickCount=1)
        self.step(2)
        return r

    def choose_file(self, path):
        """F3 in the editor opens the page's file chooser; `path` is chosen in it."""
        self.cdp.call("Page.setInterceptFileChooserDialog", enabled=True)
        self.cdp.events.clear()
        self.tap("F3")
        end = time.time() + 10
        while time.time() < end:
            opened = [e for e in self.cdp.events if e.get("method") == "Page.fileChooserOpened"]
            if opened:
                self.cdp.call("DOM.setFileInputFiles", files=[path], backendNodeId=opened[0]["params"]["backendNodeId"])
                return
            self.cdp.eval("1")  # events arrive with the answers
            time.sleep(0.05)
        raise TimeoutError("F3 opened no file chooser")

    def stored_sets(self):
        return self.cdp.eval("Object.keys(localStorage).filter(k => k.startsWith('zelvorn:levels/')).sort()")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", required=True, help="folder with zelvorn.html")
    ap.add_argument("--work", required=True, help="scratch folder (emptied)")
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    suite = bt.Suite(args)
    server = bt.serve(args.site)
    base = f"http://127.0.0.1:{server.server_address[1]}/zelvorn.html?step"
    exported = {}
    try:
        maker = Browser(args.work, "maker")
        try:
            def make_and_export():
                maker.load(base)
                maker.step(150)
                maker.tap("Enter", 20)  # past the intro
                maker.tap("F4", 5)
                st = maker.state()
                assert st["Mode"] == 3, f"F4 did not open the editor: {st}"
                # The entrance by keys on the cursor's cell (1, 1).
                maker.tap("E")
                maker.tap("Space")
                # The key by the mouse while the page fits the picture to its room, the
                # exit after F9 has stretched it to the whole room.
                maker.tap("K")
                fitted = maker.click(*cell_centre(1, 3))
                maker.tap("F9")
                maker.tap("X")
                stretched = maker.click(*cell_centre(1, 5))
                assert abs(fitted[2] / fitted[3] - 4 / 3) < 0.01, f"not fitted: {fitted}"
                assert abs(stretched[2] / stretched[3] - 4 / 3) > 0.05, f"not stretched: {stretched}"
                maker.page.screenshot(os.path.join(args.work, "editor.png"))
                # Ctrl+S saves the level: the page keeps the browser from saving itself.
                maker.cdp.eval("window.addEventListener('keydown', (e) => {"
                               " if (e.code === 'KeyS' && e.ctrlKey) window.zvCtrlS = e.defaultPrevented; })")
                maker.page.key("Ctrl", True)
                maker.tap("S")
                maker.page.key("Ctrl", False)
                maker.step(1)
                assert maker.cdp.eval("window.zvCtrlS") is True, "Ctrl+S was left to the browser"

                assert maker.stored_sets() == ["zelvorn:levels/My levels/L01.lvl", "zelvorn:levels/My levels/set.txt"], \
                    maker.stored_sets()
                maker.tap("F2")
                assert maker.state()["Note"] == "Exported My levels.zip", maker.state()["Note"]
                path = os.path.join(maker.downloads, "My levels.zip")
                end = time.time() + 20
                while not os.path.exists(path) and time.time() < end:
                    time.sleep(0.1)
                assert os.path.exists(path), f"no download: {os.listdir(maker.downloads)}"
                # Any zip tool reads it: the set's folder, as the game keeps it.
                with zipfile.ZipFile(path) as z:
                    assert z.testzip() is None
                    assert z.namelist() == ["My levels/set.txt", "My levels/L01.lvl"], z.namelist()
                    stored = json.loads(maker.cdp.eval(
                        "JSON.stringify(localStorage.getItem('zelvorn:levels/My levels/L01.lvl'))"))
                    assert z.read("My levels/L01.lvl") == base64.b64decode(stored), "the level exported is not the one saved"
                exported["path"] = path
            suite.check("a level made by keys and the mouse in the browser's editor is saved and exported as a "
                        "download", make_and_export)
        finally:
            maker.close()

        player = Browser(args.work, "player")
        try:
            def damaged_is_refused():
                assert "path" in exported, "nothing was exported"
                data = bytearray(open(exported["path"], "rb").read())
                data[len(data) // 2] ^= 0x5A
                bad = os.path.join(args.work, "damaged set.zip")
                open(bad, "wb").write(data)
                player.load(base)
                assert player.stored_sets() == [], "the fresh profile has sets already"
                player.step(150)
                player.tap("Enter", 20)
                player.tap("F4", 5)
                player.choose_file(bad)
                player.cdp.wait("!document.getElementById('message').hidden", 10, "the page's message")
                text = player.cdp.eval("document.getElementById('message-text').textContent")
                assert text.startswith("damaged set.zip: My levels/L01.lvl: "), text
                player.cdp.eval("document.getElementById('message-close').click()")
                assert player.state()["Note"] == "Not imported"
                assert player.stored_sets() == [], player.stored_sets()
            suite.check("in a fresh profile a damaged set is refused by its name and nothing is stored",
                        damaged_is_refused)

            def import_and_play():
                assert "path" in exported, "nothing was exported"
                player.choose_file(exported["path"])
                player.cdp.wait("JSON.parse(Module.zvState()).Note.startsWith('Imported')", 10, "the import")
                assert player.state()["Note"] == "Imported My levels: 1 level, offered at New game", player.state()["Note"]
                assert player.stored_sets() == ["zelvorn:levels/My levels/L01.lvl", "zelvorn:levels/My levels/set.txt"], \
                    player.stored_sets()
                # Again: the set is here, so the player is asked; Esc keeps it.
                player.choose_file(exported["path"])
                player.cdp.wait("JSON.parse(Module.zvState()).ImportAsked", 10, "the question")
                player.step(1)
                player.page.screenshot(os.path.join(args.work, "replace-question.png"))
                player.tap("Esc")
                assert player.state()["Note"] == "Not imported: the set here stays as it was", player.state()["Note"]
                assert player.state()["Mode"] == 3
                # Out of the editor: New game asks which levels; the imported set is played.
                player.tap("Esc", 5)
                assert player.state()["Mode"] == 1
                for key in ("Enter", "Down", "Enter"):
                    player.tap(key, 10)
                st = player.state()
                assert st["Mode"] == 2, f"not in play: {st['Mode']}, {st['MenuState']}, {st['Note']}"
                assert (st["Hero"]["X"], st["Hero"]["Y"]) == (48, 48), f"not on the entrance: {st['Hero']}"
                assert st["KeysLeft"] == 1, f"keys: {st['KeysLeft']}"
                # Right along row 1: the key the mouse laid at (1, 3), then its exit at (1, 5).
                player.page.key("Right", True)
                for _ in range(60):
                    player.step(2)
                    st = player.state()
                    if st["Mode"] != 2:
                        break
                player.page.key("Right", False)
                assert st["KeysLeft"] == 0, f"the key was not on the hero's way: {st}"
                assert st["Mode"] == 1, f"the level did not end on its exit: {st['Mode']}, hero {st['Hero']}"
                player.page.screenshot(os.path.join(args.work, "played.png"))
            suite.check("imported through the page's file chooser, asked about when imported again, and played "
                        "from New game", import_and_play)
        finally:
            player.close()
    finally:
        server.shutdown()
    return suite.report(f"screenshots in {args.work}: editor.png replace-question.png played.png")


if __name__ == "__main__":
    sys.exit(main())
