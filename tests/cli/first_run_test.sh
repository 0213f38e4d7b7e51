#!/usr/bin/env bash
# End-to-end tests of what a new user meets first: the refusals of a command
# line or an input that would give a run other than the one asked for
# (unknown options, an input that is no export, CR line ends only, messages
# that would go into the input), each with status 1 and the output file
# untouched; -M without an output name writing standard output; and the
# usage text of no arguments and -? unchanged under -M.
#
# Usage: first_run_test.sh REFMILL DATA_DIR EXAMPLES_DIR
# Prints one line per case, every failure with the expected and the actual
# bytes, and "N passed, N failed, N skipped"; exits 1 when a case failed.
set -u
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh" || exit 2
take_arguments "$@"

UNKNOWN='; refmill --help lists the options'
NOT_EXPORT=' is not a CCoD export: no tagged line in its first 64 KB.'
CR_ONLY=' has CR line ends only: convert them to CR LF or LF.'
OLD=$'an older refs.bib\n'

# A case opens with begin_output NAME: its directory holds in.ccod and
# out.bib, an existing output file that a refusal must leave as it is, and
# the inputs of the table below.
begin_output() {
  begin "$1"
  crlf "$OLD" >out.bib
  printf '@article{k,\r\n  title={T}\r\n}\r\n' >refs.bib
  printf 'TY  - JOUR\r\nAU  - Moran, K. L.\r\nER  - \r\n' >refs.ris
  printf 'Notes on the\r\n  diffuse scattering paper.\r\n' >notes.txt
  tr -d '\n' <in.ccod >mac.ccod
  tail -n +4 in.ccod | tr -d '\n' >mac_records.ccod
  # The column 11 of the first tagged line is the last byte of the first
  # 64 KB of text, or the one after it.
  { head -c 65524 /dev/zero | tr '\0' x; printf '\n Title     T\n'; } >edge.ccod
  { head -c 65525 /dev/zero | tr '\0' x; printf '\n Title     T\n'; } >late.ccod
  printf '\032 no export after the end\r\n' >ctrl_z.ccod
  printf ' \t\r\n\r\n\v\f' >white.ccod
  : >empty.ccod
  head -n 3 in.ccod >header.ccod
  tr -d '\r' <in.ccod >lf.ccod
}

expect_stderr() {
  crlf "$1" >"$work/expected"
  compare "standard error" "$work/expected" "$err"
}

# The same for a run under -M, whose messages end their lines with LF.
expect_lf() {
  printf '%s' "$2" >"$work/expected"
  compare "standard $1" "$work/expected" "$([ "$1" = output ] && echo "$out" || echo "$err")"
}

# expect_untouched: out.bib is as it was, and no file was made.
expect_untouched() {
  expect_text out.bib "$OLD"
  expect_files in.ccod out.bib refs.bib refs.ris notes.txt mac.ccod \
    mac_records.ccod edge.ccod \
    late.ccod ctrl_z.ccod white.ccod empty.ccod header.ccod lf.ccod
}

end() { count_case; }

# --- Refusals ---------------------------------------------------------------

# Show that each refusal ends with status 1 and its message on the message
# channel after the banner and the scanner's own line (when there is one),
# and that out.bib is untouched (words | stdin | message, where $P is the
# scanner's prefix, "REFMILL:", and \n parts lines).
begin_output "refusals"
while IFS='|' read -r words stdin message; do
  read -ra args <<<"$words"
  "$refmill" "${args[@]}" <"${stdin:-/dev/null}" >"$out" 2>"$err"
  status=$?
  [ "$status" = 1 ] || fault "$words: status $status, expected 1"
  message=${message//\$P/$refmill:}
  if [[ $words == *M* ]]; then
    expect_lf output "$BANNER${message//\\n/$'\n'}"$'\n'
  else
    expect_stdout "$BANNER${message//\\n/$'\n'}"$'\n'
  fi
  expect_untouched
done <<EOF
--modern in.ccod out.bib||refmill: unknown option --modern$UNKNOWN
-P --x in.ccod out.bib||refmill: unknown option --x$UNKNOWN
--modern missing.ccod out.bib||refmill: unknown option --modern$UNKNOWN
--modern||Input file not given.
--modern in.ccod -P||Options go before the file names: -P
-m -M in.ccod out.bib||\$P illegal option -- m\nrefmill: unknown option -m$UNKNOWN
-kM -x -y in.ccod out.bib||\$P illegal option -- x\n\$P illegal option -- y\nrefmill: unknown option -x$UNKNOWN
refs.bib out.bib||Input file refs.bib$NOT_EXPORT
-M refs.ris out.bib||Input file refs.ris$NOT_EXPORT
notes.txt out.bib extra||Input file notes.txt$NOT_EXPORT
late.ccod out.bib||Input file late.ccod$NOT_EXPORT
- out.bib|refs.bib|Input file -$NOT_EXPORT
mac.ccod out.bib||Input file mac.ccod$CR_ONLY
mac_records.ccod out.bib||Input file mac_records.ccod$CR_ONLY
-M - out.bib|mac.ccod|Input file -$CR_ONLY
EOF
end

# Show that without -M an unknown letter costs its line and the run goes
# on; that -? gives the usage text wherever it stands, also under -M and
# after a rejected letter; and that -f lacking its argument is refused under
# -M (on standard error: -M names no output).
begin_output "unknown letters without -M, and -?"
usage=$("$refmill" </dev/null | tr -d '\r' | tail -n +2)
run -m in.ccod out.bib
expect_status 0
expect_stdout "$BANNER$refmill: illegal option -- m"$'\n'"$DONE_B"
compare out.bib "$data/records.bib" out.bib
crlf "$OLD" >out.bib
run -x -M -? in.ccod out.bib
expect_status 1
expect_lf output "$BANNER$refmill: illegal option -- x"$'\n'"$usage"$'\n'
run -M -?
expect_status 1
expect_stdout ""
expect_lf error "$BANNER$usage"$'\n'
run -M -f
expect_status 1
expect_stdout ""
expect_lf error "$BANNER$refmill: option -f requires an argument"$'\n'"refmill: unknown option -f$UNKNOWN"$'\n'
expect_untouched
end

# Show which inputs pass the look: a tagged line that ends within the first
# 64 KB, a Ctrl-Z that ends the text before anything, white space only, an
# empty input, the export's header alone, LF line ends; each converts as it
# did, from a file and from a pipe alike.
begin_output "inputs that pass the look"
for name in edge ctrl_z white empty header lf; do
  "$refmill" "$name.ccod" file.bib </dev/null >"$out" 2>"$err"
  status=$?
  [ "$status" = 0 ] || fault "$name.ccod: status $status"
  "$refmill" - piped.bib <"$name.ccod" >/dev/null 2>&1
  compare "$name.ccod through a pipe" file.bib piped.bib
done
compare "lf.ccod converted" "$data/records.bib" file.bib
end

# Show that the look at standard input takes nothing from the conversion:
# a pipe of 3 MB and a pipe that brings a byte at a time give what the file
# gives; and that it stops at the first tagged line, so that a refusal does
# not wait for the end of a pipe that is still open.
begin_output "the look at standard input"
"$refmill" -M "$examples/medium.ccod" file.bib >/dev/null 2>&1
# shellcheck disable=SC2002  # a pipe, not a file, is the point
cat "$examples/medium.ccod" | "$refmill" -M - piped.bib >/dev/null 2>&1
compare "medium through a pipe" file.bib piped.bib
perl -e '$| = 1; while (read(STDIN, $c, 1)) {
  print $c; select(undef, undef, undef, 0.0005) }' <in.ccod |
  "$refmill" - slow.bib >/dev/null 2>&1
compare "a byte at a time" "$data/records.bib" slow.bib
# The test holds the FIFO open for writing, so that its end never comes.
mkfifo fifo || exit 2
exec 3<>fifo
cat in.ccod >&3
timeout 20 "$refmill" - in.ccod <fifo >"$out" 2>"$err" 3>&-
status=$?
exec 3>&-
expect_status 1
expect_stdout "$BANNER"$'Output file in.ccod holds an export; it is not overwritten.\n'
end

# Show that messages that would go into the input file are refused before
# the banner, on the other channel (in silence when it is the input too),
# the input and the output untouched.
begin_output "messages into the input file"
cp in.ccod before.ccod
"$refmill" -M in.ccod out.bib >>in.ccod 2>"$err"
status=$?
expect_status 1
expect_stderr $'Messages would go into the input file in.ccod; nothing done.\n'
"$refmill" - - <in.ccod >"$out" 2>>in.ccod
status=$?
expect_status 1
expect_stdout $'Messages would go into the input file -; nothing done.\n'
"$refmill" in.ccod out.bib >>in.ccod 2>&1
status=$?
expect_status 1
compare in.ccod before.ccod in.ccod
expect_text out.bib "$OLD"
end

# --- -M without an output name -----------------------------------------------

# Show that -M without an output name writes the converted text to standard
# output, the same bytes as into a file, with the banner, the warnings and
# the count on standard error; and that standard output that is the input
# file is refused as the same file.
begin_output "-M writes standard output"
for mode in -B -P; do
  "$refmill" -M "$mode" in.ccod file.out </dev/null >file.msg 2>&1
  "$refmill" -M "$mode" in.ccod </dev/null >"$out" 2>"$err"
  status=$?
  expect_status 0
  compare "standard output of -M $mode" file.out "$out"
  compare "standard error of -M $mode" file.msg "$err"
done
cp in.ccod before.ccod
"$refmill" -M in.ccod >>in.ccod 2>"$err"
status=$?
expect_status 1
expect_lf error "$BANNER"$'Input and output file are the same.\n'
compare in.ccod before.ccod in.ccod
end

# --- The README and --help ---------------------------------------------------

readme=$(dirname "$examples")/README.md
[ -f "$readme" ] || { echo "no README.md beside $examples" >&2; exit 2; }
# The commands run as a user types them, refmill found on the PATH.
mkdir "$work/bin" && ln -s "$refmill" "$work/bin/refmill" || exit 2

# fenced_block INFO: the lines of the README's first block fenced as INFO.
fenced_block() {
  awk -v open='```'"$1" '$0 == open { inside = 1; next }
    inside && /^```/ { exit } inside' "$readme"
}

# The commands of the README's "Use" section and of --help's examples,
# without their comments.
readme_commands() {
  awk '/^## Use/ { use = 1 } use && /^```sh/ { inside = 1; next }
    inside && /^```/ { exit } inside' "$readme" | sed 's/  *#.*//'
}
help_examples() {
  "$refmill" --help | tr -d '\r' |
    awk '/^Examples:/ { inside = 1; next } inside && /^$/ { exit }
      inside' | sed 's/^  //; s/   *[^ ].*//'
}

# What a command of the table must give, checked in its directory; the
# number of records that -M converts from the sample is $converted.
converted=$(tr -d '\r' <"$examples/sample.ccod" | grep -c '^ Author ')
entries() {
  local count
  count=$(tr -d '\r' <"$1" | grep -c '^@\(article\|misc\){[a-z0-9]*,$')
  [ "$count" = "$converted" ] ||
    fault "$1: $count entries with a key, expected $converted"
}
bibtex_file() {
  entries "$1"
  refmill -M export.ccod expected.bib >/dev/null 2>&1
  compare "$1" expected.bib "$1"
}
physrev_file() {
  local count
  count=$(grep -c '^\\bibitem{[a-z0-9]*} {' "$1")
  [ "$count" = "$converted" ] ||
    fault "$1: $count \\bibitem lines, expected $converted"
}
utf8_file() {
  entries "$1"
  iconv -f UTF-8 -t UTF-32 "$1" >/dev/null 2>&1 || fault "$1 is not UTF-8"
  grep -q 'Sundström' "$1" || fault "$1: no Sundström in UTF-8"
  if grep -q '{\\"o}' "$1"; then fault "$1: a letter as a LaTeX command"; fi
}
journal_file() {
  entries "$1"
  grep -q '^  journal={Political Communication},' "$1" ||
    fault "$1: the journal of the table not written"
}

# Show that every command of the README's "Use" section and of --help's
# examples is in this table, and that each runs with status 0 on the sample
# export and gives what the text says (command | check FILE). Until -j is
# known, its command is reported and not run.
begin "the commands of the README and of --help"
table='refmill -M export.ccod refs.bib|bibtex_file refs.bib
refmill -M export.ccod > refs.bib|bibtex_file refs.bib
refmill -M -P export.ccod items.tex|physrev_file items.tex
refmill -M -u export.ccod refs.bib|utf8_file refs.bib
refmill -M -u export.ccod > refs.bib|utf8_file refs.bib
refmill -M -j journals.txt export.ccod refs.bib|journal_file refs.bib'
{ readme_commands; help_examples; } | sort -u >"$work/commands"
cut -d '|' -f 1 <<<"$table" | sort -u >"$work/table"
diff "$work/table" "$work/commands" >"$work/diff" ||
  fault "commands not in the table (>) or not in the texts (<): $(cat "$work/diff")"
while IFS='|' read -r command check; do
  rm -rf use && mkdir use && cd use || exit 2
  cp "$examples/sample.ccod" export.ccod
  echo 'POLIT COMMUN = Political Communication' >journals.txt
  PATH=$work/bin:$PATH bash -c "$command" </dev/null >"$out" 2>"$err"
  status=$?
  if [ "$status" != 0 ] && grep -q 'unknown option -j' "$out" "$err"; then
    echo "  not yet known: $command"
  else
    [ "$status" = 0 ] || fault "$command: status $status: $(head -c 300 "$err")"
    PATH=$work/bin:$PATH $check
  fi
  cd .. || exit 2
done <<<"$table"
end

# Show that the README's picture is what -M makes of its record: the entry,
# after the line end that opens every entry, with no line end after "}".
begin "the README's picture"
{ fenced_block ccod; echo; } | sed 's/$/\r/' >picture.ccod
{ echo; fenced_block bibtex; } | head -c -1 >expected.bib
[ "$(wc -l <picture.ccod)" -gt 1 ] || fault "no ccod block in the README"
run -M picture.ccod -
expect_status 0
compare "the entry of the picture" expected.bib "$out"
expect_lf error "$BANNER"$'Items proceeded: 1\n'
end

# Show that --help is refmill's own: status 0, nothing on standard error,
# no banner, CR LF line ends, lines within 79 columns; and that it and the
# README's table of options name the same options.
begin "--help"
run --help
expect_status 0
expect_stderr ""
tr -d '\r' <"$out" >help.txt
first='refmill converts a CCoD export into BibTeX entries or Phys. Rev. items.'
[ "$(head -n 1 help.txt)" = "$first" ] || fault "first line: $(head -n 1 help.txt)"
[ "$(grep -c $'\r$' "$out")" = "$(wc -l <help.txt)" ] || fault "a line end without CR"
awk 'length > 79 { print "line " NR " has " length " columns" }' help.txt >long.txt
[ -s long.txt ] && fault "$(cat long.txt)"
grep -o '^  -[^ ]*\|, -[a-z]\|;  --[a-z]*' help.txt | sed 's/^[ ,;]*//' |
  sort -u >from_help
sed -n 's/^| `\(-[^` ]*\)[^|]*|.*/\1/p' "$readme" | sort -u >from_readme
grep -q '^| `-f NAME`, `-o NAME`' "$readme" && echo -o >>from_readme
grep -q '`--version`' "$readme" && echo --version >>from_readme
sort -u -o from_readme from_readme
compare "options of --help and of the README" from_help from_readme
end

report_cases
