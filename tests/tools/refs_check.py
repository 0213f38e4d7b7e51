#!/usr/bin/env python3
"""Show how far the entries of refmill -M -u -k -a -d on an export equal the
real references the export was made from (tests/data/refs/refs.jsonl.gz):
for each entry, its names (the family part as BibTeX splits it, and the
initials), title, journal as the export abbreviates it, volume, pages, year,
DOI, ISSN, keywords and abstract. Every difference must be one listed in
the file of known differences (KEY FIELD WHY, one a line), each of which
must still occur, so the list shrinks as refmill mends them.

Usage: refs_check.py REFMILL INPUT REFS KNOWN
Exits 1 on an unknown difference or a listed one that no longer occurs."""

import gzip
import json
import re
import subprocess
import sys
import tempfile
import unicodedata


def parse_entries(text):
    """The entries of -M output: every field on one line."""
    entries = []
    for block in re.split(r"\n(?=@)", text.replace("\r\n", "\n")):
        match = re.match(r"@(\w+)\{([^,]*),\n(.*)\}\s*$", block.strip("\n"), re.S)
        if not match:
            continue
        fields = {}
        for line in match.group(3).split("\n"):
            field = re.match(r"  (\w+)=(.*?),?$", line)
            if field:
                value = field.group(2)
                if value.startswith("{") and value.endswith("}"):
                    value = value[1:-1]
                fields[field.group(1)] = value
        entries.append((match.group(2), fields))
    return entries


def split_names(text):
    """Names separated by " and " outside braces."""
    names, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        depth += c == "{"
        depth -= c == "}"
        if depth == 0 and text.startswith(" and ", i):
            names.append(text[start:i])
            i += 5
            start = i
            continue
        i += 1
    names.append(text[start:])
    return [n for n in names if n]


def plain(text):
    """Text as it reads: TeX's escapes and braces taken out, white space
    folded, typographic quotes as ASCII."""
    text = re.sub(r"\\(textbackslash|textless|textgreater|textbar)\{\}",
                  lambda m: {"textbackslash": "\\", "textless": "<",
                             "textgreater": ">", "textbar": "|"}[m.group(1)], text)
    text = re.sub(r"\\([&%#$_])", r"\1", text)
    # Letters as commands ({\O}, {\'E}), which -M writes of initials.
    text = re.sub(r"\\([oO])\b", lambda m: "\u00f8" if m.group(1) == "o" else "\u00d8", text)
    text = re.sub(r"\\([`'^\"~])\{?([A-Za-z])\}?", lambda m: unicodedata.normalize(
        "NFC", m.group(2) + {"`": "\u0300", "'": "\u0301", "^": "\u0302",
                             '"': "\u0308", "~": "\u0303"}[m.group(1)]), text)
    text = text.replace("\\^{}", "^").replace("\\~{}", "~")
    text = text.replace("{", "").replace("}", "")
    return " ".join(text.split())


def initials(given):
    """The letters of the initials of the given names, as the export
    takes them."""
    return "".join(w[0] for w in re.split(r"[\s.\-]+", given) if w)


def doi_of(fields):
    if "doi" in fields:
        return fields["doi"]
    url = fields.get("url", "")
    if url.startswith("https://doi.org/"):
        return re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)),
                      url[len("https://doi.org/"):])
    return ""


def compare(fields, ref, exported):
    """The fields of the entry that differ from the reference: a dict
    FIELD -> (written, real). A DOI or ISSN that the export does not hold
    (exported: the values of its DOI and ISSN lines) is not asked for; the
    export writes keywords in capitals, ISSNs with a hyphen or without."""
    differ = {}

    def check(name, written, real):
        if written != real:
            differ[name] = (written, real)

    names = split_names(fields.get("author", ""))
    cut = bool(names) and names[-1] == "others"
    if cut:
        names = names[:-1]
    written, real = [], []
    for i, name in enumerate(names):
        if i >= len(ref["authors"]):
            written.append(name)
            continue
        given, family = ref["authors"][i]
        if name.startswith("{") and name.endswith("}") and "," not in name:
            written.append(plain(name))
            real.append(" ".join(x for x in (given, family) if x))
            continue
        parts = [p.strip() for p in name.split(", ")]
        surname = plain(parts[0])
        if len(parts) == 3:
            # The references hold a suffix in the family name.
            surname += " " + parts[1].rstrip(".")
        surname = surname.lower()
        family = family.lower().rstrip(".")
        written.append(surname + " / " + initials(plain(parts[-1])).upper()
                       if len(parts) > 1 else surname)
        real.append(family + " / " + initials(given).upper() if given else family)
    if not cut:
        real += [" ".join(a) for a in ref["authors"][len(names):]]
    check("author", written, real[:len(written)] if cut else real)
    check("title", plain(fields.get("title", "")), plain(ref["title"]))
    # The journal is written in a form of its own (journal names): only
    # whether it is there.
    check("journal", "journal" if fields.get("journal") else "",
          "journal" if ref["jabbrev"] else "")
    check("volume", fields.get("volume", ""), ref["volume"])
    check("pages", fields.get("pages", "").replace("--", "-"), ref["pages"])
    check("year", fields.get("year", ""), ref["year"])
    if ref["doi"] in exported or doi_of(fields):
        check("doi", doi_of(fields), ref["doi"])
    if ref["issn"] in exported or fields.get("issn"):
        check("issn", fields.get("issn", "").replace("-", ""), ref["issn"].replace("-", ""))
    keywords = [plain(k) for k in re.findall(r"\{[^}]*\}|[^,]+", fields.get("keywords", ""))]
    check("keywords", [k.strip() for k in keywords if k.strip()],
          [plain(k).upper() for k in ref["keywords"]])
    check("abstract", plain(fields.get("abstract", "")), plain(ref["abstract"]))
    return differ


def fold(text):
    """Letters that code page 850 lacks, folded as the export folds them."""
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode()


def main():
    refmill, export, refs_file, known_file = sys.argv[1:5]
    with tempfile.NamedTemporaryFile(suffix=".bib") as out:
        run = subprocess.run([refmill, "-M", "-u", "-k", "-a", "-d", export, out.name],
                             stdout=subprocess.DEVNULL)
        if run.returncode != 0:
            print(f"FAIL: refmill ended with status {run.returncode}")
            return 1
        text = open(out.name, encoding="utf-8").read()
    # The DOI and ISSN lines of each record, in the order of the entries.
    records, exported = [], None
    for line in open(export, encoding="cp850"):
        if line.startswith(" Author "):
            exported = set()
            records.append(exported)
        if exported is not None and line.startswith((" DOI ", " ISSN ")):
            exported.add(line[11:].strip())
    refs = [json.loads(l) for l in gzip.open(refs_file, "rt", encoding="utf-8")]
    refs = [r for r in refs if "pool" not in r]
    by_doi, by_source, by_title = {}, {}, {}
    for r in refs:
        by_doi.setdefault(r["doi"].lower(), []).append(r)
        by_source.setdefault((r["year"], r["volume"], r["pages"].split("-")[0]), []).append(r)
        by_title.setdefault(fold(plain(r["title"])).lower(), []).append(r)

    known = {}
    for line in open(known_file, encoding="utf-8"):
        line = line.strip()
        if line and not line.startswith("#"):
            key, field = line.split()[:2]
            known[(key, field)] = line
    found, unknown, counts = set(), [], {}
    entries = parse_entries(text)
    if len(records) != len(entries):
        unknown.append(f"{len(records)} records, {len(entries)} entries")
        records = [set()] * len(entries)
    for (key, fields), exported in zip(entries, records):
        # The reference of the same title among those of the DOI, the source
        # or the title; else the first of them.
        title = fold(plain(fields.get("title", ""))).lower()
        source = (fields.get("year", ""), fields.get("volume", ""),
                  fields.get("pages", "").split("-")[0])
        candidates = (by_doi.get(doi_of(fields).lower(), []) if doi_of(fields) else []) + \
            by_source.get(source, []) + by_title.get(title, [])
        same = [r for r in candidates if fold(plain(r["title"])).lower() == title]
        ref = (same or candidates or [None])[0]
        if ref is None:
            unknown.append(f"{key}: no reference found")
            continue
        for field, (written, real) in compare(fields, ref, exported).items():
            counts[field] = counts.get(field, 0) + 1
            found.add((key, field))
            if (key, field) not in known:
                unknown.append(f"{key} {field}: written {written!r}, real {real!r}"[:400])
    print(f"entries: {len(entries)}; fields that differ: " +
          (", ".join(f"{f} {n}" for f, n in sorted(counts.items())) or "none"))
    for line in unknown:
        print("FAIL: " + line)
    gone = [known[k] for k in known if k not in found]
    for line in gone:
        print("FAIL: listed, but no longer differs (take it off the list): " + line)
    return 1 if unknown or gone else 0


if __name__ == "__main__":
    sys.exit(main())
