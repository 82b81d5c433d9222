#!/usr/bin/env python3
"""Checks the host build tools: vantrel-pack and vantrel-zlib.

check_tools.py VANTREL_PACK VANTREL_ZLIB

The package is decoded here independently of the installer's code (Python's
own LZMA-alone reader, which requires the declared size to be exact) and its
records are compared with the input tree.
"""
import lzma
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

PACK, ZLIB = sys.argv[1], sys.argv[2]


def run(*args):
    return subprocess.run(list(args), capture_output=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def records(package):
    props, dict_size, size = struct.unpack("<BIQ", package[:13])
    content = lzma.decompress(package, format=lzma.FORMAT_ALONE)
    assert len(content) == size, (len(content), size)
    # An end marker would follow the last byte; without one a raw decoder
    # asked for more finds no end (it may decode stray bytes or fail).
    raw = lzma.LZMADecompressor(format=lzma.FORMAT_RAW, filters=[
        {"id": lzma.FILTER_LZMA1, "lc": 3, "lp": 0, "pb": 2, "dict_size": dict_size}])
    assert raw.decompress(package[13:], max_length=size) == content
    try:
        raw.decompress(b"", max_length=1)
    except lzma.LZMAError:
        pass
    except EOFError:  # the marker came with the last byte
        pass
    assert not raw.eof, "the package ends with an end marker"
    out, pos = [], 0
    while pos < len(content):
        kind, length = struct.unpack(">BI", content[pos:pos + 5])
        out.append((kind, content[pos + 5:pos + 5 + length]))
        pos += 5 + length
    return props, dict_size, out


class Tree:
    def __init__(self, files):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, "in")
        os.mkdir(self.root)
        for rel, content in files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        self.out = os.path.join(self.tmp.name, "out.pkg")


class VantrelPack(unittest.TestCase):
    FILES = {
        "b.txt": b"second",
        "a.txt": b"first" * 1000,
        "B/inner.txt": b"in a folder",
        "empty": b"",
        "Vantrel.exe": os.urandom(200000),
    }

    def test_every_file_once_in_byte_order_with_exact_header(self):
        t = Tree(self.FILES)
        r = run(PACK, t.root, t.out)
        self.assertEqual(r.returncode, 0, r.stderr)
        props, dict_size, recs = records(read(t.out))
        self.assertEqual((props, dict_size), (0x5D, 1 << 25))
        names = sorted(n.replace("/", "\\").encode() for n in self.FILES)
        expected = []
        for n in names:
            expected += [(1, n), (101, self.FILES[n.decode().replace("\\", "/")])]
        self.assertEqual(recs, expected)

    def test_output_is_reproducible(self):
        t = Tree(self.FILES)
        first = os.path.join(t.tmp.name, "first.pkg")
        self.assertEqual(run(PACK, "--dict-size=65536", t.root, first).returncode, 0)
        self.assertEqual(run(PACK, "--dict-size=65536", t.root, t.out).returncode, 0)
        self.assertEqual(read(first), read(t.out))
        self.assertEqual(records(read(t.out))[1], 65536)

    def test_mask_and_uninstaller_records_go_with_their_file(self):
        t = Tree({"a.txt": b"a", "sub/u.exe": b"u"})
        r = run(PACK, "--platform-mask=a.txt:2", "--uninstaller-target=sub\\u.exe", t.root, t.out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(records(read(t.out))[2],
                         [(1, b"a.txt"), (3, b"\x02"), (101, b"a"),
                          (1, b"sub\\u.exe"), (2, b""), (101, b"u")])

    def test_bad_input_fails_clearly_and_keeps_an_earlier_package(self):
        cases = [
            ("non-ASCII name", {"caf\u00e9.txt": b"x"}, [], "printable ASCII"),
            ("name Windows refuses", {"a?.txt": b"x"}, [], "does not allow"),
            ("names differing in case", {"A.txt": b"1", "a.txt": b"2"}, [], "only in case"),
            ("name Windows would change", {"dot.": b"x"}, [], "dot or blank"),
            ("mask for a missing file", {"a.txt": b"x"}, ["--platform-mask=b.txt:1"], "not in the input"),
            ("bad mask", {"a.txt": b"x"}, ["--platform-mask=a.txt:256"], "platform mask"),
            ("bad dictionary", {"a.txt": b"x"}, ["--dict-size=100"], "dictionary size"),
            ("unknown option", {"a.txt": b"x"}, ["--fast"], "unknown option"),
        ]
        for what, files, options, text in cases:
            with self.subTest(what):
                t = Tree(files)
                with open(t.out, "wb") as f:
                    f.write(b"earlier package")
                r = run(PACK, *options, t.root, t.out)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(text, r.stderr.decode())
                self.assertEqual(read(t.out), b"earlier package")
                self.assertEqual(sorted(os.listdir(t.tmp.name)), ["in", "out.pkg"])  # no partial file left

    def test_unreadable_input_fails(self):
        t = Tree({"a.txt": b"x"})
        r = run(PACK, os.path.join(t.root, "missing"), t.out)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("not a readable directory", r.stderr.decode())
        self.assertFalse(os.path.exists(t.out))
        if os.geteuid() != 0:  # root reads everything
            os.chmod(os.path.join(t.root, "a.txt"), 0)
            r = run(PACK, t.root, t.out)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn("a.txt", r.stderr.decode())


class VantrelZlib(unittest.TestCase):
    def test_round_trip_and_missing_input(self):
        t = Tree({"u.exe": os.urandom(5000) + b"z" * 50000})
        src = os.path.join(t.root, "u.exe")
        r = run(ZLIB, src, t.out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(zlib.decompress(read(t.out)), read(src))
        r = run(ZLIB, src + ".missing", t.out + "2")
        self.assertNotEqual(r.returncode, 0)
        self.assertTrue(r.stderr)
        self.assertFalse(os.path.exists(t.out + "2"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
