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


# The picture has three colours, all opaque or fully transparent, so each
# image is stored with a palette of 16 at 4 bits a pixel: an eighth of the
# bytes of 32-bit colour with alpha, and shown the same. Index 0 is black,
# which the AND mask turns into transparency.
PALETTE = [(0, 0, 0), TEAL, WHITE] + [(0, 0, 0)] * 13


def dib(n):
    """BITMAPINFOHEADER + palette + 4-bit rows bottom-up + 1-bit AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    rows = bytearray()
    mask = bytearray()
    row_stride = ((n * 4 + 31) // 32) * 4
    mask_stride = ((n + 31) // 32) * 4
    for y in reversed(range(n)):
        row = bytearray(row_stride)
        row_mask = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            if a == 0:
                index = 0
                row_mask[x // 8] |= 0x80 >> (x % 8)
            else:
                index = PALETTE.index((r, g, b))
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        rows += row
        mask += row_mask
    return header + palette + bytes(rows) + bytes(mask)


def ico(sizes):
    images = [dib(n) for n in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(sizes)))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 16, 0, 1, 4, len(data), offset)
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
