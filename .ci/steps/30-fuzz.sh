#!/usr/bin/env bash
# A bounded run of each libFuzzer target (fuzz/): first every input of the
# committed corpus once, then new inputs for a fixed time from a fixed seed.
# Any crash, leak, sanitizer report or broken invariant fails CI; the input
# that caused it is printed, so that it can be replayed with
#   build-fuzz/fuzz/<target> <file>
set -euo pipefail
cd "$(dirname "$0")/../.."

FUZZ_SECONDS=${FUZZ_SECONDS:-90}
FUZZ_SEED=${FUZZ_SEED:-20260101}
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

rm -rf build-fuzz
CXX=clang++ cmake -S . -B build-fuzz -DREFMILL_FUZZ=ON -DREFMILL_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)" --target convert_fuzzer option_fuzzer bib_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fuzz_target NAME CORPUS DICTIONARY [FLAGS...]
fuzz_target() {
  local name=$1 corpus=$2 dict=$3
  shift 3
  local binary=build-fuzz/fuzz/$name
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  # New inputs go to a copy: the committed corpus stays as it is.
  cp "$corpus"/* "$work/$name/corpus/"
  echo "== $name: the committed corpus"
  local status=0
  "$binary" -runs=0 -artifact_prefix="$work/$name/artifacts/" \
    "$work/$name/corpus" >"$work/$name/replay.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "== $name: $FUZZ_SECONDS s from seed $FUZZ_SEED"
    "$binary" -seed="$FUZZ_SEED" -max_total_time="$FUZZ_SECONDS" \
      -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -dict="$dict" \
      -artifact_prefix="$work/$name/artifacts/" "$@" \
      "$work/$name/corpus" >"$work/$name/fuzz.log" 2>&1 || status=$?
    tail -n 25 "$work/$name/fuzz.log"
  else
    tail -n 60 "$work/$name/replay.log"
  fi
  if [ "$status" -ne 0 ]; then
    [ -s "$work/$name/fuzz.log" ] && tail -n 80 "$work/$name/fuzz.log"
    for artifact in "$work/$name/artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "== $name failed on $(basename "$artifact") ($(wc -c <"$artifact") bytes), base64:"
      base64 "$artifact"
    done
    echo "== $name: FAILED (status $status)"
    return 1
  fi
  echo "== $name: no fault found"
}

failed=0
# Inputs up to 8 KB hold several records with lines of every length; the
# 72 KB sample is run whole from the committed corpus.
fuzz_target convert_fuzzer fuzz/corpus/convert fuzz/convert.dict -max_len=8192 || failed=1
fuzz_target option_fuzzer fuzz/corpus/options fuzz/options.dict -max_len=1024 || failed=1
fuzz_target bib_fuzzer fuzz/corpus/bib fuzz/bib.dict -max_len=8192 || failed=1
exit "$failed"
