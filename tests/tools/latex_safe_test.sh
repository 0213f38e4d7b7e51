#!/usr/bin/env bash
# Show that with -e LaTeX typesets everything refmill writes, whatever the
# export holds: the BibTeX entries, cited through bibtex and the style plain,
# or the Phys. Rev. items (-P) in a thebibliography, make a PDF without a
# single LaTeX error or missing glyph, with one item for every record; bibtex
# reads every entry to its end; and the PDF's text shows the given pieces of
# text as the export meant them.
#
# No record is left out and no inputenc line is needed: with -e the text is
# plain ASCII, with -e -u UTF-8, which LaTeX reads by default.
#
# Usage: latex_safe_test.sh REFMILL INPUT [--find TEXT]... OPTION...
#   REFMILL  the built program
#   INPUT    a CCoD export
#   TEXT     text, in UTF-8, that the PDF must show (an accented name, "90%")
#   OPTION   refmill's options, -e among them; -P for Phys. Rev. items. With
#            -, as well, bibtex must report no error at all; without it,
#            bibtex's complaints about commas between names are the export's
# Exits 77 (skipped) without pdflatex, bibtex, pdftotext or perl.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2
finds=()
while [ $# -gt 0 ] && [ "$1" = --find ]; do
  finds+=("$2")
  shift 2
done

require_tool pdflatex texlive-binaries
require_tool kpsewhich texlive-binaries
require_tool pdftotext poppler-utils
require_tool perl perl
physrev=0 and_names=0
for option in "$@"; do
  case $option in
    -*P*) physrev=1 ;;
  esac
  case $option in
    -*,*) and_names=1 ;;
  esac
done
if [ "$physrev" -eq 0 ]; then
  require_tool bibtex texlive-binaries
  if ! kpsewhich plain.bst >/dev/null; then
    echo "SKIP: the style plain.bst not found (Debian package texlive-base)"
    exit 77
  fi
fi
enter_work_dir

# latex NAME: one pdflatex run over NAME.tex; 0 only when LaTeX reported no
# error.
latex() {
  pdflatex -interaction=nonstopmode "$1.tex" >"$1.out" 2>&1
}

if [ "$physrev" -eq 1 ]; then
  output=items.tex
  convert items.tex "$@" "$input"
  printf '%s\n' '\documentclass{article}' '\pagestyle{empty}' \
    '\begin{document}' '\begin{thebibliography}{9999}' '\input{items}' \
    '\end{thebibliography}' '\end{document}' >refs.tex
  items=$(grep -c '^\\item ' items.tex)
else
  output=refs.bib
  convert refs.bib "$@" "$input"
  add_citation_keys refs.bib
  printf '%s\n' '\documentclass{article}' '\begin{document}' '\nocite{*}' \
    '\bibliographystyle{plain}' '\bibliography{refs}' '\end{document}' \
    >refs.tex
  latex refs
  bibtex refs >bibtex.out 2>&1
  status=$?
  echo "bibtex ended with status $status"
  # bibtex's errors while it reads an entry are marked with the line of the
  # .bib; it then skips the rest of the entry.
  if grep -q -e '---line [0-9]* of file refs\.bib' \
    -e "^I'm skipping whatever remains" refs.blg; then
    problem "bibtex could not read every entry:"
    grep -B 2 -e '---line [0-9]* of file refs\.bib' refs.blg | head -30 |
      sed 's/^/  /'
  fi
  if [ "$and_names" -eq 1 ] && [ "$status" -gt 1 ]; then
    problem "bibtex reported errors:"
    grep -B 1 -e 'while executing' refs.blg | head -20 | sed 's/^/  /'
  elif [ "$status" -gt 2 ]; then
    problem "bibtex gave up:"
    sed 's/^/  /' bibtex.out
    finish
  fi
  items=$(grep -c '^\\bibitem' refs.bbl)
  latex refs
fi

records=$(sed -n 's/^Items proceeded: \([0-9]*\).*/\1/p' "$output.log")
echo "records converted: $records, items for LaTeX: $items"
[ "$items" = "$records" ] || problem "$records records but $items items"

if ! latex refs; then
  problem "LaTeX reported errors:"
  grep -a -A 3 '^! ' refs.log | head -40 | sed 's/^/  /'
fi
if grep -q '^Missing character' refs.log; then
  problem "LaTeX has no glyph for some characters:"
  grep '^Missing character' refs.log | sort | uniq -c | sed 's/^/  /'
fi

pdftotext -enc UTF-8 refs.pdf refs.txt || problem "pdftotext failed"
# The PDF's text with accents composed, words that LaTeX hyphenated at a line
# end joined again and white space made single.
perl -CSD -MUnicode::Normalize -0777 -ne '
  $_ = NFKC($_); s/-\n//g; s/\s+/ /g; print' refs.txt >flat.txt
for text in ${finds[@]+"${finds[@]}"}; do
  if perl -CSDA -MUnicode::Normalize -0777 -e '
      my $want = NFKC($ARGV[0]);
      open my $in, "<", $ARGV[1] or die;
      exit(index(<$in>, $want) < 0 ? 1 : 0)' "$text" flat.txt; then
    echo "found in the PDF: $text"
  else
    problem "the PDF does not show \"$text\""
  fi
done
finish
