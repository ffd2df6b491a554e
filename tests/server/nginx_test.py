#!/usr/bin/env python3
"""The sample proxy configuration (dist/zelvorn-server.nginx.conf and its snippet) in
front of a real zelvorn-server, with Debian's nginx started by this test, unprivileged,
on free ports: a GET carrying a smuggled request never makes another client's request
get a foreign answer, pipelined requests are answered in order, header floods and
large bodies stop at the proxy, a client's own X-Forwarded-For does not escape the rate
limit, the server's security headers come through.
Exit 77 (skipped) when nginx is not installed.
Usage: nginx_test.py SERVER DIST_DIR"""
import os, re, shutil, signal, socket, subprocess, sys, tempfile, threading, time

SERVER, DIST = sys.argv[1], sys.argv[2]
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def free_port():
    """A port free now: another program may take it before nginx binds it, which
    start_nginx sees and answers with other ports."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start_nginx(tmp, site, run_as, attempts=5):
    """nginx on two free ports, serving `site` (with TLS_PORT and PLAIN_PORT in it):
    when a port was taken between choosing it and nginx binding it, again on others.
    Returns (nginx, tls_port, plain_port); nginx is None when it did not start."""
    log = os.path.join(tmp, "error.log")
    for _ in range(attempts):
        tls_port, plain_port = free_port(), free_port()
        with open(os.path.join(tmp, "site.conf"), "w") as f:
            f.write(site.replace("TLS_PORT", str(tls_port)).replace("PLAIN_PORT", str(plain_port)))
        open(log, "w").close()
        if run_as:
            os.chown(log, 65534, 65534)
            os.chown(os.path.join(tmp, "site.conf"), 65534, 65534)
        nginx = subprocess.Popen(run_as + [NGINX, "-e", log, "-p", tmp, "-c", os.path.join(tmp, "nginx.conf"), "-g",
                                           "daemon off;"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        taken = False
        end = time.monotonic() + 10
        while time.monotonic() < end:
            # nginx logs a taken port at its first try to bind, then tries again for a while.
            taken = "Address already in use" in open(log).read()
            if taken or nginx.poll() is not None:
                break
            try:
                socket.create_connection(("127.0.0.1", plain_port), timeout=0.5).close()
                socket.create_connection(("127.0.0.1", tls_port), timeout=0.5).close()
            except OSError:
                time.sleep(0.05)
                continue
            if "Address already in use" not in open(log).read():
                return nginx, tls_port, plain_port
            taken = True
            break
        stop_nginx(nginx, tmp)
        if not taken:
            print("nginx did not start: " + open(log).read() + nginx.stderr.read(), file=sys.stderr)
            return None, 0, 0
        print("a port was taken before nginx bound it: again on others", flush=True)
    print("nginx found no free ports in %d tries" % attempts, file=sys.stderr)
    return None, 0, 0


def stop_nginx(nginx, tmp):
    if nginx.poll() is not None:
        return
    # Told by its own pid: under runuser the child started here is runuser, which ends
    # on the signal and leaves nginx running.
    try:
        master = int(open(os.path.join(tmp, "nginx.pid")).read())
    except (OSError, ValueError):
        master = nginx.pid
    try:
        os.kill(master, signal.SIGQUIT)
        nginx.wait(timeout=10)
    except ProcessLookupError:
        nginx.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.kill(master, signal.SIGKILL)
        nginx.kill()
        nginx.wait()


def exchange(port, raw, want, deadline=5.0):
    """Sends raw bytes on a connection of their own; returns up to `want` answers
    (status, headers, body) framed by Content-Length or chunked."""
    s = socket.create_connection(("127.0.0.1", port), timeout=deadline)
    s.sendall(raw)
    data, answers, end = b"", [], time.monotonic() + deadline
    while len(answers) < want and time.monotonic() < end:
        parsed = parse(data)
        if parsed is not None and len(parsed[0]) >= want:
            answers = parsed[0]
            break
        try:
            s.settimeout(max(0.01, end - time.monotonic()))
            chunk = s.recv(65536)
        except (socket.timeout, ConnectionError):
            break
        if not chunk:
            break
        data += chunk
    parsed = parse(data)
    s.close()
    return parsed[0] if parsed else answers


def parse(data):
    answers = []
    while True:
        head_end = data.find(b"\r\n\r\n")
        if head_end < 0:
            return answers, data
        lines = data[:head_end].decode("latin-1").split("\r\n")
        headers = {}
        for line in lines[1:]:
            k, _, v = line.partition(":")
            headers[k.strip().lower()] = v.strip()
        rest = data[head_end + 4:]
        if headers.get("transfer-encoding", "").lower() == "chunked":
            body = b""
            while True:
                eol = rest.find(b"\r\n")
                if eol < 0:
                    return answers, data
                size = int(rest[:eol].split(b";")[0], 16)
                if len(rest) < eol + 2 + size + 2:
                    return answers, data
                body += rest[eol + 2:eol + 2 + size]
                rest = rest[eol + 2 + size + 2:]
                if size == 0:
                    break
        else:
            n = int(headers.get("content-length", "0"))
            if len(rest) < n:
                return answers, data
            body, rest = rest[:n], rest[n:]
        answers.append((int(lines[0].split()[1]), headers, body))
        data = rest


def get(path, extra=""):
    return ("GET %s HTTP/1.1\r\nHost: scores.example.org\r\n%s\r\n" % (path, extra)).encode()


def main():
    if not os.path.exists(NGINX):
        print("SKIPPED: nginx is not installed (Debian package nginx-light)", file=sys.stderr)
        return 77
    tmp = tempfile.mkdtemp(prefix="zelvorn-nginx-")
    server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--database", os.path.join(tmp, "scores.db"),
                               "--trust-proxy", "--rate", "0.01", "--burst", "6"], stderr=subprocess.PIPE, text=True)
    nginx = None
    try:
        upstream = None
        while upstream is None:
            line = server.stderr.readline()
            if not line:
                print("the server did not start", file=sys.stderr)
                return 1
            m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
            upstream = int(m.group(1)) if m else None
        threading.Thread(target=lambda: [None for _ in server.stderr], daemon=True).start()

        # The sample as shipped, with only the addresses, the certificate and the
        # snippet's place changed for a test on 127.0.0.1 without TLS.
        site = open(os.path.join(DIST, "zelvorn-server.nginx.conf")).read()
        site = site.replace("server 127.0.0.1:8080;", "server 127.0.0.1:%d;" % upstream)
        site = site.replace("listen 443 ssl http2;", "listen 127.0.0.1:TLS_PORT;")
        site = site.replace("listen 80;", "listen 127.0.0.1:PLAIN_PORT;")
        site = re.sub(r"\n\s*ssl_certificate\S*\s+[^;]+;", "", site)
        site = site.replace("/etc/nginx/snippets/zelvorn-server-proxy.conf", os.path.join(tmp, "proxy.conf"))
        check(site.count("proxy.conf") == 2 and "ssl" not in site.replace("ssl_", ""), "the sample site was adapted")
        shutil.copy(os.path.join(DIST, "zelvorn-server-proxy.nginx.conf"), os.path.join(tmp, "proxy.conf"))
        with open(os.path.join(tmp, "nginx.conf"), "w") as f:
            f.write("worker_processes 1;\npid %(t)s/nginx.pid;\nerror_log %(t)s/error.log warn;\n"
                    "events { worker_connections 256; }\nhttp {\n  access_log off;\n"
                    "  client_body_temp_path %(t)s/body;\n  proxy_temp_path %(t)s/proxy;\n"
                    "  fastcgi_temp_path %(t)s/fastcgi;\n  uwsgi_temp_path %(t)s/uwsgi;\n  scgi_temp_path %(t)s/scgi;\n"
                    "  include %(t)s/site.conf;\n}\n" % {"t": tmp})
        run_as = []
        if os.getuid() == 0:  # nginx never runs as root here
            for root, dirs, files in os.walk(tmp):
                for n in dirs + files:
                    os.chown(os.path.join(root, n), 65534, 65534)
            os.chown(tmp, 65534, 65534)
            run_as = ["runuser", "-u", "nobody", "--"]
        nginx, tls_port, plain_port = start_nginx(tmp, site, run_as)
        if nginx is None:
            return 1

        for port in (tls_port, plain_port):
            # A GET carrying a request in its body, then other clients: ten times, none
            # of them gets the answer of the smuggled request.
            inner = get("/api/v1/scores")
            foreign = 0
            for _ in range(10):
                exchange(port, b"GET /healthz HTTP/1.1\r\nHost: scores.example.org\r\nContent-Length: %d\r\n\r\n"
                         % len(inner) + inner, 1, deadline=2)
                got = exchange(port, get("/healthz"), 1)
                foreign += not (len(got) == 1 and got[0][0] == 200 and got[0][2] == b"ok\n")
            check(foreign == 0, "port %d: a smuggled request in a GET's body: %d of 10 next clients got a foreign "
                                "answer" % (port, foreign))
            got = exchange(port, get("/healthz") + get("/livez") + get("/nothing") + get("/healthz"), 4)
            check([g[0] for g in got] == [200, 200, 404, 200] and got[0][2] == b"ok\n",
                  "port %d: four pipelined requests answered in order (%s)" % (port, [g[0] for g in got]))
            h = got[0][1]
            check(h.get("x-content-type-options") == "nosniff" and "frame-ancestors 'none'" in
                  h.get("content-security-policy", "") and "nginx/" not in h.get("server", ""),
                  "port %d: the server's security headers come through, nginx names no version" % port)
            flood = exchange(port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + b"".join(b"X-%d: y\r\n" % i for i in range(10000))
                             + b"\r\n", 1)
            check(len(flood) == 1 and flood[0][0] in (400, 431, 494), "port %d: 10,000 headers stop at the proxy (%s)"
                  % (port, flood[0][0] if flood else None))
            big = exchange(port, b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + b"a" * 5000, 1)
            check(len(big) == 1 and big[0][0] == 413, "port %d: a 5,000-byte body stops at the proxy (%s)"
                  % (port, big[0][0] if big else None))

        # Every request below comes from 127.0.0.1 with another forged address: the proxy
        # replaces the header, so the limit (burst 6) still sees one client.
        statuses = []
        for i in range(12):
            got = exchange(plain_port, get("/api/v1/scores?limit=1", "X-Forwarded-For: 10.0.0.%d\r\n" % i), 1)
            statuses.append(got[0][0] if got else None)
            if statuses[-1] == 429:
                break
        check(statuses[-1] == 429 and len(statuses) <= 7,
              "a forged X-Forwarded-For does not escape the rate limit (%s)" % statuses)
        check(server.poll() is None and nginx.poll() is None, "the server and nginx are still running")
    finally:
        if nginx:
            stop_nginx(nginx, tmp)
        server.terminate()
        server.wait(timeout=30)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d failed:\n  %s" % (len(failures), "\n  ".join(failures)), file=sys.stderr)
        return 1
    return 0


sys.exit(main())
