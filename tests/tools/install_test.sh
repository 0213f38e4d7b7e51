#!/usr/bin/env bash
# Show that "cmake --install" puts the program and its manual page under the
# prefix, and that the installed program converts an export exactly as the
# built one does.
#
# Usage: install_test.sh CMAKE BUILD_DIR REFMILL MAN_PAGE INPUT
#   CMAKE      the cmake that configured BUILD_DIR
#   BUILD_DIR  the build directory to install from
#   REFMILL    the built program
#   MAN_PAGE   doc/refmill.1
#   INPUT      a CCoD export
set -u
export LC_ALL=C

if [ $# -ne 5 ]; then
  echo "usage: $0 CMAKE BUILD_DIR REFMILL MAN_PAGE INPUT" >&2
  exit 2
fi
tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
cmake=$1
build=$(absolute "$2")
refmill=$(absolute "$3")
page=$(absolute "$4")
input=$(absolute "$5")
enter_work_dir

if ! "$cmake" --install "$build" --prefix "$work/prefix" >install.log 2>&1; then
  problem "cmake --install failed:"
  sed 's/^/  /' install.log
  finish
fi

installed=$work/prefix/bin/refmill
[ -x "$installed" ] || problem "no program at bin/refmill under the prefix"
if [ ! -f "$work/prefix/share/man/man1/refmill.1" ]; then
  problem "no manual page at share/man/man1/refmill.1 under the prefix"
elif ! cmp -s "$page" "$work/prefix/share/man/man1/refmill.1"; then
  problem "the installed manual page differs from $page"
fi
[ -x "$installed" ] || finish

"$installed" "$input" installed.bib >installed.log 2>&1
status=$?
[ "$status" -eq 0 ] || problem "the installed refmill ended with status $status"
"$refmill" "$input" built.bib >built.log 2>&1
cmp -s installed.log built.log ||
  problem "the installed refmill says other things than the built one"
cmp -s installed.bib built.bib ||
  problem "the installed refmill writes other bytes than the built one"
entries=$(grep -c '^@' installed.bib)
count=$(tr -d '\r' <installed.log | sed -n 's/^Items proceeded: //p')
echo "the installed refmill converted $entries entries (\"Items proceeded: $count\")"
[ "$entries" -gt 0 ] && [ "$entries" = "$count" ] ||
  problem "entries written and items counted do not agree"
finish
