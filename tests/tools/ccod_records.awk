# Reads a CCoD export (plain LF line ends: strip the CRs first) as an
# independent check of what refmill should make of it: a record runs from
# its "Author" line to the next empty line; tags stand in columns 1 to 10
# (white space is not part of them), values from column 12.
#
# Prints, tab-separated, for record number index (counted from 1):
#   R  index  document  pages  regular
#   A  index  value      one line per author line, in order
#   T  index  value      one line per title line
#   S  index  value      the source lines joined directly
# regular is 1 when the record has nothing refmill treats specially: one
# tagged line each for Author, Title, Source, Page(s) and Document, every line
# within one read (510 characters), no line without a value in the author,
# title or source lines, and at most 9 author and 9 title lines.

function tag_of(line,    tag) {
  tag = substr(line, 1, 10)
  gsub(/[ \t\v\f\r]/, "", tag)
  return tag
}

function end_record() {
  if (!in_record) return
  regular = regular && seen["Author"] == 1 && seen["Title"] == 1 &&
            seen["Source"] == 1 && seen["Page(s)"] == 1 &&
            seen["Document"] == 1 && lines["Author"] <= 9 &&
            lines["Title"] <= 9
  printf "R\t%d\t%s\t%s\t%d\n", records, document, pages, regular
  in_record = 0
}

{ sub(/\032.*/, "") }

!in_record {
  if (length($0) >= 11 && substr($0, 1, 1) == " " && tag_of($0) == "Author") {
    records++
    in_record = 1
    regular = 1
    split("", seen)
    split("", lines)
    document = pages = ""
  } else {
    next
  }
}

$0 == "" {
  end_record()
  next
}

{
  if (length($0) > 510) regular = 0
  tag = tag_of($0)
  value = substr($0, 12)
  gsub(/\t/, " ", value)
  if (tag != "") {
    current = tag
    seen[tag]++
    if (value == "" && (tag == "Author" || tag == "Title" || tag == "Source"))
      regular = 0
    if (tag == "Page(s)") pages = value
    if (tag == "Document") document = toupper(value)
  } else if (value == "" &&
             (current == "Author" || current == "Title" || current == "Source")) {
    regular = 0
  }
  if (seen[current] != 1) next
  if (current == "Author" || current == "Title") {
    lines[current]++
    printf "%s\t%d\t%s\n", substr(current, 1, 1), records, value
  } else if (current == "Source") {
    source[records] = source[records] value
  }
}

END {
  end_record()
  for (i = 1; i <= records; i++) printf "S\t%d\t%s\n", i, source[i]
}
