#!/usr/bin/env python3
"""The Apple gate: compiles every source of the macOS edition for macOS on Linux, syntax only, so that
what Apple's SDK would refuse at the deployment target fails here too.

Every part compiles against the gate's own headers and nothing of the host's /usr/include: clang's builtin
headers, libc++ with its Apple availability markings switched back on (apple_gate/libcxx: copies of Debian's
__config_site and __availability in front of libc++'s headers), the C library Apple ships (apple_gate/darwin:
Darwin's headers, names, values and argument orders, hand-kept: no <sys/epoll.h>, <sys/inotify.h> or
<linux/...>, no CLOCK_BOOTTIME, pipe2, accept4 or SOCK_CLOEXEC, qsort_r and strerror_r in Darwin's forms) and,
for Objective-C++, Apple's frameworks (apple_gate/sdk). Third-party libraries (GoogleTest, nlohmann/json,
libcurl) come from the host through a folder holding only theirs (<build>/apple_gate/third_party). Every
compile has -Werror with -Wunguarded-availability and -Wunguarded-availability-new, as errors.

  headers  every declaration in apple_gate/darwin and apple_gate/sdk carries its availability (Apple's macOS
           version; OMBREL_MACOS(...) in darwin/ombrel_availability.h): a function, variable, enumerator,
           type, Objective-C class, protocol, category, method or property without one fails, read from
           clang's AST of all those headers.
  libc++   every C++ source, targeting x86_64-apple-macosx<deployment target>.
  objc     every Objective-C++ source the same way, with GNUSTEP undefined and Apple's Objective-C runtime.
           A call to anything the headers do not declare fails, until it is added there with its
           availability (apple_gate/sdk/README.md). Each .mm must also refuse to build with ARC.
  tests    every test and benchmark source that a Mac's build compiles, at the tests' own deployment
           target. The list, with each source's definitions and include folders, is the
           compile_commands.json of the project configured here for Darwin with the tests on (nothing is
           compiled), so a test registered for Linux alone is not in it. Every compile command of that
           build must carry -Werror=unguarded-availability-new (cmake/warnings.cmake).

Before any of them, the gate proves it still bites: the fixtures in apple_gate/fixtures must fail with the
diagnostic Apple's SDK gives (and the few that must pass, pass). The sources come from the build folder
(cmake/apple_gate.cmake).

Usage: apple_gate.py CONFIG.json [headers|libc++|objc|tests ...]. Exit status 77 when clang or libc++ is
missing.
"""

import concurrent.futures
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent / "apple_gate"
SKIP = 77
# The copies in apple_gate/libcxx are libc++ 14's; the headers they sit in front of must be too.
LLVM = "llvm-14"
ARC_ERROR = "manages memory by hand"
# Every compile runs the compiler itself: a compiler cache (ccache, which the machines here put in front of
# clang) answers a syntax-only compile from an earlier run without seeing a header that changed since.
COMPILE_ENV = dict(os.environ, CCACHE_DISABLE="1")
# The tests' deployment target on a Mac (packaging/macos/bundle.cmake: std::filesystem from 10.15).
TESTS_DEPLOYMENT_TARGET = "10.15"


def find_tools():
    clang = shutil.which("clang++-14") or shutil.which("clang++")
    libcxx = pathlib.Path("/usr/lib", LLVM, "include/c++/v1")
    missing = []
    if not clang:
        missing.append("clang++ (Debian: clang)")
    if not (libcxx / "__config").is_file():
        missing.append(f"libc++ headers in {libcxx} (Debian: libc++-dev libc++abi-dev)")
    return clang, libcxx, missing


def builtin_headers(clang):
    """clang's own headers (stddef.h, stdint.h, stdarg.h, float.h, limits.h): the compiler's, on a Mac too."""
    resource = subprocess.run([clang, "-print-resource-dir"], capture_output=True, text=True, check=True).stdout
    return pathlib.Path(resource.strip()) / "include"


# The third-party libraries the sources include, each the host's copy of that library's own folder. On a Mac
# they come from Homebrew (GoogleTest, nlohmann/json) and the SDK (libcurl).
THIRD_PARTY = {"gtest": ["/usr/include/gtest"], "gmock": ["/usr/include/gmock"],
               "nlohmann": ["/usr/include/nlohmann"], "curl": ["/usr/include/curl", "/usr/include/*/curl"]}


def third_party_headers(work):
    """A folder with a link to each third-party library's headers and nothing else of /usr/include."""
    folder = work / "third_party"
    folder.mkdir(parents=True, exist_ok=True)
    for name, patterns in THIRD_PARTY.items():
        found = [path for pattern in patterns for path in sorted(pathlib.Path("/").glob(pattern.lstrip("/")))
                 if path.is_dir()]
        link = folder / name
        if link.is_symlink() or link.exists():
            link.unlink()
        if found:
            link.symlink_to(found[0], target_is_directory=True)
    return folder


class Gate:
    def __init__(self, config, clang, libcxx, work):
        self.config = config
        self.clang = clang
        # No folder of the host's C library is searched: -nostdinc drops /usr/include, and the gate names
        # each folder it compiles against, in the order Apple's clang searches the SDK's.
        self.flags = ["-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                      "-Werror=unguarded-availability", "-Werror=unguarded-availability-new",
                      "-nostdinc", "-nostdinc++", "-isystem", str(HERE / "libcxx"), "-isystem", str(libcxx),
                      "-isystem", str(builtin_headers(clang)), "-isystem", str(HERE / "darwin"),
                      "-isystem", str(third_party_headers(work))]
        self.common = self.for_target(config["deployment_target"])
        self.project = [f"-I{inc}" for inc in config["include_dirs"]]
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
        return self.common + language + self.project + list(extra) + [str(source)]

    @staticmethod
    def run(command):
        result = subprocess.run(command, capture_output=True, text=True, env=COMPILE_ENV)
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
        # A folder of the host's system headers never joins, whatever the build names.
        own = [flag for flag in own if not (flag.startswith("-I/usr/") or flag == "-I/usr")]
        return self.for_target(target) + own + [entry["file"]]

    def test_fixture_command(self, source):
        """A test fixture compiled as a test source of the Darwin build is, at the tests' deployment target."""
        return self.for_target(TESTS_DEPLOYMENT_TARGET) + [f"-I{self.config['source_dir']}", str(source)]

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

    def must_fail(self, source, expected, objc=False, extra=(), command=None):
        """None when the gate refuses source with the diagnostic expected (or each of a list of them), or,
        with expected None, when it takes source; otherwise what went wrong."""
        status, output = self.run(command or self.command(source, objc, extra))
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


# The headers part. What a declaration in the gate's headers is, for the rule that each carries its availability:
# everything a source can name, less parameters, fields and instance variables (they share their owner's),
# forward declarations (@class, @protocol, `struct x;`: nothing to call) and the implementation's own types
# (a name that starts with an underscore, which no source names). A typedef of a struct or enum declared with
# its availability shares it, as clang's availability checks look through the typedef to it (NS_ENUM).
HEADER_ROOTS = ["darwin", "sdk"]
TYPE_KINDS = {"TypedefDecl", "TypeAliasDecl", "RecordDecl", "CXXRecordDecl", "EnumDecl"}
TAG_KINDS = {"RecordDecl", "CXXRecordDecl", "EnumDecl"}
DECLARATION_KINDS = TYPE_KINDS | {"FunctionDecl", "VarDecl", "EnumConstantDecl", "ObjCInterfaceDecl",
                                  "ObjCProtocolDecl", "ObjCCategoryDecl", "ObjCMethodDecl", "ObjCPropertyDecl"}
OBJC_CONTAINERS = {"ObjCInterfaceDecl", "ObjCProtocolDecl", "ObjCCategoryDecl"}
# Inside these, declarations are their owner's: parameters, fields, a function's own locals.
OWNERS = {"FunctionDecl", "ObjCMethodDecl", "RecordDecl", "CXXRecordDecl", "CXXMethodDecl"}
# The fixture of the headers part: every name listed must be reported, the marked ones never.
HEADER_FIXTURE = ("headers_without_availability",
                  ["ombrel_unmarked_function", "ombrel_unmarked_constant", "ombrel_unmarked_type",
                   "OmbrelUnmarkedValue", "OmbrelUnmarkedProtocol", "-unmarkedMethod", "unmarkedProperty"],
                  ["ombrel_marked_function", "-markedMethod", "OmbrelMarkedClass"])


class Declarations:
    """Walks clang's JSON AST in document order: a location names its file only when it differs from the
    one before it, so the file of each declaration is the last one named."""

    def __init__(self, roots, cwd):
        self.roots = tuple(str(pathlib.Path(root).resolve()) + os.sep for root in roots)
        self.cwd = cwd
        self.file = ""
        self.groups = {}  # (kind, owner, name) -> [has availability, where, forward declarations only]

    def location(self, loc):
        if not isinstance(loc, dict):
            return
        if "spellingLoc" in loc:
            self.location(loc["spellingLoc"])
            self.location(loc.get("expansionLoc"))
        elif "file" in loc:
            self.file = os.path.normpath(os.path.join(self.cwd, loc["file"]))

    def other(self, value):
        if isinstance(value, dict):
            if "offset" in value or "spellingLoc" in value:
                self.location(value)
                return
            for key, item in value.items():
                if key != "includedFrom":
                    self.other(item)
        elif isinstance(value, list):
            for item in value:
                self.other(item)

    def declaration(self, node, owner=None, inside=False):
        kind = node.get("kind", "")
        self.location(node.get("loc"))
        loc = node.get("loc") or {}
        where = f"{self.file}:{(loc.get('expansionLoc') or loc).get('line', '?')}"
        in_roots = self.file.startswith(self.roots)
        self.other(node.get("range"))
        inner = node.get("inner", [])
        name = node.get("name")
        if (kind in DECLARATION_KINDS and in_roots and name and not inside and not node.get("isImplicit")
                and not (kind in TYPE_KINDS and name.startswith("_"))):
            marked = any(item.get("kind") == "AvailabilityAttr" for item in inner)
            forward = ((kind in ("ObjCInterfaceDecl", "ObjCProtocolDecl") and not inner) or
                       (kind in TAG_KINDS and not node.get("completeDefinition") and
                        not any(item.get("kind") == "EnumConstantDecl" for item in inner)))
            if kind == "ObjCMethodDecl":
                name = ("-" if node.get("instance") else "+") + name
            key = ("tag" if kind in TAG_KINDS else kind, owner, name)
            entry = self.groups.setdefault(key, [False, where, True, node.get("type", {}).get("qualType", "")])
            entry[0] = entry[0] or marked
            if entry[2] and not forward:
                entry[1] = where
            entry[2] = entry[2] and forward
        if kind == "ObjCCategoryDecl":
            owner = f"{(node.get('interface') or {}).get('name', '')}({name or ''})"
        elif kind in OBJC_CONTAINERS:
            owner = name
        inside = inside or kind in OWNERS
        for item in inner:
            if isinstance(item, dict) and item.get("kind", "").endswith("Decl"):
                self.declaration(item, owner, inside)
            else:
                self.other(item)

    def unmarked(self):
        """(where, what) of each declaration without its availability."""
        tags = {name for (kind, _, name), entry in self.groups.items() if kind == "tag" and entry[0]}
        found = []
        for (kind, owner, name), (marked, where, forward, qual_type) in self.groups.items():
            if marked or forward:
                continue
            words = qual_type.split()
            if kind in ("TypedefDecl", "TypeAliasDecl") and len(words) == 2 and words[0] in (
                    "struct", "union", "enum") and words[1] in tags:
                continue
            what = kind.replace("Decl", "").replace("tag", "struct or enum")
            found.append((where, f"{what} {owner + ' ' if owner else ''}{name}"))
        return sorted(found)


def unmarked_declarations(gate, roots):
    """Each declaration in the headers under roots that carries no availability, or the compiler's error."""
    lines = []
    for root in roots:
        for header in sorted(pathlib.Path(root).rglob("*.h")):
            lines.append(f"#import <{header.relative_to(root).as_posix()}>")
    work = pathlib.Path(tempfile.mkdtemp(prefix="apple-gate-headers-"))
    try:
        source = work / "all_headers.mm"
        source.write_text("\n".join(lines) + "\n", encoding="utf-8")
        command = (gate.for_target(gate.config["deployment_target"]) + gate.objc +
                   [flag for root in roots for flag in ("-isystem", str(root))] +
                   ["-Xclang", "-ast-dump=json", str(source)])
        result = subprocess.run(command, capture_output=True, text=True, cwd=work, env=COMPILE_ENV)
        if result.returncode != 0:
            return None, result.stderr
        walker = Declarations(roots, str(work))
        for node in json.loads(result.stdout).get("inner", []):
            walker.declaration(node)
        return walker.unmarked(), None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_headers(gate, config):
    problems = []
    fixture, must_report, must_pass = HEADER_FIXTURE
    found, error = unmarked_declarations(gate, [HERE / root for root in HEADER_ROOTS] + [HERE / "fixtures" / fixture])
    if error:
        return [f"the gate's headers do not compile:\n{error}"], ""
    in_fixture = [what for where, what in found if f"/fixtures/{fixture}/" in where]
    for name in must_report:
        if not any(what.endswith(" " + name) for what in in_fixture):
            problems.append(f"fixtures/{fixture}: {name} has no availability, but the check took it")
    for name in must_pass:
        if any(what.endswith(" " + name) for what in in_fixture):
            problems.append(f"fixtures/{fixture}: {name} has its availability, but the check refused it")
    unmarked = [(where, what) for where, what in found if f"/fixtures/{fixture}/" not in where]
    problems += [f"{relative(where, HERE)}: {what} is declared without its availability (OMBREL_MACOS)"
                 for where, what in unmarked]
    return problems, "every declaration in apple_gate/darwin and apple_gate/sdk carries its availability"


# C++ sources of the product's kind (deployment target 10.13) the gate must refuse, with the diagnostic a Mac's
# SDK gives, or (None) take.
CXX_FIXTURES = [
    ("float_to_chars.cpp", "'to_chars' is unavailable: introduced in macOS 13.3"),
    ("variant_get.cpp", "is unavailable: introduced in macOS 10.14"),
    ("glibc_only_c_functions.cpp", ["'aligned_alloc' is only available on macOS 10.15 or newer",
                                    "'timespec_get' is only available on macOS 10.15 or newer",
                                    "use of undeclared identifier 'posix_fallocate'",
                                    "use of undeclared identifier 'clock_nanosleep'"]),
    ("unguarded_spawn_chdir.cpp",
     "'posix_spawn_file_actions_addchdir_np' is only available on macOS 10.15 or newer"),
    ("guarded_spawn_chdir.cpp", None),
    ("continuous_clock_10_12.cpp", None),
]


def check_libcxx(gate, config):
    problems = [gate.must_fail(HERE / "fixtures" / name, expected) for name, expected in CXX_FIXTURES]
    problems = [p for p in problems if p]
    failures = gate.compile_all(config["cxx_sources"], objc=False)
    problems += [f"{relative(source, config['source_dir'])}:\n{output}" for source, output in failures]
    return problems, (f"{len(config['cxx_sources'])} C++ sources compile for macOS {config['deployment_target']}; "
                      f"{len(CXX_FIXTURES)} fixtures judged")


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


# Test sources the gate must refuse, compiled as the Darwin build compiles a test: what is Linux's alone.
TEST_FIXTURES = [
    ("test_pipe2.cpp", "no member named 'pipe2' in the global namespace"),
    ("test_socket_cloexec.cpp", "use of undeclared identifier 'SOCK_CLOEXEC'"),
    ("test_epoll.cpp", "'sys/epoll.h' file not found"),
    ("test_inotify.cpp", "'sys/inotify.h' file not found"),
    ("test_linux_header.cpp", "'linux/netlink.h' file not found"),
    ("test_clock_boottime.cpp", "use of undeclared identifier 'CLOCK_BOOTTIME'"),
    ("test_glibc_argument_order.cpp", ["no matching function for call to 'qsort_r'",
                                       "cannot initialize a variable of type 'const char *' with an rvalue of type 'int'"]),
]
AVAILABILITY_FLAG = "-Werror=unguarded-availability-new"


def check_tests(gate, config, work):
    problems = [gate.must_fail(HERE / "fixtures" / name, expected,
                               command=gate.test_fixture_command(HERE / "fixtures" / name))
                for name, expected in TEST_FIXTURES]
    problems = [p for p in problems if p]
    entries, failure = darwin_test_build(config, work)
    if failure:
        return problems + [failure], ""
    # cmake/warnings.cmake: every compile of a Mac's build treats an unguarded call above the target as an error.
    unflagged = [entry["file"] for entry in entries if AVAILABILITY_FLAG not in shlex.split(entry["command"])]
    problems += [f"{relative(source, config['source_dir'])}: the Darwin build compiles it without "
                 f"{AVAILABILITY_FLAG}" for source in unflagged]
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
                      f"their deployment target; all {len(entries)} of its compiles carry {AVAILABILITY_FLAG}; "
                      f"{len(TEST_FIXTURES)} fixtures judged")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    config = json.loads(pathlib.Path(argv[1]).read_text(encoding="utf-8"))
    parts = argv[2:] or ["headers", "libc++", "objc", "tests"]
    clang, libcxx, missing = find_tools()
    if missing:
        print("Apple gate not run, missing: " + "; ".join(missing))
        return SKIP

    here = pathlib.Path(argv[1]).resolve().parent
    gate = Gate(config, clang, libcxx, here)
    checks = {"headers": check_headers, "libc++": check_libcxx, "objc": check_objc,
              "tests": lambda gate, config: check_tests(gate, config, here / "darwin-tests")}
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
