#!/usr/bin/env bash
# Show that -w writes one warning, "NAME:LINE: what", for each kind of data
# a record loses, with LINE the line of the export where the record starts,
# and none for the export's header or the empty pass at its end; that -K
# keeps them, and the entries, in the order of the input; that -M warns the
# same, and names fields before the Author line (kept by -M, dropped
# otherwise), fields given twice and a cut last line; that without -w nothing
# is said; and that the count of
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
in.ccod:$((start_run_together + 4)): Title given twice, the later kept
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
# -M keeps 400 lines of keywords, address and abstract.
want=$(echo "$expected" | grep -v -e 'keywords cut' -e 'address cut' \
  -e 'abstract cut' | sort)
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

# Fields before the Author line, fields given twice, a cut last line.
printf '%s\r\n' 'CCoD search export (ASCII, Full, Full + Abstract)' \
  ' Records   4' '' \
  ' Title     Early title' ' Language  English' ' Abstract  Early abstract' \
  ' Source    J EXAMPLE PHYS 5:1 (1999)' ' Author    KL Moran' \
  ' Page(s)   12' '' \
  ' Author    A Aa' ' Source    J EX 5:1 (1999)' ' DOI       10.1/a' \
  ' Source    J EX 6:2 (2000)' ' DOI       10.1/b' ' Abstract  One' \
  ' Abstract  Two' '' \
  ' Title     Early' $'\tSource    J EX 5:1 (1999)' ' Author    B Bb' '' \
  ' Author    C Cc' ' Title     Last' >"$work/early.ccod"
printf ' Page(s)   12' >>"$work/early.ccod"
# The same records with the fields after their Author lines: what -M makes
# of the first one.
printf '%s\r\n' ' Author    KL Moran' ' Title     Early title' \
  ' Language  English' ' Abstract  Early abstract' \
  ' Source    J EXAMPLE PHYS 5:1 (1999)' ' Page(s)   12' '' >"$work/after.ccod"

begin_case "Show that without -M the fields before the Author line are dropped and named, the output as before"
cp "$work/early.ccod" in.ccod
"$refmill" -w -a in.ccod out.bib >"$out" 2>"$err"
want="in.ccod:4: Title before the Author line dropped
in.ccod:7: Source before the Author line dropped
in.ccod:6: Abstract before the Author line dropped
in.ccod:14: Source given twice, the later kept
in.ccod:17: Abstract given twice, the later kept
in.ccod:19: Title before the Author line dropped
in.ccod:25: last line has no line end"
got=$(warnings "$out")
[ "$got" = "$want" ] || {
  fault "warnings differ:"
  diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
}
"$refmill" -a in.ccod plain.bib >/dev/null 2>&1
compare "the entries with -w and without" plain.bib out.bib
# Phys. Rev. with -t writes no title: no title is lost.
"$refmill" -w -P -t in.ccod out.tex >"$out" 2>"$err"
got=$(warnings "$out" | grep 'before the Author')
[ "$got" = "in.ccod:7: Source before the Author line dropped" ] ||
  fault "-P -t warns: $got"
end

begin_case "Show that -M writes the fields before the Author line in their place and names the losses"
cp "$work/early.ccod" in.ccod
"$refmill" -w -M -a in.ccod out.bib >"$out" 2>"$err"
sed -i '/: journal word /d' "$out"
want="in.ccod:4: fields before the Author line
in.ccod:14: Source given twice, the later kept
in.ccod:17: Abstract given twice, the later kept
in.ccod:15: DOI given twice, the later kept
in.ccod:21: record dropped: tab in column 1"
got=$(warnings "$out")
[ "$got" = "$want" ] || {
  fault "warnings differ:"
  diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
}
"$refmill" -M -a "$work/after.ccod" after.bib >/dev/null 2>&1
head -c "$(wc -c <after.bib)" out.bib >first.bib
compare "the first entry, as with its fields after the Author line" \
  after.bib first.bib
grep -q 'pages=12' out.bib || fault "the cut last line is not kept"
# -M ends every line with LF, the messages' too; the original options keep
# CR LF in both.
! grep -q $'\r' out.bib "$out" || fault "a CR under -M"
"$refmill" -w -a in.ccod crlf.bib >crlf.out 2>&1
for file in crlf.out crlf.bib; do
  [ "$(grep -c $'\r$' $file)" = "$(tr -cd '\n' <$file | wc -c)" ] ||
    fault "a line of $file ends without CR LF"
done
end

begin_case "Show that -M keeps 400 lines of keywords, address and abstract, and warns of the 401st"
{
  printf '%s\r\n' ' Author    KL Moran'
  for tag in 'KeyWords+' 'Address  ' 'Abstract '; do
    printf ' %s first\r\n' "$tag"
    for ((i = 2; i <= 401; i++)); do printf '           line %d\r\n' $i; done
  done
  printf '\r\n'
} >in.ccod
"$refmill" -M -k -a -d in.ccod out.bib >"$out" 2>"$err"
want="in.ccod:1: keywords cut at 400 lines
in.ccod:1: address cut at 400 lines
in.ccod:1: abstract cut at 400 lines"
got=$(warnings "$out")
[ "$got" = "$want" ] || fault "warnings: $got"
[ "$(grep -c 'line 400}' out.bib)" = 3 ] || fault "a 400th line lost"
! grep -q 'line 401' out.bib || fault "a 401st line kept"
end

report_cases
