#!/usr/bin/env bash
# Bad input of every kind through the built refmill: each case ends with the
# exit status, the converted text and the "Items proceeded: N" count that the
# reading rules give for it, worked out beforehand, never taken from a run.
#
#   bash tests/cli/bad_input_test.sh REFMILL DATA_DIR EXAMPLES_DIR
#
# Big inputs are made here at run time, in a scratch directory that is
# removed at the end. Prints "N passed, N failed"; exits 1 on any failure.

# AUTHORS and TITLE are read through a name reference (field_lines).
# shellcheck disable=SC2034
set -u
export LC_ALL=C

refmill=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data_dir=$2
examples_dir=$3
if [ ! -d "$data_dir" ] || [ ! -d "$examples_dir" ]; then
  echo "usage: $0 REFMILL DATA_DIR EXAMPLES_DIR" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

HINT='Now use your favourite editor or awk skript to find the string\r\n"@ARTICLE{" after which you write the label of each article.\r\n'

# --- Writing exports -------------------------------------------------------

# A tagged line: the tag in columns 2 to 10, the value from column 12.
tagged() { printf ' %-9s %s\r\n' "$1" "${2-}"; }
# A continuation line: nothing in the tag area.
continued() { printf '           %s\r\n' "$1"; }
blank() { printf '\r\n'; }
# count copies of one character.
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }

# The record of the worked example, and what it becomes with the defaults.
good_record() {
  tagged Author 'KL Moran, P Ostrova,'
  continued 'D Falk'
  tagged Title 'Diffuse scattering from rough'
  continued 'multilayer surfaces'
  tagged Source 'J EXAMPLE PHYS 52:1234 (1995)'
  tagged 'Page(s)' '1234-1240'
  tagged Document 'Article'
  blank
}

# --- Writing expected output -----------------------------------------------

# Prints the slots of the array named $1: the first as it is, each further
# one on a line of its own after $2 spaces.
field_lines() {
  local -n lines=$1
  local i
  printf '%s' "${lines[0]-}"
  for ((i = 1; i < ${#lines[@]}; ++i)); do
    printf '\r\n%*s%s' "$2" '' "${lines[i]}"
  done
}

# year, volume and pages: bare when a non-empty run of digits, else braced.
number_field() {
  printf ',\r\n  %s=' "$1"
  case $2 in
    '' | *[!0-9]*) printf '{%s}' "$2" ;;
    *) printf '%s' "$2" ;;
  esac
}

# A BibTeX entry from the arrays AUTHORS and TITLE and the arguments
# TYPE JOURNAL YEAR VOLUME PAGES.
bibtex_entry() {
  printf '\r\n@%s{,\r\n  author={' "$1"
  field_lines AUTHORS 10
  printf '},\r\n  title={'
  field_lines TITLE 9
  printf '},\r\n  journal={%s}' "$2"
  number_field year "$3"
  number_field volume "$4"
  number_field pages "$5"
  printf '\r\n}'
}

# A Phys. Rev. item from AUTHORS and TITLE and JOURNAL VOLUME PAGES YEAR.
physrev_item() {
  printf '\\item {'
  field_lines AUTHORS 10
  printf '},\r\n  {\\it '
  field_lines TITLE 9
  printf '},\r\n  {\\sl %s} {\\bf %s}, %s (%s).\r\n\r\n' "$1" "$2" "$3" "$4"
}

good_entry() {
  AUTHORS=('K.L. Moran, P. Ostrova,' 'D. Falk')
  TITLE=('Diffuse scattering from rough' 'multilayer surfaces')
  bibtex_entry ARTICLE 'J EXAMPLE PHYS' 1995 52 1234
}

# --- Running a case --------------------------------------------------------

# Shows where two files part, escaped, so that CR, LF and NUL are visible.
show_difference() {
  local at
  at=$(cmp "$1" "$2" 2>/dev/null | sed -n 's/.* \(byte\|char\) \([0-9]*\),.*/\2/p')
  if [ -z "$at" ]; then
    echo "    expected $(wc -c <"$1") bytes, got $(wc -c <"$2") bytes" \
      "(one is a prefix of the other)"
    at=$(($(wc -c <"$1") < $(wc -c <"$2") ? $(wc -c <"$1") : $(wc -c <"$2")))
    at=$((at + 1))
  fi
  local from=$((at > 40 ? at - 40 : 1))
  echo "    first difference at byte $at; from byte $from:"
  echo "    expected:"
  tail -c +"$from" "$1" | head -c 100 | od -An -c | sed 's/^/      /'
  echo "    got:"
  tail -c +"$from" "$2" | head -c 100 | od -An -c | sed 's/^/      /'
}

# check NAME STATUS MESSAGE [OPTIONS...]: converts $work/NAME.ccod to
# $work/NAME.out and compares the exit status with STATUS, the standard output
# after the banner line with MESSAGE (printf escapes) and the converted text
# with $work/NAME.expected.
check() {
  local name=$1 want_status=$2 want_message=$3
  shift 3
  local input=$work/$name.ccod output=$work/$name.out
  local status=0 problems=()
  (cd "$work" && "$refmill" "$@" "$input" "$output") >"$work/$name.stdout" \
    2>"$work/$name.stderr" || status=$?
  printf '%b' "$want_message" >"$work/$name.message"
  tail -n +2 "$work/$name.stdout" >"$work/$name.after_banner"

  [ "$status" -eq "$want_status" ] ||
    problems+=("exit status $status, expected $want_status")
  [ -s "$work/$name.stderr" ] && problems+=("wrote to standard error")
  head -n 1 "$work/$name.stdout" | grep -q '^refmill' ||
    problems+=("standard output does not open with the banner")
  cmp -s "$work/$name.message" "$work/$name.after_banner" ||
    problems+=("standard output after the banner differs")
  if [ ! -f "$output" ]; then
    problems+=("no output file")
  elif ! cmp -s "$work/$name.expected" "$output"; then
    problems+=("the converted text differs")
  fi

  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name: ${problems[*]}"
    for problem in "${problems[@]}"; do
      case $problem in
        "standard output after"*)
          show_difference "$work/$name.message" "$work/$name.after_banner" ;;
        "the converted text"*)
          show_difference "$work/$name.expected" "$output" ;;
        "wrote to standard error") sed 's/^/    /' "$work/$name.stderr" ;;
      esac
    done
  fi
  # The big inputs would otherwise add up to a few hundred megabytes.
  rm -f "$input" "$output"
}

# The summary of a completed run: its count and, for BibTeX, the hint.
bibtex_summary() { printf 'Items proceeded: %s\\r\\n%s' "$1" "$HINT"; }
physrev_summary() { printf 'Items proceeded: %s\\r\\n' "$1"; }

# --- The cases ---------------------------------------------------------------
# Each opens with what it shows.

# An empty file holds no record: nothing written, the count 0.
: >"$work/empty.ccod"
: >"$work/empty.expected"
check empty 0 "$(bibtex_summary 0)"

# NUL bytes are text like any other: lines of them are malformed, no record.
# Here and below, garbage stands behind the export's header, without which
# the file is refused before the conversion as no export.
header() { printf 'CCoD search export\r\n'; }
{
  header
  repeat '\0' 65536
  for _ in $(seq 1000); do repeat '\0' 20; printf '\r\n'; done
} >"$work/nul-bytes.ccod"
: >"$work/nul-bytes.expected"
check nul-bytes 0 "$(bibtex_summary 0)"

# A NUL byte ends the value it stands in; the line itself reads on.
{
  printf ' Author    KL\0 Moran\r\n'
  printf ' Title     Diffuse\0 scattering\r\n'
  printf ' Source    J EXAMPLE PHYS 52:1234 (1995)\r\n\r\n'
} >"$work/nul-in-values.ccod"
AUTHORS=('K.L.') TITLE=('Diffuse')
bibtex_entry ARTICLE 'J EXAMPLE PHYS' 1995 52 '' >"$work/nul-in-values.expected"
check nul-in-values 0 "$(bibtex_summary 1)"

# Random binary data (a fixed seed) holds no record, and its Ctrl-Z bytes end
# the input wherever the first one stands.
{
  header
  perl -e 'srand(20260101); print pack("C*", map { int(rand(256)) } 1 .. 1048576)'
} >"$work/random.ccod"
: >"$work/random.expected"
check random 0 "$(bibtex_summary 0)"

# A UTF-8 byte-order mark before the first line is skipped, so the record
# that begins there is kept; the same three bytes before a later record make
# its "Author" line malformed, and no record begins there.
{ printf '\357\273\277'; good_record; printf '\357\273\277'; good_record; } \
  >"$work/byte-order-mark.ccod"
good_entry >"$work/byte-order-mark.expected"
check byte-order-mark 0 "$(bibtex_summary 1)"

# Random binary data without Ctrl-Z does not disturb the record after it.
{
  header
  perl -e 'srand(20260102); print pack("C*", map { int(rand(256)) } 1 .. 1048576)' |
    tr -d '\032'
  printf '\r\n\r\n'
  good_record
} >"$work/random-then-record.ccod"
good_entry >"$work/random-then-record.expected"
check random-then-record 0 "$(bibtex_summary 1)"

# A 10 MB line with no line feed arrives in pieces of 510 characters, none
# of them an "Author" line: the record before it is the only one.
{ good_record; repeat x 10485760; } >"$work/line-10mb.ccod"
good_entry >"$work/line-10mb.expected"
check line-10mb 0 "$(bibtex_summary 1)"

# A 10 MB line of spaces after an "Author" line arrives as continuation lines
# of 499 spaces: the field keeps 9 lines and reads the rest as its own.
{ tagged Author 'KL Moran'; repeat ' ' 10485760; } >"$work/spaces-10mb.ccod"
spaces=$(repeat ' ' 499)
AUTHORS=('K.L. Moran' "$spaces" "$spaces" "$spaces" "$spaces" "$spaces"
  "$spaces" "$spaces" "$spaces") TITLE=()
bibtex_entry ARTICLE '' '' '' '' >"$work/spaces-10mb.expected"
check spaces-10mb 0 "$(bibtex_summary 1)"

# 100,000 continuation lines after one "Author" line: 9 lines kept, the rest
# read as part of the field, and the fields after it still taken.
{
  tagged Author 'A Name0'
  seq 100000 | sed 's/^/           B Name/; s/$/\r/'
  tagged Title 'T'
  tagged Source 'J X 1:2 (1999)'
  blank
} >"$work/authors-100000.ccod"
cp "$work/authors-100000.ccod" "$work/authors-100000-physrev.ccod"
AUTHORS=('A. Name0' 'B. Name1' 'B. Name2' 'B. Name3' 'B. Name4' 'B. Name5'
  'B. Name6' 'B. Name7' 'B. Name8') TITLE=('T')
bibtex_entry ARTICLE 'J X' 1999 1 '' >"$work/authors-100000.expected"
check authors-100000 0 "$(bibtex_summary 1)"
physrev_item 'J X' 1 '' 1999 >"$work/authors-100000-physrev.expected"
check authors-100000-physrev 0 "$(physrev_summary 1)" -P

# 1,000 "Author" lines in one record: the first is the author list, the
# others are fields the record does not use.
{
  for i in $(seq 1000); do tagged Author "A$i Name$i"; done
  tagged Title 'T'
  blank
} >"$work/author-lines-1000.ccod"
AUTHORS=('A.1. Name1') TITLE=('T')
bibtex_entry ARTICLE '' '' '' '' >"$work/author-lines-1000.expected"
check author-lines-1000 0 "$(bibtex_summary 1)"

# 1,000 records of one "Author" line each: 1,000 entries.
for i in $(seq 1000); do tagged Author "A$i Name$i"; blank; done \
  >"$work/records-1000.ccod"
for i in $(seq 1000); do
  # shellcheck disable=SC2001
  AUTHORS=("A.$(sed 's/./&./g' <<<"$i") Name$i") TITLE=()
  bibtex_entry ARTICLE '' '' '' ''
done >"$work/records-1000.expected"
check records-1000 0 "$(bibtex_summary 1000)"

# A "Source" of 5,000 characters over 13 lines is kept to its first 511: the
# year's parenthesis lies beyond them, so the year is empty.
{
  tagged Author 'A B'
  tagged Source 'J EXAMPLE PHYS 52:1234'
  for _ in $(seq 10); do continued "$(repeat x 490)"; done
  continued "$(repeat y 71)"
  continued ' (1995)'
  tagged 'Page(s)' '1234-1240'
  blank
} >"$work/source-5000.ccod"
AUTHORS=('A. B') TITLE=()
bibtex_entry ARTICLE 'J EXAMPLE PHYS' '' 52 1234 >"$work/source-5000.expected"
check source-5000 0 "$(bibtex_summary 1)"

# A "Source" line of 5,000 characters arrives in pieces of 510; the second
# piece has no space in column 1, so it is malformed and the record dropped.
{
  tagged Author 'A B'
  tagged Source "J EXAMPLE PHYS 52:1234 $(repeat x 4970) (1995)"
  blank
  good_record
} >"$work/source-line-5000.ccod"
good_entry >"$work/source-line-5000.expected"
check source-line-5000 0 "$(bibtex_summary 1)"

# A record cut off in a continuation line keeps what was read of it.
{
  tagged Author 'KL Moran, P Ostrova'
  tagged Title 'Diffuse scattering from rough'
  printf '           multilayer sur'
} >"$work/cut-in-continuation.ccod"
AUTHORS=('K.L. Moran, P. Ostrova') TITLE=('Diffuse scattering from rough'
  'multilayer sur')
bibtex_entry ARTICLE '' '' '' '' >"$work/cut-in-continuation.expected"
check cut-in-continuation 0 "$(bibtex_summary 1)"

# A record cut off in a tagged line that would start a new field is written
# without that field.
{
  tagged Author 'KL Moran'
  tagged Source 'J EXAMPLE PHYS 52:1234 (1995)'
  printf ' Page(s)   1234-12'
} >"$work/cut-in-new-field.ccod"
AUTHORS=('K.L. Moran') TITLE=()
bibtex_entry ARTICLE 'J EXAMPLE PHYS' 1995 52 '' >"$work/cut-in-new-field.expected"
check cut-in-new-field 0 "$(bibtex_summary 1)"

# A last tagged line straight after the author lines is taken all the same:
# the end of the input is looked at only after a field.
{ tagged Author 'KL Moran'; printf ' Title     Diffuse scat'; } \
  >"$work/cut-after-authors.ccod"
AUTHORS=('K.L. Moran') TITLE=('Diffuse scat')
bibtex_entry ARTICLE '' '' '' '' >"$work/cut-after-authors.expected"
check cut-after-authors 0 "$(bibtex_summary 1)"

# A record cut off in the tag area ends in a line too short to be well formed:
# the record is dropped.
{ good_record; tagged Author 'KL Moran'; printf ' Tit'; } >"$work/cut-in-tag.ccod"
good_entry >"$work/cut-in-tag.expected"
check cut-in-tag 0 "$(bibtex_summary 1)"

# A file of blank lines holds no record.
for _ in $(seq 100000); do printf '\r\n'; done >"$work/blank-lines.ccod"
: >"$work/blank-lines.expected"
check blank-lines 0 "$(bibtex_summary 0)"

# Lines of spaces are not blank: short ones are malformed, long ones are
# continuation lines; neither makes a record.
{
  for _ in $(seq 1000); do printf '   \r\n'; done
  for _ in $(seq 1000); do repeat ' ' 30; printf '\r\n'; done
} >"$work/space-lines.ccod"
: >"$work/space-lines.expected"
check space-lines 0 "$(bibtex_summary 0)"

# The program's own executable, picked by mistake, holds no record.
{ header; cat "$refmill"; } >"$work/executable.ccod"
: >"$work/executable.expected"
check executable 0 "$(bibtex_summary 0)"

# A Ctrl-Z ends the input: the record after it is never read.
{ good_record; printf '\032'; good_record; } >"$work/ctrl-z.ccod"
good_entry >"$work/ctrl-z.expected"
check ctrl-z 0 "$(bibtex_summary 1)"

# CR is dropped wherever it stands, so the columns close up around it.
{
  printf ' Auth\ror    KL Mo\rran\r\r\n'
  printf ' Title  \r   x\r\n'
  printf '\r\r\n'
} >"$work/cr-inside.ccod"
AUTHORS=('K.L. Moran') TITLE=('x')
bibtex_entry ARTICLE '' '' '' '' >"$work/cr-inside.expected"
check cr-inside 0 "$(bibtex_summary 1)"

# A line of exactly 510 characters is followed by an empty line, which ends
# the record; its "Source" line is passed over by the search for the next.
{
  tagged Author 'A B'
  tagged Title "$(repeat T 499)"
  tagged Source 'J X 1:2 (1999)'
  blank
  good_record
} >"$work/line-510.ccod"
{
  AUTHORS=('A. B') TITLE=("$(repeat T 499)")
  bibtex_entry ARTICLE '' '' '' ''
  good_entry
} >"$work/line-510.expected"
check line-510 0 "$(bibtex_summary 2)"

# A line of 600 characters: its last 90 arrive as a line of their own, which
# is malformed, so the record is dropped.
{
  tagged Author 'A B'
  tagged Title "$(repeat T 589)"
  blank
  good_record
} >"$work/line-600.ccod"
good_entry >"$work/line-600.expected"
check line-600 0 "$(bibtex_summary 1)"

# A title of 10 lines keeps 9; an abstract of 74 lines keeps 73.
{
  tagged Author 'A B'
  tagged Title 'T1'
  for i in $(seq 2 10); do continued "T$i"; done
  tagged Abstract 'X1'
  for i in $(seq 2 74); do continued "X$i"; done
  blank
} >"$work/past-capacity.ccod"
{
  AUTHORS=('A. B') TITLE=(T1 T2 T3 T4 T5 T6 T7 T8 T9)
  bibtex_entry ARTICLE '' '' '' '' | head -c -3
  printf ',\r\n  note={X1'
  for i in $(seq 2 73); do printf '\r\n            X%s' "$i"; done
  printf '}\r\n}'
} >"$work/past-capacity.expected"
check past-capacity 0 "$(bibtex_summary 1)" -a

# An author line that grows past 511 characters when dotted is cut at 511.
{ tagged Author "$(repeat A 499)"; blank; } >"$work/author-past-511.ccod"
AUTHORS=("$(repeat A 255 | sed 's/A/A./g')A") TITLE=()
bibtex_entry ARTICLE '' '' '' '' >"$work/author-past-511.expected"
check author-past-511 0 "$(bibtex_summary 1)"

# Pages and volume keep at most 19 characters.
{
  tagged Author 'A B'
  tagged Source 'J X 1234567890123456789012345:1 (1995)'
  tagged 'Page(s)' "$(repeat 7 30)"
  blank
} >"$work/numbers-past-19.ccod"
AUTHORS=('A. B') TITLE=()
bibtex_entry ARTICLE 'J X' 1995 1234567890123456789 "$(repeat 7 19)" \
  >"$work/numbers-past-19.expected"
check numbers-past-19 0 "$(bibtex_summary 1)" -p

# Bytes 128 to 255 are letters: never white space, never upper-cased, and
# written as they are.
{
  printf ' Author    \220mile Zola\r\n'
  printf ' Title     \202t\202 \340 \377\r\n'
  printf " Document  Revue d'\202tudes\r\n"
  blank
} >"$work/bytes-high.ccod"
AUTHORS=($'\220.m.i.l.e. Zola') TITLE=($'\202t\202 \340 \377')
bibtex_entry $'REVUED\'\202TUDES' '' '' '' '' >"$work/bytes-high.expected"
check bytes-high 0 "$(bibtex_summary 1)"

# A file that cannot be read ends the run with a message and status 1; the
# output file stays empty.
ln -s /proc/self/mem "$work/unreadable.ccod"
: >"$work/unreadable.expected"
check unreadable 1 "Cannot read input file $work/unreadable.ccod\\r\\n"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
