# Splits refmill's BibTeX output into its entries and fields, by the layout
# refmill writes: an entry opens with "@TYPE{KEY," alone on a line and closes
# with "}" alone on a line; a field starts with two spaces, its name and "=";
# every other line continues the field before it (continuation lines are
# indented by nine spaces or more, so they never look like either).
#
# Prints, tab-separated, one line per entry and one per field:
#   E  index  key  type  first_line  last_line  balanced
#   F  index  name  balanced  braced  first_line  value
# where balanced is 1 when the field's own text (or, for E, the text of every
# field) has its braces in matching pairs, and value is the field's own text
# with its lines joined by a space and tabs turned into spaces.
# Line ends must be plain LF (strip the CRs first).

function brace_balanced(text,    i, c, depth) {
  depth = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "{") depth++
    else if (c == "}" && --depth < 0) return 0
  }
  return depth == 0
}

function end_field(    value, braced, ok) {
  if (field_name == "") return
  value = field_text
  sub(/,$/, "", value)  # the comma before the next field is refmill's
  braced = substr(value, 1, 1) == "{"
  if (braced) value = substr(value, 2, length(value) - 2)
  ok = brace_balanced(value)
  if (!ok) entry_ok = 0
  gsub(/\t/, " ", value)
  printf "F\t%d\t%s\t%d\t%d\t%d\t%s\n", entries, field_name, ok, braced,
         field_line, value
  field_name = ""
}

function end_entry() {
  end_field()
  if (in_entry)
    printf "E\t%d\t%s\t%s\t%d\t%d\t%d\n", entries, entry_key, entry_type,
           entry_line, NR - 1 + (closing ? 1 : 0), entry_ok
  in_entry = 0
}

/^@/ {
  closing = 0
  end_entry()
  entries++
  in_entry = 1
  entry_ok = 1
  entry_line = NR
  head = substr($0, 2)
  brace = 0
  for (i = length(head); i > 0; i--)
    if (substr(head, i, 1) == "{") { brace = i; break }
  entry_type = substr(head, 1, brace - 1)
  entry_key = substr(head, brace + 1)
  sub(/,$/, "", entry_key)
  next
}

in_entry && /^}$/ {
  closing = 1
  end_entry()
  next
}

in_entry && /^  [a-z]+=/ {
  end_field()
  field_name = $0
  sub(/^  /, "", field_name)
  sub(/=.*/, "", field_name)
  field_text = substr($0, length(field_name) + 4)
  field_line = NR
  next
}

in_entry && field_name != "" {
  line = $0
  sub(/^ +/, "", line)
  field_text = field_text " " line
}

END {
  closing = 0
  end_entry()
}
