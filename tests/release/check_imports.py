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

# The KnownDLLs of current Windows (Session Manager\\KnownDLLs), and ntdll,
# which is always the system's.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll",
    "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}


def imported_libraries(path):
    data = open(path, "rb").read()
    if data[:2] != b"MZ":
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    table = optional + optional_size
    spans = []
    for i in range(sections):
        entry = table + 40 * i
        vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, entry + 8)
        spans.append((vaddr, max(vsize, rawsize), rawptr))

    def offset(rva):
        for vaddr, size, rawptr in spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError("address %#x is in no section" % rva)

    def name_at(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii").lower()

    names = []
    # Import directory (1): descriptors of 20 bytes, the name at +12.
    rva, size = struct.unpack_from("<II", data, directories + 8 * 1)
    if rva:
        at = offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", data, at)
            if not any(descriptor):
                break
            names.append(name_at(descriptor[3]))
            at += 20
    # Delay-load directory (13): descriptors of 32 bytes, the name at +4.
    rva, size = struct.unpack_from("<II", data, directories + 8 * 13)
    if rva:
        at = offset(rva)
        while True:
            descriptor = struct.unpack_from("<8I", data, at)
            if not any(descriptor):
                break
            names.append(name_at(descriptor[1]))
            at += 32
    return names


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
