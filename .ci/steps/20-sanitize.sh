#!/usr/bin/env bash
# The whole test suite again, on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report ends the test that caused it, and so
# fails CI.
set -euo pipefail
cd "$(dirname "$0")/../.."

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

rm -rf build-asan
cmake -S . -B build-asan -DREFMILL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j"$(nproc)"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
