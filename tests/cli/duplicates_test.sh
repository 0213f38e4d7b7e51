#!/usr/bin/env bash
# Show that -D leaves out the records of articles written before in the run,
# matched by DOI or by first author, year, volume, page and title word, and
# nothing else; that -A does the same for the articles of a .bib file and
# makes keys new against its keys; that each record left out is named under
# -w and counted; and that a bibliography is never lost to the output.
#
# Usage: duplicates_test.sh REFMILL DATA_DIR EXAMPLES_DIR
set -u
export LC_ALL=C
cli=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$cli/lib.sh"
take_arguments "$@"
cd "$work" || exit 2
end() { count_case; }

# The export, in all.ccod; each record also goes into the exports named
# after it, those of the records kept. start_N is the line of record N.
header=$'CCoD search export (ASCII, Full, Full + Abstract)\r\n Records   6\r\n\r\n'
for name in all run_kept bib_kept; do printf '%s' "$header" >$name.ccod; done
lines=3 number=0
record() {
  local file text=$1
  shift
  number=$((number + 1))
  printf -v "start_$number" '%d' $((lines + 1))
  text=${text//$'\n'/$'\r\n'}$'\r\n\r\n'
  for file in all "$@"; do printf '%s' "$text" >>$file.ccod; done
  lines=$((lines + $(printf '%s' "$text" | wc -l)))
}
record ' Author    KL Moran, P Ostrova
 Title     Diffuse scattering
 Source    J EXAMPLE PHYS 52:1234 (1995)
 Page(s)   1234-1240
 DOI       10.1103/PhysRevB.52.1234' run_kept
record ' Author    KL Moran
 Title     DIFFUSE Scattering
 Source    J EX PHYS 52:1234 (1995)
 Page(s)   1234
 DOI       https://doi.org/10.1103/physrevb.52.1234'
record ' Author    K Moran
 Title     The diffuse scattering of slow neutrons
 Source    J EXAMPLE PHYS 52:1234 (JUL 1995)
 Page(s)   1234-1240'
record ' Author    KL Moran
 Title     Diffuse scattering
 Source    J EXAMPLE PHYS 52:1300 (1995)
 Page(s)   1300-1310' run_kept bib_kept
record ' Author    A Writer
 Title     Policy
 Source    J POLICY ANAL MANAG 19:10 (2000)
 Page(s)   10-20
 DOI       10.1002/pam.1' run_kept bib_kept
record ' Author    B Other
 Title     Another policy
 Source    J POLICY ANAL MANAG 19:30 (2000)
 Page(s)   30-40
 DOI       10.1002/PAM.1' run_kept bib_kept

# The bibliography: the first record's article, a key that -K would make
# next, an entry after "%" (its key is taken, its article not there), and
# an entry in @comment.
printf '%s' '@comment{jabref-meta: databaseType:bibtex;}
@String{jep = {J. Example Phys.}}

@Article{MORAN1995DIFFUSE,
  author = "Moran, K. L. and Ostrova, P.",
  title = {Diffuse {S}cattering},
  journal = jep, year = 1995, volume = "5" # "2",
  pages = {1234--1240}, doi = {doi:10.1103/PhysRevB.52.1234}
}
@article(moran1995diffusea, author = {P. Other}, title = {Diffuse light},
         year = 1995, volume = 1, pages = 1)
% @article{writer2000policy, doi = {10.1002/pam.1}, year = 2000, pages = 10}
@comment{@article{other2000another, doi = {10.1002/pam.1}, year = 2000}}
' | sed 's/$/\r/' >refs.bib

# expected OPTION... KEPT: the output of the kept records, converted alone.
expected() {
  "$refmill" "$@" expected.out >/dev/null || exit 2
}

begin "-D leaves out the records of an article written before"
cp "$work/all.ccod" "$work/run_kept.ccod" . || exit 2
run -P -w -D all.ccod out.tex
expected -P run_kept.ccod
expect_status 0
compare out.tex expected.out out.tex
expect_stdout "${BANNER}all.ccod:$start_2: duplicate of all.ccod:$start_1 (doi 10.1103/physrevb.52.1234)
all.ccod:$start_3: duplicate of all.ccod:$start_1 (first author, year, volume, page and title word)
Items proceeded: 4 (2 duplicates left out)
"
end

begin "-D and -K: a record left out takes no key, -M writes the same"
cp "$work/all.ccod" "$work/run_kept.ccod" . || exit 2
run -M -D all.ccod out.bib
expected -M run_kept.ccod
expect_status 0
compare out.bib expected.out out.bib
end

begin "-A leaves out the articles of the .bib file, keys new against its keys"
cp "$work/all.ccod" "$work/bib_kept.ccod" "$work/refs.bib" . || exit 2
run -M -A refs.bib all.ccod out.bib
expected -M bib_kept.ccod
sed 's/{moran1995diffuse,/{moran1995diffuseb,/; s/{writer2000policy,/{writer2000policya,/; s/{other2000another,/{other2000anothera,/' \
  expected.out >expected.bib
expect_status 0
compare out.bib expected.bib out.bib
expect_stdout "${BANNER}all.ccod:$start_1: duplicate of refs.bib:4 (doi 10.1103/physrevb.52.1234)
all.ccod:$start_2: duplicate of refs.bib:4 (doi 10.1103/physrevb.52.1234)
all.ccod:$start_3: duplicate of refs.bib:4 (first author, year, volume, page and title word)
all.ccod:$start_4: journal word EXAMPLE not known, written \"Example\"
Items proceeded: 3 (3 duplicates left out)
"
end

begin "-P with -A and -D leaves out the same records, several -A"
cp "$work/all.ccod" "$work/bib_kept.ccod" "$work/refs.bib" . || exit 2
printf '@misc{x,}\r\n' >empty.bib
run -P -A empty.bib -D -A refs.bib all.ccod out.tex
expected -P bib_kept.ccod
expect_status 0
compare out.tex expected.out out.tex
expect_stdout "${BANNER}Items proceeded: 3 (3 duplicates left out)
"
end

begin "standard output appended to the .bib file adds the new articles"
cp "$work/all.ccod" "$work/refs.bib" . || exit 2
cp refs.bib before.bib
"$refmill" -M -A refs.bib all.ccod - </dev/null >>refs.bib 2>"$err"
status=$?
expect_status 0
"$refmill" -M -A before.bib all.ccod added.bib >/dev/null
cat before.bib added.bib >expected.bib
compare refs.bib expected.bib refs.bib
end

begin "an output that is a .bib file of -A, or a .bib file that bibtex stops on, is refused, nothing touched"
cp "$work/all.ccod" "$work/refs.bib" . || exit 2
cp refs.bib before.bib
printf '@article{fine, title = {x}}\r\n@article{open,\r\n  title = {Never {closed},\r\n}\r\n' >open.bib
# More keys than the key set holds: one past its room could be made again.
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "@misc{k%d,}\n", i }' >many.bib
expect_fatal_messages <<'CASES'
-K -A many.bib all.ccod out.bib|Too many citation keys in the bibliographies
-A refs.bib all.ccod refs.bib|Input and output file are the same.
-A open.bib -A refs.bib all.ccod ./refs.bib|Input and output file are the same.
-A missing.bib all.ccod out.bib|Cannot open bibliography missing.bib
-A refs.bib -A open.bib all.ccod out.bib|open.bib:2: unbalanced braces in entry open
CASES
compare refs.bib before.bib refs.bib
expect_files all.ccod before.bib in.ccod many.bib open.bib refs.bib
end

report_cases
