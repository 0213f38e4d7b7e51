#!/usr/bin/env bash
# Show that bibtex and biber read every name of -M as the export names it:
# for each author, the von and last parts that bibtex splits (through a
# style that writes only them), or biber's prefix and family, equal the
# surname of the export (export_surnames.awk), a collaboration whole, a
# suffix apart; a list that -M cut ends in "others".
#
# Usage: modern_names_test.sh REFMILL INPUT bibtex|biber [OPTION...]
#   OPTION     refmill's options besides -M -u
# Exits 77 (skipped) when the tool is not installed.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
reader=${3:-}
shift 3 || exit 2
require_tool iconv libc-bin
case $reader in
  bibtex) require_tool bibtex texlive-binaries ;;
  biber)
    require_tool biber biber
    require_tool pdflatex texlive-binaries ;;
  *)
    echo "usage: $0 REFMILL INPUT bibtex|biber [OPTION...]" >&2
    exit 2 ;;
esac
enter_work_dir

# UTF-8 on both sides: -u writes the letters so.
convert refs.bib -M -u "$@" "$input"
iconv -f CP850 -t UTF-8 "$input" | awk -f "$tools/export_surnames.awk" >expected.txt

# The key of each entry, in the order of the records.
tr -d '\r' <refs.bib | sed -n 's/^@[a-z]*{\(.*\),$/\1/p' >keys.txt

# read.txt: a line "@KEY" for each entry, then one line for each name.
if [ "$reader" = bibtex ]; then
  cp "$tools/surnames.bst" .
  printf '%s\n' '\citation{*}' '\bibdata{refs}' '\bibstyle{surnames}' >refs.aux
  bibtex refs >bibtex.out 2>&1
  status=$?
  [ "$status" -le 1 ] || problem "bibtex ended with status $status: $(tail -3 bibtex.out)"
  # bibtex ties the words of a part with "~".
  tr '~' ' ' <refs.bbl | sed 's/[{}]//g' >read.txt
else
  printf '%s\n' '\documentclass{article}' '\usepackage[backend=biber]{biblatex}' \
    '\addbibresource{refs.bib}' '\begin{document}' '\nocite{*}' \
    '\printbibliography' '\end{document}' >refs.tex
  pdflatex -interaction=nonstopmode refs.tex >pdflatex.out 2>&1
  biber refs >biber.out 2>&1 || problem "biber ended with status $?"
  # The parts of a name stand one a line, "part={value}," the last one
  # closing the name with "}}}%"; biber sorts the entries.
  awk '
    /^    \\entry\{/ { key = $0; sub(/^ *\\entry\{/, "", key); sub(/\}.*/, "", key); print "@" key }
    /^      \\name\{author\}/ { names = 1; next }
    names && /^      \}/ { names = 0 }
    names && /^ +(family|prefix)=\{/ {
      value = $0
      sub(/^ *[a-z]*=\{/, "", value)
      sub(/(,|\}\}%)$/, "", value)
      sub(/\}$/, "", value)
      if ($0 ~ /^ *family=/) family = value; else prefix = value
    }
    names && /\}\}%$/ { print (prefix != "" ? prefix " " : "") family; prefix = family = "" }
  ' refs.bbl | sed 's/\\bibnamedelim[a-z] */ /g; s/[{}]//g' >read.txt
fi

# Each name read must be the export's, up to the "others" of a cut list
# (which biber drops).
awk '
  FILENAME == ARGV[1] { key[FNR] = $0; next }
  FILENAME == ARGV[2] {
    if (/^@/) { r++; n[r] = 0 } else name[r, ++n[r]] = $0
    next
  }
  /^@/ { k = substr($0, 2); seen[k] = 1; count[k] = 0; next }
  { read[k, ++count[k]] = $0 }
  END {
    for (r = 1; r in key; r++) {
      k = key[r]
      if (!(k in seen)) { if (bad++ < 20) print "no entry " k " read"; continue }
      for (i = 1; i <= count[k]; i++) {
        got = read[k, i]
        if (got == "others" && i == count[k]) break
        names++
        if (got != name[r, i] && bad++ < 20)
          print k ", author " i ": export \"" name[r, i] "\", read \"" got "\""
      }
    }
    if (r - 1 != length(n)) { print r - 1 " entries for " length(n) " records"; bad++ }
    print "names compared: " names ", differing: " bad + 0
    exit bad > 0
  }' keys.txt expected.txt read.txt || problem "names read back differ from the export"
finish
