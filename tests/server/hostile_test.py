#!/usr/bin/env python3
"""zelvorn-server against hostile clients, over real sockets on 127.0.0.1: request
smuggling, pipelining, idle and slowloris connections, header floods, the connection
caps, stopping with SIGTERM while slow clients hold connections, a second instance on
a taken port. Every case is bounded in connections, bytes and seconds.
With postgres (under tests/server/with_postgres.sh): the cluster restarted, locked and
stopped under a running server. Usage: hostile_test.py SERVER sqlite|postgres MASK K0
With bench instead of sqlite: the figures of other clients' answers while idle and
slowloris connections are open (p50 and p99, beside the same with none open in the
same run); the test itself only asks that every one is answered."""
import os, re, resource, select, shlex, shutil, signal, socket, sqlite3, subprocess, sys, tempfile, threading, time

SERVER = sys.argv[1]
KIND = sys.argv[2] if len(sys.argv) > 2 else "sqlite"
TIMEOUT = 2  # --timeout and --keep-alive given to the server: short, so the deadlines show quickly
ANSWER_DEADLINE = 15.0  # only a hang takes this long: how fast answers come is the benchmark's figure
failures = []
figures = []  # (label, the answers' times in ms) of other clients' requests


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Server:
    def __init__(self, *extra, database=None, env=None):
        self.tmp = tempfile.mkdtemp(prefix="zelvorn-hostile-")
        self.database = database or (os.environ["ZELVORN_TEST_PG"] if KIND == "postgres" else
                                     os.path.join(self.tmp, "scores.db"))
        args = [SERVER, "--listen", "127.0.0.1:0", "--database", self.database, "--timeout", str(TIMEOUT),
                "--keep-alive", str(TIMEOUT), "--rate", "0"] + list(extra)
        self.proc = subprocess.Popen(args, stderr=subprocess.PIPE, text=True, env=env)
        self.port = None
        while self.port is None:
            line = self.proc.stderr.readline()
            if not line:
                raise SystemExit("the server did not start")
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
            self.port = int(m.group(1)) if m else None
        self.log = []
        threading.Thread(target=lambda: self.log.extend(self.proc.stderr), daemon=True).start()

    def rss_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def connect(port, source="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.bind((source, 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    return s


def read_answers(s, want, deadline=5.0, heads=()):
    """Reads up to `want` answers (framed by Content-Length; those at the indexes in
    `heads` answer HEAD and have none); returns [(status, headers, body)] and whether
    the server closed the connection."""
    data, answers, closed = b"", [], False
    end = time.monotonic() + deadline
    while len(answers) < want and time.monotonic() < end:
        while True:  # parse what is in hand
            head_end = data.find(b"\r\n\r\n")
            if head_end < 0:
                break
            head = data[:head_end].decode("latin-1").split("\r\n")
            headers = {}
            for line in head[1:]:
                k, _, v = line.partition(":")
                headers[k.strip().lower()] = v.strip()
            n = 0 if len(answers) in heads else int(headers.get("content-length", "0"))
            if len(data) < head_end + 4 + n:
                break
            answers.append((int(head[0].split()[1]), headers, data[head_end + 4:head_end + 4 + n]))
            data = data[head_end + 4 + n:]
        if len(answers) >= want:
            break
        s.settimeout(max(0.01, end - time.monotonic()))
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            break
        except ConnectionError:
            closed = True
            break
        if not chunk:
            closed = True
            break
        data += chunk
    return answers, closed


def closed_soon(s, seconds):
    s.settimeout(seconds)
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return True
    except socket.timeout:
        return False
    except ConnectionError:
        return True


def closed_by_server(socks):
    """The sockets the server has already closed."""
    readable = select.select(socks, [], [], 0)[0] if socks else []
    closed = []
    for s in readable:
        try:
            s.settimeout(0.2)
            while s.recv(65536):
                pass
            closed.append(s)
        except socket.timeout:
            pass
        except ConnectionError:
            closed.append(s)
    return closed


def refused_within(socks, want, seconds=10.0):
    """How many of the sockets the server closes: waited for until `want` are (a busy
    machine may take its time), then a moment more, so that one too many shows."""
    closed = set()
    end = time.monotonic() + seconds
    while len(closed) < want and time.monotonic() < end:
        closed.update(closed_by_server([s for s in socks if s not in closed]))
        time.sleep(0.02)
    time.sleep(0.3)
    closed.update(closed_by_server([s for s in socks if s not in closed]))
    return len(closed)


def get(path, host="x"):
    return ("GET %s HTTP/1.1\r\nHost: %s\r\n\r\n" % (path, host)).encode()


def smuggling(srv):
    inner = get("/api/v1/scores")
    cases = [
        # (what, bytes, answers expected before the close, close expected)
        ("a GET with a small body", b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % len(inner) + inner +
         get("/healthz"), [400, 200], False),
        ("a GET with a body past the limit", b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
         (inner * 200)[:5000] + get("/healthz"), [413], True),
        ("a chunked GET", b"GET /healthz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n" % len(inner) +
         inner + b"\r\n0\r\n\r\n" + get("/healthz"), [400, 200], False),
        ("Content-Length with chunked", b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n"
         b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + inner, [400], True),
        ("two Content-Lengths", b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: %d\r\n\r\n"
         % len(inner) + inner, [400], True),
        ("an unknown transfer coding", b"GET /healthz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: identity\r\n\r\n" + inner,
         [400], True),
        ("a bad chunk size", b"GET /healthz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + inner,
         [400], True),
        ("a request line without a version", b"GET /healthz\r\n\r\n" + inner, [400], True),
    ]
    for what, raw, statuses, close in cases:
        s = connect(srv.port)
        s.sendall(raw)
        answers, closed = read_answers(s, len(statuses) + 1, deadline=3)
        got = [a[0] for a in answers]
        foreign = any(a[1].get("content-type") == "application/json" for a in answers)
        check(got == statuses and not foreign, "smuggling, %s: answers %s (want %s), no foreign answer" % (what, got, statuses))
        if close:
            check(closed, "smuggling, %s: the connection is closed" % what)
        s.close()


def pipelining(srv):
    s = connect(srv.port)
    # 200 more behind them: some 6 KB queued, past any read buffer of a few KB.
    s.sendall(get("/healthz") + get("/api/v1/scores?limit=1") + get("/nothing") + get("/livez") * 200)
    answers, _ = read_answers(s, 203)
    got = [a[0] for a in answers]
    check(got[:3] == [200, 200, 404] and answers[0][2] == b"ok\n" and answers[1][2].startswith(b"{") and len(got) == 203
          and all(a[2] == b"ok\n" for a in answers[3:]),
          "three pipelined requests and 200 more in one write: %d answers in order (%s...)" % (len(got), got[:3]))
    s.close()


def others_answered(srv, seconds, label):
    """Requests from another address while the attack runs: every one answered. Their
    times go to the figures."""
    times, failed = [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        t = time.monotonic()
        try:
            s = connect(srv.port, "127.0.0.2")
            s.sendall(get("/cgi-bin/screen.pl/games.shtml"))
            answers, _ = read_answers(s, 1, deadline=ANSWER_DEADLINE)
            s.close()
            ok = len(answers) == 1 and answers[0][0] == 200
        except OSError:
            ok = False
        times.append((time.monotonic() - t) * 1000)
        failed += not ok
        time.sleep(0.05)
    figures.append((label, times))
    check(failed == 0, "%s: %d requests from another address, %d unanswered" % (label, len(times), failed))


def print_figures():
    def pct(sorted_times, p):
        return sorted_times[min(len(sorted_times) - 1, len(sorted_times) * p // 100)]
    def ratio(value, base):
        # A base that rounds to 0 ms (a coarse clock) gives no ratio rather than a crash.
        return "x%.1f" % (value / base) if base > 0 else "x-"
    base = sorted(figures[0][1])
    print("other clients' games page answers (ms), beside '%s' in the same run:" % figures[0][0])
    for label, times in figures:
        t = sorted(times)
        print("  %-44s %4d answers  p50 %7.2f  p99 %7.2f  | %s, %s" % (
            label, len(t), pct(t, 50), pct(t, 99), ratio(pct(t, 50), pct(base, 50)), ratio(pct(t, 99), pct(base, 99))))


def idle_and_slow(srv):
    others_answered(srv, 2.0, "no other connections")
    for count in (8, 64, 512):
        for kind in ("idle", "slowloris"):
            socks = []
            for _ in range(count):
                try:
                    s = connect(srv.port)
                    if kind == "slowloris":
                        s.sendall(b"GET /healthz HTTP/1.1\r\n")
                    socks.append(s)
                except OSError:
                    pass
            stop = threading.Event()

            def drip():
                i = 0
                while not stop.wait(0.5):
                    for s in socks:
                        try:
                            s.sendall(b"X-%d: y\r\n" % i)
                        except OSError:
                            pass
                    i += 1
            t = threading.Thread(target=drip)
            if kind == "slowloris":
                t.start()
            others_answered(srv, 2.0, "%d %s connections from one address" % (count, kind))
            stop.set()
            if kind == "slowloris":
                t.join()
            # The header deadline (or the idle deadline) ends every one of them.
            end = time.monotonic() + TIMEOUT + 2
            alive = 0
            for s in socks:
                if not closed_soon(s, max(0.01, end - time.monotonic())):
                    alive += 1
                s.close()
            check(alive == 0, "%d %s connections: all closed by the deadline (%d left)" % (count, kind, alive))


def idle_and_slow_server():
    # Every connection admitted (no cap below 512 from one address): waiting costs no thread.
    srv = Server("--max-per-address", "600")
    try:
        idle_and_slow(srv)
    finally:
        srv.stop()


def connection_caps():
    srv = Server("--max-per-address", "16", "--max-connections", "40")
    try:
        socks = [connect(srv.port) for _ in range(30)]
        refused = refused_within(socks, 14)
        check(refused == 14, "16 per address: 14 of 30 connections refused at once (%d)" % refused)
        more = [connect(srv.port, "127.0.0.%d" % (3 + i)) for i in range(30)]
        refused = refused_within(more, 6)
        check(refused == 6, "40 in all: 6 of 30 more from other addresses refused at once (%d)" % refused)
        for s in socks + more:
            s.close()
        time.sleep(0.3)
        s = connect(srv.port)
        s.sendall(get("/healthz"))
        answers, _ = read_answers(s, 1)
        check([a[0] for a in answers] == [200], "the caps free up as connections close")
        s.close()
    finally:
        srv.stop()


def header_floods(srv):
    before = srv.rss_kb()
    s = connect(srv.port)
    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + b"".join(b"X-%d: y\r\n" % i for i in range(10000)) + b"\r\n")
    answers, closed = read_answers(s, 2)
    check([a[0] for a in answers] == [431] and closed, "10,000 headers: 431 and the connection closed (%s)" %
          [a[0] for a in answers])
    s.close()
    # 100 MB of 8 KB header lines: refused once the header limit is passed; the server
    # reads no further.
    line = b"X-Long: " + b"a" * 8184 + b"\r\n"
    sent = 0
    s = connect(srv.port)
    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
    try:
        while sent < 100 * 1024 * 1024:
            s.sendall(line)
            sent += len(line)
    except OSError:
        pass
    s.close()
    check(sent < 8 * 1024 * 1024, "100 MB of headers: cut off after %d KB" % (sent // 1024))
    # Many connections at once, each with headers just under the limit.
    socks = []
    for _ in range(60):
        s = connect(srv.port)
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + b"X-A: " + b"b" * 15000 + b"\r\n")
        socks.append(s)
    time.sleep(0.5)
    grown = srv.rss_kb() - before
    for s in socks:
        s.close()
    check(grown < 64 * 1024, "header floods: the server grew by %d KB (bound 64 MB)" % grown)


def security_headers(srv):
    s = connect(srv.port)
    s.sendall(get("/healthz") + get("/nothing") + b"HEAD /cgi-bin/screen.pl/games.shtml HTTP/1.1\r\nHost: x\r\n\r\n" +
              b"DELETE /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
    answers, _ = read_answers(s, 4, heads=(2,))
    s.close()
    s = connect(srv.port)
    s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n" + b"X: y\r\n" * 200 + b"\r\n")
    answers += read_answers(s, 1)[0]
    s.close()
    for status, h, _ in answers:
        check(h.get("x-content-type-options") == "nosniff" and "frame-ancestors 'none'" in
              h.get("content-security-policy", "") and h.get("referrer-policy") and
              re.match(r"\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d GMT$", h.get("date", "")),
              "a %d answer carries Date, nosniff, the content policy and the referrer policy" % status)
    check([a[0] for a in answers] == [200, 404, 200, 405, 431], "answers %s" % [a[0] for a in answers])
    check(answers[3][1].get("allow") == "GET, HEAD", "405 names the methods allowed")
    stamp = [l for l in srv.log if " /healthz " in l]
    check(bool(stamp) and re.match(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UTC ", stamp[-1]),
          "the log line has seconds and milliseconds: %s" % (stamp[-1].strip() if stamp else None))


def sigterm_with_slow_clients():
    srv = Server("--drain", "3")
    slow = []
    for _ in range(4):
        s = connect(srv.port)
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")  # headers never finished
        slow.append(s)
    idle = connect(srv.port)
    t = time.monotonic()
    srv.proc.send_signal(signal.SIGTERM)
    check(closed_soon(idle, 1.0), "SIGTERM: an idle connection is closed at once")
    try:
        refused = False
        connect(srv.port).close()
    except OSError:
        refused = True
    check(refused, "SIGTERM: no new connection is taken")
    code = srv.proc.wait(timeout=20)
    took = time.monotonic() - t
    check(code == 0 and took < 3 + 1.5, "SIGTERM with slow clients: exit %d after %.1f s (drain 3 s)" % (code, took))
    for s in slow + [idle]:
        s.close()
    # A second signal ends it at once, and the server's own temporary folders (the
    # levels replays are checked on) go with it.
    tmp = tempfile.mkdtemp(prefix="zelvorn-hostile-tmp-")
    srv = Server("--drain", "30", env=dict(os.environ, TMPDIR=tmp))
    made = os.listdir(tmp)
    slow = connect(srv.port)
    slow.sendall(b"GET /healthz HTTP/1.1\r\n")
    srv.proc.send_signal(signal.SIGTERM)
    time.sleep(0.3)
    t = time.monotonic()
    srv.proc.send_signal(signal.SIGTERM)
    code = srv.proc.wait(timeout=20)
    check(time.monotonic() - t < 1.5, "a second SIGTERM ends the server at once (exit %d)" % code)
    check(len(made) == 2 and not os.listdir(tmp), "a second SIGTERM leaves none of the server's %d temporary folders "
          "behind (%s)" % (len(made), os.listdir(tmp)))
    shutil.rmtree(tmp, ignore_errors=True)
    slow.close()


def port_taken():
    first = Server()
    try:
        r = subprocess.run([SERVER, "--listen", "127.0.0.1:%d" % first.port, "--database",
                            os.path.join(first.tmp, "other.db")], capture_output=True, text=True, timeout=20)
        check(r.returncode != 0 and "in use" in r.stderr, "a second instance on a taken port fails: %s" % r.stderr.strip())
    finally:
        first.stop()


MASK, K0 = int(sys.argv[3], 0) if len(sys.argv) > 3 else 0x5A, int(sys.argv[4], 0) if len(sys.argv) > 4 else 0xA7


def result_path(name, score=10):
    """The address the game opens for a result (its scrambling, written again)."""
    text = b"%d\t0\t%s\tzel\texe" % (score, name.encode())
    out, k = [], K0
    for b in bytes([sum(text) & 255, sum(b ^ MASK for b in text) & 255]) + text:
        out.append("%03d" % (k ^ b))
        k = b
    return "/cgi-bin/gameres.pl?e=" + "".join(out)


def ask(port, path, timeout=5.0):
    """One request on a connection of its own: (status, headers, body), or None when it
    got no answer in time."""
    try:
        s = connect(port)
        s.sendall(get(path))
        answers, _ = read_answers(s, 1, deadline=timeout)
        s.close()
        return answers[0] if answers else None
    except OSError:
        return None


def admin_missing_database():
    missing = os.path.join(tempfile.mkdtemp(prefix="zelvorn-admin-"), "typo.db")
    r = subprocess.run([SERVER, "admin", "--database", missing, "list"], capture_output=True, text=True, timeout=20)
    check(r.returncode != 0 and "no database" in r.stderr and not os.path.exists(missing),
          "admin on a database file that does not exist refuses and creates nothing: %s" % r.stderr.strip())


def disk_full():
    """A tmpfs of 3 MB: the results fill it; the full disk is answered 507, nothing
    answered 200 is lost, the file stays sound, the WAL gives its space back, and once
    space is freed results are taken again."""
    disk = tempfile.mkdtemp(prefix="zelvorn-disk-")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", disk], capture_output=True).returncode != 0:
        print("skip a full disk: cannot mount a tmpfs here (needs root)")
        return
    try:
        with open(os.path.join(disk, "filler"), "wb") as f:
            f.write(b"\0" * (512 * 1024))
        db = os.path.join(disk, "scores.db")
        srv = Server(database=db)
        answered, full, n = set(), None, 0
        s = connect(srv.port)
        while n < 40000 and full is None:
            name = "f%d" % n
            n += 1
            s.sendall(get(result_path(name)))
            answers, closed = read_answers(s, 1)
            if not answers:
                break
            if answers[0][0] == 200:
                answered.add(name)
            else:
                full = answers[0]
            if closed:
                s = connect(srv.port)
        s.close()
        check(full is not None and full[0] == 507, "a full disk is answered 507 after %d results (%s)" %
              (len(answered), full[0] if full else None))
        time.sleep(1.5)
        wal = os.path.getsize(db + "-wal") if os.path.exists(db + "-wal") else 0
        check(wal < 256 * 1024, "after the full disk the WAL is cut back (%d KB)" % (wal // 1024))
        check(any("disk holding the database is full" in l for l in srv.log), "the log says the disk is full")
        games = ask(srv.port, "/cgi-bin/screen.pl/games.shtml")
        check(games is not None and games[0] == 200, "the games page is served on the full disk")
        os.remove(os.path.join(disk, "filler"))
        again = ask(srv.port, result_path("after-freeing"))
        check(again is not None and again[0] == 200, "space freed: results are taken again (%s)" % (again and again[0]))
        if again and again[0] == 200:
            answered.add("after-freeing")
        srv.stop()
        check(srv.proc.returncode == 0, "the server stops cleanly on the full disk")
        con = sqlite3.connect(db)
        ok = con.execute("PRAGMA integrity_check").fetchone()[0]
        stored = {r[0] for r in con.execute("SELECT name FROM results")}
        con.close()
        check(ok == "ok" and not (answered - stored), "the file is sound and holds all %d results answered 200 (%s, %d lost)"
              % (len(answered), ok, len(answered - stored)))
    finally:
        subprocess.run(["umount", disk])
        shutil.rmtree(disk, ignore_errors=True)


def postgres_outage():
    ctl = shlex.split(os.environ["ZELVORN_TEST_PG_CTL"])
    psql = os.environ["ZELVORN_TEST_PSQL"]
    srv = Server("--statement-timeout", "1")
    try:
        check(ask(srv.port, result_path("before"))[0] == 200, "PostgreSQL: a result is taken")
        subprocess.run(ctl + ["restart", "-m", "fast"], check=True, capture_output=True)
        # Every pooled connection lost its session: at most one failed request each.
        for _ in range(12):
            ask(srv.port, "/cgi-bin/screen.pl/games.shtml")
        locker = subprocess.Popen([psql, os.environ["ZELVORN_TEST_PG"], "-q", "-c",
                                   "BEGIN; LOCK TABLE best IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(5); COMMIT;"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        got = [ask(srv.port, "/cgi-bin/screen.pl/games.shtml", timeout=3.5) for _ in range(3)]
        statuses = [g[0] if g else None for g in got]
        check(statuses == [503] * 3 and all(g[1].get("retry-after") for g in got),
              "after a restart the statement timeout holds: a locked table is answered 503 (%s)" % statuses)
        locker.wait(timeout=30)
        check(ask(srv.port, "/cgi-bin/screen.pl/games.shtml")[0] == 200, "the lock released: the games page again")

        subprocess.run(ctl + ["stop", "-m", "fast"], check=True, capture_output=True)
        sub, health, live = ask(srv.port, result_path("during")), ask(srv.port, "/healthz"), ask(srv.port, "/livez")
        check(sub is not None and sub[0] == 503 and sub[1].get("retry-after") == "5",
              "the database stopped: a result is answered 503 with Retry-After (%s)" % (sub and sub[0]))
        check(health is not None and health[0] == 503 and live is not None and live[0] == 200,
              "the database stopped: /healthz fails (%s), /livez answers (%s)" % (health and health[0], live and live[0]))
        subprocess.run(ctl + ["restart", "-m", "fast"], check=True, capture_output=True)
        back, end = None, time.monotonic() + 15
        while time.monotonic() < end:
            back = ask(srv.port, result_path("after"))
            if back is not None and back[0] == 200:
                break
            time.sleep(0.2)
        health = ask(srv.port, "/healthz")
        check(back is not None and back[0] == 200 and health is not None and health[0] == 200,
              "the database back: results and /healthz answer again by themselves")
    finally:
        srv.stop()


def main():
    resource.setrlimit(resource.RLIMIT_NOFILE, (4096, max(4096, resource.getrlimit(resource.RLIMIT_NOFILE)[1])))
    if KIND == "bench":
        idle_and_slow_server()
        print_figures()
        return report()
    if KIND == "postgres":
        if not os.environ.get("ZELVORN_TEST_PG_CTL"):
            print("SKIPPED: ZELVORN_TEST_PG_CTL is not set (tests/server/with_postgres.sh sets it)", file=sys.stderr)
            return 77
        postgres_outage()
        return report()
    admin_missing_database()
    disk_full()
    srv = Server()
    try:
        smuggling(srv)
        pipelining(srv)
        security_headers(srv)
        header_floods(srv)
    finally:
        srv.stop()
    idle_and_slow_server()
    connection_caps()
    sigterm_with_slow_clients()
    port_taken()
    return report()


def report():
    if failures:
        print("%d failed:\n  %s" % (len(failures), "\n  ".join(failures)), file=sys.stderr)
        return 1
    return 0


sys.exit(main())
