#!/usr/bin/env python3
"""The check of the programs' manifests and version information refuses
programs that lack what it looks for, or its passing on the real programs
would prove nothing.

    check_windows_resources_test.py PRODUCT_NAMES_H INSTALLER UNINSTALLER BARE_PROGRAM

Each case changes one thing in a copy of a built program, in place and
without moving anything (a manifest element turned into a comment of the
same length, a resource's type renamed in the resource directory), so that
the rest of the file stays as the build made it; BARE_PROGRAM carries no
resources at all.
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

import check_windows_resources as check
from pe_file import RT_MANIFEST, RT_VERSION, PeFile

PRODUCT_NAMES_H, INSTALLER, UNINSTALLER, BARE_PROGRAM = sys.argv[1:5]
VERSION = check.product_version(PRODUCT_NAMES_H)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def in_resource(type_id, old, new):
    """A change of one run of bytes of a resource to another as long."""
    assert len(old) == len(new), (old, new)

    def change(data):
        at, size = PeFile(data).resource(type_id, 1)
        resource = data[at:at + size]
        assert resource.count(old) == 1, old
        return data[:at] + resource.replace(old, new) + data[at + size:]
    return change


def in_manifest(old, new):
    """A change of the manifest's text, padded with blanks to its length."""
    assert len(new) <= len(old), (old, new)
    return in_resource(RT_MANIFEST, old, new.ljust(len(old)))


def commented_out(element):
    return in_manifest(element, b"<!--" + b" " * (len(element) - 7) + b"-->")


def in_version(old, new):
    """A change of one text of the version information, in UTF-16."""
    return in_resource(RT_VERSION, old.encode("utf-16-le"), new.encode("utf-16-le"))


def without_resource_type(type_id):
    """The type renamed to one Windows never looks up, so that the program
    no longer carries a resource of that type."""

    def change(data):
        pe = PeFile(data)
        base = pe.offset(pe.directory(2)[0])
        named, ids = struct.unpack_from("<HH", data, base + 12)
        for i in range(named + ids):
            at = base + 16 + 8 * i
            if struct.unpack_from("<I", data, at)[0] == type_id:
                return data[:at] + struct.pack("<I", 0x7F00 + type_id) + data[at + 4:]
        raise AssertionError("no resource type %d" % type_id)
    return change


WINDOWS_10 = b'<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'
DPI_AWARE = b'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'

# (name, program, its role, the change, what the check must say)
CASES = [
    ("UninstallerRunsAsInvoker", UNINSTALLER, "uninstaller",
     in_manifest(b'level="requireAdministrator"', b'level="asInvoker"'),
     "its manifest does not ask for administrator rights (requestedExecutionLevel asInvoker)"),
    ("UninstallerWithoutWindows10", UNINSTALLER, "uninstaller", commented_out(WINDOWS_10),
     "its manifest lacks the supportedOS entry of Windows 10 and 11 {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
    ("InstallerWithoutWindows10", INSTALLER, "installer", commented_out(WINDOWS_10),
     "its manifest lacks the supportedOS entry of Windows 10 and 11 {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
    ("InstallerWithoutDpiAwareness", INSTALLER, "installer", commented_out(DPI_AWARE),
     "its manifest does not declare system DPI awareness (dpiAware missing)"),
    ("InstallerNotDpiAware", INSTALLER, "installer", in_manifest(b">true</dpiAware>", b">no</dpiAware>"),
     "its manifest does not declare system DPI awareness (dpiAware no)"),
    ("InstallerWithADependency", INSTALLER, "installer",
     in_manifest(b"<description>Corvane Vantrel 4.10 Installer</description>", b"<dependency/>"),
     "its manifest declares a dependency"),
    ("UninstallerWithoutManifest", UNINSTALLER, "uninstaller", without_resource_type(RT_MANIFEST),
     "it carries no manifest"),
    ("UninstallerWithoutVersion", UNINSTALLER, "uninstaller", without_resource_type(RT_VERSION),
     "it carries no version information"),
    ("UninstallerNamedAnotherFile", UNINSTALLER, "uninstaller", in_version("uninst.exe", "setup1.exe"),
     'its version information gives OriginalFilename "setup1.exe", not "uninst.exe"'),
    ("UninstallerDescribedAsInstaller", UNINSTALLER, "uninstaller",
     in_version("Vantrel 4.10 Uninstaller", "Vantrel 4.10 Installer\0\0"),
     'its version information gives FileDescription "Corvane Vantrel 4.10 Installer", '
     'not "Corvane Vantrel 4.10 Uninstaller"'),
]


class CheckWindowsResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory(prefix="vantrel-resources-")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def copy_with(self, name, source, change):
        path = os.path.join(self.dir.name, name + ".exe")
        with open(path, "wb") as f:
            f.write(change(read(source)))
        return path

    def test_the_built_programs_pass(self):
        self.assertEqual(check.problems_of(INSTALLER, "installer", VERSION), [])
        self.assertEqual(check.problems_of(UNINSTALLER, "uninstaller", VERSION), [])

    def test_each_gap_is_named(self):
        for name, source, role, change, expected in CASES:
            with self.subTest(name):
                path = self.copy_with(name, source, change)
                self.assertIn(expected, check.problems_of(path, role, VERSION))

    def test_a_program_without_resources_fails_on_the_command_line(self):
        r = subprocess.run([sys.executable, check.__file__, PRODUCT_NAMES_H, "--uninstaller", BARE_PROGRAM,
                            "--installer", INSTALLER], capture_output=True, text=True)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertEqual(r.stdout.splitlines(), [
            "%s: the installer's manifest and version information are complete" % INSTALLER,
            "%s: it carries no manifest" % BARE_PROGRAM,
            "%s: it carries no version information" % BARE_PROGRAM,
        ])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
