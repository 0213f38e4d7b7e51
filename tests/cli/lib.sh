# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154  # status is the caller's, the rest its too
# Helpers of the end-to-end scripts in tests/cli, which run the built
# refmill and compare what it leaves byte for byte. Sourced by the scripts,
# which run under "set -u" and are called as "SCRIPT REFMILL DATA_DIR
# EXAMPLES_DIR".
#
# take_arguments sets refmill, data (DATA_DIR/cli) and examples and makes
# $work, removed when the script ends. A case runs from begin to the
# script's own end(), which calls count_case.

absolute() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s' "$PWD/$1" ;; esac; }

# take_arguments "$@"
take_arguments() {
  if [ $# -ne 3 ]; then
    echo "usage: $0 REFMILL DATA_DIR EXAMPLES_DIR" >&2
    exit 2
  fi
  # shellcheck disable=SC2034  # the calling script's
  refmill=$(absolute "$1") data=$(absolute "$2")/cli examples=$(absolute "$3")
  work=$(mktemp -d) || exit 2
  trap 'cd / && rm -rf "$work"' EXIT
}

passed=0 failed=0 skipped=0 number=0

# What runs print, written with plain line feeds (see crlf). records.ccod
# holds three records, the second with a malformed line.
BANNER=$'refmill 1.0 (converter of CCoD exports to BibTeX and LaTeX, 2026)\n'
HINT='Now use your favourite editor or awk skript to find the string
"@ARTICLE{" after which you write the label of each article.
'
DONE_B="Items proceeded: 2"$'\n'"$HINT"
DONE_P=$'Items proceeded: 2\n'

# Opens a case: a fresh directory holding in.ccod (a copy of records.ccod)
# becomes the working directory; $out and $err are the case's files for
# standard output and standard error, $err empty.
begin() {
  case_name=$1 case_failed=0 case_skipped= run_modern=
  number=$((number + 1))
  dir=$work/$number
  out=$work/$number.stdout err=$work/$number.stderr
  mkdir "$dir" && cd "$dir" && cp "$data/records.ccod" in.ccod || exit 2
  : >"$err"
}

# Expected text is written with plain line feeds; crlf turns each into CR LF.
crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }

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

# expect_stdout TEXT: standard output ($out) is TEXT with CR LF line ends,
# LF after a run() under -M.
expect_stdout() {
  if [ -n "$run_modern" ]; then
    printf '%s' "$1" >"$work/expected"
  else
    crlf "$1" >"$work/expected"
  fi
  compare "standard output" "$work/expected" "$out"
}

# expect_text FILE TEXT: FILE holds TEXT with CR LF line ends.
expect_text() {
  crlf "$2" >"$work/expected"
  compare "file $1" "$work/expected" "$1"
}

expect_status() {
  [ "$status" = "$1" ] || fault "exit status: expected $1, actual $status"
}

# expect_files NAME...: the working directory holds exactly these names.
expect_files() {
  local actual wanted
  actual=$(ls -A | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$actual" = "$wanted" ] || fault "files: expected [$wanted], actual [$actual]"
}

skip() { case_skipped=$1; }

# run ARG...: refmill with standard input from /dev/null, standard output to
# $out and standard error to $err; status in $status.
run() {
  local word
  run_modern=
  for word in "$@"; do
    [[ $word == -[!-]* && $word == *M* ]] && run_modern=1
  done
  "$refmill" "$@" </dev/null >"$out" 2>"$err"
  status=$?
}

# expect_fatal_messages: for each line "WORDS|MESSAGE" of standard input,
# refmill run on the WORDS (split at spaces) ends with status 1, the banner
# and MESSAGE with a line end on standard output.
expect_fatal_messages() {
  local words message args
  while IFS='|' read -r words message; do
    read -ra args <<<"$words"
    run "${args[@]}"
    expect_status 1
    expect_stdout "$BANNER$message"$'\n'
  done
}

# Counts the case that ends, as skipped, failed or passed.
count_case() {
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

# A pseudo-terminal of the test's own that becomes refmill's controlling
# terminal, raw so that bytes pass unchanged. Only python3 can also type
# into it.
if python3 -c 'import pty, select, termios, tty' 2>/dev/null; then
  pty_tool=python3
elif script -q -e -c true /dev/null </dev/null >/dev/null 2>&1; then
  pty_tool=script
else
  pty_tool=
fi

# on_terminal TTY STDOUT ARG...: runs refmill on the pseudo-terminal, which
# is also its standard input and error; TTY receives what reached the
# terminal. Standard output goes to the file STDOUT, or to the terminal when
# STDOUT is "-". With python3, when $typed names a file, its bytes are typed
# in and then Ctrl-D, which ends the input (the terminal reads lines, but
# does not echo and changes no byte), and a run that takes longer than a
# minute is ended (status 124).
on_terminal() {
  local tty=$1 stdout=$2
  shift 2
  if [ "$pty_tool" = python3 ]; then
    python3 - "$tty" "$stdout" "${typed-}" "$refmill" "$@" <<'EOF'
import os, pty, select, signal, sys, termios, time, tty
tty_path, stdout_path, typed_path, argv = sys.argv[1:4] + [sys.argv[4:]]
ready_read, ready_write = os.pipe()  # closed on exec: refmill has begun
pid, master = pty.fork()
if pid == 0:
    tty.setraw(0)
    mode = termios.tcgetattr(0)
    mode[3] |= termios.ICANON  # lines, and Ctrl-D as the end of the input
    termios.tcsetattr(0, termios.TCSANOW, mode)
    if stdout_path != "-":
        os.dup2(os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
    os.execv(argv[0], argv)
os.close(ready_write)
os.read(ready_read, 1)
if typed_path:
    with open(typed_path, "rb") as f:
        os.write(master, f.read() + b"\x04")
seen, status, deadline = b"", None, time.monotonic() + 60
while True:
    if status is None and time.monotonic() > deadline:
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
sys.exit(code if status is None else status)
EOF
  else
    local command redirect=
    printf -v command '%q ' "$refmill" "$@"
    [ "$stdout" = - ] || printf -v redirect '>%q' "$stdout"
    script -q -e -c "stty raw -echo; exec $command$redirect" /dev/null \
      </dev/null >"$tty"
  fi
  status=$?
}

# Prints the counts; fails when a case failed.
report_cases() {
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" = 0 ]
}
