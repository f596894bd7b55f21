#!/usr/bin/env python3
"""Loopback HTTP server with canned replies for the script suite's HTTP client tests.

  http_server.py --start --state-file FILE   starts the server in the background and returns
                                             once FILE names its port (and pid)
  http_server.py --stop --state-file FILE    stops the server named in FILE

The server binds 127.0.0.1 on a free port. The request of the script library always goes to
port 80 of a host name, so, where the system allows it, the server also listens on port 80
(and, to see whether anything tries an encrypted connection, 443) of a loopback address of its
own. It ends by itself after --lifetime seconds.
"""
import argparse
import gzip
import os
import signal
import socket
import socketserver
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, urlsplit

# Loopback addresses tried in turn for the port 80 and 443 listeners, so that a second server
# (another build's run) does not take this one's place.
SEND_HOSTS = ["127.83.87.%d" % n for n in range(1, 60)]
STALL_SECONDS = 25
PLAIN_TEXT = b"the plain reply text, " * 20

stats_lock = threading.Lock()
secure_port_connections = 0
zero_cache = {}


def compressed(kind, payload):
    if kind == "gzip":
        return gzip.compress(payload)
    return zlib.compress(payload)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=(), length=None):
        self.send_response_only(status)
        for name, value in headers:
            self.send_header(name, value)
        if status != 204 and status != 304:
            self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.close_connection = True

    def request_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        path = url.path
        body = self.request_body()
        if path == "/plain":
            self.reply(200, b"hello plain", [("Content-Type", "text/plain")])
        elif path == "/nul":
            self.reply(200, b"abc\0def", [("Content-Type", "text/plain")])
        elif path == "/chunked":
            self.send_response_only(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            for piece in (b"first-", b"second-", b"third"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            self.close_connection = True
        elif path in ("/charset-lower", "/charset-upper"):
            charset = "utf-8" if path == "/charset-lower" else "UTF-8"
            self.reply(200, "中文".encode("utf-8"), [("Content-Type", "text/html; charset=" + charset)])
        elif path.startswith("/status/"):
            status = int(path[len("/status/"):])
            headers = [("Content-Type", "text/plain")]
            if status == 401:
                headers.append(("WWW-Authenticate", 'Basic realm="tests"'))
            if status == 407:
                headers.append(("Proxy-Authenticate", 'Basic realm="tests"'))
            self.reply(status, b"" if status == 204 else b"status body", headers)
        elif path in ("/gzip", "/deflate"):
            kind = path[1:]
            if kind in (self.headers.get("Accept-Encoding") or ""):
                self.reply(200, compressed(kind, PLAIN_TEXT), [("Content-Encoding", kind)])
            else:
                self.reply(200, PLAIN_TEXT)
        elif path == "/zeros-gzip":
            megabytes = int(query.get("mb", ["50"])[0])
            if megabytes not in zero_cache:
                zero_cache[megabytes] = gzip.compress(bytes(megabytes << 20), 9)
            self.reply(200, zero_cache[megabytes], [("Content-Encoding", "gzip")])
        elif path == "/cookie":
            self.reply(200, b"cookies", [("Set-Cookie", "first=1; path=/"), ("Set-Cookie", "second=2; path=/")])
        elif path == "/echo":
            lines = ["%s %s" % (self.command, self.path)]
            for name in ("User-Agent", "Referer", "X-Test", "X-Second", "Content-Type"):
                lines.append("%s=%s" % (name, self.headers.get(name, "")))
            text = ("\n".join(lines) + "\nbody=").encode("latin-1") + body
            self.reply(200, text, [("Content-Type", "text/plain")])
        elif path == "/big":
            size = int(query.get("n", ["0"])[0])
            pattern = bytes(range(ord("a"), ord("z") + 1))
            payload = (pattern * (size // len(pattern) + 1))[:size]
            if "chunked" in query:
                self.send_response_only(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.send_header("Connection", "close")
                self.end_headers()
                for start in range(0, size, 100000):
                    piece = payload[start:start + 100000]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
                self.close_connection = True
            else:
                self.reply(200, payload)
        elif path == "/lying-long":
            self.reply(200, b"0123456789", length=1000)
        elif path == "/lying-short":
            self.reply(200, b"abcdefghijklmnopqrst", length=5)
        elif path == "/stall":
            time.sleep(STALL_SECONDS)
            self.close_connection = True
        elif path == "/__stats":
            with stats_lock:
                count = secure_port_connections
            self.reply(200, b"secure=%d" % count)
        else:
            self.reply(404, b"no such reply")

    do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = do_LINK = do_UNLINK = do_OPTIONS = handle_any


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def count_secure_connections(listener):
    global secure_port_connections
    while True:
        connection, _ = listener.accept()
        with stats_lock:
            secure_port_connections += 1
        connection.close()


def serve(state_file, lifetime):
    main = Server(("127.0.0.1", 0), Handler)
    servers = [main]
    send_host = ""
    for host in SEND_HOSTS:
        try:
            plain = Server((host, 80), Handler)
        except OSError:
            continue  # taken, or low ports are not allowed here (then the tests that need them skip)
        try:
            secure = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            secure.bind((host, 443))
            secure.listen(16)
        except OSError:
            plain.server_close()
            continue
        servers.append(plain)
        threading.Thread(target=count_secure_connections, args=(secure,), daemon=True).start()
        send_host = host
        break
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    temporary = state_file + ".tmp"
    with open(temporary, "w") as out:
        out.write("port=%d\nsendhost=%s\npid=%d\n" % (main.server_address[1], send_host, os.getpid()))
    os.replace(temporary, state_file)
    time.sleep(lifetime)


def start(state_file, lifetime):
    if os.path.exists(state_file):
        os.remove(state_file)
    child = os.fork()
    if child == 0:
        os.setsid()
        null = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(null, fd)
        try:
            serve(state_file, lifetime)
        finally:
            os._exit(0)
    deadline = time.time() + 20
    while time.time() < deadline:
        if os.path.exists(state_file):
            print("loopback HTTP server started:", open(state_file).read().replace("\n", " "))
            return 0
        time.sleep(0.05)
    print("loopback HTTP server did not start", file=sys.stderr)
    return 1


def stop(state_file):
    try:
        fields = dict(line.split("=", 1) for line in open(state_file).read().split())
        os.kill(int(fields["pid"]), signal.SIGTERM)
    except (OSError, KeyError, ValueError):
        pass
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state-file", required=True)
    parser.add_argument("--lifetime", type=float, default=1800)
    action = parser.add_mutually_exclusive_group(required=True)
    action.add_argument("--start", action="store_true")
    action.add_argument("--stop", action="store_true")
    action.add_argument("--foreground", action="store_true")
    arguments = parser.parse_args()
    if arguments.start:
        return start(arguments.state_file, arguments.lifetime)
    if arguments.stop:
        return stop(arguments.state_file)
    serve(arguments.state_file, arguments.lifetime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
