#!/usr/bin/env python3
"""The installer signed with Authenticode, run under Wine.

check_signed.py INSTALLER SIGN_SCRIPT VANTREL_STAMP WINE_RUN BUILD

Signs copies of the built installer through the project's own signing step
(scripts/sign.sh) with a throwaway certificate made here by openssl, checks
them with `osslsigncode verify`, and runs them: the usage text, a full
unattended installation, copies with one byte changed, a signature replaced
by another. Then signs a release of the Windows build BUILD the way
`make sign` does (the uninstaller, then the installer that carries it) and
installs it: the uninstaller it installs is signed by the same signer.
WINEPREFIX names the test prefix.
"""
import glob
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

INSTALLER, SIGN, STAMP, WINE_RUN, BUILD = sys.argv[1:6]

DAMAGE_LINES = [
    "Installer integrity check failed: this distributable appears to have been",
    "damaged during transmission or in the process of being stored to your hard",
    "drive. Please try again with a freshly downloaded copy.",
]
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def run(*args, env=None):
    return subprocess.run(list(args), capture_output=True, env=env)


class Pe:
    """The few places of a PE file the tests change, read from its headers."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0"
        self.pe = pe
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        assert struct.unpack_from("<H", data, optional)[0] == 0x10B, "a 32-bit installer"
        self.checksum = optional + 64
        directory = optional + 96
        self.entry = directory + 4 * 8
        self.table_at, self.table_size = struct.unpack_from("<II", data, self.entry)
        self.resources_rva, = struct.unpack_from("<I", data, directory + 2 * 8)
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("RVA %#x is in no section" % rva)

    def resource(self, type_name, ident):
        """File offset and size of the first language of a resource."""
        base = self.offset(self.resources_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)

        def name(entry_name):
            if not entry_name & 0x80000000:
                return entry_name
            at = base + (entry_name & 0x7FFFFFFF)
            length, = struct.unpack_from("<H", self.data, at)
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

        def child(directory, wanted):
            for entry_name, target in entries(directory):
                if name(entry_name) == wanted:
                    return target & 0x7FFFFFFF
            raise KeyError(wanted)

        languages = child(child(0, type_name), ident)
        _, data_entry = next(entries(languages))
        rva, size = struct.unpack_from("<II", self.data, base + data_entry)
        return self.offset(rva), size


# Throwaway signers, made once for every test here: (certificate, key) files.
CERTS = {}
DIR = None


def setUpModule():
    global DIR
    DIR = tempfile.mkdtemp(prefix="vantrel-signed-")
    for signer in ("first", "second"):
        cert, key = (os.path.join(DIR, signer + ext) for ext in (".crt", ".key"))
        made = run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                   "-subj", "/CN=Vantrel test signer " + signer, "-keyout", key, "-out", cert)
        assert made.returncode == 0, made.stderr.decode()
        CERTS[signer] = (cert, key)


def tearDownModule():
    shutil.rmtree(DIR, ignore_errors=True)


def sign(signer, *args):
    """scripts/sign.sh with the signer's certificate and key."""
    cert, key = CERTS[signer]
    env = dict(os.environ, SIGN_CERT=cert, SIGN_KEY=key, VANTREL_STAMP=STAMP)
    env.pop("SIGN_PKCS12", None)
    return run(SIGN, *args, env=env)


def verifies(path, signer):
    return run("osslsigncode", "verify", "-CAfile", CERTS[signer][0], "-in", path).returncode == 0


class WineTest(unittest.TestCase):
    def wine(self, exe, *args):
        r = run(WINE_RUN, exe, *args)
        lines = r.stdout.decode("latin-1").replace("\r\n", "\n").splitlines()
        return r.returncode, lines

    def install_unattended(self, installer, name):
        """Installs a site of this test's own with the installer and checks
        what an installation leaves; returns the site's name and folder. The
        site is removed again when the test ends, whatever happened."""
        site = "Vantrel-%s%d" % (name, os.getpid())
        root = "Vantrel%s%d" % (name, os.getpid())
        prefix = os.environ["WINEPREFIX"]
        target = os.path.join(prefix, "drive_c", root, site)
        key = UNINSTALL_KEY + "\\" + site

        def start_menu():
            return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming", "Microsoft",
                                          "Windows", "Start Menu", "Programs", "Corvane " + site))

        def clean_up():
            # The site's own uninstaller takes away what it registered (the
            # service, the COM class, the shortcuts); then whatever is left.
            run(WINE_RUN, "C:\\%s\\%s\\uninst.exe" % (root, site), site, "-unat")
            run(WINE_RUN, "reg", "delete", key, "/f")
            shutil.rmtree(os.path.join(prefix, "drive_c", root), ignore_errors=True)
            for menu in start_menu():
                shutil.rmtree(menu, ignore_errors=True)

        self.addCleanup(clean_up)
        # The installer creates the install directory, not its parent.
        os.makedirs(os.path.dirname(target))
        code, lines = self.wine(installer, '-installDir=C:\\%s\\%s' % (root, site), "-acceptEULA")
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines[-1], "Corvane Vantrel 4.10 installation completed.")
        self.assertTrue(os.path.isfile(os.path.join(target, "Vantrel.exe")))
        self.assertTrue(os.path.isfile(os.path.join(target, "uninst.exe")))
        self.assertEqual(run(WINE_RUN, "reg", "query", key).returncode, 0)
        self.assertEqual(len(start_menu()), 1)
        return site, target


class SignedInstaller(WineTest):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vantrel-signed-copies-")
        cls.unsigned = os.path.join(cls.dir, "unsigned.exe")
        shutil.copyfile(INSTALLER, cls.unsigned)
        cls.signed = cls.sign(cls.unsigned, "signed.exe", "first")
        cls.resigned = cls.sign(cls.signed, "resigned.exe", "second")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def sign(cls, source, name, signer):
        out = os.path.join(cls.dir, name)
        signed = sign(signer, source, out)
        assert signed.returncode == 0, signed.stderr.decode()
        return out

    def changed_copy(self, source, name, offset):
        data = bytearray(read(source))
        data[offset] ^= 0x20
        path = os.path.join(self.dir, name)
        write(path, data)
        return path

    def test_signatures_verify_with_their_certificates(self):
        for path, signer in ((self.signed, "first"), (self.resigned, "second")):
            self.assertTrue(verifies(path, signer), path)
        # The replaced signature is gone: the first signer no longer verifies.
        self.assertFalse(verifies(self.resigned, "first"))

    def test_signing_changes_only_the_three_left_out_places(self):
        unsigned, signed = read(self.unsigned), read(self.signed)
        pe = Pe(signed)
        self.assertEqual(Pe(unsigned).table_size, 0)
        self.assertEqual((pe.table_at, pe.table_at + pe.table_size), (len(unsigned), len(signed)))
        keep = lambda data: data[:pe.checksum] + data[pe.checksum + 4:pe.entry] + data[pe.entry + 8:len(unsigned)]
        self.assertEqual(keep(signed), keep(unsigned))
        self.assertNotEqual(signed[pe.checksum:pe.checksum + 4], unsigned[pe.checksum:pe.checksum + 4])

    def test_signed_and_resigned_installers_answer_the_help_request(self):
        for path in (self.unsigned, self.signed, self.resigned):
            code, lines = self.wine(path, "-?")
            self.assertEqual(code, 200, lines)
            self.assertIn("Usage", "\n".join(lines))

    def test_signed_installer_installs_unattended(self):
        self.install_unattended(self.signed, "Signed")

    def test_one_changed_byte_outside_the_left_out_places_gives_90(self):
        for label, source in (("signed", self.signed), ("unsigned", self.unsigned)):
            data = read(source)
            pe = Pe(data)
            package, package_size = pe.resource("BINARY", 130)
            image_end = pe.table_at if pe.table_size else len(data)
            # Each change leaves a file that Windows still starts.
            cases = [
                ("DosStubByte", 0x60, False),
                ("HeaderTimeStamp", pe.pe + 8, False),
                ("PackageResource", package + package_size // 2, False),
                ("LastByteBeforeTable", image_end - 1, False),
                ("ChecksumField", pe.checksum + 1, True),
            ]
            if pe.table_size:
                cases += [
                    ("FirstTableByte", pe.table_at, True),
                    ("TableEntrySize", pe.entry + 4, False),
                ]
            for name, offset, passes in cases:
                with self.subTest(label + name):
                    path = self.changed_copy(source, "%s%s.exe" % (label, name), offset)
                    code, lines = self.wine(path, "-?")
                    if passes:
                        self.assertEqual(code, 200, lines)
                    else:
                        self.assertEqual(code, 90, lines)
                        self.assertEqual(lines, DAMAGE_LINES)

    def test_signed_file_cut_off_inside_its_signature_gives_90(self):
        data = read(self.signed)
        path = os.path.join(self.dir, "cut.exe")
        write(path, data[:len(data) - 100])
        code, lines = self.wine(path, "-?")
        self.assertEqual(code, 90, lines)
        self.assertEqual(lines, DAMAGE_LINES)

    def test_nested_second_signature_still_runs(self):
        cert, key = CERTS["second"]
        path = os.path.join(self.dir, "nested.exe")
        r = run("osslsigncode", "sign", "-nest", "-certs", cert, "-key", key, "-h", "sha256",
                "-in", self.signed, "-out", path)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertGreater(Pe(read(path)).table_size, Pe(read(self.signed)).table_size)
        self.assertEqual(run(STAMP, "--verify", path).returncode, 0)
        code, lines = self.wine(path, "-?")
        self.assertEqual(code, 200, lines)

    def test_signing_refuses_an_unstamped_installer(self):
        data = bytearray(read(self.unsigned))
        data[len(data) - 1] ^= 0x01
        damaged = os.path.join(self.dir, "damaged.exe")
        write(damaged, data)
        out = os.path.join(self.dir, "never.exe")
        r = sign("first", damaged, out)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("does not pass its integrity check", r.stderr.decode())
        self.assertFalse(os.path.exists(out))



def digest(path):
    return hashlib.sha256(read(path)).hexdigest()


class SignedRelease(WineTest):
    """`make sign`: scripts/sign.sh --build on the Windows build."""

    @classmethod
    def setUpClass(cls):
        cls.built = {name: os.path.join(BUILD, name) for name in ("VantrelInstaller.exe", "uninst.exe")}
        cls.built_before = {name: digest(path) for name, path in cls.built.items()}
        cls.out = os.path.join(DIR, "release")
        cls.signing = sign("first", "--build", BUILD, cls.out)
        cls.installer = os.path.join(cls.out, "VantrelInstaller.exe")
        cls.uninstaller = os.path.join(cls.out, "uninst.exe")

    def setUp(self):
        self.assertEqual(self.signing.returncode, 0, self.signing.stderr.decode())

    def test_both_programs_verify_with_the_signers_certificate_only(self):
        for path in (self.installer, self.uninstaller):
            self.assertTrue(verifies(path, "first"), path)
            self.assertFalse(verifies(path, "second"), path)

    def test_the_signed_installer_passes_its_integrity_check(self):
        self.assertEqual(run(STAMP, "--verify", self.installer).returncode, 0)
        code, lines = self.wine(self.installer, "-?")
        self.assertEqual(code, 200, lines)

    def test_the_builds_own_programs_stay_unsigned_and_unchanged(self):
        for name, path in self.built.items():
            self.assertEqual(digest(path), self.built_before[name], name)
            self.assertEqual(Pe(read(path)).table_size, 0, name)

    def test_the_installed_uninstaller_is_the_signed_one_and_removes_the_site(self):
        site, target = self.install_unattended(self.installer, "Release")
        installed = os.path.join(target, "uninst.exe")
        self.assertEqual(digest(installed), digest(self.uninstaller))
        self.assertTrue(verifies(installed, "first"))
        self.assertFalse(verifies(installed, "second"))
        code, lines = self.wine(installed, site, "-unat")
        self.assertEqual(code, 0, lines)
        self.assertNotEqual(run(WINE_RUN, "reg", "query", UNINSTALL_KEY + "\\" + site).returncode, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
