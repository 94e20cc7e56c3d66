#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

The layers and what each may include are read from the "Layers" table of README.md, so the table and the gate
cannot drift apart. A file in a layer folder may include headers of its own folder and of the folders its row names;
`base/` includes nothing of ours. Usage: tools/check_layers.py [ROOT]
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\|\s*`(?P<folder>[a-z_]+)/`\s*\|[^|]*\|\s*(?P<uses>[^|]*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*"(?P<path>[^"]+)"')
SOURCES = ("*.h", "*.cpp", "*.mm", "*.h.in")


def read_layers(readme):
    layers, in_table = {}, False
    for line in readme.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_table = line.strip() == "## Layers"
            continue
        match = ROW.match(line) if in_table else None
        if match:
            uses = re.findall(r"`([a-z_]+)/`", match["uses"])
            layers[match["folder"]] = set(uses) | {match["folder"]}
    return layers


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    layers = read_layers(root / "README.md")
    if not layers:
        print("check_layers: no layer table under '## Layers' in README.md", file=sys.stderr)
        return 2
    problems = []
    for folder, allowed in sorted(layers.items()):
        for pattern in SOURCES:
            for path in sorted((root / folder).rglob(pattern)):
                for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match["path"].split("/", 1)[0]
                    if target in layers and target not in allowed:
                        problems.append(f"{path.relative_to(root)}:{number}: {folder}/ may not include "
                                        f"{match['path']} ({target}/ is not below it)")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"check_layers: {len(layers)} layers, {len(problems)} upward includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
