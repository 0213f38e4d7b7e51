#!/usr/bin/env bash
# Citation keys (-K) through the binary: the key in each entry and item,
# nothing else changed, the same keys under every option, unique keys, and
# keys that stay when other records leave the export.
# Usage: keys_test.sh REFMILL TEST_DATA_DIR EXAMPLES_DIR
set -u
refmill=$1 data=$2 examples=$3
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C
passed=0 failed=0

pass() { passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# convert OUTPUT OPTION... INPUT: stops the test when the run fails.
convert() {
  local out=$1
  shift
  if ! "$refmill" "$@" "$out" >"$out.stdout"; then
    echo "FAIL refmill $* $out ended with status $?"
    exit 1
  fi
}

# keys_of FILE: the keys of a BibTeX output, or of a Phys. Rev. one, one a
# line in the order of the entries.
keys_of() {
  tr -d '\r' <"$1" | sed -n -e 's/^@[^{]*{\([^,]*\),$/\1/p' \
    -e 's/^\\bibitem{\([^}]*\)} {.*/\1/p'
}

# same NAME EXPECTED_FILE ACTUAL_FILE
same() {
  if cmp -s "$2" "$3"; then pass; else
    fail "$1:"; diff "$2" "$3" | head -6
  fi
}

# Show that the worked example's record gets moran1995diffuse, in the
# BibTeX entry and in the Phys. Rev. item, and that the closing hint about
# the labels is left out.
convert "$scratch/road.bib" -K "$data/golden/road.ccod"
printf '\r\n@ARTICLE{moran1995diffuse,\r\n  author={K.L. Moran, P. Ostrova},\r\n  title={Diffuse scattering},\r\n  journal={J EXAMPLE PHYS},\r\n  year=1995,\r\n  volume=52,\r\n  pages=1234\r\n}' >"$scratch/road.expected"
same "the worked example's entry" "$scratch/road.expected" "$scratch/road.bib"
if grep -q 'label' "$scratch/road.bib.stdout"; then
  fail "the hint about labels is printed with -K"
else pass; fi
convert "$scratch/road.tex" -P -K "$data/golden/road.ccod"
if head -1 "$scratch/road.tex" | grep -q '^\\bibitem{moran1995diffuse} {K\.L\. Moran'; then
  pass
else fail "the Phys. Rev. item does not open with its key"; fi

# Show that -K changes nothing but the key: the golden outputs come back
# when the keys are taken out again.
for name in sample medium; do
  input="$examples/$name.ccod"
  convert "$scratch/$name.bib" -K "$input"
  sed 's/^@\([^{]*\){[^,]*,\r$/@\1{,\r/' "$scratch/$name.bib" >"$scratch/$name.nokeys"
  same "$name -K less its keys" "$data/golden/$name.bib" "$scratch/$name.nokeys"
  convert "$scratch/$name.tex" -P -a -K "$input"
  sed 's/^\\bibitem{[^}]*} {/\\item {/' "$scratch/$name.tex" >"$scratch/$name.nokeys.tex"
  same "$name -P -a -K less its keys" "$data/golden/$name.pa.tex" "$scratch/$name.nokeys.tex"

  # Show that every key is made of small letters and digits (a hyphen and a
  # line number only after a full key set), that no key comes twice, and
  # that every option set gives the same keys.
  keys_of "$scratch/$name.bib" >"$scratch/$name.keys"
  if grep -vqE '^[a-z0-9]+(-[0-9]+)?$' "$scratch/$name.keys"; then
    fail "$name: keys with other characters:"; grep -vE '^[a-z0-9]+$' "$scratch/$name.keys" | head -3
  else pass; fi
  if [ -n "$(sort "$scratch/$name.keys" | uniq -d)" ]; then
    fail "$name: keys written twice:"; sort "$scratch/$name.keys" | uniq -d | head -3
  else pass; fi
  for options in "-k -a -d -n -p -, -." "-P -t"; do
    # shellcheck disable=SC2086  # the option words split on purpose
    convert "$scratch/$name.other" -K $options "$input"
    keys_of "$scratch/$name.other" >"$scratch/$name.other.keys"
    same "$name: the keys of -K $options" "$scratch/$name.keys" "$scratch/$name.other.keys"
  done
done

# Show that the keys stay when records leave the export: every entry keeps
# the key it had, except one whose key was suffixed because an earlier
# entry had the same base key (that one may take another suffix now).
# Every fifth record of medium.ccod leaves.
# entries FILE: "BODY<TAB>KEY" per entry, BODY its lines after the key's.
entries() {
  tr -d '\r' <"$1" | awk '
    /^@/ { if (body != "") print body "\t" key; key = $0; body = ""
           sub(/^@[^{]*\{/, "", key); sub(/,$/, "", key); next }
    { body = body "|" $0 }
    END { if (body != "") print body "\t" key }'
}
entries "$scratch/medium.bib" >"$scratch/full.tsv"
# The keys that extend an earlier key by one or two letters, and the keys
# they extend.
awk -F'\t' '{ key[NR] = $2; seen[$2] = NR }
  END { for (i = 1; i <= NR; i++) for (cut = 1; cut <= 2; cut++) {
          base = substr(key[i], 1, length(key[i]) - cut)
          if (base in seen && seen[base] < i) { print key[i]; print base } } }' \
  "$scratch/full.tsv" | sort -u >"$scratch/namesakes"
namesake_count=$(wc -l <"$scratch/namesakes")
[ "$namesake_count" -gt 0 ] && pass || fail "medium.ccod has no namesakes to show"
tr -d '\r' <"$examples/medium.ccod" |
  awk '
    BEGIN { RS = ""; ORS = "\r\n\r\n" }
    /\n Author / || /^ Author / { n++ }
    { gsub(/\n/, "\r\n") }
    (/ Author / && n % 5 == 0) { next }
    { print }' >"$scratch/fewer.ccod"
convert "$scratch/fewer.bib" -K "$scratch/fewer.ccod"
entries "$scratch/fewer.bib" >"$scratch/fewer.tsv"
kept=$(wc -l <"$scratch/fewer.tsv")
[ "$kept" -gt 1500 ] && [ "$kept" -lt 1700 ] && pass ||
  fail "expected about 1600 records after removing every fifth, got $kept"
changed=$(awk -F'\t' -v names="$scratch/namesakes" '
  BEGIN { while ((getline line < names) > 0) namesake[line] = 1 }
  FILENAME == ARGV[1] { full[$1] = $2; next }
  !($1 in full) { print "an entry not in the full run: " $2; next }
  full[$1] != $2 && !(full[$1] in namesake) {
    print "key " full[$1] " became " $2 }' "$scratch/full.tsv" "$scratch/fewer.tsv")
if [ -z "$changed" ]; then pass; else fail "keys changed:"; echo "$changed" | head -5; fi

# Show that repeats of one record take the suffixes a to z, then aa, ab and
# so on, up to zz; that a suffixed key meeting another record's base key
# takes the next suffix; and that when no suffix is left, the key ends in
# the line number of the record's Author line. 705 repeats of a record of
# three lines and a blank line, its Author line on line 4 * i - 3, then a
# record whose base key is the first suffixed one.
awk 'BEGIN { for (i = 0; i < 705; i++) {
        printf " Author    KL Moran\r\n Title     Diffuse\r\n"
        printf " Source    J EXAMPLE PHYS 52:1234 (1995)\r\n\r\n" }
      printf " Author    KL Moran\r\n Title     Diffusea\r\n"
      printf " Source    J EXAMPLE PHYS 52:1234 (1995)\r\n\r\n" }' >"$scratch/repeats.ccod"
convert "$scratch/repeats.bib" -K "$scratch/repeats.ccod"
keys_of "$scratch/repeats.bib" >"$scratch/repeats.keys"
{
  echo moran1995diffuse
  for first in '' {a..z}; do
    for second in {a..z}; do
      [ -z "$first" ] && echo "moran1995diffuse$second" && continue
      echo "moran1995diffuse$first$second"
    done
  done
  echo "moran1995diffuse-2813" "moran1995diffuse-2817" | tr ' ' '\n'
  # moran1995diffusea and it with a to z appended were taken by records 2
  # and 28 to 53.
  echo moran1995diffuseaaa
} >"$scratch/repeats.expected"
same "705 repeats and a namesake of a suffixed key" "$scratch/repeats.expected" "$scratch/repeats.keys"

# Show that a surname in code page 850 and the same surname in UTF-8 give
# the same key.
for bytes in 'F\224rster' 'F\303\266rster'; do
  printf " Author    J $bytes, P Ostrova\r\n Title     \220tude of X\r\n Source    J EX 5:1 (1999)\r\n\r\n" >"$scratch/accent.ccod"
  convert "$scratch/accent.bib" -K "$scratch/accent.ccod"
  key=$(keys_of "$scratch/accent.bib")
  [ "$key" = forster1999etude ] && pass || fail "J $bytes gave key $key"
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
