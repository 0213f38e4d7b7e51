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

if [ $# -ne 3 ]; then
  echo "usage: $0 REFMILL DATA_DIR EXAMPLES_DIR" >&2
  exit 2
fi
absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }
refmill=$(absolute "$1")
data=$(absolute "$2")/cli
medium=$(absolute "$3")/medium.ccod

work=$(mktemp -d) || exit 2
trap 'cd / && rm -rf "$work"' EXIT

# Expected messages, written with plain line feeds; expect_text turns every
# line end into CR LF. records.ccod holds three records, one of them with a
# malformed line.
BANNER=$'refmill 1.0 (converter of CCoD exports to BibTeX and LaTeX, 2026)\n'
HINT='Now use your favourite editor or awk skript to find the string
"@ARTICLE{" after which you write the label of each article.
'
DONE_B="Items proceeded: 2"$'\n'"$HINT"
DONE_P=$'Items proceeded: 2\n'
DONE_EMPTY="Items proceeded: 0"$'\n'"$HINT"
SAME=$'Input and output file are the same.\n'

passed=0 failed=0 skipped=0 number=0

crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }

# Opens a case: a fresh directory holding in.ccod (a copy of records.ccod)
# and b.ccod (another export) becomes the working directory.
begin() {
  case_name=$1 case_failed=0 case_skipped=
  number=$((number + 1))
  dir=$work/$number
  out=$work/$number.stdout err=$work/$number.stderr
  mkdir "$dir" && cd "$dir" || exit 2
  cp "$data/records.ccod" in.ccod && cp "$data/records.ccod" b.ccod || exit 2
  : >"$out"
  : >"$err"
}

fault() {
  [ "$case_failed" = 1 ] || echo "FAIL: $case_name"
  case_failed=1
  echo "  $1"
}

# Prints at most 40 lines of od -c of a file, indented.
show() { od -c -- "$1" | sed -n '1,40s/^/    /p'; }

# compare WHAT EXPECTED_FILE ACTUAL_FILE
compare() {
  cmp -s -- "$2" "$3" && return
  fault "$1 differs"
  echo "   expected:"; show "$2"
  if [ -e "$3" ]; then echo "   actual:"; show "$3"; else echo "   actual: no file"; fi
}

# expect_text FILE TEXT: FILE holds TEXT with CR LF line ends.
expect_text() {
  crlf "$2" >"$work/expected"
  compare "$1" "$work/expected" "$1"
}

expect_stdout() { expect_text "$out" "$1"; }
expect_stderr() { expect_text "$err" "$1"; }

expect_status() {
  [ "$status" = "$1" ] || fault "exit status: expected $1, actual $status"
}

# expect_files NAME...: the case directory holds exactly these names.
expect_files() {
  local actual wanted
  actual=$(ls -A | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$actual" = "$wanted" ] || fault "files: expected [$wanted], actual [$actual]"
}

# expect_exports: both exports of the case are as they were.
expect_exports() {
  compare "in.ccod" "$data/records.ccod" in.ccod
  compare "b.ccod" "$data/records.ccod" b.ccod
}

skip() { case_skipped=$1; }

end() {
  if [ -n "$case_skipped" ]; then
    echo "SKIP: $case_name ($case_skipped)"
    skipped=$((skipped + 1))
  elif [ "$case_failed" = 1 ]; then
    failed=$((failed + 1))
  else
    echo "ok: $case_name"
    passed=$((passed + 1))
  fi
}

# run ARG...: refmill with standard input from /dev/null, standard output to
# $out and standard error to $err; status in $status.
run() {
  "$refmill" "$@" </dev/null >"$out" 2>"$err"
  status=$?
}

have_python=
python3 -c 'import os, pty, select, subprocess, tty' 2>/dev/null && have_python=1

# closed_pipe CHANNELS ARG...: refmill with the channels that CHANNELS names
# (1, 2 or 12) on a pipe whose reading end is closed before refmill starts,
# the others to $out and $err. SIGPIPE is back at its default in refmill, so
# that a write it does not handle ends the process (status 141).
closed_pipe() {
  python3 - "$@" </dev/null >"$out" 2>"$err" <<'EOF'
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

# on_terminal TTY INPUT ARG...: refmill on a pseudo-terminal of its own, its
# controlling terminal and its standard input, output and error. The
# terminal passes bytes unchanged and does not echo; when INPUT names a
# file, its bytes are typed and then Ctrl-D, which ends the input. TTY
# receives what reached the terminal. A run that takes longer than a minute
# is ended (status 124).
on_terminal() {
  local tty=$1 input=$2
  shift 2
  python3 - "$tty" "$input" "$refmill" "$@" </dev/null <<'EOF'
import os, pty, select, signal, sys, termios, time, tty
tty_path, input_path, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
ready_read, ready_write = os.pipe()  # closed on exec: refmill has begun
pid, master = pty.fork()
if pid == 0:
    tty.setraw(0)
    mode = termios.tcgetattr(0)
    mode[3] |= termios.ICANON  # lines and Ctrl-D as the end of the input
    termios.tcsetattr(0, termios.TCSANOW, mode)
    os.execv(argv[0], argv)
os.close(ready_write)
os.read(ready_read, 1)
if input_path:
    with open(input_path, "rb") as f:
        os.write(master, f.read() + b"\x04")
seen, status, deadline = b"", None, time.monotonic() + 60
while True:
    if time.monotonic() > deadline:
        os.kill(pid, signal.SIGKILL)
        status = 124
    if not select.select([master], [], [], 1)[0]:
        continue
    try:
        chunk = os.read(master, 65536)
    except OSError:  # the terminal has hung up: refmill has ended
        break
    if not chunk:
        break
    seen += chunk
with open(tty_path, "wb") as f:
    f.write(seen)
code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
sys.exit(status if status is not None else code)
EOF
  status=$?
}

# --- Standard input --------------------------------------------------------

# Show that "-" as the input file reads standard input, a pipe, as DOS text
# (the CR LF of records.ccod dropped, a Ctrl-Z ending the input), and that
# the messages stay on standard output.
begin "- reads a pipe"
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
begin "byte-order mark"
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
begin "a file named -"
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
begin "- writes standard output"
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
begin "messages of a run on standard output"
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
begin "same file through -"
cp "$data/records.bib" out.bib
"$refmill" - - <in.ccod >>in.ccod 2>"$err"
status=$?
expect_status 1
expect_stderr "$BANNER$SAME"
"$refmill" - out.bib <out.bib >"$out" 2>"$err"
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
begin "/dev/full as standard output"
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
begin "closed pipes"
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

# Show that under a file-size limit the output that grows past it is a
# failing write: "Cannot write output file NAME", status 1, and the file
# cut at the limit.
begin "file-size limit"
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

# Show that --help as the only argument writes what -? writes, with status
# 0; that --version writes the banner alone, with status 0; and that
# anywhere else each ends the options like any element that begins with --.
begin "--help and --version"
run -?
expect_status 1
cp "$out" usage.txt
run --help
expect_status 0
compare "standard output of --help" usage.txt "$out"
expect_stderr ""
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
begin "option as the output name"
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
begin "export as the output file"
run in.ccod b.ccod
expect_status 1
expect_stdout "$BANNER"$'Output file b.ccod holds an export; it is not overwritten.\n'
run in.ccod refs.bib
expect_status 0
run refs.bib in.ccod
expect_status 1
expect_stdout "$BANNER"$'Output file in.ccod holds an export; it is not overwritten.\n'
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
begin "what counts as an export"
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
begin "order of the checks"
while IFS='|' read -r words message; do
  read -ra args <<<"$words"
  run "${args[@]}"
  expect_status 1
  expect_stdout "$BANNER$message"$'\n'
done <<'EOF'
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
begin "line end on the terminal"
if [ -n "$have_python" ]; then
  : >empty.ccod
  { cat "$data/records.bib"; crlf $'\n'; } >"$work/console.bib"
  while IFS='|' read -r words text done_text; do
    read -ra args <<<"$words"
    on_terminal "$work/tty" "" "${args[@]}"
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
  skip "no python3"
fi
end

# Show that "-" on both sides may be one terminal: the export is typed in,
# ended with Ctrl-D, and the entries come back on the terminal. The checks
# before the conversion read nothing of it, so a refusal does not wait.
begin "- - on a terminal"
if [ -n "$have_python" ]; then
  on_terminal "$work/tty" in.ccod - -
  expect_status 0
  { crlf "$BANNER"; cat "$data/records.bib"; crlf $'\n'"$DONE_B"; } >"$work/expected"
  compare "terminal" "$work/expected" "$work/tty"
  on_terminal "$work/tty" "" - b.ccod
  expect_status 1
  expect_text "$work/tty" "$BANNER"$'Output file b.ccod holds an export; it is not overwritten.\n'
  expect_exports
else
  skip "no python3"
fi
end

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ]
