#!/usr/bin/env bash
# Builds the reader's fuzz target with clang and libFuzzer and runs it for SECONDS (60).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out" "$out/corpus"
cp fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
  fuzz/ProblemLoadFuzz.cpp problem/Problem.cpp problem/Codec.cpp problem/Text.cpp \
  problem/XmlFile.cpp problem/AtomicFile.cpp app/SetupPaths.cpp -lexpat -o "$out/problem_load_fuzz"
"$out/problem_load_fuzz" -max_total_time="${1:-60}" -max_len=4096 "$out/corpus"
