# Splits refmill's Phys. Rev. output (options -P -a, title on) into its items
# and their fields, by the layout refmill writes:
#   \item {AUTHORS},            or, with -K, \bibitem{KEY} {AUTHORS},
#     {\it TITLE},
#     {\sl JOURNAL} {\bf VOLUME}, PAGES (YEAR).
#   (empty line)
#   {\small Abstract: ABSTRACT}      only when the record has an abstract
#   (empty line)
# A field's continuation lines are indented by nine spaces or more, so they
# never look like the lines that open the next part.
#
# Prints, tab-separated, one line per item and one per field:
#   I  index  first_line  last_line  key
#   F  index  name  value
# name is one of authors, title, journal, volume, pages, year, abstract; value
# is the field's own text with its lines joined by a space and tabs turned into
# spaces. Line ends must be plain LF (strip the CRs first).

function put_field(name, text) {
  gsub(/\t/, " ", text)
  printf "F\t%d\t%s\t%s\n", items, name, text
}

function end_part() {
  if (part == "authors" || part == "title") {
    sub(/\},$/, "", text)
    put_field(part, text)
  } else if (part == "abstract") {
    sub(/\}$/, "", text)
    put_field(part, text)
  }
  part = ""
}

function end_item() {
  end_part()
  if (items > 0) printf "I\t%d\t%d\t%d\t%s\n", items, item_line, NR - 1, key
}

function add_line(line) {
  sub(/^ +/, "", line)
  text = text " " line
}

/^\\item \{/ || /^\\bibitem\{[^}]*\} \{/ {
  end_item()
  items++
  item_line = NR
  part = "authors"
  key = ""
  if (substr($0, 2, 7) == "bibitem") {
    key = substr($0, 10)
    key = substr(key, 1, index(key, "}") - 1)
  }
  text = substr($0, index($0, " {") + 2)
  next
}

items && /^  \{\\it / {
  end_part()
  part = "title"
  text = substr($0, 8)
  next
}

items && /^  \{\\sl / {
  end_part()
  line = substr($0, 8)
  sub(/\)\.$/, "", line)
  cut = index(line, "} {\\bf ")
  put_field("journal", substr(line, 1, cut - 1))
  line = substr(line, cut + 7)
  cut = index(line, "}, ")
  put_field("volume", substr(line, 1, cut - 1))
  line = substr(line, cut + 3)
  for (cut = length(line) - 1; cut > 0; cut--)
    if (substr(line, cut, 2) == " (") break
  put_field("pages", substr(line, 1, cut - 1))
  put_field("year", substr(line, cut + 2))
  next
}

items && /^\{\\small Abstract: / {
  end_part()
  part = "abstract"
  text = substr($0, 19)
  next
}

items && part != "" && $0 != "" { add_line($0) }

items && $0 == "" { end_part() }

END {
  NR++
  end_item()
}
