#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small valid (and a few invalid) inputs of each parser, in the
framing each target reads: see the comment at the top of each target. Run
again after changing a framing; the files are kept in the repository.
"""
import lzma
import os
import struct
import sys

K1 = bytes.fromhex("5e5bc5b48f8e4e7fbce565f4f634e3f4")
K2 = bytes.fromhex("ca82e1b66b904189bbf71d6710a8b676")
K3 = bytes.fromhex("fb5d2055cd3e3a4b237fb3818837f760")
K4 = bytes.fromhex("415333de189445c48a22bde9931bf8b6")
MARKER = K1 + K1 + K2 + K3 + K2 + K3 + K4 + K4


def record(kind, body):
    return bytes([kind]) + struct.pack(">I", len(body)) + body


def lzma_alone(content, props=0x5D, dict_size=1 << 16):
    filters = [{"id": lzma.FILTER_LZMA1, "dict_size": dict_size, "lc": props % 9,
                "lp": props // 9 % 5, "pb": props // 45}]
    packed = lzma.compress(content, format=lzma.FORMAT_ALONE, filters=filters)
    return packed[:5] + struct.pack("<Q", len(content)) + packed[13:]


def pe_file(magic=0x10B, cert=None, stamped=False, rva_count=16):
    """A minimal PE header, the stamp block behind it, and optionally a
    certificate table at the end ("end"), or an entry that points elsewhere
    ("outside"). With stamped, the slot holds the digest the scanner computes."""
    pe = 0x40
    optional = pe + 24
    optional_size = 0xE0 if magic == 0x10B else 0xF0
    count_at, directory_at = (92, 96) if magic == 0x10B else (108, 112)
    entry = optional + directory_at + 32
    head = bytearray(optional + optional_size)
    head[0:2] = b"MZ"
    head[0x3C:0x40] = struct.pack("<I", pe)
    head[pe:pe + 4] = b"PE\0\0"
    head[pe + 20:pe + 22] = struct.pack("<H", optional_size)
    head[optional:optional + 2] = struct.pack("<H", magic)
    head[optional + 64:optional + 68] = b"\x12\x34\x56\x78"  # checksum, not hashed
    head[optional + count_at:optional + count_at + 4] = struct.pack("<I", rva_count)
    body = bytes(head) + b"code" + MARKER + MARKER + b"\xff" + bytes(20) + b"\xff" * 12 + b"data" * 3
    table = b""
    if cert == "end":
        table = b"\x10\x00\x00\x00\x00\x02\x02\x00" + bytes(8)
        body = bytearray(body)
        body[entry:entry + 8] = struct.pack("<II", len(body), len(table))
    elif cert == "outside":
        body = bytearray(body)
        body[entry:entry + 8] = struct.pack("<II", len(body) + 100, 16)
    body = bytearray(body) + table
    if stamped:
        import hashlib
        slot = bytes(body).index(MARKER + MARKER + b"\xff") + 2 * len(MARKER) + 1
        skip = [(optional + 64, 4), (slot, 32)]
        if rva_count > 4:
            skip.append((entry, 8))
        if table:
            skip.append((len(body) - len(table), len(table)))
        keep = bytearray()
        for i, b in enumerate(body):
            if not any(o <= i < o + n for o, n in skip):
                keep.append(b)
        body[slot:slot + 20] = hashlib.sha1(bytes(keep)).digest()
    return bytes(body)


def main(root):
    records = (record(1, b"Vantrel.exe") + record(101, b"MZ" + bytes(40)) +
               record(1, b"docs\\readme.txt") + record(101, b"hello") + record(101, b" again") +
               record(2, b"") + record(101, b"uninstaller") +
               record(3, b"\x02") + record(1, b"win9x.txt") + record(101, b"9x"))
    seeds = {
        "cmdline": {
            "installer": b"\x07\x02" + b'VantrelInstaller.exe -installDir="C:\\Program Files\\Vantrel" -acceptEULA /FORCE',
            "utf16": b"\x07\x00" + '"C:\\a b\\x.exe" -site=Vantrel-\u00e9 -noRollback "-settings=C:\\s \\"q\\".cfg"'.encode("utf-16-le"),
            "quotes": b"\x03\x02" + b'a "b\\"c" d\\\\\\\\"e f" "g""h" \\\\\\"',
            "wipe": b"\x1f\x03" + b"prog -Secret=pw -secret=PW2 /x=1 - -= x",
        },
        "package_records": {
            "files": b"\x01" + records,
            "nonnt": b"\x00" + records,
            "badtype": b"\x01" + record(1, b"a") + record(4, b"xyz"),
            "bigheader": b"\x01" + bytes([1]) + struct.pack(">I", 4097) + b"a" * 10,
            "noname": b"\x01" + record(3, b"\x03") + record(101, b"data"),
            "escape": b"\x01" + record(1, b"..\\evil.dll") + record(101, b"x"),
        },
        "lzma_stream": {
            "package": b"\x00" + lzma_alone(records),
            "props224": b"\x00" + lzma_alone(b"", props=0x5D)[:1].replace(b"\x5d", b"\xe0") + bytes(12),
            "short": b"\x00" + bytes(12),
            "endmarker": b"\x00\x5d" + struct.pack("<I", 1 << 16) + b"\xff" * 8 + b"\x00" * 8,
            "truncated": b"\x00" + lzma_alone(records * 4)[:40],
            "roundtrip": b"\x01\x05" + records,
        },
        "consistency_scanner": {
            "stamped": b"\x00\x00\x00" + b"head" + MARKER + MARKER + b"\xff" + bytes(20) + b"\xff" * 12 + b"tail",
            "nomarker": b"\x00\x00\x00" + b"just some bytes" * 4,
            "straddle": struct.pack("<H", 16384 - 64 - 4) + b"\x00" + b"head" + MARKER + MARKER + b"\xff" + bytes(32),
            "failing": b"\x00\x00\x04" + MARKER + b"\xff" + bytes(32),
            "shortslot": b"\x00\x00\x00" + MARKER + b"\xff" + bytes(10),
            "pe32": b"\x00\x00\x00" + pe_file(),
            "pe32plus": b"\x00\x00\x00" + pe_file(magic=0x20B),
            "pe_fewdirs": b"\x00\x00\x00" + pe_file(rva_count=4),
            "signed": b"\x00\x00\x00" + pe_file(cert="end"),
            "signed_stamped": b"\x00\x00\x00" + pe_file(cert="end", stamped=True),
            "misplaced": b"\x00\x00\x00" + pe_file(cert="outside"),
        },
        "pe_signing_layout": {
            "pe32": bytes(4) + pe_file(),
            "pe32plus": bytes(4) + pe_file(magic=0x20B),
            "pe_fewdirs": bytes(4) + pe_file(rva_count=4),
            "signed": bytes(4) + pe_file(cert="end"),
            "signed_head_only": struct.pack("<I", 0x4000) + pe_file(cert="end"),
            "misplaced": bytes(4) + pe_file(cert="outside"),
            "not_pe": bytes(4) + b"MZ" + bytes(62) + b"just some bytes",
        },
        "registry_data": {
            "list": b"a\0b\0\0",
            "noterminator": b"a\0",
            "empty": b"\0\0",
            "inner": b"a\0\0b\0\0",
            "unterminated": b"abc",
        },
        "uninstall_param": {
            "installation": b"\x00\x00" + (
                b' "-shareResWith=Vantrel Console" "-delDir=C:\\Program Files\\Vantrel\\"'
                b' "-delMainFile=C:\\Program Files\\Vantrel\\Vantrel.exe" "-delFile=C:\\Program Files\\Vantrel\\a b.txt"'
                b' "-rstFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings" "-delRegKey=HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.vrs"'
                b' "-unregSvc=C:\\Program Files\\Vantrel\\Vantrel.exe" "-unregSvr=C:\\Program Files\\Vantrel\\cfg.dll"'
                b' "-delRegKey=HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel"'),
            "failing": b"\x7f\x41" + b' "-delFile=C:\\x" "-delRegKey=HKEY_LOCAL_MACHINE\\SOFTWARE\\Site" "-delFile=C:\\y"',
            "unknown": b"\x03\x0a" + b' "-future=1" stray "-delDir=C:\\d" -delFile',
            # "InstallDir" altered to the Windows folder, and to another
            # site's folder with short names about.
            "altered": b"\x00\x20" + (
                b' "-delDir=C:\\Windows" "-delFile=C:\\Windows\\win.ini" "-unregSvr=C:\\Windows\\system32\\x.dll"'),
            "short": b"\x00\x30" + (
                b' "-delFile=C:\\Program Files\\Vantrel-Two\\a.txt" "-delFile=C:\\VANT~1\\win.ini"'
                b' "-delFile=C:\\PROGRA~1\\Vantrel\\a.txt"'),
            # Links inside the install folder and in its place.
            "links": b"\x00\x0c" + (
                b' "-delDir=C:\\Program Files\\Vantrel\\logs" "-delFile=C:\\Program Files\\Vantrel\\logs\\bait.txt"'
                b' "-delFile=C:\\Program Files\\Vantrel\\readme.txt"'),
        },
        "journal": {
            "run": (b"Corvane Vantrel journal 1\r\nsite=Vantrel-Lab\r\ninstallDir=C:\\Program Files\\Vantrel-Lab\r\n"
                    b"programsFolder=C:\\Menu\r\ndelDir=C:\\Program Files\\Vantrel-Lab\r\n"
                    b"delMainFile=C:\\Program Files\\Vantrel-Lab\\Vantrel.exe\r\n"
                    b"putBackFileAssoc=.vrs:Corvane.Vantrel.4.10.Settings:txtfile\r\n"
                    b"unregSvc=C:\\Program Files\\Vantrel-Lab\\Vantrel.exe\r\n"
                    b"delRegKey=HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantrel-Lab\r\n"),
            "committed": (b"Corvane Vantrel journal 1\r\nsite=Vantrel\r\ninstallDir=C:\\V\r\nprogramsFolder=\r\n"
                          b"delFile=C:\\V\\a.txt\r\ncommitted\r\n"),
            "torn": b"Corvane Vantrel journal 1\r\nsite=Vantrel\r\ninstallDir=C:\\V\r\nprogramsFolder=\r\ndelFile=C:\\V",
        },
    }
    for target, files in seeds.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus"))
