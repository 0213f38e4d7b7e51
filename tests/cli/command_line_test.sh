#!/usr/bin/env bash
# End-to-end tests of refmill on a Unix command line: "-" for standard input
# and output and where the messages go then, the same-file rules for "-",
# write failures and closed pipes on either channel, the file-size limit, a
# byte-order mark, the line end that a terminal gets after the text,
# --help and --version, and the output names that are refused. The built
# program runs through real pipes, files and a pseudo-terminal.
#
# Usage: command_line_test.sh REFMILL DATA_DIR EXAMPLES_DIR
#   REFMILL       the built program
#   DATA_DIR      tests/data (the cases read DATA_DIR/cli)
#   EXAMPLES_DIR  examples (medium.ccod, whose output is 446 KB)
# Prints one line per case, every failure with the expected and the actual
# bytes, and "N passed, N failed, N skipped"; exits 1 when a case failed.
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh" || exit 2
take_arguments "$@"
medium=$examples/medium.ccod

# Written with plain line feeds (see crlf), as the texts in lib.sh.
DONE_EMPTY="Items proceeded: 0"$'\n'"$HINT"
SAME=$'Input and output file are the same.\n'

# A case opens with begin_exports NAME: its directory holds a second export,
# b.ccod, beside in.ccod.
begin_exports() {
  begin "$1"
  cp in.ccod b.ccod || exit 2
}

# expect_stderr TEXT: standard error ($err) is TEXT with CR LF line ends.
expect_stderr() {
  crlf "$1" >"$work/expected"
  compare "standard error" "$work/expected" "$err"
}

# expect_exports: both exports of the case are as they were.
expect_exports() {
  compare "in.ccod" "$data/records.ccod" in.ccod
  compare "b.ccod" "$data/records.ccod" b.ccod
}

end() { count_case; }

have_python=
python3 -c 'import subprocess' 2>/dev/null && have_python=1

# closed_pipe CHANNELS ARG...: refmill with the channels that CHANNELS names
# (1, 2 or 12) on a pipe whose reading end is closed before refmill starts,
# the others to $out and $err. SIGPIPE is back at its default in refmill, so
# that a write it does not handle ends the process (status 141).
closed_pipe() {
  python3 - "$@" >"$out" 2>"$err" <<'EOF'
import os, subprocess, sys
channels, argv = sys.argv[1], sys.argv[2:]
read_end, write_end = os.pipe()
os.close(read_end)
pick = lambda channel: write_end if channel in channels else None
result = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=pick("1"),
                        stderr=pick("2"), restore_signals=True)
sys.exit(128 - result.returncode if result.returncode < 0 else result.returncode)
EOF
  status=$?
}

# --- Standard input --------------------------------------------------------

# Show that "-" as the input file reads standard input, a pipe, as DOS text
# (the CR LF of records.ccod dropped, a Ctrl-Z ending the input), and that
# the messages stay on standard output.
begin_exports "- reads a pipe"
{ cat in.ccod; printf '\032 Author    Not Read\r\n\r\n'; } |
  "$refmill" - out.bib >"$out" 2>"$err"
status=${PIPESTATUS[1]}
expect_status 0
expect_stdout "$BANNER$DONE_B"
expect_stderr ""
compare out.bib "$data/records.bib" out.bib
end

# Show that a byte-order mark at the very start, before the first record's
# "Author" line, is skipped, in a file and in a pipe that hands it over a
# byte at a time; and that one that does not stand at the start is read: its
# line is no "Author" line, so no record begins there.
begin_exports "byte-order mark"
tail -n +4 in.ccod >records.ccod  # From the first "Author" line on.
{ printf '\357\273\277'; cat records.ccod; } >marked.ccod
run marked.ccod out.bib
expect_status 0
expect_stdout "$BANNER$DONE_B"
compare out.bib "$data/records.bib" out.bib
{ printf '\357'; sleep 0.2; printf '\273'; sleep 0.2; printf '\277'; cat records.ccod; } |
  "$refmill" - piped.bib >"$out" 2>"$err"
status=${PIPESTATUS[1]}
expect_status 0
expect_stdout "$BANNER$DONE_B"
compare piped.bib "$data/records.bib" piped.bib
{ cat in.ccod; printf '\357\273\277 Author    A B\r\n Source    J 1:2 (1999)\r\n\r\n'; } >later.ccod
run later.ccod later.bib
expect_status 0
expect_stdout "$BANNER$DONE_B"
compare later.bib "$data/records.bib" later.bib
end

# Show that a file named "-" is reached as ./-, for reading and for writing.
begin_exports "a file named -"
cp in.ccod ./-
run ./- out.bib
expect_status 0
compare out.bib "$data/records.bib" out.bib
rm ./-
run in.ccod ./-
expect_status 0
expect_stdout "$BANNER$DONE_B"
compare "file -" "$data/records.bib" ./-
end

# --- Standard output -------------------------------------------------------

# Show that "-" as the output file writes the converted text, CR LF and all,
# to standard output, a pipe or a file, and nothing else: the banner, the
# scanner's messages and the count go to standard error.
begin_exports "- writes standard output"
"$refmill" -x in.ccod - </dev/null 2>"$err" | cat >"$out"
status=${PIPESTATUS[0]}
expect_status 0
compare "standard output" "$data/records.bib" "$out"
expect_stderr "$BANNER$refmill: illegal option -- x"$'\n'"$DONE_B"
"$refmill" -P in.ccod - </dev/null >out.tex 2>"$err"
status=$?
expect_status 0
compare out.tex "$data/records.tex" out.tex
expect_stderr "$BANNER$DONE_P"
"$refmill" - - <in.ccod 2>"$err" | cat >"$out"
status=${PIPESTATUS[0]}
expect_status 0
compare "standard output" "$data/records.bib" "$out"
expect_stderr "$BANNER$DONE_B"
end

# Show that with "-" as the output file the fatal messages and the usage
# text go to standard error too, and standard output stays empty.
begin_exports "messages of a run on standard output"
usage=$("$refmill" </dev/null | tr -d '\r' | tail -n +2)
while IFS='|' read -r words message; do
  read -ra args <<<"$words"
  run "${args[@]}"
  expect_status 1
  expect_stdout ""
  expect_stderr "$BANNER${message:-$usage}"$'\n'
done <<'EOF'
missing.ccod -|Cannot open input file missing.ccod
in.ccod - extra|Too much parameters.
-? in.ccod -|
EOF
end

# --- Same file -------------------------------------------------------------

# Show that with "-" on one side or both the pair is refused only when both
# are one regular file, which is then left as it was.
begin_exports "same file through -"
cp "$data/records.bib" out.bib
"$refmill" - - <in.ccod >>in.ccod 2>"$err"
status=$?
expect_status 1
expect_stderr "$BANNER$SAME"
"$refmill" - b.ccod <b.ccod >"$out" 2>"$err"
status=$?
expect_status 1
expect_stdout "$BANNER$SAME"
compare out.bib "$data/records.bib" out.bib
"$refmill" in.ccod - >>in.ccod 2>"$err"
status=$?
expect_status 1
expect_stderr "$BANNER$SAME"
expect_exports
"$refmill" - - </dev/null >/dev/null 2>"$err"
status=$?
expect_status 0
expect_stderr "$BANNER$DONE_EMPTY"
"$refmill" - /dev/null </dev/null >"$out" 2>"$err"
status=$?
expect_status 0
expect_stdout "$BANNER$DONE_EMPTY"
"$refmill" - - <in.ccod >copy.bib 2>"$err"
status=$?
expect_status 0
compare copy.bib "$data/records.bib" copy.bib
end

# --- Failing writes and signals ---------------------------------------------

# Show that a standard output that takes no byte ends the run with status 1:
# as the message channel (the output file is still complete), as the output
# ("Cannot write output file -" on standard error), and after --help,
# --version and the usage text.
begin_exports "/dev/full as standard output"
if [ -c /dev/full ]; then
  "$refmill" in.ccod out.bib </dev/null >/dev/full 2>"$err"
  status=$?
  expect_status 1
  expect_stderr ""
  compare out.bib "$data/records.bib" out.bib
  "$refmill" in.ccod - </dev/null >/dev/full 2>"$err"
  status=$?
  expect_status 1
  expect_stderr "$BANNER"$'Cannot write output file -\n'
  for words in --help --version -? ''; do
    read -ra args <<<"$words"
    "$refmill" "${args[@]}" </dev/null >/dev/full 2>"$err"
    status=$?
    expect_status 1
    expect_stderr ""
  done
else
  skip "no /dev/full"
fi
end

# Show that a closed pipe is a failing write, not the end of the process:
# on the output "Cannot write output file -" and status 1; on the message
# channel alone status 1 with the output complete; on both status 1.
begin_exports "closed pipes"
if [ -n "$have_python" ]; then
  closed_pipe 1 "$refmill" in.ccod -
  expect_status 1
  expect_stderr "$BANNER"$'Cannot write output file -\n'
  closed_pipe 1 "$refmill" "$medium" -
  expect_status 1
  expect_stderr "$BANNER"$'Cannot write output file -\n'
  closed_pipe 1 "$refmill" in.ccod out.bib
  expect_status 1
  expect_stderr ""
  compare out.bib "$data/records.bib" out.bib
  closed_pipe 2 "$refmill" in.ccod -
  expect_status 1
  compare "standard output" "$data/records.bib" "$out"
  closed_pipe 12 "$refmill" in.ccod -
  expect_status 1
else
  skip "no python3"
fi
end

# Show that a channel closed before refmill starts fails as a closed pipe
# does and lends its number to no file: with standard input and output
# closed, warnings of more than a buffer stay out of the output file, which
# is as without the closing, and the status is 1 (the report is lost); with
# standard output closed and "-" as the output, "Cannot write output file -".
begin_exports "closed standard descriptors"
awk 'BEGIN {
  printf "CCoD search export\r\n\r\n"
  for (i = 0; i < 8000; i++) {
    printf " Author    A Bee\r\n Title     T%d\r\n\r\n\tAuthor    X\r\n\r\n", i
  }
}' >flood.ccod
"$refmill" -w flood.ccod expected.bib </dev/null >/dev/null 2>&1
"$refmill" -w flood.ccod out.bib <&- >&- 2>"$err"
status=$?
expect_status 1
expect_stderr ""
compare out.bib expected.bib out.bib
"$refmill" in.ccod - </dev/null >&- 2>"$err"
status=$?
expect_status 1
expect_stderr "$BANNER"$'Cannot write output file -\n'
end

# Show that under a file-size limit the output that grows past it is a
# failing write: "Cannot write output file NAME", status 1, and the file
# cut at the limit.
begin_exports "file-size limit"
(ulimit -f 100 && exec "$refmill" "$medium" out.bib) </dev/null >"$out" 2>"$err"
status=$?
expect_status 1
expect_stdout "$BANNER"$'Cannot write output file out.bib\n'
expect_stderr ""
size=$(wc -c <out.bib)
[ "$size" -le 102400 ] || fault "out.bib holds $size bytes, more than the limit"
(ulimit -f 100 && exec "$refmill" "$medium" -) </dev/null >out.bib 2>"$err"
status=$?
expect_status 1
expect_stderr "$BANNER"$'Cannot write output file -\n'
end

# --- --help and --version ---------------------------------------------------

# Show that --version writes the banner alone, with status 0, and that
# anywhere else --help and --version end the options as "--" does (the help
# text itself: help_test.sh).
begin_exports "--help and --version"
run --version
expect_status 0
expect_stdout "$BANNER"
expect_stderr ""
for option in --help --version; do
  run "$option" in.ccod out.bib
  expect_status 0
  expect_stdout "$BANNER$DONE_B"
  compare out.bib "$data/records.bib" out.bib
done
run --helpx
expect_status 1
expect_stdout "$BANNER"$'Input file not given.\n'
run -- --help
expect_status 1
expect_stdout "$BANNER"$'Cannot open input file --help\n'
end

# --- Refused output names ---------------------------------------------------

# Show that an output name that begins with "-" is refused before anything
# is opened, even a missing input, and before a surplus argument counts.
begin_exports "option as the output name"
for words in "in.ccod -P" "missing.ccod -P" "in.ccod -P extra" "- -P"; do
  read -ra args <<<"$words"
  run "${args[@]}"
  expect_status 1
  expect_stdout "$BANNER"$'Options go before the file names: -P\n'
done
run in.ccod -o
expect_status 1
expect_stdout "$BANNER"$'Options go before the file names: -o\n'
expect_files in.ccod b.ccod
end

# Show that an existing export is not overwritten, whether a second export
# was meant or the names were swapped, and stays byte for byte as it was.
begin_exports "export as the output file"
run in.ccod b.ccod
expect_status 1
expect_stdout "$BANNER"$'Output file b.ccod holds an export; it is not overwritten.\n'
run in.ccod refs.bib
expect_status 0
run refs.bib in.ccod
expect_status 1
expect_stdout "$BANNER"$'Input file refs.bib is not a CCoD export: no tagged line in its first 64 KB.\n'
ln -s b.ccod link.ccod
run - link.ccod
expect_status 1
expect_stdout "$BANNER"$'Output file link.ccod holds an export; it is not overwritten.\n'
expect_exports
compare refs.bib "$data/records.bib" refs.bib
end

# Show which files count as exports: a line with one of the eight tags in
# columns 2 to 10 and a space in column 11, within the first 4 KB (label |
# bytes of the output file, printf %b escapes | kept or overwritten).
begin_exports "what counts as an export"
fill=$(head -c 4083 /dev/zero | tr '\0' x)
while IFS='|' read -r label bytes outcome; do
  printf '%b' "${bytes//FILL/$fill}" >target
  cp target before
  run in.ccod target
  if [ "$outcome" = kept ]; then
    [ "$status" = 1 ] || fault "$label: status $status, expected 1"
    compare "$label: target" before target
  else
    [ "$status" = 0 ] || fault "$label: status $status, expected 0"
    compare "$label: target" "$data/records.bib" target
  fi
done <<'EOF'
Author| Author    A B\r\n|kept
Title| Title     T\r\n|kept
Source| Source    J 1:2 (1999)\r\n|kept
Page(s)| Page(s)   1-2\r\n|kept
Document| Document  Article\r\n|kept
KeyWords+| KeyWords+ K\r\n|kept
Abstract| Abstract  A\r\n|kept
Address| Address   A\r\n|kept
after other lines, LF line ends|CCoD export\n\n Title     T\n|kept
after a byte-order mark|\357\273\277 Author    A B\r\n|kept
columns 1 to 11 the last of 4 KB|FILL\r\n Author    A B\r\n|kept
column 11 beyond 4 KB|xFILL\r\n Author    A B\r\n|overwritten
an unknown tag| Authors   A B\r\n|overwritten
no space in column 11| Author   xA B\r\n|overwritten
a line ending before column 11| Author\r\n|overwritten
the tag from column 1|Author     A B\r\n|overwritten
a BibTeX entry|\r\n@ARTICLE{,\r\n  author={A. B}\r\n}|overwritten
EOF
mkfifo fifo || exit 2
cat fifo >from_fifo &
run in.ccod fifo
wait
expect_status 0
compare "text through the FIFO" "$data/records.bib" from_fifo
run in.ccod /dev/null
expect_status 0
end

# Show the order of the checks: the output name that begins with "-", the
# input's open, the surplus argument, the same file, the export.
begin_exports "order of the checks"
expect_fatal_messages <<'EOF'
missing.ccod -P extra|Options go before the file names: -P
missing.ccod b.ccod extra|Cannot open input file missing.ccod
in.ccod b.ccod extra|Too much parameters.
in.ccod in.ccod|Input and output file are the same.
in.ccod b.ccod|Output file b.ccod holds an export; it is not overwritten.
EOF
expect_exports
expect_files in.ccod b.ccod
end

# --- On a terminal ------------------------------------------------------------

# Show that the console, and standard output as "-" on a terminal, get one
# line end after text that stops inside a line (a BibTeX entry's brace), so
# that the count begins on a line of its own, and none after empty text or
# text that ends with a line end (Phys. Rev. items).
begin_exports "line end on the terminal"
if [ -n "$pty_tool" ]; then
  : >empty.ccod
  { cat "$data/records.bib"; crlf $'\n'; } >"$work/console.bib"
  while IFS='|' read -r words text done_text; do
    read -ra args <<<"$words"
    on_terminal "$work/tty" - "${args[@]}"
    expect_status 0
    { crlf "$BANNER"; [ -z "$text" ] || cat "$text"; crlf "${!done_text}"; } \
      >"$work/expected"
    compare "terminal after $words" "$work/expected" "$work/tty"
  done <<EOF
in.ccod -|$work/console.bib|DONE_B
in.ccod|$work/console.bib|DONE_B
-P in.ccod -|$data/records.tex|DONE_P
-P in.ccod|$data/records.tex|DONE_P
empty.ccod -||DONE_EMPTY
empty.ccod||DONE_EMPTY
EOF
else
  skip "neither python3 pty nor script"
fi
end

# Show that "-" on both sides may be one terminal: the export is typed in,
# ended with Ctrl-D, and the entries come back on the terminal. The look at
# the input reads it only to its first tagged line, so a refusal after it
# waits for nothing more.
begin_exports "- - on a terminal"
if [ "$pty_tool" = python3 ]; then
  typed=in.ccod on_terminal "$work/tty" - - -
  expect_status 0
  { crlf "$BANNER"; cat "$data/records.bib"; crlf $'\n'"$DONE_B"; } >"$work/expected"
  compare "terminal" "$work/expected" "$work/tty"
  typed=in.ccod on_terminal "$work/tty" - - b.ccod
  expect_status 1
  expect_text "$work/tty" "$BANNER"$'Output file b.ccod holds an export; it is not overwritten.\n'
  expect_exports
else
  skip "no python3 pty"
fi
end

report_cases
