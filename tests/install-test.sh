#!/usr/bin/env bash
# Installs into a temporary prefix and tests the installed sample with the installed
# korvane (the memory figure shows korvane-run was found in libexec); checks the desktop
# entry and the man page.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export KORVANE_SETTINGS="$prefix/k.conf"
export XDG_DATA_HOME="$prefix/data"
"$prefix/bin/korvane" --version
"$prefix/bin/korvane" init >/dev/null
"$prefix/bin/korvane" list | grep -qx '0001. Clock'
out=$("$prefix/bin/korvane" test --solution "$prefix/share/korvane/samples/clock/clock" --problem 1 || true)
echo "$out" | grep -q 'Test 1 of 10: Ok  \[.* MiB\]' || { echo "$out"; exit 1; }
echo "$out" | grep -q '^Tests ok: 10$' || { echo "$out"; exit 1; }
desktop-file-validate "$prefix/share/applications/korvane.desktop"
for size in 16 32 48 64 128 256; do test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/korvane.png"; done
test -f "$prefix/share/icons/hicolor/scalable/apps/korvane.svg"
MANWIDTH=80 man -l "$prefix/share/man/man1/korvane.1" | grep -q 'korvane - a tester'
test -f "$prefix/share/bash-completion/completions/korvane"
# The Debian package names its runtime packages.
(cd "$build" && cpack -G DEB -B "$prefix/deb" >/dev/null)
deps=$(dpkg-deb -I "$prefix"/deb/korvane_*.deb | grep '^ Depends:')
for package in libqt6widgets6 libexpat1; do echo "$deps" | grep -q "$package" || { echo "$deps"; exit 1; }; done
echo "installed and tested"
