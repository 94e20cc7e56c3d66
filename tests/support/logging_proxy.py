#!/usr/bin/env python3
"""A small logging HTTP proxy on the loopback interface, for tests.

Usage: logging_proxy.py [--port N]

Prints its port on the first line of standard output once it listens. It relays
plain requests ("GET http://host:port/path", sent on to the server with
"Connection: close") and tunnels CONNECT to any host, and records each as
"METHOD TARGET". A request for a path of its own is a control request:

  GET  /_log       the requests recorded so far, as a JSON list of "METHOD TARGET"
  POST /_control   {"password": true}   answer every request with 407 from now on
                   {"password": false}  relay again
                   {"clear": true}      forget the recorded requests
  GET  /_control?password=1&clear=1     the same for a client that sends only GET
"""

import argparse
import json
import select
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

_lock = threading.Lock()
_log = []
_password = False

# Headers meant for the proxy alone, never passed on.
HOP_HEADERS = {"proxy-connection", "proxy-authorization", "connection", "keep-alive"}


def relay(one, other):
    """Copies bytes both ways until either side closes."""
    sockets = [one, other]
    while True:
        readable, _, _ = select.select(sockets, [], [], 60)
        if not readable:
            return
        for source in readable:
            data = source.recv(65536)
            if not data:
                return
            (other if source is one else one).sendall(data)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def record(self):
        """Records the request; False when it is refused for want of a password."""
        with _lock:
            _log.append(f"{self.command} {self.path}")
            refused = _password
        if refused:
            self.answer(407, b"", [("Proxy-Authenticate", 'Basic realm="test proxy"')])
        return not refused

    def do_CONNECT(self):
        if not self.record():
            return
        host, _, port = self.path.rpartition(":")
        try:
            upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
        except OSError as error:
            self.answer(502, str(error).encode())
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        try:
            relay(self.connection, upstream)
        finally:
            upstream.close()
            self.close_connection = True

    def do_GET(self):
        if self.path.startswith("/"):
            self.control()
            return
        if not self.record():
            return
        url = urlsplit(self.path)
        target = url.path or "/"
        if url.query:
            target += "?" + url.query
        try:
            upstream = socket.create_connection((url.hostname, url.port or 80), timeout=10)
        except OSError as error:
            self.answer(502, str(error).encode())
            return
        lines = [f"{self.command} {target} HTTP/1.1"]
        lines += [f"{name}: {value}" for name, value in self.headers.items() if name.lower() not in HOP_HEADERS]
        lines.append("Connection: close")
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        try:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                self.wfile.write(data)
        finally:
            upstream.close()
            self.close_connection = True

    def do_POST(self):
        self.control()

    def control(self):
        global _password
        if self.command == "GET" and self.path == "/_log":
            with _lock:
                body = json.dumps(_log).encode()
            self.answer(200, body, [("Content-Type", "application/json")])
            return
        path, _, query = self.path.partition("?")
        if path == "/_control":
            if self.command == "POST":
                length = int(self.headers.get("Content-Length", "0"))
                command = json.loads(self.rfile.read(length) or b"{}")
            else:
                command = {name: values[-1] == "1" for name, values in parse_qs(query).items()}
            with _lock:
                if "password" in command:
                    _password = bool(command["password"])
                if command.get("clear"):
                    _log.clear()
            self.answer(200, b"{}", [("Content-Type", "application/json")])
            return
        self.answer(404, b"not a control request")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
