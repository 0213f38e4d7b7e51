#!/usr/bin/env bash
# Show that the citation keys of an export of more than a million records
# are unique: an export of 650 MB from the benchmark generator (1,040,000
# records, nine in ten of them a base key met before) through
# refmill_key_check, which holds every key against an exact set, and through
# refmill -K itself, whose output may hold no key twice; then a million
# records of distinct base keys, more than the key set has room for: every
# suffix would be unneeded, and the keys past its room end in line numbers.
# Prints the figures, among them the unneeded suffixes. Slow (half a minute
# and 1.3 GB of disk): CTest runs it only as "ctest -C slow".
#
# Usage: key_uniqueness_test.sh MAKE_EXPORT KEY_CHECK REFMILL EXAMPLES_DIR
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 MAKE_EXPORT KEY_CHECK REFMILL EXAMPLES_DIR" >&2
  exit 2
fi
make_export=$1 key_check=$2 refmill=$3 examples=$4
. "$(dirname "$0")/test_lib.sh"
export LC_ALL=C

"$make_export" -s 1 650 "$work/export.ccod" "$examples/sample.ccod" \
  "$examples/medium.ccod" || exit 2
"$key_check" "$work/export.ccod" | tee "$work/check.txt"
check "refmill_key_check finds no key twice" 0 "${PIPESTATUS[0]}"
records=$(awk '/^records:/ { print $2 }' "$work/check.txt")
check "the export holds a million records or more" 1 \
  "$([ "${records:-0}" -ge 1000000 ] && echo 1 || echo 0)"

"$refmill" -K "$work/export.ccod" "$work/keys.bib" >"$work/log.txt"
tr -d '\r' <"$work/keys.bib" | sed -n 's/^@[^{]*{\([^,]*\),$/\1/p' >"$work/keys.txt"
check "refmill -K writes a key for every record" "$records" \
  "$(wc -l <"$work/keys.txt" | tr -d ' ')"
check "refmill -K writes no key twice" 0 \
  "$(sort "$work/keys.txt" | uniq -d | wc -l | tr -d ' ')"
rm -f "$work/export.ccod" "$work/keys.bib"

"$key_check" --distinct 1000000 | tee "$work/distinct.txt"
check "a million distinct base keys, none written twice" 0 "${PIPESTATUS[0]}"

summary
