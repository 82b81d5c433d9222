#!/usr/bin/env python3
"""Installers with a package resource that a release could never carry,
stamped afterwards so that they pass their integrity check and reach the
package writer:

  damaged-package.exe  one byte of the LZMA data flipped half-way through;
  escaping-names.exe   a package whose second file is named ..\\escape.txt.

The new package is written over the old one in place: the writer decodes the
size its header declares and ignores what follows.

usage: make_bad_installers.py INSTALLER PACKAGE_BIN STAMP_TOOL OUT_DIR
"""
import lzma
import os
import struct
import subprocess
import sys

installer_path, package_path, stamp_tool, out_dir = sys.argv[1:5]
installer = open(installer_path, "rb").read()
package = open(package_path, "rb").read()
at = installer.find(package)
if at < 0 or installer.find(package, at + 1) >= 0:
    sys.exit("the package is not found exactly once in the installer")
os.makedirs(out_dir, exist_ok=True)


def write_stamped(name, content):
    path = os.path.join(out_dir, name)
    with open(path, "wb") as f:
        f.write(content)
    subprocess.run([stamp_tool, path], check=True, stdout=subprocess.DEVNULL)


def record(kind, body):
    return bytes([kind]) + struct.pack(">I", len(body)) + body


damaged = bytearray(installer)
damaged[at + 13 + (len(package) - 13) // 2] ^= 0x55
write_stamped("damaged-package.exe", bytes(damaged))

records = (record(1, b"inside.txt") + record(101, b"written first\r\n") +
           record(1, b"..\\escape.txt") + record(101, b"must not be written\r\n"))
stream = lzma.compress(records, format=lzma.FORMAT_ALONE,
                       filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 16}])
# FORMAT_ALONE writes an unknown size; the installer wants it declared.
stream = stream[:5] + struct.pack("<Q", len(records)) + stream[13:]
if len(stream) > len(package):
    sys.exit("the escaping package is larger than the real one")
escaping = bytearray(installer)
escaping[at:at + len(package)] = stream + bytes(len(package) - len(stream))
write_stamped("escaping-names.exe", bytes(escaping))
