#!/usr/bin/env bash
# Show that bibtex, with the standard style plain, takes the citation keys
# that refmill -K writes: given a \citation of every key, it finds an entry
# for each and no key twice, the .bbl holds every key once, and every other
# message of the run is one that the records themselves explain.
#
# Usage: keys_bibtex_test.sh REFMILL INPUT [OPTION...]
#   REFMILL    the built program
#   INPUT      a CCoD export
#   OPTION     refmill's options: -K, and -, since bibtex wants its names
#              separated by "and"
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
items=$(sed -n 's/^Items proceeded: \([0-9]*\).*/\1/p' refs.bib.log)
tr -d '\r' <refs.bib | sed -n 's/^@[^{]*{\([^,]*\),$/\1/p' >keys.txt
keys=$(wc -l <keys.txt | tr -d ' ')
echo "$items records, $keys keys"
[ "$keys" -eq "$items" ] || problem "$items entries but $keys keys"
[ -z "$(sort keys.txt | uniq -d)" ] || problem "keys written twice:" \
  "$(sort keys.txt | uniq -d | head -3)"

{
  sed 's/.*/\\citation{&}/' keys.txt
  printf '\\bibstyle{plain}\n\\bibdata{refs}\n'
} >refs.aux
run_bibtex
if grep -q "didn't find a database entry" bibtex.out; then
  problem "bibtex found no entry for some keys:"
  grep "didn't find a database entry" bibtex.out | head -5
fi
if grep -qi 'repeated entry' bibtex.out; then
  problem "bibtex met a key twice:"
  grep -i -A2 'repeated entry' bibtex.out | head -6
fi
sed -n 's/^\\bibitem{\([^}]*\)}.*/\1/p' refs.bbl | sort >bbl_keys.txt
sort keys.txt >sorted_keys.txt
cmp -s sorted_keys.txt bbl_keys.txt ||
  problem "the .bbl does not hold every key once:" \
    "$(diff sorted_keys.txt bbl_keys.txt | head -5)"

# The rest of the log: only what the records' own text explains.
tr -d '\r' <refs.bib | awk -f "$tools/bib_fields.awk" >fields.tsv
check_bibtex_log
finish
