#!/usr/bin/env python3
"""Writes the package-stream fixtures of the writer's Windows tests.

make_fixtures.py OUTDIR

Each stream is an LZMA-alone header (properties, little-endian dictionary
size and uncompressed size) followed by raw LZMA1 data; the headers are
written by hand so that broken ones can be made on purpose. OUTDIR/payload is
the input of the real package that vantrel-pack builds; OUTDIR/expected holds
the bytes the tests compare against.
"""
import lzma
import os
import random
import struct
import sys
import zlib

out = sys.argv[1]
rng = random.Random(20261212)


def noise(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def text(n):
    words = [b"vantrel", b"site", b"service", b"key", b"uninstall", b"\r\n"]
    data = bytearray()
    while len(data) < n:
        data += rng.choice(words) + b" "
    return bytes(data[:n])


def record(kind, body):
    return struct.pack(">BI", kind, len(body)) + body


def name(n):
    return record(1, n)


def data(d):
    return record(101, d)


def raw_lzma(payload, lc=3, lp=0, pb=2, dict_size=1 << 16):
    # Python's raw LZMA1 encoder ends its data with an end marker; the
    # declared size stops the writer before it.
    return lzma.compress(payload, format=lzma.FORMAT_RAW,
                         filters=[{"id": lzma.FILTER_LZMA1, "lc": lc, "lp": lp, "pb": pb,
                                   "dict_size": dict_size}])


def header(props, dict_size, size):
    return struct.pack("<BIQ", props, dict_size, size)


def stream(payload, lc=3, lp=0, pb=2, dict_field=1 << 16, dict_size=1 << 16, size=None):
    props = (pb * 5 + lp) * 9 + lc
    return header(props, dict_field, len(payload) if size is None else size) + \
        raw_lzma(payload, lc, lp, pb, dict_size)


def write(rel, content):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


simple = name(b"simple.txt") + data(text(3000))

write("short12.bin", stream(simple)[:12])
write("empty13.bin", header(0x5D, 1 << 16, 0))
write("props225.bin", header(225, 1 << 16, len(simple)) + raw_lzma(simple))
# lc 8, lp 4, pb 4: the largest properties, which no encoder here makes;
# the header alone, declaring nothing.
write("props224.bin", header(224, 1 << 16, 0))
write("sizeunknown.bin", header(0x5D, 1 << 16, 2 ** 64 - 1) + raw_lzma(simple))

lc4 = text(50000)
write("expected/lc4.txt", lc4)
write("lc4pb4.bin", stream(name(b"lc4.txt") + data(lc4), lc=4, lp=0, pb=4))

dict0 = text(20000)
write("expected/dict0.txt", dict0)
write("dict0.bin", stream(name(b"dict0.txt") + data(dict0), dict_field=0, dict_size=4096))

corrupt = bytearray(stream(simple))
corrupt[13] = 0xFF  # the range coder's first byte is always 0
write("corrupt.bin", bytes(corrupt))

three = b"".join(name(b"t%d.bin" % i) + data(noise(100000)) for i in range(1, 4))
whole = stream(three)
write("truncated.bin", whole[:13 + (len(whole) - 13) * 6 // 10])

marker = name(b"marker.txt") + data(text(4000))
write("earlymarker.bin", stream(marker, size=len(marker) + 100))
with open(os.path.join(out, "earlymarker.size"), "w") as f:
    f.write("%d %d" % (len(marker), len(marker) + 100))

write("subfolder.bin", stream(name(b"doc\\readme.txt") + data(b"read me")))
write("escape.bin", stream(name(b"..\\escape.txt") + data(b"outside")))
write("rollback.bin", stream(name(b"a.txt") + data(b"A" * 200000) + name(b"b.txt") + data(b"B") +
                             name(b"pre.txt") + data(b"new content") + record(4, b"unknown")))
write("uninstaller.bin", stream(name(b"x.txt") + record(2, b"") + data(b"UNINSTALLER")))

# Many output chunks after the first file, for failures far into a stream.
big = text(3 << 20)
write("expected/big.txt", big)
long_files = name(b"first.txt") + data(b"first") + name(b"big.txt") + data(big) + \
    name(b"last.txt") + data(b"last")
whole_long = stream(long_files, dict_field=1 << 20, dict_size=1 << 20)
write("long.bin", whole_long)
write("longtruncated.bin", whole_long[:13 + (len(whole_long) - 13) // 2])

# The real package: files of every kind, several crossing the 128 KiB
# output chunks, one empty.
write("payload/Vantrel.exe", noise(150000))
write("payload/readme.txt", text(300000))
write("payload/empty.dat", b"")
write("payload/mixed.bin", text(70000) + noise(70000) + text(70000))
write("payload/win9x.txt", b"only for the other Windows platforms")  # mask 2: skipped on NT

plain = text(60000) + noise(40000)
write("expected/zlib_plain.bin", plain)
packed = zlib.compress(plain, 9)
write("zlib_good.bin", packed)
write("zlib_badadler.bin", packed[:-1] + bytes([packed[-1] ^ 0x55]))

write("text.rtf", b"{\\rtf1\\ansi licence\x00after a zero byte\\par }\n")
