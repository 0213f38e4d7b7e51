#!/usr/bin/env bash
# Show that a name is text under -e and -M, whatever TeX it seems to hold:
# the backslashes, braces, "$" and the other specials of the names in INPUT
# make no command, so bibtex (style plain) or biber and pdflatex take the
# entries, or pdflatex the Phys. Rev. items, with no error, and the PDF
# shows each given piece of a name as the export writes it.
#
# Usage: names_as_text_test.sh REFMILL INPUT bibtex|biber|items TEXT...
#   -- OPTION...
#   TEXT    pieces of names that the PDF must show ('Smith\alpha')
#   OPTION  refmill's options: -e or -M among them, -P for items
# Exits 77 (skipped) when a tool is not installed.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
reader=${3:-}
shift 3 || exit 2
finds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  finds+=("$1")
  shift
done
shift
require_tool pdflatex texlive-binaries
require_tool pdftotext poppler-utils
case $reader in
  bibtex) require_bibtex_plain ;;
  biber) require_tool biber biber ;;
  items) ;;
  *) echo "usage: $0 REFMILL INPUT bibtex|biber|items TEXT... -- OPTION..." >&2
     exit 2 ;;
esac
enter_work_dir

latex() {
  pdflatex -interaction=nonstopmode main.tex >pdflatex.out 2>&1
  if grep -q '^!' main.log; then
    problem "pdflatex reported errors:"
    grep -a -A 3 '^!' main.log | head -30 | sed 's/^/  /'
    finish
  fi
}

if [ "$reader" = items ]; then
  convert items.tex "$@" "$input"
  printf '%s\n' '\documentclass{article}' '\begin{document}' \
    '\begin{thebibliography}{99}' '\input{items}' '\end{thebibliography}' \
    '\end{document}' >main.tex
  latex
else
  convert refs.bib "$@" "$input"
  # Entries without a key (-e alone) get one.
  awk '/^@[A-Za-z]*\{,/ { n++; sub(/\{,/, "{k" n ",") } { print }' refs.bib >keyed.bib
  mv keyed.bib refs.bib
  if [ "$reader" = biber ]; then
    printf '%s\n' '\documentclass{article}' \
      '\usepackage[backend=biber,maxnames=99]{biblatex}' \
      '\addbibresource{refs.bib}' '\begin{document}' '\nocite{*}' \
      '\printbibliography' '\end{document}' >main.tex
    latex
    biber --output-safechars main >biber.out 2>&1 || problem "biber ended with status $?"
    grep -q 'ERROR' main.blg && problem "biber reported errors: $(grep ERROR main.blg | head -5)"
  else
    printf '%s\n' '\documentclass{article}' '\begin{document}' '\nocite{*}' \
      '\bibliographystyle{plain}' '\bibliography{refs}' '\end{document}' >main.tex
    latex
    bibtex main >bibtex.out 2>&1
    grep -q -e '---line [0-9]* of file refs\.bib' main.blg &&
      problem "bibtex could not read every entry: $(grep -B 2 -e '---line' main.blg | head -9)"
  fi
  latex
  latex
fi
pdftotext -raw -enc UTF-8 main.pdf main.txt || problem "pdftotext failed"
tr '\n' ' ' <main.txt | sed 's/- //g; s/  */ /g' >flat.txt
for text in "${finds[@]}"; do
  grep -qF -- "$text" flat.txt || problem "the PDF does not show: $text"
done
echo "pieces of names found in the PDF: ${#finds[@]}"
finish
