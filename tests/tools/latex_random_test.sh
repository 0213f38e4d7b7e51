#!/usr/bin/env bash
# Show that with -e LaTeX typesets records whose text is random: a hundred
# records of random printable ASCII (TeX's special characters and commands
# among it), random bytes of code page 850 and random UTF-8, from a fixed
# seed, go through latex_safe_test.sh without an error.
#
# Usage: latex_random_test.sh REFMILL [OPTION...]
#   REFMILL  the built program
#   OPTION   refmill's options, -e among them
# Exits 77 (skipped) as latex_safe_test.sh does, or without perl.
set -u
export LC_ALL=C

tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
if [ $# -lt 1 ]; then
  echo "usage: $0 REFMILL [OPTION...]" >&2
  exit 2
fi
refmill=$(absolute "$1")
shift
require_tool perl perl
enter_work_dir

perl "$tools/random_export.pl" 20260114 100 >random.ccod || exit 2
bash "$tools/latex_safe_test.sh" "$refmill" random.ccod "$@"
