# Holds every message of a bibtex run against the entries it read: refmill
# writes field text verbatim, so a record whose own text has unbalanced
# braces, or lacks a field, makes bibtex complain, and that complaint is the
# record's. Anything else is a fault of the file refmill wrote.
#
# Usage: awk -F'\t' [-v crlf=1] -f bibtex_log_check.awk FIELDS BIBTEX_OUTPUT
#   FIELDS         what bib_fields.awk printed for the .bib file
#   BIBTEX_OUTPUT  bibtex's terminal output (the same lines as its .blg)
#   crlf=1         the .bib has CR LF line ends: bibtex then counts a CR and a
#                  line feed as two line ends, and its line 2n - 1 is line n
# Prints each message it cannot explain and a summary of those it can;
# exits 1 when one is left unexplained.

BEGIN {
  split("article book booklet conference inbook incollection inproceedings " \
        "manual mastersthesis misc phdthesis proceedings techreport " \
        "unpublished", names, " ")
  for (i in names) style_type[names[i]] = 1
}

FNR == NR {
  if ($1 == "E") {
    entries = $2
    key_of[$2] = $3
    entry_of[$3] = $2
    type_of[$2] = $4
    first_line[$2] = $5
    last_line[$2] = $6
  } else if ($1 == "F") {
    field_line[$2, $3] = $6
    field_empty[$2, $3] = ($7 == "")
    if (!$4 && !($2 in unbalanced_from)) {
      unbalanced_from[$2] = $6
      unbalanced_field[$2] = $3
    }
  }
  next
}

function entry_at(line,    i) {
  for (i = 1; i <= entries; i++)
    if (first_line[i] <= line && line <= last_line[i]) return i
  return 0
}

function explain(why) {
  explained[why]++
  last_explained = 1
}

function unexplained(why) {
  if (++failures <= 30)
    print "FAIL: unexplained bibtex message (" why "): " $0
}

# A line of context that bibtex prints under an error, and the note that it
# skips the rest of the entry, belong to the error above them.
after_error && (/^ : / || /^I'm skipping whatever remains of this entry$/) {
  next
}

{ after_error = 0 }

after_type_warning && /^--line [0-9]+ of file / {
  after_type_warning = 0
  next
}

{ after_type_warning = 0 }

/^This is BibTeX, / || /^The top-level auxiliary file: / ||
/^The style file: / || /^Database file #[0-9]+: / ||
/^\(There (was|were) [0-9]+ (error message|warning)s?\)$/ {
  next
}

/---line [0-9]+ of file / && !/---line [0-9]+ of file [^ ]*\.bib$/ {
  unexplained("an error outside the .bib file")
  after_error = 1
  next
}

/---line [0-9]+ of file / {
  line = $0
  sub(/.*---line /, "", line)
  sub(/ .*/, "", line)
  line += 0
  if (crlf) line = int((line + 1) / 2)
  entry = entry_at(line)
  if (entry && (entry in unbalanced_from) && unbalanced_from[entry] <= line) {
    explain("an error in an entry whose own text has unbalanced braces")
    complained[entry] = 1
    after_error = 1
    next
  }
  unexplained(entry ? "entry " key_of[entry] " has balanced braces" \
                    : "no entry at that line")
  after_error = 1
  next
}

/^Warning--entry type for "[^"]*" isn't style-file defined$/ {
  key = $0
  sub(/^Warning--entry type for "/, "", key)
  sub(/".*/, "", key)
  entry = entry_of[key]
  if (entry && !(tolower(type_of[entry]) in style_type)) {
    explain("an entry type that plain does not define (the document type)")
    after_type_warning = 1
    next
  }
  unexplained("the type is plain's own")
  next
}

/^Warning--empty [a-z]+ in [^ ]+$/ {
  field = $0
  sub(/^Warning--empty /, "", field)
  sub(/ .*/, "", field)
  key = $0
  sub(/.* in /, "", key)
  entry = entry_of[key]
  if (!entry) {
    unexplained("no such entry")
    next
  }
  if (!((entry, field) in field_line) || field_empty[entry, field]) {
    explain("a field that the record leaves empty")
    next
  }
  if ((entry in unbalanced_from) &&
      unbalanced_from[entry] <= field_line[entry, field]) {
    explain("a field that bibtex skipped after unbalanced braces")
    next
  }
  unexplained("the field is there")
  next
}

{ unexplained("unknown message") }

END {
  balanced = 0
  for (i = 1; i <= entries; i++) {
    if (i in unbalanced_from) {
      printf "entry %s: unbalanced braces in its own %s text (line %d)%s\n",
             key_of[i], unbalanced_field[i], unbalanced_from[i],
             (i in complained) ? "" : ", no error from bibtex"
    } else {
      balanced++
    }
  }
  printf "%d of %d entries have balanced braces in every field\n", balanced,
         entries
  for (why in explained)
    printf "explained: %d message(s) from %s\n", explained[why], why
  if (failures > 30) printf "FAIL: %d unexplained messages in all\n", failures
  exit failures > 0
}
