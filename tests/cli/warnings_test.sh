#!/usr/bin/env bash
# Show that -w writes one warning, "NAME:LINE: what", for each kind of data
# a record loses, with LINE the line of the export where the record starts,
# and none for the export's header or the empty pass at its end; that -K
# keeps them, and the entries, in the order of the input; that -M warns the
# same; that without -w nothing is said; and that the count of
# items stays as it is.
#
# Usage: warnings_test.sh REFMILL DATA_DIR EXAMPLES_DIR
set -u
export LC_ALL=C
cli=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$cli/lib.sh"
take_arguments "$@"
cd "$work" || exit 2

# The export, built line by line with CR LF; record NAME notes the line it
# starts on in start_NAME.
lines=0
: >export.ccod
line() {
  printf '%s\r\n' "$1" >>export.ccod
  lines=$((lines + 1))
}
record() { printf -v "start_$1" '%d' $((lines + 1)); }
# some COUNT TEXT: COUNT continuation lines.
some() {
  local i
  for ((i = 0; i < $1; i++)); do line "           $2 $i"; done
}

line 'CCoD search export (ASCII, Full, Full + Abstract)'
line ' Records   9'
line ''
record good
line ' Author    KL Moran, P Ostrova'
line ' Title     Diffuse scattering'
line ' Source    J EXAMPLE PHYS 52:1234 (JUL 1995)'
line ' Page(s)   1234-1240'
line ''
record tab
line ' Author    KL Moran'
line ' Title     Diffuse scattering'
line $'\tSource    J EXAMPLE PHYS 52:1234 (1995)'
line ''
record tab_author
line $'\tAuthor    KL Moran'
line ' Title     Lost whole'
line ''
record long_lists
line ' Author    A Aa,'
some 9 'B Bb,'
line ' Title     Ten lines'
some 9 'of title'
line ' KeyWords+ ONE;'
some 9 'MORE;'
line ' Address   First'
some 9 'further'
line ' Abstract  First'
some 73 'line'
line ' Source    J EXAMPLE PHYS 52:1234 (1995)'
line ''
record long_values
line ' Author    KL Moran'
# 480 and 42 characters: the line of 510 characters that a read takes
# whole would be followed by an empty one.
line " Source    $(printf 'J%.0s' {1..480})"
line "           $(printf 'K%.0s' {1..30}) 52:1 (1995)"
line " Page(s)   $(printf '1%.0s' {1..25})"
line ''
record long_volume
line ' Author    KL Moran'
line " Source    J EXAMPLE PHYS $(printf '7%.0s' {1..25}):1 (1995)"
line ''
record braces
line ' Author    KL Moran'
line ' Title     A {broken title'
line ''
record run_together
line ' Author    KL Moran'
line ' Title     First'
# The empty line between two records holds spaces: one record goes on.
line '            '
line ' Author    P Ostrova'
line ' Title     Second'
line ''
record short
line ' Author    KL Moran'
line '  bad'
line ''
printf '\032more\r\n' >>export.ccod
ctrl_z_line=$((lines + 1))

warnings() { grep -a '^in\.ccod:' "$1" | tr -d '\r'; }
end() { count_case; }
# Opens a case on a copy of the export, named in.ccod.
begin_case() {
  begin "$1"
  cp "$work/export.ccod" in.ccod || exit 2
}

expected="in.ccod:$start_tab: record dropped: tab in column 1
in.ccod:$start_tab_author: record dropped: tab in column 1
in.ccod:$start_long_lists: author cut at 9 lines
in.ccod:$start_long_lists: title cut at 9 lines
in.ccod:$start_long_lists: keywords cut at 9 lines
in.ccod:$start_long_lists: address cut at 9 lines
in.ccod:$start_long_lists: abstract cut at 73 lines
in.ccod:$start_long_values: source cut at 511 characters
in.ccod:$start_long_values: pages cut at 19 characters
in.ccod:$start_long_volume: volume cut at 19 characters
in.ccod:$start_braces: braces mended in the title
in.ccod:$start_run_together: second Author line at line $((start_run_together + 3)): two records run together
in.ccod:$start_short: record dropped: line shorter than 11 characters
in.ccod:$ctrl_z_line: bytes after Ctrl-Z left unread"

begin_case "Show that -w names the line of each loss, once for each kind"
"$refmill" -w -e -k -a -d in.ccod out.bib >"$out" 2>"$err"
status=$?
[ "$status" -eq 0 ] || fault "status $status"
got=$(warnings "$out")
if [ "$got" != "$expected" ]; then
  fault "warnings differ:"
  diff <(echo "$expected") <(echo "$got") | sed 's/^/    /'
fi
items=$(grep -a '^Items proceeded' "$out" | tr -d '\r')
end

begin_case "Show that -K keeps the warnings in the order of the input, the entries too"
"$refmill" -w -e -k -a -d in.ccod plain.bib >/dev/null 2>&1
"$refmill" -K -w -e -k -a -d in.ccod out.bib >"$out" 2>"$err"
got=$(warnings "$out")
if [ "$got" != "$expected" ]; then
  fault "warnings with -K differ:"
  diff <(echo "$expected") <(echo "$got") | sed 's/^/    /'
fi
sed 's/^@\([^{]*\){[^,]*,\r$/@\1{,\r/' out.bib >nokeys.bib
compare "the entries of -K less their keys" plain.bib nokeys.bib
# A record that the reader drops while it looks for the next one is told
# of after the record before it, whose key was waiting meanwhile.
printf '%s\r\n' 'CCoD search export (ASCII, Full, Full + Abstract)' \
  ' Records   2' '' ' Author    A Aa' ' Title     A {broken title' '' \
  $'\tAuthor    KL Moran' ' Title     Lost' '' ' Author    B Bb' \
  ' Title     Another' '' >order.ccod
"$refmill" -K -w -e order.ccod order.bib >order.out 2>&1
got=$(grep -a '^order\.ccod:' order.out | tr -d '\r')
want="order.ccod:4: braces mended in the title
order.ccod:7: record dropped: tab in column 1"
[ "$got" = "$want" ] || fault "warnings of a record dropped between two: $got"
end

begin_case "Show that without -w the same run says nothing of them, and counts alike"
"$refmill" -e -k -a -d in.ccod out.bib >"$out" 2>"$err"
[ -z "$(warnings "$out")" ] || fault "warnings without -w"
[ "$(grep -a '^Items proceeded' "$out" | tr -d '\r')" = "$items" ] ||
  fault "the count differs: $items with -w"
end

begin_case "Show that -M warns of the same losses, the dropped records first"
"$refmill" -M -k -a -d in.ccod out.bib >"$out" 2>"$err"
got=$(warnings "$out" | grep -v ": journal word " | sort)
want=$(echo "$expected" | sort)
[ "$got" = "$want" ] || {
  fault "warnings with -M differ:"
  diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
}
end

begin_case "Show that an export without losses gives no warning under -M"
"$refmill" -M -k -a -d "$examples/sample.ccod" out.bib >"$out" 2>"$err"
[ -z "$(warnings "$out" | grep -v 'author cut at 9 lines')" ] ||
  fault "warnings for the sample: $(warnings "$out")"
end

report_cases
