#!/usr/bin/env python3
"""Checks the generated Info.plist of the macOS bundle: a well-formed property
list (read as XML, since plutil exists only on macOS) holding the product's
identity, version, minimum system and icon, with nothing left unsubstituted."""

import plistlib
import re
import sys
import xml.etree.ElementTree as ElementTree

EXPECTED = {
    "CFBundleName": "Ombrel Wallpaper",
    "CFBundleDisplayName": "Ombrel Wallpaper",
    "CFBundleIdentifier": "com.tarnwick.ombrel.app",
    "CFBundleShortVersionString": "0.3.0",
    "CFBundleVersion": "0.3.0",
    "CFBundleExecutable": "ombrel-wallpaper-client",
    "CFBundleIconFile": "icon.icns",
    "CFBundlePackageType": "APPL",
    "CFBundleInfoDictionaryVersion": "6.0",
    "LSMinimumSystemVersion": "10.13",
    "LSUIElement": True,
    "NSPrincipalClass": "NSApplication",
}


def main(path):
    with open(path, "rb") as handle:
        raw = handle.read()
    problems = []

    # The XML itself: a plist root holding one dict whose keys are unique.
    root = ElementTree.fromstring(raw)
    if root.tag != "plist" or len(root) != 1 or root[0].tag != "dict":
        problems.append("the root is not <plist> around one <dict>")
    else:
        keys = [child.text for child in root[0] if child.tag == "key"]
        duplicates = sorted({key for key in keys if keys.count(key) > 1})
        if duplicates:
            problems.append("duplicate keys: " + ", ".join(duplicates))

    leftover = re.search(r"\$\{[^}]*\}|@[A-Za-z_]+@", raw.decode("utf-8"))
    if leftover:
        problems.append("an unsubstituted variable is left: " + leftover.group(0))

    values = plistlib.loads(raw, fmt=plistlib.FMT_XML)
    for key, want in EXPECTED.items():
        got = values.get(key)
        if got != want or type(got) is not type(want):
            problems.append("{}: expected {!r}, got {!r}".format(key, want, got))

    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print("Info.plist holds the expected {} values".format(len(EXPECTED)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: check_info_plist.py Info.plist", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
