#!/usr/bin/env python3
"""Reads what the built programs tell Windows about themselves, their
manifests (RT_MANIFEST 1) and version information (RT_VERSION 1), and fails
on anything missing.

    check_windows_resources.py PRODUCT_NAMES_H [--installer PROGRAM] [--uninstaller PROGRAM]

Both programs ask for administrator rights, so that every start elevates the
same way whatever the machine's policy guesses from a file name; both list
the Windows versions they are tested for, Vista to 10 and 11, so that current
Windows runs them without the compatibility behaviour of a program written
for Vista; and neither declares a dependency (a side-by-side library would
change how the dialog looks and behaves). The installer declares system DPI
awareness, as its dialog lays itself out in dialog units of the system font.
The version information names the maker, the product, the program and the
version that context/ProductNames.h gives the code.
"""
import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

from pe_file import RT_MANIFEST, RT_VERSION, PeFile

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
TRUST_NAMESPACES = ("urn:schemas-microsoft-com:asm.v3", "urn:schemas-microsoft-com:asm.v2")
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

SUPPORTED_OS = [
    ("Windows Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"),
    ("Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
    ("Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
    ("Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
    ("Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
]

PROGRAMS = {
    "installer": {"description": "Installer", "file": "VantrelInstaller.exe", "dpi_aware": True},
    "uninstaller": {"description": "Uninstaller", "file": "uninst.exe", "dpi_aware": False},
}


def product_version(product_names_h):
    with open(product_names_h, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r'kProductVersion\[\]\s*=\s*"([0-9]+)\.([0-9]+)"', text)
    if not found:
        raise ValueError("%s: no kProductVersion" % product_names_h)
    return "%s.%s" % found.groups(), int(found.group(1)), int(found.group(2))


def manifest_problems(manifest, dpi_aware):
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as e:
        return ["its manifest is not well-formed XML (%s)" % e]
    if root.tag != "{%s}assembly" % ASM_V1:
        return ["its manifest is no assembly of %s" % ASM_V1]
    problems = []
    levels = [element.get("level") for namespace in TRUST_NAMESPACES
              for element in root.iter("{%s}requestedExecutionLevel" % namespace)]
    if levels != ["requireAdministrator"]:
        problems.append("its manifest does not ask for administrator rights (requestedExecutionLevel %s)"
                        % (" ".join(map(str, levels)) or "missing"))
    listed = {element.get("Id", "").lower()
              for application in root.iterfind("{%s}compatibility/{%s}application" % (COMPATIBILITY, COMPATIBILITY))
              for element in application.iterfind("{%s}supportedOS" % COMPATIBILITY)}
    for name, guid in SUPPORTED_OS:
        if guid not in listed:
            problems.append("its manifest lacks the supportedOS entry of %s %s" % (name, guid))
    if root.find(".//{%s}dependency" % ASM_V1) is not None:
        problems.append("its manifest declares a dependency")
    if dpi_aware:
        aware = [(element.text or "").strip().lower() for element in root.iter("{%s}dpiAware" % WINDOWS_SETTINGS_2005)]
        # Where present, the newer element is the one Windows 10 reads.
        awareness = [(element.text or "").strip().lower()
                     for element in root.iter("{%s}dpiAwareness" % WINDOWS_SETTINGS_2016)]
        if aware != ["true"] or any(value.split(",")[0].strip() != "system" for value in awareness):
            problems.append("its manifest does not declare system DPI awareness (dpiAware %s)"
                            % (" ".join(aware) or "missing"))
    return problems


def version_nodes(data, at=0):
    """(key, value bytes, value type, children offset range) of the version
    structure at the offset, and of its children in turn."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_at = at + 6
    key_end = key_at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_at:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if value_type == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child + 6 <= end:
        child_length, = struct.unpack_from("<H", data, child)
        if child_length == 0:
            break
        children.append(version_nodes(data, child))
        child = (child + child_length + 3) & ~3
    return key, value, value_type, children


def version_problems(data, program, version):
    text, major, minor = version
    try:
        key, fixed, _, children = version_nodes(data)
    except (struct.error, UnicodeDecodeError) as e:
        return ["its version information cannot be read (%s)" % e]
    problems = []
    if key != "VS_VERSION_INFO" or len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        return ["its version information has no fixed part"]
    file_ms, _, product_ms, _ = struct.unpack_from("<IIII", fixed, 8)
    if (file_ms, product_ms) != ((major << 16) | minor,) * 2:
        problems.append("its file and product versions are %d.%d and %d.%d, not %s"
                        % (file_ms >> 16, file_ms & 0xFFFF, product_ms >> 16, product_ms & 0xFFFF, text))
    strings = {}
    for child_key, _, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, _, values in tables:
                for name, value, _, _ in values:
                    strings[name] = value.decode("utf-16-le").split("\0")[0]
    wanted = {
        "CompanyName": "Corvane",
        "FileDescription": "Corvane Vantrel %s %s" % (text, program["description"]),
        "FileVersion": text,
        "OriginalFilename": program["file"],
        "ProductName": "Corvane Vantrel",
        "ProductVersion": text,
    }
    for name, value in wanted.items():
        if strings.get(name) != value:
            problems.append('its version information gives %s %s, not "%s"'
                            % (name, '"%s"' % strings[name] if name in strings else "nothing", value))
    return problems


def problems_of(path, role, version):
    program = PROGRAMS[role]
    with open(path, "rb") as f:
        pe = PeFile(f.read())
    problems = []
    manifest = pe.resource_bytes(RT_MANIFEST, 1)
    if manifest is None:
        problems.append("it carries no manifest")
    else:
        problems += manifest_problems(manifest, program["dpi_aware"])
    version_data = pe.resource_bytes(RT_VERSION, 1)
    if version_data is None:
        problems.append("it carries no version information")
    else:
        problems += version_problems(version_data, program, version)
    return problems


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("product_names_h")
    for role in PROGRAMS:
        parser.add_argument("--" + role, action="append", default=[])
    args = parser.parse_args(argv)
    version = product_version(args.product_names_h)
    failed = False
    for role in PROGRAMS:
        for path in getattr(args, role):
            problems = problems_of(path, role, version)
            for problem in problems:
                print("%s: %s" % (path, problem))
            if not problems:
                print("%s: the %s's manifest and version information are complete" % (path, role))
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
