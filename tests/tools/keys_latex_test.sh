#!/usr/bin/env bash
# Show that the Phys. Rev. items of refmill -P -K stand in a thebibliography
# and can be cited: a document with the items of plain text (those free of
# TeX's special characters, which refmill writes verbatim) and a \cite of
# each of their keys compiles with pdflatex, twice, without an error, and
# LaTeX resolves every citation, none of them defined twice: the .aux holds
# a number for every key, and the PDF shows no "?" where a number should be.
#
# Usage: keys_latex_test.sh REFMILL INPUT [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   OPTION     refmill's options: -P and -K
# Exits 77 (skipped) without pdflatex or pdftotext.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_latex_cp850
enter_work_dir

convert items.tex "$@" "$input"
tr -d '\r' <items.tex | awk -f "$tools/physrev_items.awk" >items.tsv

# The items of plain text: no TeX special character, and no byte that
# inputenc's cp850 gives as a math symbol only, in any field. Prints
# "FIRST,LAST KEY" per item.
awk -F'\t' '
  $1 == "F" && ($4 ~ /[#$%&~_^\\{}]/ || $4 ~ /[\236\252\361\346\366\373\374\375]/) {
    special[$2] = 1
  }
  $1 == "I" && !($2 in special) { print $3 "," $4, $5 }
' items.tsv >plain.txt
count=$(wc -l <plain.txt | tr -d ' ')
total=$(grep -c '^I' items.tsv)
echo "$count of $total items are plain text"
[ "$count" -gt 0 ] || problem "no item of plain text"
awk '$2 == "" { bad = 1 } END { exit bad }' plain.txt ||
  problem "an item without a key"

{
  printf '%s\n' '\documentclass{article}' '\usepackage[cp850]{inputenc}' \
    '\pagestyle{empty}' '\begin{document}' 'Cited:'
  awk '{ print "\\cite{" $2 "}" }' plain.txt
  printf '%s\n' '\begin{thebibliography}{9999}'
  while read -r range _; do sed -n "${range}p" "$work/items.tex"; done <plain.txt
  printf '%s\n' '\end{thebibliography}' '\end{document}'
} >refs.tex
for run in 1 2; do
  if ! pdflatex -interaction=nonstopmode -halt-on-error refs.tex >pdflatex.out 2>&1; then
    problem "pdflatex refused the document (run $run):"
    grep -a -A 4 '^!' refs.log | iconv -f CP850 -t UTF-8 2>/dev/null | sed 's/^/  /'
    finish
  fi
done
if grep -q "Citation .* undefined" refs.log; then
  problem "LaTeX left citations undefined:"
  grep "Citation .* undefined" refs.log | head -5
fi
if grep -q "multiply defined" refs.log; then
  problem "LaTeX met a label twice:"
  grep "multiply defined" refs.log | head -5
fi
sed -n 's/^\\bibcite{\([^}]*\)}.*/\1/p' refs.aux | sort >numbered.txt
awk '{ print $2 }' plain.txt | sort >keys.txt
cmp -s keys.txt numbered.txt ||
  problem "the .aux does not number every key once:" \
    "$(diff keys.txt numbered.txt | head -5)"
pdftotext -raw -enc UTF-8 refs.pdf refs.txt || problem "pdftotext failed"
cited=$(sed -n '1,/^\[1\]/p' refs.txt | grep -o '\[[0-9?]*\]' | sort -u)
if grep -q '\[?\]' refs.txt; then problem "the PDF shows unresolved citations [?]"; fi
[ "$(echo "$cited" | grep -c '^\[[0-9]*\]$')" -gt 0 ] ||
  problem "the PDF shows no numbered citation"
finish
