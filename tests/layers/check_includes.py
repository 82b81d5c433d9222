#!/usr/bin/env python3
"""Checks scripts/check-includes.py on small trees of its own making.

check_includes.py CHECK_INCLUDES_PY
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv[1]
FLOORS = ["RiRavLib", "duriv", "context", "package", "transaction", "ui", "installer", "uninstaller"]


class Tree:
    def __init__(self, root):
        self.root = root
        for folder in FLOORS + ["tests/support"]:
            os.makedirs(os.path.join(root, folder), exist_ok=True)

    def write(self, path, *includes):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("// a source\n")
            for include in includes:
                f.write(include + "\n")

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.tree = Tree(self.temp.name)
        for folder in FLOORS:
            self.tree.write(folder + "/Thing.h")
        self.tree.write("tests/support/Helper.h")

    def tearDown(self):
        self.temp.cleanup()

    def test_includes_that_run_down_or_stay_pass(self):
        cases = [
            ("a folder's own header", "transaction/Step.cpp", '#include "transaction/Thing.h"'),
            ("a header beside the file, without its folder", "RiRavLib/Path.cpp", '#include "Thing.h"'),
            ("one floor down", "transaction/Step.cpp", '#include "package/Thing.h"'),
            ("from the top to the bottom", "installer/main.cpp", '#include "RiRavLib/Thing.h"'),
            ("the uninstaller on the steps", "uninstaller/Plan.cpp", '#include "transaction/Thing.h"'),
            ("a system header", "duriv/Window.cpp", "#include <windows.h>"),
            ("a library outside the tree", "package/Decoder.cpp", '#include "lzmasdk/LzmaDec.h"'),
        ]
        for what, path, include in cases:
            with self.subTest(what):
                self.tree.write(path, include)
                self.assertEqual(self.tree.check(), (0, []), what)

    def test_every_include_that_runs_up_is_named_with_its_file_and_line(self):
        self.tree.write("package/Writer_win32.cpp", '#include "package/Thing.h"',
                        '#include "transaction/Thing.h"')
        self.tree.write("installer/Main.cpp", '#  include "uninstaller/Thing.h"')
        self.tree.write("context/Params.h", '#include "tests/support/Helper.h"')
        self.tree.write("RiRavLib/deep/Inner.cpp", '#include "duriv/Thing.h"')
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted([
            'package/Writer_win32.cpp:3: #include "transaction/Thing.h" runs up: '
            'package may include only package, RiRavLib, duriv, context',
            'installer/Main.cpp:2: #include "uninstaller/Thing.h" runs up: '
            'installer may include only installer, RiRavLib, duriv, context, package, transaction, ui',
            'context/Params.h:2: #include "tests/support/Helper.h" runs up: '
            'context may include only context, RiRavLib, duriv',
            'RiRavLib/deep/Inner.cpp:2: #include "duriv/Thing.h" runs up: RiRavLib may include only RiRavLib',
        ]))

    def test_a_missing_floor_is_an_error_not_a_pass(self):
        os.rename(os.path.join(self.tree.root, "ui"), os.path.join(self.tree.root, "dialog"))
        code, lines = self.tree.check()
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["check-includes: no folder ui under " + self.tree.root])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
