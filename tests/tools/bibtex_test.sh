#!/usr/bin/env bash
# Show that bibtex, with the standard style plain, reads the BibTeX entries
# refmill writes once the user has filled in the citation keys as the hint
# says: every entry whose own field text has balanced braces is read without
# an error, the run reports nothing that the records themselves do not
# explain, the .bbl holds every article with its author list taken apart into
# names, and a handful of articles carry the authors, titles, journals and
# years of the export.
#
# Usage: bibtex_test.sh REFMILL INPUT [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   OPTION     refmill's options; -, belongs among them, since bibtex wants
#              its names separated by "and"
# Exits 77 (skipped) without bibtex.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
take_refmill_and_input "$@"
shift 2

require_bibtex_plain
enter_work_dir

convert refs.bib "$@" "$input"
add_citation_keys refs.bib
printf '\\citation{*}\n\\bibstyle{plain}\n\\bibdata{refs}\n' >refs.aux

run_bibtex

tr -d '\r' <refs.bib | awk -f "$tools/bib_fields.awk" >fields.tsv
tr -d '\r' <"$input" | awk -f "$tools/ccod_records.awk" >records.tsv
awk -f "$tools/bbl_items.awk" refs.bbl >bbl.tsv
check_bibtex_log

awk -F'\t' -f "$tools/bibtex_bbl_check.awk" fields.tsv bbl.tsv records.tsv \
  >bbl_check.txt
status=$?
show_cp850 bbl_check.txt
[ "$status" -eq 0 ] || problem "the .bbl does not hold what the export holds"
finish
