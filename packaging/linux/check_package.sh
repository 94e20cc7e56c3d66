#!/bin/sh
# Checks what `make package` built in BUILD_DIR: installs into BUILD_DIR/staging, validates the desktop
# entry and the AppStream metadata there, then checks the .deb (its Depends line from dpkg-shlibdeps,
# lintian without errors). Used by `make check-package`.
# Usage: packaging/linux/check_package.sh BUILD_DIR
set -eu

build=${1:?usage: check_package.sh BUILD_DIR}
staging=$build/staging

fail() {
    echo "check-package: $*" >&2
    exit 1
}

# Exactly one file matches the pattern; prints it.
only_one() {
    pattern=$1
    # shellcheck disable=SC2086
    set -- $pattern
    if [ $# -ne 1 ] || [ ! -e "$1" ]; then
        fail "expected one file matching $pattern, found: $*"
    fi
    echo "$1"
}

rm -rf "$staging"
cmake --install "$build" --prefix "$staging/usr" >/dev/null
[ -x "$staging/usr/bin/ombrel-wallpaper-client" ] || fail "no executable in $staging/usr/bin"

desktop=$(only_one "$staging/usr/share/applications/*.desktop")
metainfo=$(only_one "$staging/usr/share/metainfo/*.metainfo.xml")
id=$(basename "$desktop" .desktop)
for size in 32x32 128x128 256x256; do
    [ -f "$staging/usr/share/icons/hicolor/$size/apps/$id.png" ] || fail "no $size icon named $id.png"
done

echo "desktop-file-validate $desktop"
desktop-file-validate "$desktop"
echo "appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo"
# The tree check also finds the desktop entry the metadata launches and the icons it names.
echo "appstreamcli validate-tree --no-net $staging"
appstreamcli validate-tree --no-net "$staging"

deb=$(only_one "$build/*.deb")
depends=$(dpkg-deb --field "$deb" Depends)
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, Depends: $depends"
case $depends in
    *libc6*) ;;
    *) fail "the Depends line does not name libc6: dpkg-shlibdeps did not run" ;;
esac
echo "lintian $deb"
lintian --fail-on error "$deb"
