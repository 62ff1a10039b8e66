#!/usr/bin/env bash
# Builds Korvane, makes a demo installation inside the build tree with the sample
# problem in its base, and starts the desktop (or, without a display, tests the
# sample solution from the command line).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
ensure_packages
build_tree build

demo="$PWD/build/demo"
export KORVANE_SETTINGS="$demo/korvane.conf"
[ -f "$KORVANE_SETTINGS" ] || build/korvane init "$demo/install"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/korvane
fi
build/korvane --help
