#!/usr/bin/env bash
# Show that a bibliography grows by the new articles only: the first half of
# an export is converted into refs.bib, then the whole export with -A
# refs.bib is appended to it on standard output, as the manual shows. bibtex
# and biber read the joined file with no error and no key twice, and it
# holds every article of the export once; only a record that no rule can
# match (no DOI, and no volume, first page, year or title) comes twice, under a
# key of its own.
#
# Usage: append_test.sh REFMILL INPUT [OPTION...]
#   REFMILL  the built program
#   INPUT    a CCoD export
#   OPTION   refmill's options, -M among them
# Exits 77 (skipped) without bibtex, biber or biblatex.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_bibtex_plain
require_biblatex
enter_work_dir

# The header and the first half of the records.
total=$(grep -c '^ Author ' "$input")
awk -v half=$((total / 2)) '/^ Author / && ++n > half { exit } { print }' \
  "$input" >half.ccod
convert refs.bib "$@" half.ccod
cp refs.bib first.bib
if ! "$refmill" "$@" -A refs.bib "$input" - >>refs.bib 2>appended.log; then
  problem "the appending run failed:"
  sed 's/^/  /' appended.log
  finish
fi
sed -n 's/^Items proceeded: .*/  &/p' refs.bib.log appended.log

# Each entry as one line without its key, sorted: the articles.
entries() {
  tr -d '\r' <"$1" | awk '
    /^@/ { sub(/\{[^,]*,/, "{,"); entry = $0; next }
    /^}/ { print entry; entry = ""; next }
    { entry = entry " " $0 }'
}
convert whole.bib "$@" "$input"
entries whole.bib | sort >whole.txt
entries refs.bib | sort >joined.txt
sort -u joined.txt | cmp -s - whole.txt ||
  problem "the joined file does not hold the articles of the export:" \
    "$(sort -u joined.txt | diff - whole.txt | head -5)"
uniq -d joined.txt >twice.txt
matched=$(grep -e 'doi=' twice.txt
  grep -e 'volume=' twice.txt | grep -e 'pages=' | grep -e 'title=' |
    grep -e 'year=[0-9]\{4\}')
[ -z "$matched" ] ||
  problem "an article that the rules match was written twice:" \
    "$(printf '%s\n' "$matched" | head -3)"
echo "$(wc -l <twice.txt) article(s) that no rule matches written twice"

tr -d '\r' <refs.bib | sed -n 's/^@[^{]*{\([^,]*\),$/\1/p' >keys.txt
[ -z "$(tr 'A-Z' 'a-z' <keys.txt | sort | uniq -d)" ] ||
  problem "keys written twice:" "$(sort keys.txt | uniq -d | head -3)"
{
  printf '\\citation{*}\n\\bibstyle{plain}\n\\bibdata{refs}\n'
} >refs.aux
bibtex refs >bibtex.out 2>&1
grep -q 'There w[a-z]* [0-9]* error' bibtex.out &&
  problem "bibtex reported errors:" "$(grep -B3 -i error bibtex.out | head -8)"
grep -qi 'repeated entry' bibtex.out && problem "bibtex met a key twice"
items=$(grep -c '^\\bibitem' refs.bbl)
[ "$items" -eq "$(wc -l <keys.txt)" ] ||
  problem "bibtex made $items items of $(wc -l <keys.txt) entries"

printf '%s\n' '\documentclass{article}' '\usepackage[backend=biber]{biblatex}' \
  '\addbibresource{refs.bib}' '\begin{document}' '\nocite{*}' \
  '\printbibliography' '\end{document}' >refs.tex
pdflatex -interaction=nonstopmode refs.tex >pdflatex.out 2>&1
biber refs >biber.out 2>&1 || problem "biber failed"
grep -q '^ERROR' biber.out && problem "biber reported errors:" \
  "$(grep '^ERROR' biber.out | head -3)"
grep -qi 'duplicate entry key' biber.out && problem "biber met a key twice:" \
  "$(grep -i 'duplicate entry key' biber.out | head -3)"
entries_biber=$(grep -c '^ *\\entry{' refs.bbl)
[ "$entries_biber" -eq "$(wc -l <keys.txt)" ] ||
  problem "biber handed on $entries_biber of $(wc -l <keys.txt) entries"
finish
