#!/usr/bin/env python3
"""The Apple gate: compiles every source of the macOS edition for macOS on Linux, syntax only, so that
what Apple's SDK would refuse at the deployment target fails here too.

  libc++  every C++ source with clang and libc++, targeting x86_64-apple-macosx<deployment target>, with
          libc++'s Apple availability markings switched back on (apple_gate/libcxx: copies of Debian's
          __config_site and __availability) and Darwin's own names declared over glibc (apple_gate/darwin).
  objc    every Objective-C++ source the same way, with GNUSTEP undefined and Apple's Objective-C runtime,
          against apple_gate/sdk alone: headers that declare exactly the Apple API the code uses, each
          with the availability Apple's documentation gives (no GNUstep header is on the path). A call
          above the deployment target without @available fails (-Werror=unguarded-availability), and so
          does a call to anything the headers do not declare, until it is added there with its
          availability (apple_gate/sdk/README.md). Each .mm must also refuse to build with ARC.

  tests   every test and benchmark source that a Mac's build compiles, the same way as libc++ at the tests' own
          deployment target. The list, with each source's definitions and include folders, is the
          compile_commands.json of the project configured here for Darwin with the tests on (nothing is
          compiled), so a test registered for Linux alone is not in it and a Linux-only call (pipe2,
          accept4, SOCK_CLOEXEC, POLLRDHUP) in any other test fails.

Before any of them, the gate proves it still bites: the fixtures in apple_gate/fixtures must fail with the
diagnostic Apple's SDK gives. The sources come from the build folder (cmake/apple_gate.cmake).

Usage: apple_gate.py CONFIG.json [libc++|objc|tests ...]. Exit status 77 when clang or libc++ is missing.
"""

import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent / "apple_gate"
SKIP = 77
# The copies in apple_gate/libcxx are libc++ 14's; the headers they sit in front of must be too.
LLVM = "llvm-14"
ARC_ERROR = "manages memory by hand"


def find_tools():
    clang = shutil.which("clang++-14") or shutil.which("clang++")
    libcxx = pathlib.Path("/usr/lib", LLVM, "include/c++/v1")
    missing = []
    if not clang:
        missing.append("clang++ (Debian: clang)")
    if not (libcxx / "__config").is_file():
        missing.append(f"libc++ headers in {libcxx} (Debian: libc++-dev libc++abi-dev)")
    return clang, libcxx, missing


def multiarch_include():
    try:
        arch = subprocess.run(["gcc", "-print-multiarch"], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return []
    return [f"/usr/include/{arch}"] if arch else []


class Gate:
    def __init__(self, config, clang, libcxx):
        self.config = config
        self.clang = clang
        # Clang's Darwin nullability spellings collide with glibc's macros of the same names; the
        # feature macros open what Darwin's headers show by default, and no GNU extension.
        self.flags = ["-std=c++20", "-fsyntax-only", "-fno-blocks",
                       "-U__nonnull", "-U__nullable", "-D_DEFAULT_SOURCE", "-D_XOPEN_SOURCE=700",
                       "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Wunguarded-availability",
                       "-nostdinc++", "-isystem", str(HERE / "libcxx"), "-isystem", str(libcxx),
                       "-isystem", str(HERE / "darwin")]
        self.common = self.for_target(config["deployment_target"])
        self.system = [flag for inc in multiarch_include() + ["/usr/include"] for flag in ("-isystem", inc)]
        self.project = ["-include", str(HERE / "darwin/darwin_names.h")]
        self.project += [f"-I{inc}" for inc in config["include_dirs"]]
        self.project += [f"-D{name}={value}" for name, value in config["defines"].items()]
        # Blocks are on in Apple's clang; the runtime is Apple's at the deployment target. A selector
        # named in @selector() must be declared too, or it would slip past the headers.
        self.objc = ["-x", "objective-c++", "-fblocks", "-fobjc-runtime=macosx-" + config["deployment_target"],
                     "-fno-objc-arc", "-Werror=unguarded-availability", "-Werror=unguarded-availability-new",
                     "-Wundeclared-selector", "-isystem", str(HERE / "sdk")]

    def for_target(self, deployment_target):
        return [self.clang, "-target", f"x86_64-apple-macosx{deployment_target}"] + self.flags

    def command(self, source, objc=False, extra=()):
        language = self.objc if objc else []
        return self.common + language + self.system + self.project + list(extra) + [str(source)]

    @staticmethod
    def run(command):
        result = subprocess.run(command, capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def test_command(self, entry):
        """The gate's command for one test source of the Darwin build: its own definitions, include
        folders and deployment target (the last -mmacosx-version-min, as clang reads it)."""
        target = self.config["deployment_target"]
        own = []
        words = shlex.split(entry["command"])
        for at, word in enumerate(words):
            if word.startswith("-mmacosx-version-min="):
                target = word.split("=", 1)[1]
            elif word.startswith(("-D", "-I")) and len(word) > 2:
                own.append(word)
            elif word in ("-D", "-I") and at + 1 < len(words):
                own.append(word + words[at + 1])
        return (self.for_target(target) + self.system + ["-include", str(HERE / "darwin/darwin_names.h")] + own +
                [entry["file"]])

    def compile_all(self, sources, objc, commands=None):
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(2, os.cpu_count() or 1)) as pool:
            runs = {source: pool.submit(self.run, commands[source] if commands else self.command(source, objc))
                    for source in sources}
            for source, run in runs.items():
                status, output = run.result()
                if status != 0:
                    failures.append((source, output))
        return failures

    def must_fail(self, source, expected, objc=False, extra=()):
        """None when the gate refuses source with the diagnostic expected (or each of a list of them), or,
        with expected None, when it takes source; otherwise what went wrong."""
        status, output = self.run(self.command(source, objc, extra))
        if expected is None:
            return None if status == 0 else f"{source} failed, but the gate must take it:\n{output}"
        if status == 0:
            return f"{source} compiled, but the gate must refuse it ({expected})"
        for diagnostic in [expected] if isinstance(expected, str) else expected:
            if diagnostic not in output:
                return f"{source} failed without \"{diagnostic}\":\n{output}"
        return None


def relative(path, root):
    try:
        return str(pathlib.Path(path).relative_to(root))
    except ValueError:
        return str(path)


def check_libcxx(gate, config):
    problems = [gate.must_fail(HERE / "fixtures/float_to_chars.cpp", "'to_chars' is unavailable: introduced in macOS 13.3"),
                gate.must_fail(HERE / "fixtures/variant_get.cpp", "is unavailable: introduced in macOS 10.14"),
                gate.must_fail(HERE / "fixtures/glibc_only_c_functions.cpp",
                               ["'aligned_alloc' is only available on macOS 10.15 or newer",
                                "'timespec_get' is only available on macOS 10.15 or newer",
                                "'posix_fallocate' is unavailable: not available on macOS",
                                "'clock_nanosleep' is unavailable: not available on macOS"])]
    problems = [p for p in problems if p]
    failures = gate.compile_all(config["cxx_sources"], objc=False)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, f"{len(config['cxx_sources'])} C++ sources compile for macOS {config['deployment_target']}"


# What the gate must refuse, with the diagnostic Apple's SDK gives, and (None) what it must take.
OBJC_FIXTURES = [
    ("unguarded_service_management.mm", "'statusForLegacyURL:' is only available on macOS 13.0 or newer"),
    ("unguarded_best_appearance.mm", "'bestMatchFromAppearancesWithNames:' is only available on macOS 10.14 or newer"),
    ("guarded_best_appearance.mm", None),
    ("status_item_10_13.mm", None),
    ("undeclared_api.mm", "instance method '-activateIgnoringOtherApps:' not found"),
]


def check_objc(gate, config):
    sources = config["objcxx_sources"]
    problems = [gate.must_fail(HERE / "fixtures" / name, expected, objc=True) for name, expected in OBJC_FIXTURES]
    for source in sources:
        problems.append(gate.must_fail(source, ARC_ERROR, objc=True, extra=["-fobjc-arc"]))
    problems = [p for p in problems if p]
    failures = gate.compile_all(sources, objc=True)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, (f"{len(sources)} Objective-C++ sources compile on Apple's path against apple_gate/sdk "
                      f"and refuse ARC; {len(OBJC_FIXTURES)} fixtures judged")


# Darwin as CMake sees it (check_darwin_build.py), with the tests on; GoogleTest is found but never linked.
def darwin_test_build(config, work):
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
    from check_darwin_build import DARWIN, stand_in_sdk
    gtest_include = pathlib.Path("/usr/include")
    gtest_lib = next(iter(sorted(pathlib.Path("/usr/lib").glob("*/libgtest.a"))), None)
    gtest_main = next(iter(sorted(pathlib.Path("/usr/lib").glob("*/libgtest_main.a"))), None)
    if gtest_lib is None or gtest_main is None or not (gtest_include / "gtest/gtest.h").is_file():
        return None, "GoogleTest (Debian: libgtest-dev)"
    settings = [flag for flag in DARWIN if flag != "-DOMBREL_BUILD_TESTS=OFF"]
    settings += ["-DOMBREL_BUILD_TESTS=ON", f"-DGTEST_INCLUDE_DIR={gtest_include}", f"-DGTEST_LIBRARY={gtest_lib}",
                 f"-DGTEST_MAIN_LIBRARY={gtest_main}"]
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    settings.append(f"-DCMAKE_OSX_SYSROOT={stand_in_sdk(work)}")  # no xcrun here
    env = dict(os.environ)
    env.pop("CMAKE_GENERATOR", None)
    result = subprocess.run(["cmake", "-S", config["source_dir"], "-B", str(work)] + settings,
                            capture_output=True, text=True, env=env)
    if result.returncode != 0:
        return None, "configuring the Darwin build failed:\n" + result.stdout + result.stderr
    return json.loads((work / "compile_commands.json").read_text(encoding="utf-8")), None


def check_tests(gate, config, work):
    problems = [gate.must_fail(HERE / "fixtures/test_pipe2.cpp", "pipe2"),
                gate.must_fail(HERE / "fixtures/test_socket_cloexec.cpp", "linux_only_SOCK_CLOEXEC")]
    problems = [p for p in problems if p]
    entries, failure = darwin_test_build(config, work)
    if failure:
        return problems + [failure], ""
    # The benchmarks are built beside the tests, at their deployment target.
    folders = [pathlib.Path(config["source_dir"]) / name for name in ("tests", "bench")]
    commands = {}
    for entry in entries:
        source = pathlib.Path(entry["file"])
        if any(folder in source.parents for folder in folders) and source.suffix == ".cpp":
            commands[entry["file"]] = gate.test_command(entry)
    if not commands:
        problems.append("the Darwin build lists no test source")
    failures = gate.compile_all(sorted(commands), objc=False, commands=commands)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, (f"{len(commands)} test and benchmark sources of the Darwin build compile for macOS at "
                      "their deployment target")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    config = json.loads(pathlib.Path(argv[1]).read_text(encoding="utf-8"))
    parts = argv[2:] or ["libc++", "objc", "tests"]
    clang, libcxx, missing = find_tools()
    if missing:
        print("Apple gate not run, missing: " + "; ".join(missing))
        return SKIP

    gate = Gate(config, clang, libcxx)
    work = pathlib.Path(argv[1]).resolve().parent / "darwin-tests"
    checks = {"libc++": check_libcxx, "objc": check_objc,
              "tests": lambda gate, config: check_tests(gate, config, work)}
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
