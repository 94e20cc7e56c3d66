#!/usr/bin/env python3
"""Draws the application icon and writes every icon file of icons/.

icons/tray-<size>.rgba hold the raw pixels of the tray sizes (TRAY_SIZES), rows top
first, red, green, blue, straight alpha; the build turns them into the program's
icon (cmake/app_icon.cmake).

The picture: a sun setting over calm water inside a rounded square. It is drawn
procedurally, so the output is the same bytes on every run.

Usage: make_icons.py [--out ROOT]   (ROOT defaults to the repository root)
"""

import argparse
import math
import os
import struct
import zlib

SAMPLES = 4  # per axis, for anti-aliased edges

SKY_TOP = (38, 52, 120)
SKY_HORIZON = (246, 150, 84)
SUN_CORE = (255, 236, 150)
SUN_EDGE = (255, 184, 64)
WATER_TOP = (40, 88, 132)
WATER_BOTTOM = (16, 36, 72)
GLINT = (255, 214, 128)

# Sizes the tray icon is drawn at, smallest first: trays pick the one nearest to
# their own size (22 and 32 are the common ones).
TRAY_SIZES = (16, 22, 24, 32, 48, 64)

# Sizes of icons/icon.ico (the Windows edition's program and tray icon): what Windows
# asks for at 100 % to 200 % scale (16, 20, 24, 32, 40, 48, 64) and Explorer's largest
# view (256, stored as PNG like Windows' own).
ICO_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

HORIZON = 0.64      # fraction of the height
SUN_RADIUS = 0.24
CORNER = 0.22       # corner radius as a fraction of the side
MARGIN = 0.03


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def inside_rounded_square(x, y):
    lo, hi = MARGIN, 1.0 - MARGIN
    if x < lo or x > hi or y < lo or y > hi:
        return False
    r = CORNER
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour_at(x, y):
    """Colour of the picture at (x, y) in unit coordinates, y down."""
    sun_x, sun_y = 0.5, HORIZON
    if y < HORIZON:
        d = math.hypot(x - sun_x, y - sun_y)
        if d <= SUN_RADIUS:
            return mix(SUN_CORE, SUN_EDGE, d / SUN_RADIUS)
        t = (y - MARGIN) / (HORIZON - MARGIN)
        sky = mix(SKY_TOP, SKY_HORIZON, t * t)
        # a soft glow around the sun
        glow = max(0.0, 1.0 - (d - SUN_RADIUS) / 0.25)
        return mix(sky, SUN_EDGE, 0.35 * glow * glow)
    depth = (y - HORIZON) / (1.0 - MARGIN - HORIZON)
    water = mix(WATER_TOP, WATER_BOTTOM, depth)
    # the sun's reflection: three narrowing stripes below the horizon
    for k, (top, bottom) in enumerate(((0.68, 0.71), (0.76, 0.785), (0.84, 0.86))):
        half = SUN_RADIUS * (0.9 - 0.25 * k)
        if top <= y <= bottom and abs(x - sun_x) <= half:
            return mix(water, GLINT, 0.85 - 0.2 * k)
    return water


def render(size):
    """Straight-alpha RGBA bytes, rows top first."""
    out = bytearray()
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                y = (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    if inside_rounded_square(x, y):
                        c = colour_at(x, y)
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        covered += 1
            if covered == 0:
                out += b"\0\0\0\0"
                continue
            rgb = [int(round(v / covered)) for v in acc]
            alpha = int(round(255 * covered / (SAMPLES * SAMPLES)))
            out += bytes(rgb + [alpha])
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def icns(entries):
    """entries: list of (four-letter type, PNG bytes)."""
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in entries)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def ico_bitmap(size, rgba):
    """A 32-bit DIB for an ICO entry: bottom-up BGRA rows, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(mask_row)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    """images: list of (size, payload bytes) in order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, payload in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(payload), offset)
        offset += len(payload)
    return out + b"".join(payload for _, payload in images)


def write(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=default_root, help="root to write icons/ under")
    args = parser.parse_args()

    pixels = {size: render(size) for size in sorted(set((32, 128, 256) + TRAY_SIZES + ICO_SIZES))}
    pngs = {size: png(size, data) for size, data in pixels.items()}

    write(args.out, "icons/32x32.png", pngs[32])
    write(args.out, "icons/128x128.png", pngs[128])
    write(args.out, "icons/128x128@2x.png", pngs[256])
    write(args.out, "icons/icon.icns", icns([(b"icp5", pngs[32]), (b"ic07", pngs[128]), (b"ic08", pngs[256])]))
    write(args.out, "icons/icon.ico",
          ico([(size, pngs[size] if size >= 256 else ico_bitmap(size, pixels[size])) for size in ICO_SIZES]))
    for size in TRAY_SIZES:
        write(args.out, f"icons/tray-{size}.rgba", pixels[size])


if __name__ == "__main__":
    main()
