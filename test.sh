#!/usr/bin/env bash
# Builds everything and runs every test (GUI tests on Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
ensure_packages
build_tree build
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
