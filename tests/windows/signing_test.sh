#!/bin/bash
# Authenticode signing of the Windows files with osslsigncode: the build's own program and
# installer are unsigned (the default); signed with a throwaway certificate made here, the
# program, the installer and the uninstaller it writes verify against that certificate, and a
# changed byte breaks the signature.
# Usage: signing_test.sh CMAKE SIGN_SCRIPT INSTALLER_NSI PROGRAM SETUP WORK [SIGNED_WITH]
#   SIGNED_WITH: the certificate the build itself signs with, if any (then its files are signed)
#   (WINEPREFIX, HOME, WINEDEBUG from the environment: the uninstaller is checked where the
#   signed installer puts it). Exits 77 (skipped) without openssl, osslsigncode or makensis.
set -euo pipefail
cmake=$1 sign_script=$2 nsi=$3 program=$4 setup=$5 work=$6 signed_with=${7:-}
wine=${OMBREL_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
for tool in openssl osslsigncode makensis; do
    command -v "$tool" >/dev/null || { echo "signing_test: skipped: no $tool (tools/install-deps.sh windows)"; exit 77; }
done
failures=0
fail() {
    echo "signing_test: FAIL: $*"
    failures=$((failures + 1))
}
rm -rf "$work"
mkdir -p "$work"
verified() { osslsigncode verify -CAfile "$work/signer.pem" -in "$1" >"$work/verify.out" 2>&1; }

# Unsigned stays the default.
if [ -z "$signed_with" ]; then
    for file in "$program" "$setup"; do
        osslsigncode verify -in "$file" >/dev/null 2>&1 && fail "$file carries a signature although none was asked for"
    done
fi

# A throwaway code-signing certificate, its key and password files only in the work folder.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Ombrel Wallpaper test signer" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/signer.key" -out "$work/signer.pem" 2>/dev/null
head -c 18 /dev/urandom | base64 >"$work/password"
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
    -passout "file:$work/password"
sign=("$cmake" "-DPKCS12=$work/signer.p12" "-DPASSWORD_FILE=$work/password" -P "$sign_script")

cp "$program" "$work/ombrel-wallpaper-client.exe"
"${sign[@]}" "$work/ombrel-wallpaper-client.exe"
quoted=$(printf '"%s" ' "${sign[@]}")
makensis -V2 -INPUTCHARSET UTF8 -NOCD "-DPROGRAM_FILE=$work/ombrel-wallpaper-client.exe" \
    "-DSETUP_FILE=$work/signed-installer.exe" "-DSIGN_COMMAND=${quoted% }" "$nsi" >"$work/makensis.out"
verified "$work/ombrel-wallpaper-client.exe" || fail "the signed program does not verify: $(cat "$work/verify.out")"
verified "$work/signed-installer.exe" || fail "the signed installer does not verify: $(cat "$work/verify.out")"

# A byte changed after signing breaks it.
cp "$work/signed-installer.exe" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=2000 conv=notrunc 2>/dev/null
verified "$work/changed.exe" && fail "a changed installer still verifies"

# The uninstaller exists only inside the installer: install into a folder of this test's own.
"$wine" "$work/signed-installer.exe" /S '/D=C:\ombrel-signing-test'
dir=$("$wine" winepath -u 'C:\ombrel-signing-test' 2>/dev/null | tr -d '\r')
verified "$dir/uninstall.exe" || fail "the uninstaller does not verify: $(cat "$work/verify.out")"
verified "$dir/ombrel-wallpaper-client.exe" || fail "the installed program does not verify"
"$wine" "$dir/uninstall.exe" /S
for _ in $(seq 100); do [ -e "$dir" ] || break; sleep 0.1; done
rm -rf "$dir" "$work/signer.key" "$work/signer.p12" "$work/password"
exit $((failures > 0))
