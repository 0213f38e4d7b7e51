#!/usr/bin/env bash
# The build stays warning-free under clang as under g++, and the product
# code clean under clang-tidy.
set -euo pipefail
rm -rf build-clang
CXX=clang++ cmake -S . -B build-clang -DREFMILL_TESTS=OFF >/dev/null
cmake --build build-clang -j"$(nproc)"
clang-tidy -p build-clang --quiet cli/*.cc platform/*.cc reader/*.cc writer/*.cc
