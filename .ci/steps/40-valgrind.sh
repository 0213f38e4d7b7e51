#!/usr/bin/env bash
# valgrind memcheck over one full conversion of the medium example with
# keywords, abstracts and addresses: no error of any kind is allowed.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program as it ships, with line numbers for the report.
cmake -S . -B "$work/build" -DREFMILL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target refmill >/dev/null

valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
  --track-origins=yes --log-file="$work/valgrind.log" \
  "$work/build/refmill" -k -a -d examples/medium.ccod "$work/medium.bib" >"$work/stdout.txt" || {
  cat "$work/valgrind.log"
  echo "== valgrind: FAILED"
  exit 1
}
grep -E 'ERROR SUMMARY|in use at exit' "$work/valgrind.log"
grep -a 'Items proceeded' "$work/stdout.txt"
echo "== valgrind: no error"
