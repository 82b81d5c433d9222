#!/usr/bin/env python3
"""Fails on an include that runs up the program's floors.

check-includes.py [SOURCE_ROOT]

The folders of the installer and its uninstaller stand on floors, the support
library at the bottom and the two programs on top. A file may include its own
folder and the folders of the floors below it, never a folder beside it on
its own floor or above it: when a lower folder needs something from an upper
one, that thing belongs lower. Folders of the tree that stand on no floor
(tests, tools, bench, fuzz, product, resources) sit above every floor, and
includes of anything outside the tree (Crypto++, the LZMA SDK, the system)
are not this check's business.

Every include that runs up is named on a line of its own: file, line, the
include, and what that folder may include. The exit code is 1 when there is
any, 0 otherwise.
"""
import os
import re
import sys

# The floors, bottom first; folders on one floor may not include each other.
FLOORS = [
    ["RiRavLib"],                   # errors, registry, strings, containers, random source
    ["duriv"],                      # dynamic library loading, window library
    ["context"],                    # parameters, environment, sites, processes
    ["package"],                    # package stream, resources, integrity scanner
    ["transaction"],                # install steps, the transaction, deletion at reboot
    ["ui"],                         # the installer dialog
    ["installer", "uninstaller"],   # the two programs: entry points and main sequences
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def floor_of(folder):
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def allowed_below(folder):
    level = floor_of(folder)
    below = [f for floor in FLOORS[:level] for f in floor]
    return [folder] + below


def included_folder(root, source_dir, target):
    """The top folder of the tree that the include names, or None when the
    include names nothing of the tree."""
    # A bare name is found beside the including file first.
    beside = os.path.normpath(os.path.join(source_dir, target))
    if os.path.isfile(beside):
        relative = os.path.relpath(beside, root)
    else:
        relative = os.path.normpath(target)
    if relative.startswith(".."):
        return None
    top = relative.split(os.sep)[0]
    if top == relative or not os.path.isdir(os.path.join(root, top)):
        return None
    return top


def violations(root):
    found = []
    for level, folders in enumerate(FLOORS):
        for folder in folders:
            base = os.path.join(root, folder)
            for directory, _, names in os.walk(base):
                for name in sorted(names):
                    if not name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        lines = f.readlines()
                    for number, text in enumerate(lines, 1):
                        match = INCLUDE.match(text)
                        if not match:
                            continue
                        target = match.group(1)
                        top = included_folder(root, directory, target)
                        if top is None or top in allowed_below(folder):
                            continue
                        found.append("%s:%d: #include \"%s\" runs up: %s may include only %s" % (
                            os.path.relpath(path, root), number, target, folder,
                            ", ".join(allowed_below(folder))))
    return found


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    missing = [f for floor in FLOORS for f in floor if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print("check-includes: no folder %s under %s" % (", ".join(missing), root))
        return 1
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
