#!/usr/bin/env python3
"""zelvorn-server stopped with SIGTERM in the middle of a load: every result it
answered 200 to is in the database afterwards, and it exits cleanly.
Usage: sigterm_test.py SERVER MASK K0 sqlite|postgres"""
import os, re, signal, subprocess, sys, tempfile, threading, time, urllib.request, urllib.error

server, mask, k0, kind = sys.argv[1], int(sys.argv[2], 0), int(sys.argv[3], 0), sys.argv[4]


def scramble(text: bytes) -> str:
    # The game's scrambling, written again from its description: two check bytes in
    # front, each byte XOR-ed with the plain byte before it.
    c1 = sum(text) & 255
    c2 = sum(b ^ mask for b in text) & 255
    out, k = [], k0
    for b in bytes([c1, c2]) + text:
        out.append("%03d" % (k ^ b))
        k = b
    return "".join(out)


def main():
    if kind == "postgres":
        database = os.environ.get("ZELVORN_TEST_PG")
        if not database:
            print("SKIPPED: ZELVORN_TEST_PG is not set", file=sys.stderr)
            return 77
    else:
        tmp = tempfile.mkdtemp(prefix="zelvorn-sigterm-")
        database = os.path.join(tmp, "scores.db")
    proc = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--database", database, "--rate", "0"],
                            stderr=subprocess.PIPE, text=True)
    port = None
    while port is None:
        line = proc.stderr.readline()
        if not line:
            print("the server did not start", file=sys.stderr)
            return 1
        m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
        if m:
            port = int(m.group(1))
    log = []
    threading.Thread(target=lambda: log.extend(proc.stderr), daemon=True).start()

    answered, lock, stop = set(), threading.Lock(), threading.Event()

    def client(n):
        i = 0
        while not stop.is_set():
            name = "c%d-%d" % (n, i)
            i += 1
            url = "http://127.0.0.1:%d/cgi-bin/gameres.pl?e=%s" % (port, scramble(b"%d\t0\t%s\tzel\texe" % (i, name.encode())))
            try:
                with urllib.request.urlopen(url, timeout=10) as r:
                    if r.status == 200:
                        with lock:
                            answered.add(name)
            except (urllib.error.URLError, ConnectionError, OSError):
                pass  # refused or cut off after the stop: not answered, nothing promised

    threads = [threading.Thread(target=client, args=(n,)) for n in range(16)]
    for t in threads:
        t.start()
    time.sleep(1.5)
    proc.send_signal(signal.SIGTERM)
    code = proc.wait(timeout=30)
    stop.set()
    for t in threads:
        t.join()
    if code != 0:
        print("the server exited with %d" % code, file=sys.stderr)
        return 1
    listed = subprocess.run([server, "admin", "--database", database, "list", "100000000"],
                            capture_output=True, text=True, check=True).stdout
    stored = {line.split("\t")[3] for line in listed.splitlines()}
    lost = answered - stored
    print("answered 200: %d, stored: %d, lost: %d" % (len(answered), len(stored), len(lost)))
    if not answered:
        print("no request was answered before the stop", file=sys.stderr)
        return 1
    if lost:
        print("lost after 200: %s" % sorted(lost)[:10], file=sys.stderr)
        return 1
    if not any("stopped" in l for l in log):
        print("no clean stop in the log", file=sys.stderr)
        return 1
    return 0


sys.exit(main())
