#!/usr/bin/env python3
"""Checks the build CMake generates for a Mac, without a Mac: the project is configured for Darwin here
(nothing is compiled), once as it is by default and once with a Developer ID identity and another deployment
target. For each, the app bundle's Info.plist must pass check_info_plist.py against the deployment target of
that build, and the executable's build rules must assemble "Ombrel Wallpaper.app" and then sign it through
packaging/macos/sign_bundle.cmake with the identity of that build. The signing script itself runs against a
stand-in codesign that records its arguments: an ad-hoc signature by default; the hardened runtime, a secure
timestamp and the entitlements with an identity. The disk image CPack makes is signed after it is made, with
the bundle's identity: each build's CPack configuration runs packaging/macos/sign_disk_image.cmake, which
signs the image it is given (ad-hoc, or the identity with a secure timestamp).

Usage: check_darwin_build.py SOURCE_DIR WORK_DIR
"""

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


def configure(source, build, extra):
    shutil.rmtree(build, ignore_errors=True)
    result = subprocess.run(["cmake", "-S", str(source), "-B", str(build)] + DARWIN + extra,
                            capture_output=True, text=True)
    if result.returncode != 0:
        return result.stdout + result.stderr
    return None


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

    cpack = (build / "CPackConfig.cmake").read_text(encoding="utf-8")
    wanted = [f'set(CPACK_POST_BUILD_SCRIPTS "{source}/packaging/macos/sign_disk_image.cmake")',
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
    problems = check_signing(source, work) + check_image_signing(source, work)
    for name, extra, identity, deployment_target in BUILDS:
        build = work / name
        failure = configure(source, build, extra)
        if failure:
            problems.append(f"configuring the {name} Darwin build failed:\n{failure}")
            continue
        problems += [f"{name} build: {p}" for p in check_build(source, build, identity, deployment_target)]
    for problem in problems:
        print("FAIL:", problem)
    if problems:
        return 1
    print("the Darwin builds' bundles pass the Info.plist lint and are signed after assembly "
          "(ad-hoc by default, Developer ID with the hardened runtime); the disk image is signed once made")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    os.environ.pop("CMAKE_GENERATOR", None)
    sys.exit(main(sys.argv[1], sys.argv[2]))
