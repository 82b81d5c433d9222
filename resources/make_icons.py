#!/usr/bin/env python3
"""Draws the installer's two icons: a white "V" on a teal rounded square.

    make_icons.py OUTDIR   writes installer-large.ico (32x32, 48x48) and
                           installer-small.ico (16x16).

The .ico files are committed; run this again only to change the design.
"""
import struct
import sys
from pathlib import Path

TEAL = (0x2a, 0x7f, 0x8c)
WHITE = (0xff, 0xff, 0xff)


def pixel(x, y, n):
    """RGBA of pixel (x, y), y downwards, in an n x n picture."""
    r = n * 0.18
    # Rounded square: transparent outside the corner arcs.
    cx = min(max(x + 0.5, r), n - r)
    cy = min(max(y + 0.5, r), n - r)
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    # The "V": two strokes from the top corners to the bottom centre.
    u, v = (x + 0.5) / n, (y + 0.5) / n
    if 0.2 <= v <= 0.8:
        t = (v - 0.2) / 0.6
        left, right = 0.2 + 0.3 * t, 0.8 - 0.3 * t
        w = 0.11
        if abs(u - left) < w / 2 or abs(u - right) < w / 2:
            return WHITE + (255,)
    return TEAL + (255,)


def dib(n):
    """BITMAPINFOHEADER + 32-bit BGRA rows bottom-up + 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    mask = bytearray()
    mask_stride = ((n + 31) // 32) * 4
    for y in reversed(range(n)):
        row_mask = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            rows += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(rows) + bytes(mask)


def ico(sizes):
    images = [dib(n) for n in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


def main():
    outdir = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    (outdir / "installer-large.ico").write_bytes(ico([32, 48]))
    (outdir / "installer-small.ico").write_bytes(ico([16]))


if __name__ == "__main__":
    main()
