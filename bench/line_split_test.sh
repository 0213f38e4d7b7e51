#!/usr/bin/env bash
# Checks the line split that bench/run times beside refmill: its output must
# be its input, byte for byte, or its figures would flatter it unnoticed.
#
# Usage: line_split_test.sh LINE_SPLIT EXAMPLES_DIR
# Prints one line per case and "N passed, N failed"; exits 1 on a failure.
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 LINE_SPLIT EXAMPLES_DIR" >&2
  exit 2
fi
line_split=$1 examples=$2
. "$(dirname "$0")/test_lib.sh"

# Writes COUNT copies of the letter x.
letters() { head -c "$1" /dev/zero | tr '\0' x; }

# The read buffer holds 256 KiB: the long cases end a line on its last
# byte, fill it with one line, or overrun it.
buffer=262144
: > "$work/empty"
printf 'no line end' > "$work/unended"
printf '\n\n\r\n\n' > "$work/line-ends"
cp "$examples/medium.ccod" "$work/export"
{ letters $((buffer - 1)); printf '\nnext\n'; } > "$work/ends-on-buffer"
{ letters "$buffer"; printf '\nnext\n'; } > "$work/fills-buffer"
{ letters 600000; printf '\r\n'; cat "$examples/sample.ccod"; letters 9; } \
  > "$work/overruns-buffer"

for name in empty unended line-ends export ends-on-buffer fills-buffer \
            overruns-buffer; do
  "$line_split" "$work/$name" "$work/$name.out"
  status=$?
  check "Show that the $name input is copied exactly" "0 same" \
    "$status $(cmp -s "$work/$name" "$work/$name.out" && echo same)"
done

"$line_split" "$work/missing" "$work/out" 2> "$work/stderr"
check "Show that a missing input ends with status 1 and a message" "1 1" \
  "$? $(grep -c 'cannot open' "$work/stderr")"
"$line_split" "$work/export" /dev/full 2> "$work/stderr"
check "Show that a failed write ends with status 1 and a message" "1 1" \
  "$? $(grep -c 'cannot write' "$work/stderr")"

summary
