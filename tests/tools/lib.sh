# shellcheck shell=bash
# Helpers of the tests that read refmill's output with outside tools
# (bibtex, bibtool, pdflatex, groff). Sourced by the test scripts, which run
# under "set -u".
#
# A test whose tool is missing exits with 77, which CTest reports as skipped:
# a developer without TeX still gets an honest "not run", never a pass.

absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }

# take_refmill_and_input "$@": for the scripts called as "SCRIPT REFMILL
# INPUT [OPTION...]": sets refmill and input to the absolute paths of the
# first two arguments, or stops with the usage; the caller shifts them off.
take_refmill_and_input() {
  if [ $# -lt 2 ]; then
    echo "usage: $0 REFMILL INPUT [OPTION...]" >&2
    exit 2
  fi
  # shellcheck disable=SC2034  # both are the calling script's
  refmill=$(absolute "$1") input=$(absolute "$2")
}

# require_tool COMMAND PACKAGE: skip the test when COMMAND is not installed.
require_tool() {
  command -v "$1" >/dev/null 2>&1 && return
  echo "SKIP: $1 not found (Debian package $2)"
  exit 77
}

# require_file FILE PACKAGE: skip the test when TeX cannot find FILE.
require_file() {
  require_tool kpsewhich texlive-binaries
  kpsewhich "$1" >/dev/null && return
  echo "SKIP: $1 not found (Debian package $2)"
  exit 77
}

# require_bibtex_plain: skip the test without bibtex or its style plain.
require_bibtex_plain() {
  require_tool bibtex texlive-binaries
  require_file plain.bst texlive-base
}

# require_biblatex: skip the test without biber, pdflatex or biblatex.
require_biblatex() {
  require_tool biber biber
  require_tool pdflatex texlive-binaries
  require_file biblatex.sty texlive-bibtex-extra
}

# require_latex_cp850: skip the test without pdflatex, pdftotext, or the
# LaTeX files that a document in code page 850 needs.
require_latex_cp850() {
  require_tool pdflatex texlive-binaries
  require_tool pdftotext poppler-utils
  local file
  for file in article.cls inputenc.sty cp850.def; do
    require_file "$file" texlive-latex-base
  done
}

# Makes $work, a fresh directory removed when the script ends, and goes there.
enter_work_dir() {
  work=$(mktemp -d) || exit 2
  trap 'cd / && rm -rf "$work"' EXIT
  cd "$work" || exit 2
}

problems=0

# problem TEXT...: reports one failed check; the script goes on, so that one
# run shows every fault.
problem() {
  echo "FAIL: $*"
  problems=$((problems + 1))
}

# Ends the script: status 1 after any problem, 0 otherwise.
finish() {
  if [ "$problems" -gt 0 ]; then
    echo "$problems check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# convert OUTPUT OPTION... INPUT: runs "$refmill OPTION... INPUT OUTPUT" as a
# user does, leaving refmill's messages in OUTPUT.log, and stops the test when
# the run does not complete.
convert() {
  local output=$1 status
  shift
  "$refmill" "$@" "$output" >"$output.log" 2>&1
  status=$?
  if [ "$status" -ne 0 ] || ! grep -q '^Items proceeded: ' "$output.log"; then
    echo "FAIL: refmill $* $output ended with status $status:"
    sed 's/^/  /' "$output.log"
    exit 1
  fi
}

# add_citation_keys BIB_FILE: fills in the empty citation keys the way the
# closing hint tells the user to, with one line of awk: ref1, ref2, ... after
# every entry opening ("@ARTICLE{", "@REVIEW{", ...).
add_citation_keys() {
  awk '/^@[^{]*\{,/ { sub(/\{,/, "{ref" ++n ",") } { print }' "$1" >"$1.keyed" &&
    mv "$1.keyed" "$1"
}

# show_cp850 FILE: prints FILE, which quotes the records' code page 850
# text, in UTF-8 (as it stands where iconv is missing).
show_cp850() { iconv -f CP850 -t UTF-8 "$1" 2>/dev/null || cat "$1"; }

# run_bibtex: runs bibtex on refs.aux, its messages to bibtex.out, and says
# its status. 1 and 2 are bibtex's warnings and errors, which the checks
# hold against the records; 3 and more mean that it gave up, which ends the
# test.
run_bibtex() {
  local status
  bibtex refs >bibtex.out 2>&1
  status=$?
  echo "bibtex ended with status $status"
  if [ "$status" -gt 2 ]; then
    problem "bibtex gave up:"
    sed 's/^/  /' bibtex.out
    finish
  fi
}

# check_bibtex_log: holds bibtex.out against fields.tsv, the fields of
# refs.bib (bib_fields.awk): every message must be one that the records'
# own text explains.
check_bibtex_log() {
  local crlf=0 status
  if grep -q $'\r' refs.bib; then crlf=1; fi
  awk -F'\t' -v crlf=$crlf -f "$tools/bibtex_log_check.awk" fields.tsv \
    bibtex.out >log_check.txt
  status=$?
  show_cp850 log_check.txt
  [ "$status" -eq 0 ] || problem "bibtex reported what the records do not explain"
}
