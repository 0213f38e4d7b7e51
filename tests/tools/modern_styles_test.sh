#!/usr/bin/env bash
# Show that today's styles read what -M writes: bibtex with plain or with
# apsrev4-2 (revtex), or biblatex with biber, takes every entry of the
# export, each one cited, with no error and no "Too many commas in name";
# pdflatex sets the document with no error and every citation resolved; and
# the PDF's text shows the names with both initials spaced, "et al." for a
# cut author list, the collaborations whole, the journal of every review
# as journals print it (Phys. Rev. D, capitals only for acronyms),
# "GeV" and "LHC" in capitals and, under biblatex, every DOI.
#
# Usage: modern_styles_test.sh REFMILL INPUT STYLE [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   STYLE      plain, apsrev4-2 or biblatex
#   OPTION     refmill's options besides -M, such as -k -a -d
# Exits 77 (skipped) when a tool or the style is not installed.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
style=${3:-}
shift 3 || exit 2

require_tool pdflatex texlive-binaries
require_tool kpsewhich texlive-binaries
require_tool pdftotext poppler-utils
case $style in
  plain)
    require_tool bibtex texlive-binaries
    require_file plain.bst texlive-base ;;
  apsrev4-2)
    require_tool bibtex texlive-binaries
    require_file revtex4-2.cls texlive-publishers
    require_file apsrev4-2.bst texlive-publishers ;;
  biblatex)
    require_tool biber biber
    require_file biblatex.sty texlive-bibtex-extra ;;
  *)
    echo "usage: $0 REFMILL INPUT plain|apsrev4-2|biblatex [OPTION...]" >&2
    exit 2 ;;
esac
enter_work_dir

convert refs.bib -M "$@" "$input"
tr -d '\r' <refs.bib >refs.lf
items=$(sed -n 's/^Items proceeded: \([0-9]*\).*/\1/p' refs.bib.log | tr -d '\r')
# Every entry is an article, but for those without a journal, which no style
# takes as one.
sed -n 's/^@\(article\|misc\){\(.*\),$/\2/p' refs.lf >keys.txt
[ "$(wc -l <keys.txt)" -eq "$items" ] ||
  problem "$items items, but $(wc -l <keys.txt) entries open with @article{KEY,"
awk '/^@misc\{/ { misc = 1 } misc && /^  journal=/ { print "journal in misc" }
     /^}/ { misc = 0 }' refs.lf | grep -q . && problem "a misc entry with a journal"
echo "entries without a journal (misc): $(grep -c '^@misc{' refs.lf)"

{
  case $style in
    plain) printf '%s\n' '\documentclass{article}' ;;
    apsrev4-2) printf '%s\n' '\documentclass[aps,pra]{revtex4-2}' ;;
    biblatex)
      printf '%s\n' '\documentclass{article}' \
        '\usepackage[backend=biber,style=numeric,doi=true,maxnames=99]{biblatex}' \
        '\addbibresource{refs.bib}' ;;
  esac
  echo '\begin{document}'
  sed 's/.*/\\cite{&}/' keys.txt
  case $style in
    plain) printf '%s\n' '\bibliographystyle{plain}' '\bibliography{refs}' ;;
    apsrev4-2) echo '\bibliography{refs}' ;;
    biblatex) echo '\printbibliography' ;;
  esac
  echo '\end{document}'
} >main.tex

latex_run() {
  pdflatex -interaction=nonstopmode main.tex >pdflatex.out 2>&1
  if grep -q '^!' main.log; then
    problem "pdflatex reported errors:"
    grep -a -A 3 '^!' main.log | head -40 | sed 's/^/  /'
    finish
  fi
}

latex_run
if [ "$style" = biblatex ]; then
  # The text is plain ASCII with LaTeX accents: biber keeps it so.
  biber --output-safechars main >biber.out 2>&1 || problem "biber ended with status $?"
  if grep -q 'ERROR' main.blg; then
    problem "biber reported errors:"
    grep 'ERROR' main.blg | head -20 | sed 's/^/  /'
  fi
  # No warning about the data: a possible runaway string, a name it cannot
  # split.
  if grep -q 'WARN' main.blg; then
    problem "biber warned $(grep -c 'WARN' main.blg) times:"
    grep 'WARN' main.blg | head -10 | cut -c 1-200 | sed 's/^/  /'
  fi
else
  bibtex main >bibtex.out 2>&1
  status=$?
  [ "$status" -le 1 ] || problem "bibtex ended with status $status"
  if grep -q 'error message' main.blg; then
    problem "bibtex reported errors:"
    grep -B 2 -A 2 -i 'error' main.blg | head -40 | sed 's/^/  /'
  fi
  if grep -q 'Too many commas' main.blg; then
    problem "bibtex: $(grep -c 'Too many commas' main.blg) times Too many commas"
  fi
  # The style's warnings of what a record lacks (no export holds an issue
  # number), counted.
  grep 'Warning--' main.blg | sed 's/ in .*//' | sort | uniq -c | sed 's/^/  bibtex: /'
fi
latex_run
latex_run
grep -q 'undefined' main.log && problem "citations left undefined:" \
  "$(grep -c 'Citation .* undefined' main.log)"
entries=$(grep -c '^\\bibitem\|\\entry{' main.bbl)
[ "$entries" -eq "$items" ] || problem "$entries of $items entries in the bibliography"
echo "$style: $items entries cited and set"

# Ligatures and dashes as ASCII letters, so that "fi" and "--" compare.
pdftotext -raw -enc UTF-8 main.pdf main.utf8 || problem "pdftotext failed"
iconv -f UTF-8 -t ASCII//TRANSLIT main.utf8 >main.txt 2>/dev/null ||
  tr -cd '\n -~' <main.utf8 >main.txt
# Lines joined, a hyphen that LaTeX put at a line end taken out.
tr '\n' ' ' <main.txt | sed 's/- //g; s/  */ /g' >flat.txt

# expect TEXT WHAT: the PDF's text holds TEXT.
expect() { grep -qF -- "$1" flat.txt || problem "no $2 in the PDF: $1"; }

# Names with two spaced initials, as the export writes them without.
# Names with two spaced initials, as the export writes them without; none
# glued in the author fields (a title may say "U.S.").
spaced=$(grep -oE '\b[A-Z]\. [A-Z]\. [A-Z][a-z]+' flat.txt | wc -l)
glued=$(awk '/^  author=/ { a = 1 } /^  [a-z]+=/ && !/^  author=/ { a = 0 } a' refs.lf |
  grep -oE '\b[A-Z]\.[A-Z]\.' | wc -l)
echo "names in the PDF with two spaced initials: $spaced; glued in the authors: $glued"
[ "$spaced" -gt 0 ] || problem "no name with two spaced initials"
[ "$glued" -eq 0 ] || problem "$glued names with glued initials"
grep -q 'et al\.' flat.txt || problem "no et al. for a cut author list"
# Every corporate author of the export, whole.
tr -d '\r' <"$input" | awk '/^ Author/ { a = 1 } /^ [A-Z]/ && !/^ Author/ { a = 0 } a' |
  sed 's/^ Author   //; s/^          //' | tr ',' '\n' | sed 's/^ *//; s/ *$//' |
  grep -E '(^The |^Open |^LIGO |Collaborations?$)' | sort -u >bodies.txt
while read -r body; do expect "$body" "collaboration"; done <bodies.txt
echo "collaborations looked for: $(wc -l <bodies.txt)"
# The journal of every review, as -M writes it: records and entries come in
# the same order, one entry for each record, an empty journal for a misc.
tr -d '\r' <"$input" | awk '
  /^ Author/ { source = ""; review = 0; open = 1 }
  /^ Source/ { source = substr($0, 12); sub(/ [0-9]*:.*/, "", source); sub(/ [0-9]* \(.*/, "", source) }
  /^ Document  Review/ { review = 1 }
  /^$/ && open { print (review ? "review" : "-") "\t" source; open = 0 }' >records.txt
awk '/^@(article|misc)\{/ { journal = "" }
     /^  journal=\{/ { journal = $0; sub(/^  journal=\{/, "", journal); sub(/\},?$/, "", journal) }
     /^}/ { print journal }' refs.lf >journals.txt
[ "$(wc -l <records.txt)" -eq "$(wc -l <journals.txt)" ] ||
  problem "$(wc -l <records.txt) records, $(wc -l <journals.txt) entries"
paste records.txt journals.txt | awk -F '\t' '$1 == "review" && $2 != "" { print $3 }' |
  sort -u >reviews.txt
while read -r journal; do expect "$journal" "journal of a review"; done <reviews.txt
# Journals as journals print them: Phys. Rev. D, and in capitals only the
# acronyms of refmill's table; no journal of the export in capitals in the PDF.
if grep -q '^ Source    PHYS REV D ' "$input"; then
  expect "Phys. Rev. D" "journal in the ISO 4 style"
fi
sed -n '/^inline constexpr TitleWord ACRONYMS/,/^};/p' "$tools/../../writer/journal_table.h" |
  sed -n 's/^ *{"\([^"]*\)", "\([^"]*\)"},$/\1 \2/p' | tr ' ' '\n' | sort -u >acronyms.txt
grep -oE '\b[A-Z]{2,}\b' journals.txt | sort -u | comm -23 - acronyms.txt >capitals.txt
[ -s capitals.txt ] && problem "journal words in capitals, no acronym: $(tr '\n' ' ' <capitals.txt)"
cut -f2 records.txt | grep ' ' | grep -v '[a-z]' | sort -u >exported.txt
grep -oF -f exported.txt flat.txt | sort -u >left.txt
[ -s left.txt ] && problem "journals of the export in capitals in the PDF: $(tr '\n' ';' <left.txt)"
echo "journals of reviews looked for: $(wc -l <reviews.txt)"
if grep -q 'GeV\|LHC' refs.lf; then
  grep -qw 'GeV' flat.txt || problem "no GeV in the PDF"
  grep -qw 'LHC' flat.txt || problem "no LHC in the PDF"
  if grep -qwE 'gev|lhc|Gev|Lhc' flat.txt; then
    problem "GeV or LHC lower-cased: $(grep -owE 'gev|lhc|Gev|Lhc' flat.txt | sort | uniq -c | tr '\n' ' ')"
  fi
fi
if [ "$style" = biblatex ]; then
  tr -d ' \n' <main.txt >solid.txt
  sed -n 's/^  doi={\(.*\)},*$/\1/p' refs.lf >dois.txt
  missing=0
  while read -r doi; do
    grep -qF -- "$doi" solid.txt || missing=$((missing + 1))
  done <dois.txt
  echo "DOIs: $(wc -l <dois.txt), not in the PDF: $missing"
  [ "$(wc -l <dois.txt)" -gt 0 ] || problem "no doi field written"
  [ "$missing" -eq 0 ] || problem "$missing DOIs not in the PDF"
fi
finish
