#!/usr/bin/env bash
# Builds the Problem.xml reader's fuzz target with clang and libFuzzer and runs it for
# SECONDS (60), starting from the kept regression cases in tools/fuzz-corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
if [ ! -f "$out/build.ninja" ]; then
  CXX=clang++ CC=clang cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" --target problem_load_fuzz
mkdir -p "$out/corpus"
cp tools/fuzz-corpus/* "$out/corpus/" 2>/dev/null || true
"$out/problem_load_fuzz" -max_total_time="${1:-60}" -max_len=4096 "$out/corpus"
