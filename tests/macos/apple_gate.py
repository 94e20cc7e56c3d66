#!/usr/bin/env python3
"""The Apple gate: compiles every source of the macOS edition for macOS on Linux, syntax only, so that
what Apple's SDK would refuse at the deployment target fails here too.

  libc++  every C++ source with clang and libc++, targeting x86_64-apple-macosx<deployment target>, with
          libc++'s Apple availability markings switched back on (apple_gate/libcxx: copies of Debian's
          __config_site and __availability) and Darwin's own names declared over glibc (apple_gate/darwin).
  objc    every Objective-C++ source the same way, with GNUSTEP undefined, against GNUstep's AppKit headers
          plus the Apple-only API the code uses in Apple's spelling (apple_gate/objc), with -Werror and
          -Wunguarded-availability: a call above the deployment target without @available fails. Each .mm
          must also refuse to build with ARC.

Before either, the gate proves it still bites: the fixtures in apple_gate/fixtures must fail with the
diagnostic Apple's SDK gives. The sources come from the build folder (cmake/apple_gate.cmake).

Usage: apple_gate.py CONFIG.json [libc++|objc ...]. Exit status 77 when clang, libc++ or GNUstep is missing.
"""

import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent / "apple_gate"
SKIP = 77
# The copies in apple_gate/libcxx are libc++ 14's; the headers they sit in front of must be too.
LLVM = "llvm-14"
ARC_ERROR = "manages memory by hand"


def find_tools():
    clang = shutil.which("clang++-14") or shutil.which("clang++")
    libcxx = pathlib.Path("/usr/lib", LLVM, "include/c++/v1")
    gnustep = pathlib.Path("/usr/include/GNUstep")
    objc_runtime = next(pathlib.Path("/usr/lib/gcc").glob("*/*/include/objc/objc.h"), None)
    missing = []
    if not clang:
        missing.append("clang++ (Debian: clang)")
    if not (libcxx / "__config").is_file():
        missing.append(f"libc++ headers in {libcxx} (Debian: libc++-dev libc++abi-dev)")
    return clang, libcxx, gnustep, objc_runtime, missing


def multiarch_include():
    try:
        arch = subprocess.run(["gcc", "-print-multiarch"], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return []
    return [f"/usr/include/{arch}"] if arch else []


class Gate:
    def __init__(self, config, clang, libcxx, gnustep, objc_runtime_dir):
        self.config = config
        target = f"x86_64-apple-macosx{config['deployment_target']}"
        # Clang's Darwin nullability spellings collide with glibc's macros of the same names; the
        # feature macros open what Darwin's headers show by default, and no GNU extension.
        self.common = [clang, "-target", target, "-std=c++20", "-fsyntax-only", "-fno-blocks",
                       "-U__nonnull", "-U__nullable", "-D_DEFAULT_SOURCE", "-D_XOPEN_SOURCE=700",
                       "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Wunguarded-availability",
                       "-nostdinc++", "-isystem", str(HERE / "libcxx"), "-isystem", str(libcxx),
                       "-isystem", str(HERE / "darwin")]
        self.system = [flag for inc in multiarch_include() + ["/usr/include"] for flag in ("-isystem", inc)]
        self.project = ["-include", str(HERE / "darwin/darwin_names.h")]
        self.project += [f"-I{inc}" for inc in config["include_dirs"]]
        self.project += [f"-D{name}={value}" for name, value in config["defines"].items()]
        # Apple's clang compiles Objective-C with blocks (the completion handlers of Apple's API).
        self.objc = ["-x", "objective-c++", "-fblocks", "-isystem", str(HERE / "objc"), "-isystem", str(gnustep)]
        if objc_runtime_dir:
            self.objc += ["-isystem", str(objc_runtime_dir)]

    def command(self, source, objc=False, extra=()):
        language = self.objc + ["-include", str(HERE / "objc/apple_only_api.h")] if objc else []
        return self.common + language + self.system + self.project + list(extra) + [str(source)]

    @staticmethod
    def run(command):
        result = subprocess.run(command, capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def compile_all(self, sources, objc):
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(2, os.cpu_count() or 1)) as pool:
            runs = {source: pool.submit(self.run, self.command(source, objc)) for source in sources}
            for source, run in runs.items():
                status, output = run.result()
                if status != 0:
                    failures.append((source, output))
        return failures

    def must_fail(self, source, expected, objc=False, extra=()):
        status, output = self.run(self.command(source, objc, extra))
        if status == 0:
            return f"{source} compiled, but the gate must refuse it ({expected})"
        if expected not in output:
            return f"{source} failed without \"{expected}\":\n{output}"
        return None


def relative(path, root):
    try:
        return str(pathlib.Path(path).relative_to(root))
    except ValueError:
        return str(path)


def check_libcxx(gate, config):
    problems = [gate.must_fail(HERE / "fixtures/float_to_chars.cpp", "'to_chars' is unavailable: introduced in macOS 13.3"),
                gate.must_fail(HERE / "fixtures/variant_get.cpp", "is unavailable: introduced in macOS 10.14")]
    problems = [p for p in problems if p]
    failures = gate.compile_all(config["cxx_sources"], objc=False)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, f"{len(config['cxx_sources'])} C++ sources compile for macOS {config['deployment_target']}"


def check_objc(gate, config):
    sources = config["objcxx_sources"]
    problems = [gate.must_fail(HERE / "fixtures/unguarded_service_management.mm",
                               "is only available on macOS 13.0 or newer", objc=True)]
    for source in sources:
        problems.append(gate.must_fail(source, ARC_ERROR, objc=True, extra=["-fobjc-arc"]))
    problems = [p for p in problems if p]
    failures = gate.compile_all(sources, objc=True)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, f"{len(sources)} Objective-C++ sources compile on Apple's path and refuse ARC"


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    config = json.loads(pathlib.Path(argv[1]).read_text(encoding="utf-8"))
    parts = argv[2:] or ["libc++", "objc"]
    clang, libcxx, gnustep, objc_runtime, missing = find_tools()
    if "objc" in parts and not (gnustep / "AppKit/AppKit.h").is_file():
        missing.append(f"GNUstep's AppKit headers in {gnustep} (Debian: libgnustep-gui-dev)")
    if "objc" in parts and objc_runtime is None:
        missing.append("the Objective-C runtime headers (Debian: gobjc++)")
    if missing:
        print("Apple gate not run, missing: " + "; ".join(missing))
        return SKIP

    with tempfile.TemporaryDirectory() as scratch:
        # GNUstep's headers include <objc/objc.h> from GCC's runtime; only that folder is put on the
        # path, not GCC's other headers.
        runtime_dir = None
        if objc_runtime is not None:
            runtime_dir = pathlib.Path(scratch)
            (runtime_dir / "objc").symlink_to(objc_runtime.parent)
        gate = Gate(config, clang, libcxx, gnustep, runtime_dir)
        checks = {"libc++": check_libcxx, "objc": check_objc}
        failed = False
        for part in parts:
            problems, summary = checks[part](gate, config)
            for problem in problems:
                print(f"FAIL ({part}): {problem}")
            if problems:
                failed = True
            else:
                print(f"{part}: {summary}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
