#!/usr/bin/env bash
# Builds the instrumented program the fuzzer runs: afl-clang-fast with
# AddressSanitizer and UndefinedBehaviorSanitizer, tests and benchmarks off,
# in build/fuzz. Prints the path of the binary.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZONAL_SANITIZE=ON -DZONAL_TESTS=OFF -DZONAL_BENCH=OFF \
  >/dev/null
AFL_QUIET=1 cmake --build "$build" >/dev/null
echo "$PWD/$build/zonal"
