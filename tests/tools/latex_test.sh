#!/usr/bin/env bash
# Show that LaTeX typesets the Phys. Rev. items refmill writes: wrapped in a
# minimal document (article, inputenc with code page 850, thebibliography),
# pdflatex compiles them without an error, and pdftotext finds the authors,
# accented names among them, the titles, the citation lines and the
# abstracts in the PDF, set in italics, slanted, bold and small type.
#
# refmill writes field text verbatim, so a record whose text is not valid
# LaTeX (a bare "&" or "%", TeX math gone wrong, a character that code page
# 850 gives as a math symbol only) makes a document that LaTeX refuses. Items
# with TeX's special characters are therefore tried one by one first; those
# that LaTeX refuses are named and left out, all others go into the document.
#
# Usage: latex_test.sh REFMILL INPUT [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   OPTION     refmill's options: -P and -a (the title on)
# Exits 77 (skipped) without pdflatex, pdftotext or perl.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_latex_cp850
require_tool pdffonts poppler-utils
require_tool perl perl
enter_work_dir

convert items.tex "$@" "$input"
tr -d '\r' <items.tex | awk -f "$tools/physrev_items.awk" >items.tsv

# document NAME FIRST,LAST...: NAME.tex around the given line ranges of
# refmill's output, copied byte for byte (CR LF and all).
document() {
  local name=$1 range
  shift
  {
    printf '%s\n' '\documentclass{article}' '\usepackage[cp850]{inputenc}' \
      '\pagestyle{empty}' '\begin{document}' '\begin{thebibliography}{99}'
    for range in "$@"; do sed -n "${range}p" "$work/items.tex"; done
    printf '%s\n' '\end{thebibliography}' '\end{document}'
  } >"$name.tex"
}

# Items with one of TeX's special characters, or with a byte that inputenc's
# cp850 gives as a math symbol only (x, not, +-, mu, division, 1, 3, 2
# superior), in any field.
awk -F'\t' '
  $1 == "F" && ($4 ~ /[#$%&~_^\\{}]/ || $4 ~ /[\236\252\361\346\366\373\374\375]/) {
    special[$2] = 1
  }
  $1 == "I" { print $2, $3 "," $4, ($2 in special) ? "special" : "plain" }
' items.tsv >kinds.txt

mkdir tries
while read -r item range kind; do
  [ "$kind" = special ] && (cd tries && document "item$item" "$range")
done <kinds.txt
jobs=$(nproc 2>/dev/null || echo 2)
(cd tries && ls | grep '\.tex$' |
  xargs -r -P "$jobs" -n 1 pdflatex -draftmode -interaction=nonstopmode \
    -halt-on-error >/dev/null 2>&1)

kept=() plain=0 special=0 refused=0
while read -r item range kind; do
  if [ "$kind" = special ]; then
    log=tries/item$item.log
    if [ ! -e "$log" ]; then
      problem "pdflatex left no log for item $item"
      continue
    fi
    error=$(grep -m 1 '^!' "$log")
    if [ -n "$error" ]; then
      refused=$((refused + 1))
      echo "left out: item $item (output lines $range): LaTeX says $error" \
        "$(grep -m 1 '^l\.[0-9]' "$log" | tr -d '\r' | cut -c 1-60 |
             iconv -f CP850 -t UTF-8 2>/dev/null)"
      continue
    fi
    special=$((special + 1))
  else
    plain=$((plain + 1))
  fi
  kept+=("$range")
  echo "$item" >>kept.txt
done <kinds.txt
echo "items in the document: $plain of plain text, $special with TeX of" \
  "their own that LaTeX takes; left out: $refused"
[ "$plain" -gt 0 ] || problem "no item of plain text"

document refs "${kept[@]}"
if ! pdflatex -interaction=nonstopmode -halt-on-error refs.tex >pdflatex.out 2>&1
then
  problem "pdflatex refused the document:"
  grep -a -A 4 '^!' refs.log | iconv -f CP850 -t UTF-8 2>/dev/null | sed 's/^/  /'
  finish
fi
if grep -q '^Missing character' refs.log; then
  problem "LaTeX has no glyph for some characters:"
  grep '^Missing character' refs.log | sort | uniq -c | sed 's/^/  /'
fi

# Every part of a kept item whose text is free of TeX's special characters
# (so that the PDF shows it as written): authors, title, the citation line
# (journal, volume, pages and year) and the abstract.
awk -F'\t' '
  FILENAME == ARGV[1] { kept[$1] = 1; next }
  $1 != "F" || !($2 in kept) { next }
  {
    plain = $4 !~ /[#$%&~_^\\{}]/ && $4 !~ /[\236\252\361\346\366\373\374\375]/
    if ($3 == "journal" || $3 == "volume" || $3 == "pages" || $3 == "year") {
      citation[$2] = citation[$2] " " $4
      if (!plain) broken[$2] = 1
      if ($3 == "year" && !($2 in broken)) print $2 "\tcitation\t" citation[$2]
    } else if (plain) {
      print $2 "\t" $3 "\t" $4
    }
  }
' kept.txt items.tsv >expected.tsv

# -raw keeps the order in which LaTeX set the text: text that sticks out into
# the margin would otherwise come out as a column of its own.
pdftotext -raw -enc UTF-8 refs.pdf refs.txt || problem "pdftotext failed"
perl "$tools/pdf_text_check.pl" expected.tsv refs.txt ||
  problem "the PDF does not show what refmill wrote"

# The title in italics, the journal slanted, the volume bold, the abstract in
# small type (9 points under a 10-point document).
pdffonts refs.pdf >fonts.txt || problem "pdffonts failed"
for font in CMTI10:title CMSL10:journal CMBX10:volume CMR9:abstract; do
  grep -q "+${font%%:*} " fonts.txt ||
    problem "no font ${font%%:*} in the PDF for the ${font#*:}"
done
finish
