#!/usr/bin/env bash
# The portable byte scans, which x86-64 builds do not compile otherwise: the
# whole test suite, golden files included, on a build without SSE2.
set -euo pipefail
cd "$(dirname "$0")/../.."

rm -rf build-portable
cmake -S . -B build-portable -DREFMILL_PORTABLE=ON >/dev/null
cmake --build build-portable -j"$(nproc)"
ctest --test-dir build-portable --output-on-failure -j"$(nproc)"
