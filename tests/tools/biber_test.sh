#!/usr/bin/env bash
# Show that biber, with biblatex, reads the BibTeX entries refmill writes
# with -e -u: it reports no error and hands every entry to LaTeX, which then
# typesets the bibliography without an error.
#
# Usage: biber_test.sh REFMILL INPUT [OPTION...]
#   REFMILL  the built program
#   INPUT    a CCoD export
#   OPTION   refmill's options, -e -u and -, among them (biber, like bibtex,
#            wants its names separated by "and")
# Exits 77 (skipped) without biber, pdflatex or biblatex.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_biblatex
enter_work_dir

convert refs.bib "$@" "$input"
add_citation_keys refs.bib
records=$(sed -n 's/^Items proceeded: \([0-9]*\).*/\1/p' refs.bib.log)
printf '%s\n' '\documentclass{article}' '\usepackage[backend=biber]{biblatex}' \
  '\addbibresource{refs.bib}' '\begin{document}' '\nocite{*}' \
  '\printbibliography' '\end{document}' >refs.tex

pdflatex -interaction=nonstopmode refs.tex >pdflatex.out 2>&1
biber refs >biber.out 2>&1
status=$?
echo "biber ended with status $status"
[ "$status" -eq 0 ] || problem "biber ended with status $status"
if grep -q '^ERROR' biber.out; then
  problem "biber reported errors:"
  grep '^ERROR' biber.out | head -20 | cut -c 1-200 | sed 's/^/  /'
fi
# A warning of biber's reader about a line that looks like a field
# ("total = ...") inside an abstract is the record's, not refmill's.
grep '^WARN' biber.out | cut -c 1-160 | sed 's/^/  /'
entries=$(grep -c '^ *\\entry{' refs.bbl)
echo "records converted: $records, entries biber handed on: $entries"
[ "$entries" = "$records" ] || problem "$records records but $entries entries"

if ! pdflatex -interaction=nonstopmode refs.tex >pdflatex.out 2>&1; then
  problem "LaTeX reported errors:"
  grep -a -A 3 '^! ' refs.log | head -40 | sed 's/^/  /'
fi
finish
