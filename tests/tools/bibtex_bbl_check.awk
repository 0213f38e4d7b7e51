# Checks the .bbl that bibtex made with the style plain of refmill's BibTeX
# output against that output and against the export it came from:
# - every entry has its item, once;
# - bibtex took every author list apart into the names that its " and "s
#   separate (the form option -, gives), for every entry whose author text has
#   balanced braces and whose title is not empty (plain runs the authors and
#   the date of an untitled misc entry together);
# - for a handful of ordinary articles spread over the export, the authors'
#   surnames, the title, the journal, the volume, the first page and the year
#   of the export arrive in the item.
#
# Usage: awk -F'\t' -f bibtex_bbl_check.awk FIELDS BBL_ITEMS RECORDS
#   FIELDS     what bib_fields.awk printed for the .bib file
#   BBL_ITEMS  what bbl_items.awk printed for the .bbl file
#   RECORDS    what ccod_records.awk printed for the export
# Prints what it checked and every mismatch; exits 1 on a mismatch.

function fail(text) {
  print "FAIL: " text
  failures++
}

function squeeze(text) {
  gsub(/[ \t]+/, " ", text)
  sub(/^ /, "", text)
  sub(/ $/, "", text)
  return text
}

# The number of names bibtex finds in an author field: "and" between white
# space, in any case, outside braces, separates two names.
function bibtex_name_count(text,    i, c, depth, count, lower) {
  text = squeeze(text)
  if (text == "") return 0
  lower = tolower(text)
  count = 1
  depth = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "{") depth++
    else if (c == "}") depth--
    else if (depth == 0 && substr(lower, i, 5) == " and ") count++
  }
  return count
}

# Splits the author block of a plain item ("A", "A and B" or "A, B, and C",
# then a full stop) into names[1..n]; returns n.
function plain_names(block, names,    n, i, parts) {
  sub(/\.$/, "", block)
  if (index(block, ", ") == 0) return split(block, names, / and /)
  n = split(block, parts, /, /)
  sub(/^and /, "", parts[n])
  for (i = 1; i <= n; i++) names[i] = parts[i]
  return n
}

function last_word(text,    words, n) {
  n = split(squeeze(text), words, / /)
  return n ? words[n] : ""
}

function all_digits(text) { return text != "" && text !~ /[^0-9]/ }

# Takes journal, volume and year out of an ordinary source,
# 'J EXAMPLE PHYS 52:1234 (1995)'; returns 0 for any other form.
function parse_source(source,    colon, before, i) {
  if (source !~ /\)$/) return 0
  src_year = substr(source, length(source) - 4, 4)
  if (!all_digits(src_year)) return 0
  colon = index(source, ":")
  if (colon == 0) return 0
  before = substr(source, 1, colon - 1)
  for (i = length(before); i > 0 && substr(before, i, 1) ~ /[0-9]/; i--) {}
  src_volume = substr(before, i + 1)
  if (src_volume == "" || i < 2 || substr(before, i, 1) != " ") return 0
  src_journal = substr(before, 1, i - 1)
  return 1
}

FILENAME == ARGV[1] {
  if ($1 == "E") {
    entries = $2
    key_of[$2] = $3
    type_of[$2] = $4
  } else if ($1 == "F" && $3 == "author") {
    author_ok[$2] = $4
    author_text[$2] = $7
  } else if ($1 == "F" && $3 == "title") {
    titled[$2] = (squeeze($7) != "")
  }
  next
}

FILENAME == ARGV[2] {
  if ($1 == "K") items[$2]++
  else if ($1 == "B") block[$2, $3] = $4
  next
}

{
  if ($1 == "R") {
    records = $2
    document[$2] = $3
    pages[$2] = $4
    regular[$2] = $5
  } else if ($1 == "A") {
    authors[$2] = authors[$2] " " $3
    author_lines[$2]++
  } else if ($1 == "T") {
    title[$2] = title[$2] " " $3
  } else if ($1 == "S") {
    source[$2] = $3
  }
}

# An article whose every checked field bibtex and plain render predictably.
function ordinary(r,    first_page, text) {
  if (!regular[r] || document[r] != "ARTICLE") return 0
  first_page = pages[r]
  sub(/-.*/, "", first_page)
  if (!all_digits(first_page)) return 0
  text = authors[r] title[r] source[r]
  if (text ~ /[{}\\$~]/) return 0
  if (tolower(authors[r]) ~ /(^| )and( |$)/ || squeeze(authors[r]) ~ /,$/)
    return 0
  return parse_source(source[r])
}

function check_record(r,    key, n, expected, i, names, count, got, want,
                      first_page, shown) {
  key = key_of[r]
  n = split(squeeze(authors[r]), expected, /, */)
  count = plain_names(block[key, 1], names)
  if (count != n)
    fail(key ": " count " names in the .bbl, " n " authors in the export: " \
         block[key, 1])
  shown = ""
  for (i = 1; i <= n && i <= count; i++) {
    want = last_word(expected[i])
    if (last_word(names[i]) != want)
      fail(key ": name " i " is \"" names[i] "\", the export's surname is " \
           want)
    shown = shown (i > 1 ? ", " : "") want
  }
  want = tolower(squeeze(title[r]))
  got = tolower(block[key, 2])
  if (got != want && got != want ".")
    fail(key ": title \"" block[key, 2] "\", the export has \"" \
         squeeze(title[r]) "\"")
  first_page = pages[r]
  sub(/-.*/, "", first_page)
  want = "{\\em " src_journal "}, " src_volume ":" first_page ", " src_year "."
  if (block[key, 3] != want)
    fail(key ": citation \"" block[key, 3] "\", expected \"" want "\"")
  printf "checked %s against record %d: %d author(s) (%s), title, %s %s:%s, %s\n",
         key, r, n, shown, src_journal, src_volume, first_page, src_year
  if (n >= 3) many_authors++
}

END {
  if (records != entries)
    fail("the export holds " records " records, the .bib " entries " entries")

  missing = 0
  for (i = 1; i <= entries; i++) {
    if (items[key_of[i]] != 1) {
      if (missing++ < 20)
        fail("entry " key_of[i] " has " items[key_of[i]] + 0 " items in the .bbl")
    }
    delete items[key_of[i]]
  }
  for (key in items) fail("the .bbl has an item " key " that is no entry")
  printf "%d of %d entries have their item in the .bbl\n", entries - missing,
         entries

  lists = 0
  for (i = 1; i <= entries; i++) {
    if (!author_ok[i] || squeeze(author_text[i]) == "" || !titled[i]) continue
    lists++
    n = bibtex_name_count(author_text[i])
    count = plain_names(block[key_of[i], 1], names)
    if (count != n)
      fail(key_of[i] ": " count " names in the .bbl, " n " in the author " \
           "field: " block[key_of[i], 1])
  }
  printf "%d author lists taken apart into their names\n", lists

  picks = 6
  step = int(records / picks)
  if (step < 1) step = 1
  for (start = 1; start <= records && checked < picks; start += step) {
    for (r = start; r <= records && (picked[r] || !ordinary(r)); r++) {}
    if (r > records) break
    picked[r] = 1
    checked++
    check_record(r)
  }
  if (!many_authors) {
    for (r = 1; r <= records; r++) {
      if (picked[r] || !ordinary(r)) continue
      if (split(squeeze(authors[r]), expected, /, */) < 3) continue
      check_record(r)
      checked++
      break
    }
  }
  if (checked < picks) fail("only " checked " ordinary articles to check")
  if (!many_authors) fail("no ordinary article with three or more authors")
  exit failures > 0
}
