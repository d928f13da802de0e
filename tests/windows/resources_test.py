#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The resources in quorvel.exe: objdump -p must list a version resource (type 16) and the
application manifest (type 24, ID 1, the one the loader reads), and the file must hold the
version strings, the binary version and a manifest with the settings the program relies on.

    resources_test.py --objdump x86_64-w64-mingw32-objdump --program build/windows/quorvel.exe \
                      --version 3.01 --numbers 3.1.0.0 --year 2026
"""

import argparse
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SUPPORTED_OS = {  # Windows 7, 8, 8.1, 10 and 11
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


def resource_ids(listing):
    """The (type, first name ID) pairs of objdump's resource directory listing."""
    found = re.findall(r"^\S+   Entry: ID: 0x([0-9a-f]+),.*\n.*Name Table.*\n\S+     Entry: ID:"
                       r" 0x([0-9a-f]+),", listing, re.MULTILINE)
    return {(int(kind, 16), int(name, 16)) for kind, name in found}


def version_string(data, key):
    """The value of a key in the version resource's string table (UTF-16, 4-byte aligned)."""
    found = re.search(re.escape(key.encode("utf-16-le")) + rb"\0\0(?:\0\0)?((?:[^\0].|\0[^\0])*)"
                      rb"\0\0", data, re.DOTALL)
    return found[1].decode("utf-16-le") if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--numbers", required=True)
    parser.add_argument("--year", required=True)
    options = parser.parse_args()
    problems = []

    listing = subprocess.run([options.objdump, "-p", options.program], capture_output=True,
                             text=True, check=True).stdout
    ids = resource_ids(listing)
    for kind, name, what in ((16, 1, "version resource"), (24, 1, "manifest")):
        if (kind, name) not in ids:
            problems.append("objdump -p lists no %s (type %d, ID %d): %s" % (what, kind, name,
                                                                            sorted(ids)))

    with open(options.program, "rb") as f:
        data = f.read()
    expected = {
        "ProductName": "QuorvelLandrix",
        "FileVersion": options.version,
        "ProductVersion": options.version,
        "OriginalFilename": "quorvel.exe",
        "LegalCopyright": "Copyright (c) %s The QuorvelLandrix authors, MIT licence"
                          % options.year,
    }
    for key, value in expected.items():
        if version_string(data, key) != value:
            problems.append("%s is %r, expected %r" % (key, version_string(data, key), value))
    if not version_string(data, "FileDescription"):
        problems.append("no FileDescription")

    numbers = [int(n) for n in options.numbers.split(".")]
    packed = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        problems.append("no VS_FIXEDFILEINFO")
    else:
        _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, fixed)
        if (file_ms, file_ls) != packed or (product_ms, product_ls) != packed:
            problems.append("binary versions %08x.%08x and %08x.%08x, expected %08x.%08x"
                            % (file_ms, file_ls, product_ms, product_ls, *packed))

    manifest = re.search(rb"<\?xml.*?</assembly>", data, re.DOTALL)
    if manifest is None:
        problems.append("no manifest in the file")
    else:
        root = ElementTree.fromstring(manifest[0])
        elements = {element.tag.split("}")[-1]: element for element in root.iter()}
        level = elements.get("requestedExecutionLevel")
        if level is None or level.get("level") != "asInvoker":
            problems.append("the manifest does not ask for asInvoker")
        systems = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
        if systems != SUPPORTED_OS:
            problems.append("supportedOS %s, expected %s" % (sorted(systems),
                                                             sorted(SUPPORTED_OS)))
        code_page = elements.get("activeCodePage")
        if code_page is None or code_page.text != "UTF-8":
            problems.append("the manifest does not set the UTF-8 code page")
        identity = elements.get("assemblyIdentity")
        if identity is None or identity.get("version") != options.numbers:
            problems.append("assemblyIdentity version %r, expected %r"
                            % (identity.get("version") if identity is not None else None,
                               options.numbers))

    for problem in problems:
        print("FAIL " + problem)
    print("ok   version %s (%s), copyright %s, manifest with asInvoker, Windows 7 to 11 and UTF-8"
          % (options.version, options.numbers, options.year) if not problems
          else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
