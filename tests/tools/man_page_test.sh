#!/usr/bin/env bash
# Show that the manual page is clean roff for man(7): groff renders it
# without a single warning, and it has the sections a manual page of a
# command has and an entry for every option that refmill accepts.
#
# Usage: man_page_test.sh MAN_PAGE
# Exits 77 (skipped) without groff.
set -u
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: $0 MAN_PAGE" >&2
  exit 2
fi
tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
page=$(absolute "$1")

require_tool groff groff-base
enter_work_dir

groff -man -Tutf8 -ww -z "$page" >warnings.txt 2>&1
status=$?
if [ "$status" -ne 0 ] || [ -s warnings.txt ]; then
  problem "groff -man -ww -z ended with status $status:"
  sed 's/^/  /' warnings.txt
fi

groff -man -Tutf8 -P-cbou "$page" >page.txt 2>/dev/null ||
  problem "groff could not render the page"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES \
  EXAMPLES BUGS; do
  grep -q "^$section\$" page.txt || problem "no section $section"
done

# Every letter of refmill's option string opens an entry of OPTIONS (an entry
# such as "-f name, -o name" names two).
sed -n '/^OPTIONS$/,/^[A-Z]/p' page.txt | awk '
  /^       -/ {
    line = substr($0, 8)
    gsub(/, -/, "\n-", line)
    n = split(line, parts, /\n/)
    for (i = 1; i <= n; i++) { split(parts[i], words, / /); print words[1] }
  }' >entries.txt
for option in -B -P -p -k -a -d -n -t -, -. -K -e -u -M -w -j -D -A -? -f -o; do
  grep -q -x -F -- "$option" entries.txt ||
    problem "OPTIONS has no entry for $option"
done
finish
