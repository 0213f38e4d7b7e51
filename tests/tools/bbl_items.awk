# Splits a .bbl that bibtex wrote with a standard style into its items and
# their blocks: an item opens with "\bibitem{KEY}" at the start of a line and
# runs to the next empty line; "\newblock" at the start of a line opens the
# next block (authors first, then title, then the rest).
#
# Prints, tab-separated, one line per item and one per block:
#   K  key
#   B  key  block_number  text
# with the block's lines joined by a space, every run of white space made one
# space and the ties "~" read as spaces.

function end_block() {
  if (key == "" || text == "") return
  gsub(/~/, " ", text)
  gsub(/[ \t]+/, " ", text)
  sub(/^ /, "", text)
  sub(/ $/, "", text)
  printf "B\t%s\t%d\t%s\n", key, block, text
  text = ""
}

/^\\bibitem/ {
  end_block()
  key = $0
  sub(/^\\bibitem\{/, "", key)
  sub(/\}.*/, "", key)
  printf "K\t%s\n", key
  block = 1
  text = ""
  next
}

key != "" && /^\\newblock / {
  end_block()
  block++
  text = substr($0, 10)
  next
}

$0 == "" {
  end_block()
  key = ""
  next
}

key != "" { text = text " " $0 }

END { end_block() }
