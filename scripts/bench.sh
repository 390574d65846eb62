#!/usr/bin/env bash
# Builds the benchmarks in build/bench (Release, no sanitizers, no tests) and runs the ones named, each with
# the arguments after "--": bash scripts/bench.sh html_layout_bench viewer_bench -- --benchmark_repetitions=5
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
names=() args=()
while (($#)); do
  if [[ "$1" == "--" ]]; then shift; args=("$@"); break; fi
  names+=("$1")
  shift
done
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_BENCH=ON >/dev/null
if ((${#names[@]})); then
  cmake --build build/bench -j"$(nproc)" --target "${names[@]}"
  for name in "${names[@]}"; do QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "build/bench/bin/$name" "${args[@]}"; done
else
  cmake --build build/bench -j"$(nproc)"
  ls build/bench/bin/*_bench
fi
