#!/usr/bin/env bash
# Whole conversions through the binary, compared byte for byte with outputs
# that were checked by hand once: tests/data/golden/.
# Usage: golden_test.sh REFMILL TEST_DATA_DIR EXAMPLES_DIR
set -u
refmill=$1 data=$2 examples=$3
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0

# Reports the first bytes where file $2 departs from the expected file $1.
show_difference() {
  cmp "$1" "$2" | head -1
  local at
  at=$(cmp "$1" "$2" 2>/dev/null | awk '{print $5+0}' | tr -d ,)
  [ -n "$at" ] || at=1
  local from=$(( at > 40 ? at - 40 : 0 ))
  echo "expected:"; tail -c +"$((from + 1))" "$1" | head -c 120 | od -c | head -8
  echo "actual:";   tail -c +"$((from + 1))" "$2" | head -c 120 | od -c | head -8
}

# check NAME EXPECTED_FILE EXPECTED_COUNT INPUT OPTION...
check() {
  local name=$1 expected=$2 count=$3 input=$4
  shift 4
  local out="$scratch/out" stdout="$scratch/stdout"
  rm -f "$out"
  "$refmill" "$@" "$input" "$out" >"$stdout"
  local status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL $name: exit status $status"; failed=$((failed + 1)); return
  fi
  # -M ends its lines with LF, the original options with CR LF.
  local end=$'\r'
  [[ " $* " == *" -M "* ]] && end=
  if ! grep -q -a "^Items proceeded: $count$end\$" "$stdout"; then
    echo "FAIL $name: expected \"Items proceeded: $count\", got:"; od -c "$stdout" | tail -5
    failed=$((failed + 1)); return
  fi
  if ! cmp -s "$expected" "$out"; then
    echo "FAIL $name: output differs from $expected"; show_difference "$expected" "$out"
    failed=$((failed + 1)); return
  fi
  passed=$((passed + 1))
}

# Show that one record takes its road from the export lines to the entry:
# dotted initials, the journal, volume and year split from the source, the
# page range cut to its first page, the document type upper-cased.
printf '\r\n@ARTICLE{,\r\n  author={K.L. Moran, P. Ostrova},\r\n  title={Diffuse scattering},\r\n  journal={J EXAMPLE PHYS},\r\n  year=1995,\r\n  volume=52,\r\n  pages=1234\r\n}' >"$scratch/road.bib"
check road "$scratch/road.bib" 1 "$data/golden/road.ccod"

# Show that whole exports convert exactly as checked, with the default
# options, with every option that changes the BibTeX entry, and in both
# Phys. Rev. variants.
for export in sample:50 medium:2000; do
  name=${export%%:*} count=${export#*:}
  input="$examples/$name.ccod"
  check "$name default" "$data/golden/$name.bib" "$count" "$input"
  check "$name -k -a -d -n -p -, -." "$data/golden/$name.all.bib" "$count" "$input" -k -a -d -n -p -, -.
  check "$name -P -a" "$data/golden/$name.pa.tex" "$count" "$input" -P -a
  check "$name -P -t" "$data/golden/$name.pt.tex" "$count" "$input" -P -t
done

# Show that -e writes every text LaTeX-safe and -u the letters in UTF-8,
# across a whole export.
input="$examples/sample.ccod"
check "sample -e -, -k -a -d" "$data/golden/sample.e.bib" 50 "$input" -e -, -k -a -d
check "sample -P -e -u -a" "$data/golden/sample.eu.pa.tex" 50 "$input" -P -e -u -a

# Show that -M writes the modern entry, in ASCII LaTeX and in UTF-8, and
# the Phys. Rev. items with the modern fields.
check "sample -M" "$data/golden/sample.m.bib" 50 "$input" -M
check "sample -M -u" "$data/golden/sample.mu.bib" 50 "$input" -M -u
check "sample -P -M -a" "$data/golden/sample.m.pa.tex" 50 "$input" -P -M -a

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
