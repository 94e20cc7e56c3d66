#!/usr/bin/env python3
"""Checks the build CMake generates for a Mac, without a Mac: the project is configured for Darwin here
(nothing is compiled), once as it is by default and once with a Developer ID identity and another deployment
target. For each, every source must be compiled with -Werror=unguarded-availability-new (without
OMBREL_WERROR too), the app bundle's Info.plist must pass check_info_plist.py against the deployment target of
that build, and the executable's build rules must assemble "Ombrel Wallpaper.app" and then sign it through
packaging/macos/sign_bundle.cmake with the identity of that build. The signing script itself runs against a
stand-in codesign that records its arguments: an ad-hoc signature by default; the hardened runtime, a secure
timestamp and the entitlements with an identity. The disk image CPack makes is signed after it is made, with
the bundle's identity: each build's CPack configuration runs packaging/macos/sign_disk_image.cmake, which
signs the image it is given (ad-hoc, or the identity with a secure timestamp). libcurl comes from the SDK:
configured with a stand-in SDK as the sysroot, and a Homebrew-like curl offered through both a CMake package
and pkg-config, the program's link line must name the SDK's libcurl stub and nothing under a Homebrew prefix.
CPack's hdiutil is packaging/macos/hdiutil_retry.sh, which retries `create` alone (against a stand-in hdiutil).

Usage: check_darwin_build.py SOURCE_DIR WORK_DIR
"""

import json
import os
import pathlib
import plistlib
import shutil
import stat
import subprocess
import sys

IDENTITY = "Developer ID Application: Example Maintainer (A1B2C3D4E5)"
# Darwin as CMake sees it, enough to configure: no compiler is run, no Darwin tool is needed.
DARWIN = ["-G", "Unix Makefiles", "-DCMAKE_SYSTEM_NAME=Darwin", "-DCMAKE_C_COMPILER=clang",
          "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_OBJCXX_COMPILER=clang++", "-DCMAKE_C_COMPILER_WORKS=ON",
          "-DCMAKE_CXX_COMPILER_WORKS=ON", "-DCMAKE_OBJCXX_COMPILER_WORKS=ON",
          "-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY", "-DCMAKE_INSTALL_NAME_TOOL=/bin/true",
          "-DOMBREL_BUILD_TESTS=OFF"]
BUILDS = [
    # name, extra cache settings, the identity expected, the deployment target expected
    ("default", [], "", "10.13"),
    ("developer-id", [f"-DOMBREL_CODESIGN_IDENTITY={IDENTITY}", "-DCMAKE_OSX_DEPLOYMENT_TARGET=11.0"], IDENTITY,
     "11.0"),
]
HOMEBREW_CURL = "/opt/homebrew/opt/curl"
AVAILABILITY_FLAG = "-Werror=unguarded-availability-new"


def stand_in_sdk(work):
    """A folder shaped like the SDK's parts the build reads: libcurl's stub and headers."""
    sdk = work / "MacOSX.sdk"
    (sdk / "usr/lib").mkdir(parents=True, exist_ok=True)
    (sdk / "usr/include/curl").mkdir(parents=True, exist_ok=True)
    (sdk / "usr/lib/libcurl.tbd").write_text("--- !tapi-tbd\ninstall-name: '/usr/lib/libcurl.4.dylib'\n...\n",
                                            encoding="utf-8")
    (sdk / "usr/include/curl/curlver.h").write_text('#define LIBCURL_VERSION "8.7.1"\n', encoding="utf-8")
    (sdk / "usr/include/curl/curl.h").write_text('#include "curlver.h"\n', encoding="utf-8")
    return sdk


def homebrew_curl(work):
    """What a Mac with Homebrew's keg-only curl offers a configure: its CMake package and its .pc file."""
    prefix = work / "homebrew"
    config = prefix / "lib/cmake/CURL"
    config.mkdir(parents=True, exist_ok=True)
    (config / "CURLConfig.cmake").write_text(
        "set(CURL_FOUND TRUE)\nset(CURL_VERSION 8.11.0)\n"
        "if(NOT TARGET CURL::libcurl)\n  add_library(CURL::libcurl SHARED IMPORTED)\n"
        f'  set_target_properties(CURL::libcurl PROPERTIES IMPORTED_LOCATION "{HOMEBREW_CURL}/lib/libcurl.4.dylib")\n'
        "endif()\n", encoding="utf-8")
    (config / "CURLConfigVersion.cmake").write_text(
        "set(PACKAGE_VERSION 8.11.0)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n", encoding="utf-8")
    pkgconfig = prefix / "lib/pkgconfig"
    pkgconfig.mkdir(parents=True, exist_ok=True)
    (pkgconfig / "libcurl.pc").write_text(
        f"prefix={HOMEBREW_CURL}\nlibdir=${{prefix}}/lib\nincludedir=${{prefix}}/include\n"
        "Name: libcurl\nDescription: curl\nVersion: 8.11.0\nLibs: -L${libdir} -lcurl\nCflags: -I${includedir}\n",
        encoding="utf-8")
    return prefix, pkgconfig


def configure(source, build, extra, sdk=None, homebrew=None):
    shutil.rmtree(build, ignore_errors=True)
    env = dict(os.environ)
    if sdk is not None:
        extra = extra + [f"-DCMAKE_OSX_SYSROOT={sdk}"]
    if homebrew is not None:
        prefix, pkgconfig = homebrew
        extra = extra + [f"-DCMAKE_PREFIX_PATH={prefix}"]
        env["PKG_CONFIG_PATH"] = str(pkgconfig)
    result = subprocess.run(["cmake", "-S", str(source), "-B", str(build)] + DARWIN + extra,
                            capture_output=True, text=True, env=env)
    if result.returncode != 0:
        return result.stdout + result.stderr
    return None


def check_curl(build, sdk):
    """The program links the SDK's libcurl, and nothing of Homebrew's."""
    link = (build / "CMakeFiles/ombrel-wallpaper-client.dir/link.txt").read_text(encoding="utf-8")
    problems = []
    if f"{sdk}/usr/lib/libcurl.tbd" not in link:
        problems.append(f"the link line does not name the SDK's libcurl ({sdk}/usr/lib/libcurl.tbd): {link.strip()}")
    if "homebrew" in link or "-lcurl" in link.split():
        problems.append(f"the link line names another libcurl: {link.strip()}")
    return problems


def check_build(source, build, identity, deployment_target):
    problems = []
    plist = build / "ombrel-wallpaper-client.app/Contents/Info.plist"
    lint = subprocess.run([sys.executable, str(source / "tests/macos/check_info_plist.py"), str(plist),
                           deployment_target], capture_output=True, text=True)
    if lint.returncode != 0:
        problems.append("the bundle's Info.plist: " + lint.stdout.strip())

    rules = (build / "CMakeFiles/ombrel-wallpaper-client.dir/build.make").read_text(encoding="utf-8")
    copy_at = rules.find('copy_directory')
    sign_at = rules.find("sign_bundle.cmake")
    if copy_at < 0 or sign_at < 0 or sign_at < copy_at:
        problems.append("the build does not copy the bundle to its product name and then sign it")
    else:
        sign_line = rules[rules.rfind("\n", 0, sign_at) + 1:rules.find("\n", sign_at)]
        wanted = [f'"-DBUNDLE={build}/Ombrel Wallpaper.app"', f"-DIDENTITY={identity}",
                  f"-DENTITLEMENTS={source}/packaging/macos/entitlements.plist"]
        for part in wanted:
            if part not in sign_line and part.replace('"', "") not in sign_line:
                problems.append(f"the signing step lacks {part}: {sign_line.strip()}")

    # cmake/warnings.cmake: an unguarded call above the deployment target fails every Mac build, without
    # OMBREL_WERROR too (neither build here sets it).
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    unflagged = [entry["file"] for entry in commands if AVAILABILITY_FLAG not in entry["command"].split()]
    if not commands or unflagged:
        problems.append(f"compiled without {AVAILABILITY_FLAG}: {', '.join(unflagged) or 'no compile command'}")

    cpack = (build / "CPackConfig.cmake").read_text(encoding="utf-8")
    wanted = [f'set(CPACK_POST_BUILD_SCRIPTS "{source}/packaging/macos/sign_disk_image.cmake")',
              f'set(CPACK_COMMAND_HDIUTIL "{source}/packaging/macos/hdiutil_retry.sh")',
              f'set(CPACK_OMBREL_CODESIGN_IDENTITY "{identity}")']
    for line in wanted:
        if line not in cpack:
            problems.append(f"the disk image is not signed after it is made: CPackConfig.cmake lacks {line}")
    return problems


def fake_codesign(work):
    record = work / "codesign-arguments"
    fake = work / "codesign"
    fake.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{record}"\n', encoding="utf-8")
    fake.chmod(fake.stat().st_mode | stat.S_IXUSR)
    record.unlink(missing_ok=True)
    return fake, record


def run_image_signing(source, work, identity):
    """The arguments sign_disk_image.cmake hands codesign for an image CPack made."""
    fake, record = fake_codesign(work)
    image = work / "Example-1.0.dmg"
    result = subprocess.run(["cmake", f"-DCPACK_PACKAGE_FILES={image}", f"-DCPACK_OMBREL_CODESIGN_IDENTITY={identity}",
                             f"-DCODESIGN={fake}", "-P", str(source / "packaging/macos/sign_disk_image.cmake")],
                            capture_output=True, text=True)
    if result.returncode != 0 or not record.exists():
        return None
    return record.read_text(encoding="utf-8").splitlines()


def check_image_signing(source, work):
    problems = []
    image = f"{work}/Example-1.0.dmg"
    ad_hoc = run_image_signing(source, work, "")
    if ad_hoc != ["--force", "--sign", "-", image]:
        problems.append(f"an ad-hoc signature of the disk image expected by default, codesign got {ad_hoc}")
    developer = run_image_signing(source, work, IDENTITY)
    if developer != ["--force", "--timestamp", "--sign", IDENTITY, image]:
        problems.append(f"the disk image signed by the identity with a timestamp expected, codesign got {developer}")
    return problems


def check_hdiutil_retry(source, work):
    """hdiutil_retry.sh against a stand-in hdiutil that fails its first `fail` runs."""
    problems = []
    calls = work / "hdiutil-calls"
    fake = work / "hdiutil"
    fake.write_text(f'#!/bin/sh\necho "$1" >> "{calls}"\n'
                    f'[ "$(wc -l < "{calls}")" -gt "$FAIL" ] && exit 0\n'
                    'echo "hdiutil: $1 failed - Resource busy" >&2\nexit 1\n', encoding="utf-8")
    fake.chmod(fake.stat().st_mode | stat.S_IXUSR)
    cases = [  # command, failures before success, status expected, runs expected
        ("create", 2, 0, 3),
        ("create", 9, 1, 4),
        ("attach", 1, 1, 1),
    ]
    for command, fail, status, runs in cases:
        calls.unlink(missing_ok=True)
        env = dict(os.environ, OMBREL_HDIUTIL=str(fake), OMBREL_HDIUTIL_PAUSE="0", FAIL=str(fail))
        result = subprocess.run(["sh", str(source / "packaging/macos/hdiutil_retry.sh"), command, "x.dmg"],
                                capture_output=True, text=True, env=env)
        made = len(calls.read_text(encoding="utf-8").splitlines()) if calls.exists() else 0
        if result.returncode != status or made != runs:
            problems.append(f"hdiutil {command} failing {fail} times: status {result.returncode} after {made} runs, "
                            f"expected status {status} after {runs}")
    return problems


def run_signing(source, work, identity):
    """The arguments sign_bundle.cmake hands codesign for the identity."""
    fake, record = fake_codesign(work)
    result = subprocess.run(["cmake", f"-DBUNDLE={work}/Example.app", f"-DIDENTITY={identity}",
                             f"-DENTITLEMENTS={source}/packaging/macos/entitlements.plist", f"-DCODESIGN={fake}",
                             "-P", str(source / "packaging/macos/sign_bundle.cmake")], capture_output=True, text=True)
    if result.returncode != 0 or not record.exists():
        return None
    return record.read_text(encoding="utf-8").splitlines()


def check_signing(source, work):
    problems = []
    ad_hoc = run_signing(source, work, "")
    if ad_hoc != ["--force", "--sign", "-", f"{work}/Example.app"]:
        problems.append(f"an ad-hoc signature expected by default, codesign got {ad_hoc}")
    developer = run_signing(source, work, IDENTITY)
    expected = ["--force", "--options", "runtime", "--timestamp", "--entitlements",
                f"{source}/packaging/macos/entitlements.plist", "--sign", IDENTITY, f"{work}/Example.app"]
    if developer != expected:
        problems.append(f"a Developer ID signature with the hardened runtime expected, codesign got {developer}")

    with open(source / "packaging/macos/entitlements.plist", "rb") as handle:
        entitlements = plistlib.load(handle)
    if entitlements != {"com.apple.security.automation.apple-events": True}:
        problems.append(f"the entitlements must allow Apple events and nothing else: {entitlements}")
    return problems


def main(source, work):
    source = pathlib.Path(source).resolve()
    work = pathlib.Path(work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    problems = check_signing(source, work) + check_image_signing(source, work) + check_hdiutil_retry(source, work)
    sdk = stand_in_sdk(work)
    homebrew = homebrew_curl(work)
    for name, extra, identity, deployment_target in BUILDS:
        build = work / name
        failure = configure(source, build, extra, sdk, homebrew)
        if failure:
            problems.append(f"configuring the {name} Darwin build failed:\n{failure}")
            continue
        problems += [f"{name} build: {p}" for p in check_build(source, build, identity, deployment_target)]
        problems += [f"{name} build: {p}" for p in check_curl(build, sdk)]
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print("the Darwin builds compile every source with -Werror=unguarded-availability-new; their bundles pass the "
          "Info.plist lint and are signed after assembly "
          "(ad-hoc by default, Developer ID with the hardened runtime); the disk image is signed once made; "
          "the program links the SDK's libcurl, not Homebrew's")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    os.environ.pop("CMAKE_GENERATOR", None)
    sys.exit(main(sys.argv[1], sys.argv[2]))
