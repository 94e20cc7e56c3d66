#!/bin/sh
# Installs what the build needs and is missing. On Debian it uses apt-get (as
# root, or through sudo); on macOS it names the Homebrew packages to install.
# Usage: tools/install-deps.sh [group...]
#   groups: build (default), gnustep, apple (the Apple gate), fuzz, lint, package (the .deb),
#           package-check (its validators), e2e (the headless desktop of the end-to-end test and of `make demo`),
#           windows (the Windows edition: mingw-w64, wine, the installer and its headless desktop)
set -eu

groups=${*:-build}

debian_packages() {
    for group in $groups; do
        case $group in
            build) echo cmake make g++ pkg-config libcurl4-openssl-dev nlohmann-json3-dev libgtest-dev \
                        python3 openssl ca-certificates curl \
                        libsystemd-dev dbus python3-dbus python3-gi libglib2.0-bin gsettings-desktop-schemas \
                        cinnamon-desktop-data mate-desktop-common desktop-file-utils systemd ;;
            # clang compiles the Cocoa backend against GNUstep for gobjc++'s runtime.
            gnustep) echo clang gobjc++ libgnustep-gui-dev gnustep-back0.29 gnustep-make xvfb xauth ;;
            # The Apple gate: clang with libc++'s headers (its Objective-C++ headers are its own).
            apple) echo clang libc++-dev libc++abi-dev ;;
            # Xvfb, a tray (xfce4-panel's notification area), clicks and keys, screenshots and their
            # comparison, the plain-X11 desktop setter; a CJK font so the menu's labels show in screenshots;
            # a notification server that draws the notices.
            e2e) echo xvfb xauth x11-utils xfce4-panel xdotool imagemagick xwallpaper dbus python3-dbus \
                      fonts-wqy-microhei dunst ;;
            # The posix thread model of mingw-w64 (std::thread), wine to run the tests, NSIS for the
            # installer, osslsigncode and openssl to sign it (tests: a throwaway certificate); Xvfb, an XEmbed
            # tray, clicks, screenshots and a CJK font for the tray test.
            windows) echo cmake make python3 nlohmann-json3-dev googletest g++-mingw-w64-x86-64-posix \
                          wine wine64 nsis osslsigncode openssl xvfb xauth x11-utils trayer xdotool imagemagick \
                          fonts-wqy-microhei ;;
            fuzz) echo clang libclang-rt-14-dev ;;
            lint) echo clang-format clang-tidy ;;
            # dpkg-shlibdeps, and `file`, with which CPack finds the programs to ask it about.
            package) echo dpkg-dev file ;;
            package-check) echo desktop-file-utils appstream lintian ;;
            *) echo "unknown dependency group: $group" >&2; exit 2 ;;
        esac
    done
}

if [ "$(uname -s)" = Darwin ]; then
    missing=""
    for formula in cmake nlohmann-json googletest; do
        brew list --versions "$formula" >/dev/null 2>&1 || missing="$missing $formula"
    done
    if [ -n "$missing" ]; then
        echo "Missing Homebrew packages:$missing" >&2
        echo "Install them with: brew install$missing" >&2
        exit 1
    fi
    exit 0
fi

missing=""
for package in $(debian_packages); do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case $status in
        *"install ok installed"*) ;;
        *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "Missing packages:$missing (run as root or install sudo)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >/dev/null || $sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
