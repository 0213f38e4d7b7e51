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

# The same with the text made LaTeX-safe and UTF-8, whose scans read whole
# blocks of the record's buffers, and with -M, which adds the modern names,
# the protected titles and the warnings.
for options in "-k -a -d" "-e -u -k -a -d" "-M -k -a -d"; do
  # shellcheck disable=SC2086  # the options are words
  valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --track-origins=yes --log-file="$work/valgrind.log" \
    "$work/build/refmill" $options examples/medium.ccod "$work/medium.bib" >"$work/stdout.txt" || {
    cat "$work/valgrind.log"
    echo "== valgrind $options: FAILED"
    exit 1
  }
  grep -E 'ERROR SUMMARY|in use at exit' "$work/valgrind.log"
  grep -a 'Items proceeded' "$work/stdout.txt"
done
echo "== valgrind: no error"
