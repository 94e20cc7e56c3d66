#!/usr/bin/env python3
"""A small scriptable HTTP(S) service on the loopback interface for tests and demos.

Usage: test_service.py [--port N] [--cert PEM --key PEM] [--routes FILE.json]
                       [--demo [--rotate SECONDS]]

Prints the serving port on the first line of standard output and "control N" on
the second: the plain-HTTP port that takes the control requests (the same port
unless TLS is on). Control requests:

  POST /_control  {"routes": {"/path": ROUTE, ...}}  add or replace routes
                  {"reset": true}                   forget all routes and requests
                  {"clear_requests": true}          forget the recorded requests
  GET  /_requests  every other request so far, as JSON:
                  [{"method": ..., "path": ..., "headers": [[name, value], ...]}, ...]

A ROUTE (every field optional):
  status          status code (200)
  body            text body (UTF-8)
  body_hex        body as hex digits
  body_size       a generated body of this many bytes
  headers         [[name, value], ...] sent as given
  picture         "png" or "jpeg": the body (from body, body_hex or body_size) is sent
                  inside a whole 1x1 (PNG) or 8x8 (JPEG) grey picture of that kind, in
                  a private "teSt" chunk or in comment segments; see whole_picture()
  content_length  false: no Content-Length, the body ends when the connection closes
  delay           seconds to wait before answering
  drip            seconds to wait before each body byte
  chain           {"count": N, "status": 302, "to": URL}: the path and PATH/1 ... PATH/N-1
                  answer with N redirects in a row, the last one to URL

A path without a route is answered 404.

Demo mode (--demo) plays the wallpaper service for a person trying the app:
GET /today and /zh-cn/today answer {"file_name": ..., "url": ...} naming a PNG
picture it serves itself under /pictures/. Each feed has its own colours, and
the picture (and its file name, "global-<period>.png" or "china-<period>.png")
changes every --rotate seconds (60 by default); the period number is drawn on
it. Every request is logged on standard error with the two client headers.
Routes set through /_control still take precedence.
"""

import argparse
import json
import re
import socket
import ssl
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

_lock = threading.Lock()
_routes = {}
_requests = []
_generated = {}


def generated_body(size):
    with _lock:
        body = _generated.get(size)
        if body is None:
            pattern = bytes(range(251))
            body = (pattern * (size // len(pattern) + 1))[:size]
            _generated[size] = body
        return body


# --- whole pictures that carry a test's bytes (tests/support/test_pictures.cpp makes the same) ---

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# one grey pixel: the filter byte and the pixel, deflated
PNG_PIXEL = bytes.fromhex("789c6368000000820081")
# an 8x8 grey baseline JPEG: quantisation table of ones, one component, a DC and an AC
# table with one 1-bit code each (difference 0, end of block), and the scan "00" padded with ones
JPEG_TABLES = bytes.fromhex(
    "ffdb004300" + "01" * 64 +
    "ffc0000b08000800080101 1100".replace(" ", "") +
    "ffc4001400" + "01" + "00" * 15 + "00" +
    "ffc4001410" + "01" + "00" * 15 + "00" +
    "ffda000801010000 3f00".replace(" ", "") + "3f")
JPEG_COMMENT_BYTES = 65533


def whole_picture(kind, payload):
    """A whole picture of `kind` ("png" or "jpeg") carrying `payload` where decoders skip it."""
    if kind == "png":
        return (PNG_SIGNATURE + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)) +
                png_chunk(b"teSt", payload) + png_chunk(b"IDAT", PNG_PIXEL) + png_chunk(b"IEND", b""))
    if kind == "jpeg":
        comments = b"".join(b"\xff\xfe" + struct.pack(">H", len(piece) + 2) + piece
                            for piece in (payload[i:i + JPEG_COMMENT_BYTES]
                                          for i in range(0, len(payload), JPEG_COMMENT_BYTES)))
        return b"\xff\xd8" + comments + JPEG_TABLES + b"\xff\xd9"
    raise ValueError("unknown picture kind %r" % kind)


def find_route(path):
    path = path.split("?", 1)[0]
    with _lock:
        if path in _routes:
            return _routes[path], path, 0
        base, _, step = path.rpartition("/")
        route = _routes.get(base)
        if route is not None and "chain" in route and step.isdigit():
            return route, base, int(step)
    return None, path, 0


# --- demo mode -------------------------------------------------------------

# name and the two colours of the vertical gradient of each feed's picture
DEMO_FEEDS = {
    "/today": ("global", (0x1E, 0x3C, 0x72), (0x2A, 0x9D, 0x8F)),
    "/zh-cn/today": ("china", (0xDE, 0x29, 0x10), (0xFF, 0xC8, 0x00)),
}
DEMO_PICTURE = re.compile(r"^/pictures/(global|china)-(\d{1,12})\.png$")
DEMO_SIZE = (960, 540)

# 3x5 digit glyphs, one string of three pixels per row
DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", "###", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", "..#", "..#", "..#"],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
}

_demo = {"rotate": 60.0}
_pictures = {}


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(width, height, rows):
    """rows: one bytes object of width*3 RGB bytes per row."""
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 6)) + png_chunk(b"IEND", b""))


def demo_picture(feed, period):
    """A gradient in the feed's colours with the period number drawn in white."""
    key = (feed, period)
    with _lock:
        if key in _pictures:
            return _pictures[key]
    _, top, bottom = next(v for v in DEMO_FEEDS.values() if v[0] == feed)
    width, height = DEMO_SIZE
    text = str(period)
    scale = max(4, min(24, (width * 8 // 10) // (4 * len(text))))
    text_width = (4 * len(text) - 1) * scale
    left = (width - text_width) // 2
    first = (height - 5 * scale) // 2
    rows = []
    for y in range(height):
        t = y / (height - 1)
        colour = bytes(round(a + (b - a) * t) for a, b in zip(top, bottom))
        row = bytearray(colour * width)
        glyph_row = (y - first) // scale
        if 0 <= y - first < 5 * scale:
            for i, digit in enumerate(text):
                for column, pixel in enumerate(DIGITS[digit][glyph_row]):
                    if pixel == "#":
                        x = left + (4 * i + column) * scale
                        row[3 * x:3 * (x + scale)] = b"\xff" * (3 * scale)
        rows.append(bytes(row))
    picture = encode_png(width, height, rows)
    with _lock:
        if len(_pictures) > 8:
            _pictures.clear()
        _pictures[key] = picture
    return picture


def demo_log(handler):
    def header(name):
        value = handler.headers.get(name)
        return "-" if value is None else value
    line = "service: %s %s client-version=%s client-device-uuid=%s\n" % (
        handler.command, handler.path, header("client-version"), header("client-device-uuid"))
    with _lock:
        sys.stderr.write(line)
        sys.stderr.flush()


def demo_answer(handler):
    """Answers a demo request; False when the path is not one of the demo's."""
    path = handler.path.split("?", 1)[0]
    feed = DEMO_FEEDS.get(path)
    if feed is not None:
        name = feed[0]
        period = int(time.time() // _demo["rotate"])
        scheme = "https" if handler.server.tls is not None else "http"
        base = "%s://127.0.0.1:%d" % (scheme, handler.server.server_address[1])
        file_name = "%s-%d.png" % (name, period)
        info = {"file_name": file_name, "url": base + "/pictures/" + file_name}
        handler.answer(200, json.dumps(info).encode(), [["Content-Type", "application/json"]])
        return True
    match = DEMO_PICTURE.match(path)
    if match is not None:
        picture = demo_picture(match.group(1), int(match.group(2)))
        handler.answer(200, picture, [["Content-Type", "image/png"]])
        return True
    return False


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    control_only = False
    demo = False

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def dispatch(self):
        self.close_connection = True
        if self.path == "/_requests" and self.command == "GET":
            with _lock:
                payload = json.dumps(_requests).encode()
            return self.answer(200, payload, [["Content-Type", "application/json"]])
        if self.path == "/_control" and self.command == "POST":
            return self.control()
        if self.control_only:
            return self.answer(404, b"control port only", [])
        with _lock:
            _requests.append({
                "method": self.command,
                "path": self.path,
                "headers": [[name, value] for name, value in self.headers.items()],
            })
        if self.demo:
            demo_log(self)
        route, base, step = find_route(self.path)
        if route is None:
            if self.demo and demo_answer(self):
                return
            return self.answer(404, b"not found", [])
        self.serve_route(route, base, step)

    def control(self):
        length = int(self.headers.get("Content-Length", "0"))
        try:
            command = json.loads(self.rfile.read(length) or b"{}")
        except ValueError as error:
            return self.answer(400, str(error).encode(), [])
        with _lock:
            if command.get("reset"):
                _routes.clear()
                _requests.clear()
            if command.get("clear_requests"):
                _requests.clear()
            _routes.update(command.get("routes", {}))
        self.answer(200, b"ok", [])

    def serve_route(self, route, base, step):
        time.sleep(route.get("delay", 0))
        status = route.get("status", 200)
        headers = [list(h) for h in route.get("headers", [])]
        chain = route.get("chain")
        if chain is not None:
            count = chain.get("count", 1)
            target = chain["to"] if step + 1 >= count else "%s/%d" % (base, step + 1)
            status = chain.get("status", 302)
            headers.append(["Location", target])
        if "body_hex" in route:
            body = bytes.fromhex(route["body_hex"])
        elif "body_size" in route:
            body = generated_body(route["body_size"])
        else:
            body = route.get("body", "").encode()
        if "picture" in route:
            body = whole_picture(route["picture"], body)
        self.answer(status, body, headers, route.get("content_length", True), route.get("drip", 0))

    def answer(self, status, body, headers, content_length=True, drip=0):
        try:
            self.send_response_only(status)
            for name, value in headers:
                self.send_header(name, value)
            if content_length:
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            if self.command == "HEAD":
                return
            if drip:
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(drip)
            else:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class ControlHandler(Handler):
    control_only = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    tls = None

    def get_request(self):
        sock, address = super().get_request()
        if self.tls is not None:
            # The handshake runs in the request's own thread, so a client that
            # stalls or refuses the certificate holds up nobody else.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address

    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--routes")
    parser.add_argument("--demo", action="store_true", help="serve the demo feeds and pictures")
    parser.add_argument("--rotate", type=float, default=60.0,
                        help="seconds between two demo pictures (default 60)")
    args = parser.parse_args()
    if args.rotate <= 0:
        parser.error("--rotate must be positive")
    Handler.demo = args.demo
    _demo["rotate"] = args.rotate

    if args.routes:
        with open(args.routes, encoding="utf-8") as f:
            _routes.update(json.load(f))

    server = Server(("127.0.0.1", args.port), Handler)
    control = server
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.tls = context
        control = Server(("127.0.0.1", 0), ControlHandler)
        threading.Thread(target=control.serve_forever, daemon=True).start()

    print(server.server_address[1], flush=True)
    print("control", control.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
