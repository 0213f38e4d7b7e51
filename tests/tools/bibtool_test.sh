#!/usr/bin/env bash
# Show that a second BibTeX reader, bibtool, which is not bibtex, parses the
# BibTeX entries refmill writes (with the citation keys filled in as the hint
# says) with every entry and field intact: same key, same type, the same
# fields in the same order with the same text. Only entries whose own field
# text has unbalanced braces may be refused.
#
# Usage: bibtool_test.sh REFMILL INPUT [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   OPTION     refmill's options
# Exits 77 (skipped) without bibtool.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_tool bibtool bibtool
enter_work_dir

convert refs.bib "$@" "$input"
add_citation_keys refs.bib
tr -d '\r' <refs.bib | awk -f "$tools/bib_fields.awk" >fields.tsv

# bibtool knows the standard entry types only; the document types that
# refmill writes as entry types (REVIEW, PROCEEDINGSPAPER, ...) are declared
# to it, as a user of bibtool would. One field a line keeps the comparison
# simple.
settings=(-- 'print.line.length=1000000')
while IFS= read -r type; do
  settings+=(-- "new.entry.type{$type}")
done < <(awk -F'\t' '$1 == "E" && !seen[$4]++ { print $4 }' fields.tsv)

bibtool "${settings[@]}" -i refs.bib -o bibtool.bib 2>bibtool.err
status=$?
[ "$status" -eq 0 ] || problem "bibtool ended with status $status"

awk -F'\t' -f "$tools/bibtool_check.awk" fields.tsv bibtool.bib bibtool.err \
  >check.txt
status=$?
show_cp850 check.txt
[ "$status" -eq 0 ] || problem "bibtool did not read what refmill wrote"
finish
