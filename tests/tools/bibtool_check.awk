# Holds what bibtool made of refmill's BibTeX output against that output:
# every entry whose own field text has balanced braces must come out with its
# key, its type and every field, in order, with the same text (bibtool joins
# a field's lines, so runs of white space count as one space); bibtool may
# complain only about entries whose own text has unbalanced braces.
#
# Usage: awk -F'\t' -f bibtool_check.awk FIELDS BIBTOOL_OUTPUT BIBTOOL_ERRORS
#   FIELDS          what bib_fields.awk printed for the .bib file
#   BIBTOOL_OUTPUT  the file bibtool wrote, one field a line
#   BIBTOOL_ERRORS  what bibtool wrote on standard error
# Prints every difference and a summary; exits 1 on a difference.

function fail(text) {
  if (++failures <= 30) print "FAIL: " text
}

function squeeze(text) {
  gsub(/[ \t]+/, " ", text)
  sub(/^ /, "", text)
  sub(/ $/, "", text)
  return text
}

function entry_at(line,    i) {
  for (i = 1; i <= entries; i++)
    if (first_line[i] <= line && line <= last_line[i]) return i
  return 0
}

FILENAME == ARGV[1] {
  if ($1 == "E") {
    entries = $2
    key_of[$2] = $3
    type_of[$2] = $4
    first_line[$2] = $5
    last_line[$2] = $6
    balanced[$2] = $7
  } else if ($1 == "F") {
    n = ++field_count[$2]
    field_name[$2, n] = $3
    field_braced[$2, n] = $5
    field_value[$2, n] = squeeze($7)
  }
  next
}

FILENAME == ARGV[2] {
  if (/^@/) {
    type = substr($0, 2)
    sub(/\{.*/, "", type)
    key = $0
    sub(/^[^{]*\{[ \t]*/, "", key)
    sub(/,$/, "", key)
    out_type[key] = type
    out_count[key] = 0
    current = key
  } else if (current != "" && /^  [a-z]+[ \t]*= /) {
    name = substr($0, 3)
    sub(/[ \t]*= .*/, "", name)
    value = $0
    sub(/^  [a-z]+[ \t]*= /, "", value)
    sub(/,$/, "", value)
    n = ++out_count[current]
    out_name[current, n] = name
    out_braced[current, n] = substr(value, 1, 1) == "{"
    if (out_braced[current, n]) value = substr(value, 2, length(value) - 2)
    out_value[current, n] = squeeze(value)
  }
  next
}

# bibtool's complaints: each names a line of the file it read.
/^\*\*\* BibTool / {
  if ($0 == "*** BibTool WARNING: Skipping to next '@'") next
  if ($0 !~ /^\*\*\* BibTool [A-Z]+ \(line [0-9]+ in /) {
    fail("bibtool said: " $0)
    next
  }
  line = $0
  sub(/^[^(]*\(line /, "", line)
  sub(/ .*/, "", line)
  entry = entry_at(line + 0)
  # Text that bibtool skips after an error is reported where the skip ends,
  # on the first line of the next entry.
  if (entry && !balanced[entry]) next
  if (/ non-space characters ignored\.$/ && entry_at(line - 1) &&
      !balanced[entry_at(line - 1)])
    next
  fail("bibtool complains about " (entry ? "entry " key_of[entry] \
       " (balanced braces)" : "no entry") ": " $0)
}

END {
  intact = 0
  for (i = 1; i <= entries; i++) {
    if (!balanced[i]) {
      print "entry " key_of[i] ": unbalanced braces in its own text, " \
            ((key_of[i] in out_type) ? "kept" : "dropped") " by bibtool"
      continue
    }
    key = key_of[i]
    if (!(key in out_type)) {
      fail("entry " key " is missing from bibtool's output")
      continue
    }
    ok = 1
    if (toupper(out_type[key]) != toupper(type_of[i])) {
      fail(key ": type " out_type[key] ", refmill wrote " type_of[i])
      ok = 0
    }
    if (out_count[key] != field_count[i]) {
      fail(key ": " out_count[key] " fields, refmill wrote " field_count[i])
      ok = 0
    }
    for (n = 1; n <= field_count[i] && n <= out_count[key]; n++) {
      if (out_name[key, n] != field_name[i, n] ||
          out_braced[key, n] != field_braced[i, n] ||
          out_value[key, n] != field_value[i, n]) {
        fail(key ": field " n " reads " out_name[key, n] "=" \
             (out_braced[key, n] ? "{" out_value[key, n] "}" : out_value[key, n]) \
             ", refmill wrote " field_name[i, n] "=" \
             (field_braced[i, n] ? "{" field_value[i, n] "}" : field_value[i, n]))
        ok = 0
      }
    }
    intact += ok
  }
  printf "bibtool read %d of %d entries with every field intact\n", intact,
         entries
  if (failures > 30) printf "FAIL: %d differences in all\n", failures
  exit failures > 0
}
