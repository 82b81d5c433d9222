#!/usr/bin/env python3
"""Reads the import tables (ordinary and delay-load) of Windows programs and
fails on any library that Windows does not always take from its own folder.

A statically imported library is resolved by the loader before any code of
the program runs, so it is looked for in the program's folder first: a DLL
planted beside the installer (in a download folder, say) would run with the
installer's rights. Only the KnownDLLs are exempt, which Windows maps from
its system folder whatever lies elsewhere. Everything else must be loaded at
run time, after the program has confined its loads to the system folder.

    check_imports.py PROGRAM...
"""
import struct
import sys

from pe_file import PeFile

# The KnownDLLs of current Windows (Session Manager\\KnownDLLs), and ntdll,
# which is always the system's.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll",
    "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}


def imported_libraries(path):
    pe = PeFile(open(path, "rb").read())
    data = pe.data

    def name_at(rva):
        start = pe.offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii").lower()

    def descriptors(directory, size, name_field):
        rva, _ = pe.directory(directory)
        if not rva:
            return
        at = pe.offset(rva)
        while True:
            descriptor = struct.unpack_from("<%dI" % (size // 4), data, at)
            if not any(descriptor):
                return
            yield name_at(descriptor[name_field])
            at += size

    # The import directory (1) has descriptors of 20 bytes with the name at
    # +12; the delay-load directory (13) descriptors of 32 bytes, the name at +4.
    return list(descriptors(1, 20, 3)) + list(descriptors(13, 32, 1))


def main(paths):
    failed = False
    for path in paths:
        names = imported_libraries(path)
        # A reading that found nothing, not even kernel32, read nothing.
        if "kernel32.dll" not in names:
            print("%s: no import of kernel32.dll found; the import table was not read" % path)
            failed = True
        for name in names:
            if name not in KNOWN_DLLS:
                print("%s: imports %s, which Windows looks for beside the program first" % (path, name))
                failed = True
        print("%s: %s" % (path, " ".join(names)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
