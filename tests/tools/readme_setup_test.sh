#!/usr/bin/env bash
# Show that the README's set-up works as a new user runs it: its two
# commands, read from the README itself, run in a fresh clone of the
# sources; the first builds refmill and converts examples/sample.ccod into
# sample.bib, which bibtex with the style plain, biber with biblatex, and
# pdflatex read with no error, every entry cited. With --tests the second
# command, which builds and runs every test, runs too (the clone's own run
# of this script then skips itself).
#
# Usage: readme_setup_test.sh SOURCE_DIR [--tests]
# The clone holds the committed sources with the changes not yet committed
# to tracked files applied. Exits 77 (skipped) when git, a tool or a style
# is missing, or SOURCE_DIR is no git work tree.
set -u
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SOURCE_DIR [--tests]" >&2
  exit 2
fi
tools=$(cd "$(dirname "$0")" && pwd) || exit 2
. "$tools/lib.sh"
source_dir=$(absolute "$1")
run_tests=${2:-}

if [ -n "${REFMILL_README_CLONE:-}" ]; then
  echo "SKIP: run inside the clone of a README test"
  exit 77
fi
require_tool git git
require_tool cmake cmake
require_tool pdflatex texlive-binaries
require_tool bibtex texlive-binaries
require_tool biber biber
require_tool kpsewhich texlive-binaries
for file in plain.bst biblatex.sty; do
  if ! kpsewhich "$file" >/dev/null; then
    echo "SKIP: $file not found (Debian packages texlive-base, texlive-bibtex-extra)"
    exit 77
  fi
done
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIP: $source_dir is no git work tree"
  exit 77
fi
enter_work_dir

# The blocks of shell commands of the README's "Set-up" section, one a line.
awk '/^## / { setup = ($0 == "## Set-up") } setup && /^```sh$/ { inside = 1; next }
  inside && /^```$/ { inside = 0; next } inside' "$source_dir/README.md" >commands.txt
[ "$(wc -l <commands.txt)" -eq 2 ] || {
  problem "the Set-up section holds $(wc -l <commands.txt) commands, not 2:"
  sed 's/^/  /' commands.txt
  finish
}
grep -q -- '-M examples/sample.ccod sample.bib' commands.txt ||
  problem "the first command does not convert the sample with -M into sample.bib"

git clone -q "$source_dir" clone || { problem "git clone failed"; finish; }
git -C "$source_dir" diff --binary HEAD >changes.diff
if [ -s changes.diff ]; then
  git -C clone apply ../changes.diff || problem "the uncommitted changes do not apply"
fi

# run_command N: the README's Nth command, in the clone, as typed.
run_command() {
  local command
  command=$(sed -n "$1p" commands.txt)
  echo "\$ $command"
  (cd clone && REFMILL_README_CLONE=1 bash -c "$command") >"command$1.out" 2>&1
  local status=$?
  if [ "$status" -ne 0 ]; then
    problem "command $1 ended with status $status:"
    tail -n 30 "command$1.out" | sed 's/^/  /'
    finish
  fi
}

run_command 1
cp clone/sample.bib . || { problem "no sample.bib"; finish; }
entries=$(grep -c '^@' sample.bib)
echo "sample.bib: $entries entries"
[ "$entries" -gt 0 ] || problem "sample.bib holds no entry"

# latex_run NAME: pdflatex on NAME.tex, which must report no error.
latex_run() {
  pdflatex -interaction=nonstopmode "$1.tex" >"$1.pdflatex" 2>&1
  if grep -q '^!' "$1.log"; then
    problem "pdflatex $1 reported errors:"
    grep -a -A 3 '^!' "$1.log" | head -20 | sed 's/^/  /'
  fi
}

printf '%s\n' '\documentclass{article}' '\begin{document}' '\nocite{*}' \
  '\bibliographystyle{plain}' '\bibliography{sample}' '\end{document}' >plain.tex
latex_run plain
bibtex plain >plain.bibtex 2>&1
grep -q 'error message' plain.blg && {
  problem "bibtex reported errors:"
  grep -B 2 'error message\|---line' plain.blg | head -30 | sed 's/^/  /'
}
latex_run plain
latex_run plain
[ "$(grep -c '^\\bibitem' plain.bbl)" -eq "$entries" ] ||
  problem "bibtex set $(grep -c '^\\bibitem' plain.bbl) of $entries entries"

printf '%s\n' '\documentclass{article}' '\usepackage[backend=biber]{biblatex}' \
  '\addbibresource{sample.bib}' '\begin{document}' '\nocite{*}' \
  '\printbibliography' '\end{document}' >modern.tex
latex_run modern
biber --output-safechars modern >modern.biber 2>&1 || problem "biber ended with status $?"
grep -q 'ERROR' modern.blg && {
  problem "biber reported errors:"
  grep 'ERROR' modern.blg | head -20 | sed 's/^/  /'
}
latex_run modern
latex_run modern
[ "$(grep -c '\\entry{' modern.bbl)" -eq "$entries" ] ||
  problem "biber set $(grep -c '\\entry{' modern.bbl) of $entries entries"
echo "bibtex, biber and pdflatex: no error"

if [ "$run_tests" = --tests ]; then
  run_command 2
  tail -n 3 command2.out
fi
finish
