#!/usr/bin/env bash
# The C++ sources keep the repository's .clang-format style: any file that has drifted is named, with the
# lines that differ, and fails the test. `clang-format -i FILE` mends one.
set -eu
top=$1
cd "$top"
mapfile -t files < <(find src tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files in format"
