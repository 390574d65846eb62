#!/usr/bin/env bash
# The test command: installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test with CTest (unit tests, fuzz corpus replays, short libFuzzer runs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
jobs=$(nproc)

# The fuzzers need clang's libFuzzer; they cover the engine, which has no Qt, so this build is small. They run
# seconds here, so they are built for a quick compile: line tables only, enough for a crash's stack.
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DLUMORA_LIBFUZZER=ON >/dev/null
cmake --build build/fuzz -j"$jobs"

# Minimal debug information (-g1: functions and line tables) is what the sanitizers' reports need; full
# information only makes compiling and linking slower. -Og compiles about a fifth faster than -O1 and keeps
# the warnings that need optimisation (maybe-uninitialized).
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" -DCMAKE_C_FLAGS_DEBUG="-g1 -Og" \
  -DLUMORA_SANITIZE=ON -DLUMORA_LIBFUZZER_BIN_DIR="$top/build/fuzz/bin" >/dev/null
cmake --build build/test -j"$jobs"
cd build/test
ctest --output-on-failure -j"$jobs" --timeout 600
