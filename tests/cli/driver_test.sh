#!/usr/bin/env bash
# End-to-end tests of refmill: runs the built program as a user runs it and
# compares its standard output, its exit status and the files it leaves,
# byte for byte.
#
# Usage: driver_test.sh REFMILL DATA_DIR EXAMPLES_DIR
#   REFMILL       the built program
#   DATA_DIR      tests/data (the cases read DATA_DIR/cli)
#   EXAMPLES_DIR  examples (sample.ccod)
# Prints one line per case, every failure with the expected and the actual
# bytes, and "N passed, N failed, N skipped"; exits 1 when a case failed.
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh" || exit 2
take_arguments "$@"

# The usage text, written with plain line feeds (see crlf).
USAGE='Usage:  refmill  [options]  input_file  [output_file]
Options:-B BibTeX format (default)
	-P Phys. Rev. format
	-p whole page range printed; default: only beginning page
	-k write keywords to BibTeX file
	-a write abstract
	-d write address
	-n abstract'"'"'s title will be called note
	-t write also the title in Phys. Rev. format
	-, replace commas by " and" string in the author list
	-. do not expand first names of the authors
Input format required: ASCII, Full, Full + Abstract
	-K write a citation key into every entry
	-e write text that LaTeX and BibTeX take whole (plain ASCII)
	-u write the text in UTF-8; with -e, letters in UTF-8, not as commands
	-M modern: -p -K -e (and -, for BibTeX), @article, month, doi, issn,
	   names with spaced initials, protected titles, and -w
	-w warn of every record that loses data (NAME:LINE: what)
File name -: standard input as input_file; as output_file standard output,
	and the messages go to standard error
refmill --help shows this text, refmill --version the version line
'
KEEP=$'keep\n'

expect_file() { compare "file $1" "$2" "$1"; }

# Closes a case; standard error must have stayed silent.
end() {
  if [ -z "$case_skipped" ] && [ -s "$err" ]; then
    fault "standard error not empty"
    show "$err"
  fi
  count_case
}

# without_terminal ARG...: refmill in a session of its own, which has no
# controlling terminal.
without_terminal() {
  if command -v setsid >/dev/null; then
    setsid -w "$refmill" "$@" </dev/null >"$out" 2>"$err"
  else
    python3 -c 'import subprocess, sys
sys.exit(subprocess.run(sys.argv[1:], start_new_session=True).returncode)' \
      "$refmill" "$@" </dev/null >"$out" 2>"$err"
  fi
  status=$?
}

# --- Fatal conditions -------------------------------------------------------

# Show that a run without arguments prints the banner and the usage text,
# ends with status 1 and touches no file.
begin "no arguments"
run
expect_status 1
expect_stdout "$BANNER$USAGE"
expect_files in.ccod
end

# Show that -? prints the usage text after the lines of the options rejected
# before it, ends with status 1 and opens no file.
begin "-? after a rejected option"
run -x -? in.ccod out.bib
expect_status 1
expect_stdout "$BANNER$refmill: illegal option -- x"$'\n'"$USAGE"
expect_files in.ccod
end

# Show that options without a file argument end with "Input file not given.".
begin "options only"
run -P -k
expect_status 1
expect_stdout "$BANNER"$'Input file not given.\n'
expect_files in.ccod
end

# Show that a missing input file is reported by name and that the output
# file is neither emptied nor created.
begin "missing input file"
printf 'keep\r\n' >out.bib
run missing.ccod out.bib
expect_status 1
expect_stdout "$BANNER"$'Cannot open input file missing.ccod\n'
expect_text out.bib "$KEEP"
run missing.ccod new.bib
expect_status 1
expect_files in.ccod out.bib
end

# Show that a directory is refused as the input file.
begin "directory as input"
mkdir folder
run folder out.bib
expect_status 1
expect_stdout "$BANNER"$'Cannot open input file folder\n'
expect_files in.ccod folder
end

# Show that an output file that cannot be opened is reported by name.
begin "output in a missing directory"
run in.ccod nowhere/out.bib
expect_status 1
expect_stdout "$BANNER"$'Cannot open output file nowhere/out.bib\n'
expect_files in.ccod
end

# Show that a third file argument ends the run with "Too much parameters."
# before the output file is emptied or created.
begin "three file arguments"
printf 'keep\r\n' >out.bib
run in.ccod out.bib extra
expect_status 1
expect_stdout "$BANNER"$'Too much parameters.\n'
expect_text out.bib "$KEEP"
run in.ccod new.bib extra
expect_status 1
expect_files in.ccod out.bib
end

# Show that an output file that is the input itself, by its own name, by a
# hard link or by a symbolic link, is refused and both stay unchanged.
begin "output file is the input file"
ln in.ccod hard.ccod && ln -s in.ccod soft.ccod || exit 2
for name in in.ccod ./in.ccod hard.ccod soft.ccod; do
  run in.ccod "$name"
  expect_status 1
  expect_stdout "$BANNER"$'Input and output file are the same.\n'
  expect_file in.ccod "$data/records.ccod"
done
[ -L soft.ccod ] || fault "soft.ccod is no longer a symbolic link"
expect_files in.ccod hard.ccod soft.ccod
end


# Show that the first fatal condition in the order of the checks decides the
# message when several hold, and that no file is created.
begin "order of the fatal conditions"
expect_fatal_messages <<'EOF'
missing.ccod nowhere/out.bib extra|Cannot open input file missing.ccod
in.ccod nowhere/out.bib extra|Too much parameters.
in.ccod in.ccod extra|Too much parameters.
EOF
expect_file in.ccod "$data/records.ccod"
expect_files in.ccod
end

# Show that output that cannot be written replaces the summary by "Cannot
# write output file" and ends with status 1.
begin "write failure"
if [ -c /dev/full ]; then
  run "$examples/sample.ccod" /dev/full
  expect_status 1
  expect_stdout "$BANNER"$'Cannot write output file /dev/full\n'
else
  skip "no /dev/full"
fi
end

# Show that input that cannot be read replaces the summary by "Cannot read
# input file" and ends with status 1 (reading a process's own memory from
# offset 0 fails).
begin "read failure"
if [ -e /proc/self/mem ]; then
  ln -s /proc/self/mem mem || exit 2
  run mem out.bib
  expect_status 1
  expect_stdout "$BANNER"$'Cannot read input file mem\n'
  expect_text out.bib ""
else
  skip "no /proc/self/mem"
fi
end

# --- Completed runs ---------------------------------------------------------

# Show that a run converts every good record into the output file, drops the
# record with a malformed line, counts the others and ends with status 0.
begin "conversion to an output file"
run in.ccod out.bib
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_file out.bib "$data/records.bib"
end

# Show that a rejected option costs only its message line.
begin "rejected option"
run -x in.ccod out.bib
expect_status 0
expect_stdout "$BANNER$refmill: illegal option -- x"$'\n'"$DONE_B"
expect_file out.bib "$data/records.bib"
end

# Show that the options choose the format and the fields, the later of -P and
# -B winning (words | expected output file | closing lines).
begin "options select the output"
while IFS='|' read -r words expected format; do
  read -ra args <<<"$words"
  run "${args[@]}" in.ccod out
  expect_status 0
  [ "$format" = B ] && done_text=$DONE_B || done_text=$DONE_P
  expect_stdout "$BANNER$done_text"
  expect_file out "$data/$expected"
done <<'EOF'
-P|records.tex|P
-P -B|records.bib|B
-B -P|records.tex|P
-kad -n -p -,.|records_all_options.bib|B
-P -t -a|records_no_title_abstract.tex|P
EOF
end

# Show that the argument of -o is no file name.
begin "-o takes its argument"
run -o x in.ccod out.bib
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_file out.bib "$data/records.bib"
expect_files in.ccod out.bib
end

# Show that an output file name that looks like an option is refused before
# any file is opened, and that ./-P still names such a file.
begin "output file named -P"
run in.ccod -P
expect_status 1
expect_stdout "$BANNER"$'Options go before the file names: -P\n'
expect_files in.ccod
run in.ccod ./-P
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_file -P "$data/records.bib"
end

# Show that arguments beginning with "/" are paths, not options.
begin "absolute paths"
run "$dir/in.ccod" "$dir/out.bib"
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_file out.bib "$data/records.bib"
end

# Show that an empty input gives a count of 0, an empty output file and the
# hint after a BibTeX run only.
begin "empty input"
: >empty.ccod
run empty.ccod out.bib
expect_status 0
expect_stdout "$BANNER"$'Items proceeded: 0\n'"$HINT"
expect_text out.bib ""
run -P empty.ccod out.tex
expect_status 0
expect_stdout "$BANNER"$'Items proceeded: 0\n'
expect_text out.tex ""
end

# Show that a whole export converts with every line end written as CR LF and
# no end-of-file character after the last entry.
begin "sample export"
run "$examples/sample.ccod" out.bib
expect_status 0
expect_stdout "$BANNER"$'Items proceeded: 50\n'"$HINT"
carriage_returns=$(tr -cd '\r' <out.bib | wc -c)
line_feeds=$(tr -cd '\n' <out.bib | wc -c)
line_ends=$(LC_ALL=C grep -c $'\r$' out.bib)
if [ "$line_feeds" -lt 50 ] || [ "$carriage_returns" != "$line_feeds" ] ||
   [ "$line_ends" != "$line_feeds" ]; then
  fault "line ends: $line_feeds LF, $carriage_returns CR, $line_ends CR LF"
fi
[ "$(tail -c 1 out.bib)" = "}" ] || fault "out.bib does not end with }"
end

# Show that the count goes past 65535 records.
begin "65537 records"
# Each yes line holds a whole record, or a whole item, with its line ends.
yes $' Author    A B\r\n Source    J 1:1 (2000)\r\n\r' 2>/dev/null |
  head -n $((3 * 65537)) >many.ccod
yes $'\\item {A. B},\r\n  {\\it },\r\n  {\\sl J} {\\bf 1},  (2000).\r\n\r' 2>/dev/null |
  head -n $((4 * 65537)) >"$work/many.tex"
run -P many.ccod out.tex
expect_status 0
expect_stdout "$BANNER"$'Items proceeded: 65537\n'
expect_file out.tex "$work/many.tex"
end

# --- The console ------------------------------------------------------------

# The converted text as the console shows it: a line end follows the brace
# of the last entry, so that what comes next begins on a line of its own.
{ cat "$data/records.bib"; crlf $'\n'; } >"$work/records.console"

# Show that without an output file the converted text goes to the terminal,
# not to standard output, which holds only the banner and the summary.
begin "console with standard output redirected"
if [ -n "$pty_tool" ]; then
  on_terminal "$work/tty" "$out" in.ccod
  expect_status 0
  expect_stdout "$BANNER$DONE_B"
  compare "terminal" "$work/records.console" "$work/tty"
  expect_files in.ccod
else
  skip "neither python3 pty nor script"
fi
end

# Show that on a terminal the converted text is complete before the summary
# that reports it, and the summary begins on a line of its own.
begin "console with standard output on it"
if [ -n "$pty_tool" ]; then
  on_terminal "$work/tty" - in.ccod
  expect_status 0
  { crlf "$BANNER"; cat "$work/records.console"; crlf "$DONE_B"; } >"$work/expected"
  compare "terminal" "$work/expected" "$work/tty"
else
  skip "neither python3 pty nor script"
fi
end

# Show that the argument of -f is no file name: the next argument is the
# input and the output goes to the console.
begin "-f takes its argument"
if [ -n "$pty_tool" ]; then
  on_terminal "$work/tty" "$out" -f a.txt in.ccod
  expect_status 0
  expect_stdout "$BANNER$DONE_B"
  compare "terminal" "$work/records.console" "$work/tty"
  expect_files in.ccod
else
  skip "neither python3 pty nor script"
fi
end

# Show that without a controlling terminal the console cannot be opened.
begin "no controlling terminal"
without_terminal in.ccod
expect_status 1
expect_stdout "$BANNER"$'Cannot open output file /dev/tty\n'
expect_files in.ccod
end

# Show that a Ctrl-Z ends the input at once: a writer that keeps the pipe
# open until refmill is done must not wait for ever. The timeout only keeps a
# hanging run from stopping the tests; it is no measure.
begin "Ctrl-Z ends a pipe that stays open"
mkfifo pipe
timeout 60 "$refmill" - out.bib <pipe >"$out" 2>"$err" &
pid=$!
exec 3>pipe
{ cat in.ccod; printf '\032'; } >&3
wait "$pid"
status=$?
exec 3>&-
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_file out.bib "$data/records.bib"
end

report_cases
