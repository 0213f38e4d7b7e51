# Prints the surnames of the authors of each record of a CCoD export (in
# UTF-8, LC_ALL=C), as BibTeX must read them back from refmill -M: one line
# "@" for each record, then one line for each author. A person's name is
# initials (capitals, hyphens and dots) then the surname; a last word Jr, Sr,
# II, III, IV or V is the suffix when a word stands before it; initials
# alone are the surname. Any other name (a collaboration) is its own surname.
function flush_record(   n, i, name, words, w, count, rest, last) {
  if (!in_author) return
  print "@"
  n = split(authors, names, ",")
  for (i = 1; i <= n; i++) {
    name = names[i]
    gsub(/[ \t]+/, " ", name)
    sub(/^ /, "", name)
    sub(/ $/, "", name)
    if (name == "") continue
    count = split(name, words, " ")
    if (!is_initials(words[1]) || has_body_word(name)) {
      print name
      continue
    }
    if (count == 1) {
      print words[1]
      continue
    }
    last = tolower(words[count])
    sub(/\.$/, "", last)
    if (count > 2 && last ~ /^(jr|sr|ii|iii|iv|v)$/) count--
    rest = words[2]
    for (w = 3; w <= count; w++) rest = rest " " words[w]
    print rest
  }
  in_author = 0
  authors = ""
}
function is_initials(word) {
  return word ~ /^[-.A-Z\200-\377]+$/ && word ~ /[A-Z\200-\377]/
}
function has_body_word(name,   words, count, w) {
  count = split(tolower(name), words, " ")
  for (w = 1; w <= count; w++) {
    if (words[w] ~ /^(association|collaborations?|committee|consorti(a|um)|council|groups?|institute|investigators|network|organi[sz]ation|project|society|survey|teams?)$/)
      return 1
  }
  return 0
}
{ sub(/\r$/, "") }
/^ Author / { flush_record(); in_author = 1; authors = substr($0, 12); next }
/^           / && in_author { authors = authors " " substr($0, 12); next }
/^$/ || /^ [^ ]/ { flush_record() }
END { flush_record() }
