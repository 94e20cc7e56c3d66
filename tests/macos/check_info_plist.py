#!/usr/bin/env python3
"""Checks the generated Info.plist of the macOS bundle: a well-formed property
list (read as XML, since plutil exists only on macOS) holding the product's
identity, version and icon, no Dock icon (LSUIElement), the minimum system equal
to the deployment target the build uses, and the reason shown when the app first
asks to send Apple events (without it macOS 10.14 and later refuse them unasked),
with nothing left unsubstituted.

Usage: check_info_plist.py Info.plist DEPLOYMENT_TARGET"""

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
    "LSUIElement": True,
    "NSPrincipalClass": "NSApplication",
}


def main(path, deployment_target):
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
    expected = dict(EXPECTED, LSMinimumSystemVersion=deployment_target)
    for key, want in expected.items():
        got = values.get(key)
        if got != want or type(got) is not type(want):
            problems.append("{}: expected {!r}, got {!r}".format(key, want, got))

    # One sentence in Chinese, like the menu, naming what the events are for.
    reason = values.get("NSAppleEventsUsageDescription")
    if not isinstance(reason, str) or "系统事件" not in reason or not reason.endswith("。"):
        problems.append("NSAppleEventsUsageDescription: expected one Chinese sentence about 系统事件, got {!r}"
                        .format(reason))

    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print("Info.plist holds the expected {} values and the Apple events reason".format(len(expected)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: check_info_plist.py Info.plist DEPLOYMENT_TARGET", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
