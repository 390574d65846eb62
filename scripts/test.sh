#!/usr/bin/env bash
# The test command: installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test with CTest (unit tests, fuzz corpus replays, short libFuzzer runs).
set -euo pipefail
# An empty environment (env -i, a minimal container) has PATH only as bash's own default, which programs
# started from here do not see: cmake then cannot find its own files. Hand it on.
export PATH
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
jobs=$(nproc)

# A compiler cache keyed on paths inside the clone, so a clone anywhere finds what an earlier build of the same
# sources compiled; and lld, which links the forty-odd test programs in a quarter of the default linker's time.
speedups=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  speedups+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if command -v ld.lld >/dev/null; then
  speedups+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
fi

# The fuzzers need clang's libFuzzer; they cover the engine, which has no Qt, so this build is small. They run
# seconds here, so they are built for a quick compile: line tables only, enough for a crash's stack.
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DLUMORA_LIBFUZZER=ON "${speedups[@]}" >/dev/null
cmake --build build/fuzz -j"$jobs"

# Minimal debug information (-g1: functions and line tables) is what the sanitizers' reports need; full
# information only makes compiling and linking slower. -Og compiles about a fifth faster than -O1 and keeps
# the warnings that need optimisation (maybe-uninitialized).
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" -DCMAKE_C_FLAGS_DEBUG="-g1 -Og" \
  -DLUMORA_SANITIZE=ON -DLUMORA_LIBFUZZER_BIN_DIR="$top/build/fuzz/bin" "${speedups[@]}" >/dev/null
cmake --build build/test -j"$jobs"
cd build/test
ctest --output-on-failure -j"$jobs" --timeout 600
