#!/usr/bin/env bash
# Show that -M writes the journal as journals print it and -w names each
# journal with a word in no table once, up to 4,096 journals; that -j FILE
# brings a user's table in either line form, whose lines win, the later -j
# winning too, and which is the one change to the journal of the original
# options; and that a table that cannot be opened or holds a bad line ends
# the run with status 1 after the checks of the file names and before the
# output file is touched.
#
# Usage: journals_test.sh REFMILL DATA_DIR EXAMPLES_DIR
set -u
export LC_ALL=C
cli=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$cli/lib.sh"
take_arguments "$@"
cd "$work" || exit 2

# record N JOURNAL: a record that starts on line 4 + 6 (N - 1).
record() {
  printf ' Author    KL Moran\r\n Title     T%s\r\n Source    %s 1:2 (1999)\r\n' "$1" "$2"
  printf ' Page(s)   2\r\n Document  Article\r\n\r\n'
}
{
  printf 'CCoD search export (ASCII, Full, Full + Abstract)\r\n Records   4\r\n\r\n'
  record 1 'PHYS REV D'
  record 2 'ZOOSYST ROSS'
  record 3 'ZOOSYST ROSS'
  record 4 'IEEE T INFORM THEORY'
} >"$work/journals.ccod"

journals() { tr -d '\r' <"$1" | sed -n 's/^  journal={\(.*\)},$/\1/p'; }

end() { count_case; }

begin "Show that -M writes each journal in the ISO 4 style"
run -M "$work/journals.ccod" out.bib
expect_status 0
[ "$(journals out.bib)" = "Phys. Rev. D
Zoosyst. Ross.
Zoosyst. Ross.
IEEE Trans. Inf. Theory" ] || fault "journals: $(journals out.bib | tr '\n' '|')"
end

begin "Show that -w names the unknown words of a journal once, at its first record"
run -M "$work/journals.ccod" out.bib
expect_stdout "$BANNER$work/journals.ccod:10: journal word ZOOSYST not known, written \"Zoosyst.\"
$work/journals.ccod:10: journal word ROSS not known, written \"Ross.\"
Items proceeded: 4
"
end

begin "Show that -w names the words of 4,096 journals, then says once that it names no more"
# Journal N holds the one unknown word QQ and N in letters, a to p for 0 to 15.
awk 'BEGIN {
  printf "CCoD search export (ASCII, Full, Full + Abstract)\r\n Records   4098\r\n\r\n"
  for (n = 1; n <= 4098; n++) {
    word = "QQ"
    for (v = n; v > 0; v = int(v / 16)) word = word substr("ABCDEFGHIJKLMNOP", v % 16 + 1, 1)
    printf " Author    KL Moran\r\n Title     T%d\r\n Source    %s 1:2 (1999)\r\n", n, word
    printf " Page(s)   2\r\n Document  Article\r\n\r\n"
  }
}' >many.ccod
run -M -w many.ccod out.bib
expect_status 0
[ "$(grep -c '^many.ccod:[0-9]*: journal word QQ[A-P]* not known, written "' "$out")" = 4096 ] ||
  fault "journal word lines: $(grep -c 'journal word' "$out")"
# Record 4,097 starts on line 4 + 6 * 4,096.
[ "$(tr -d '\r' <"$out" | sed -n '4098,$p')" = "many.ccod:24580: more journals with unknown words than 4096; no more are named
Items proceeded: 4098" ] || fault "after the journal words: $(tr -d '\r' <"$out" | sed -n '4098,$p' | head -3)"
end

begin "Show that -j answers both line forms, its lines winning, the later -j too"
printf '# ours, then a reference manager'"'"'s\r\nPHYS REV D = Physical Review D\r\n\r\n"Zoologica Rossica";"Zoosyst. Ross."\r\n' >a.txt
printf 'Physical Review D,Phys. Rev. D\nIEEE T INFORM THEORY = IEEE Trans. Inform. Theory\n' >b.txt
run -M -j a.txt "$work/journals.ccod" out.bib
[ "$(journals out.bib)" = "Physical Review D
Zoosyst. Ross.
Zoosyst. Ross.
IEEE Trans. Inf. Theory" ] || fault "journals with one -j: $(journals out.bib | tr '\n' '|')"
grep -q 'journal word' "$out" && fault "a journal of the table was warned of"
run -M -j a.txt -jb.txt "$work/journals.ccod" out.bib
[ "$(journals out.bib)" = "Phys. Rev. D
Zoosyst. Ross.
Zoosyst. Ross.
IEEE Trans. Inform. Theory" ] || fault "journals with two -j: $(journals out.bib | tr '\n' '|')"
end

begin "Show that -j without -M changes the journal of a listed journal, and nothing else"
printf 'PHYS REV B = Physical Review B\n' >t.txt
for format in -B -P; do
  run "$format" in.ccod plain.out
  run "$format" -j t.txt in.ccod table.out
  expect_status 0
  diff plain.out table.out | grep '^[<>]' | tr -d '\r' >changed.txt
  [ "$format" = -B ] && want='<   journal={PHYS REV B},
>   journal={Physical Review B},' || want='<   {\sl PHYS REV B} {\bf 12}, L34 (1980).
>   {\sl Physical Review B} {\bf 12}, L34 (1980).'
  [ "$(cat changed.txt)" = "$want" ] || fault "$format: changed lines: $(cat changed.txt)"
done
end

begin "Show that a table that cannot be opened or holds a bad line ends the run before the output"
printf 'PHYS REV D = Phys. Rev. D\nPHYS REV B =\n' >bad.txt
printf 'kept' >out.bib
expect_fatal_messages <<EOF
-M -j missing.txt in.ccod out.bib|Cannot open journal table missing.txt
-M -j bad.txt in.ccod out.bib|bad.txt:2: expected "ABBREVIATION = Form"
-j . in.ccod out.bib|Cannot open journal table .
-j bad.txt missing.ccod out.bib|Cannot open input file missing.ccod
-j missing.txt in.ccod in.ccod|Input and output file are the same.
EOF
[ "$(cat out.bib)" = kept ] || fault "the output file was touched"
end

report_cases
