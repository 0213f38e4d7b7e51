#!/usr/bin/env bash
# Checks the benchmark generator: its exports keep the layout of the
# examples, refmill takes every record of them, and a seed fixes the bytes.
#
# Usage: make_export_test.sh MAKE_EXPORT REFMILL EXAMPLES_DIR
# Prints one line per case and "N passed, N failed"; exits 1 on a failure.
set -u

if [ $# -ne 3 ]; then
  echo "usage: $0 MAKE_EXPORT REFMILL EXAMPLES_DIR" >&2
  exit 2
fi
make_export=$1 refmill=$2 examples=$3
. "$(dirname "$0")/test_lib.sh"

generate() {
  "$make_export" "$@" "$examples/sample.ccod" "$examples/medium.ccod"
}

generate 2 "$work/a.ccod"
generate 2 "$work/b.ccod"
generate -s 2 2 "$work/c.ccod"

size=$(stat -c %s "$work/a.ccod")
check "Show that the export fills the size asked for, and no more" 1 \
  "$(( size <= 2000000 && size > 1990000 ))"
check "Show that the same seed makes the same bytes" same \
  "$(cmp -s "$work/a.ccod" "$work/b.ccod" && echo same)"
check "Show that another seed makes other bytes" different \
  "$(cmp -s "$work/a.ccod" "$work/c.ccod" || echo different)"

# Every line but the title: CR LF, a space in column 1 and in column 11, or
# empty.
check "Show that every line keeps the export's layout" 1 \
  "$(LC_ALL=C grep -a -c -v -E $'^ .{9} [^\r]*\r$|^\r$' "$work/a.ccod")"
check "Show that the file ends with a record's empty line" 0d0a0d0a \
  "$(tail -c 4 "$work/a.ccod" | od -An -tx1 | tr -d ' \n')"

records=$(head -n 2 "$work/a.ccod" | tail -n 1 | tr -d '\r' | awk '{print $2}')
blocks=$(LC_ALL=C grep -a -c $'^ Author ' "$work/a.ccod")
check "Show that the header counts the records" "$blocks" "$records"
distinct=$(tr -d '\r' < "$work/a.ccod" | awk -v RS= 'NR > 1 { gsub(/\n/, "|"); print }' | sort -u | wc -l)
check "Show that the records are varied, not repeated" 1 \
  "$(( distinct * 100 >= records * 99 ))"

"$refmill" "$work/a.ccod" "$work/a.bib" > "$work/stdout"
status=$?
check "Show that refmill converts the export" 0 "$status"
check "Show that refmill takes every record" "Items proceeded: $records" \
  "$(grep -a 'Items proceeded' "$work/stdout" | tr -d '\r')"

summary
