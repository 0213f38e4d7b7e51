#ifndef REFMILL_CLI_MESSAGE_TABLE_H_
#define REFMILL_CLI_MESSAGE_TABLE_H_

// The texts of refmill's messages: the banner, the usage and help texts,
// the option scanner's, and -w's warnings of lost data.

namespace refmill {

inline constexpr char BANNER[] =
    "refmill 1.0 (converter of CCoD exports to BibTeX and LaTeX, 2026)\n";

inline constexpr char USAGE[] =
    "Usage:  refmill  [options]  input_file  [output_file]\n"
    "Options:-B BibTeX format (default)\n"
    "\t-P Phys. Rev. format\n"
    "\t-p whole page range printed; default: only beginning page\n"
    "\t-k write keywords to BibTeX file\n"
    "\t-a write abstract\n"
    "\t-d write address\n"
    "\t-n abstract's title will be called note\n"
    "\t-t write also the title in Phys. Rev. format\n"
    "\t-, replace commas by \" and\" string in the author list\n"
    "\t-. do not expand first names of the authors\n"
    "Input format required: ASCII, Full, Full + Abstract\n"
    "\t-K write a citation key into every entry\n"
    "\t-e write text that LaTeX and BibTeX take whole (plain ASCII)\n"
    "\t-u write the text in UTF-8; with -e, letters in UTF-8, not as "
    "commands\n"
    "\t-M modern: -p -K -e (and -, for BibTeX), @article, month, doi, issn,\n"
    "\t   names with spaced initials, protected titles, and -w\n"
    "\t-w warn of every record that loses data (NAME:LINE: what)\n"
    "File name -: standard input as input_file; as output_file standard "
    "output,\n"
    "\tand the messages go to standard error\n"
    "refmill --help shows this text, refmill --version the version line\n";

// refmill's own help, for --help alone; USAGE is the first version's text,
// kept as its users know it.
inline constexpr char HELP[] =
    R"(refmill converts a CCoD export into BibTeX entries or Phys. Rev. items.

Usage: refmill [options] INPUT [OUTPUT]

INPUT is the export (DOS text, code page 850); "-" is standard input.
OUTPUT is the file to write; "-" is standard output, the messages then
going to standard error. Without OUTPUT the text goes to the terminal,
with -M to standard output.

Output form:
  -M       BibTeX for today's styles (plain, apsrev4-2, biblatex): @article,
           keys, spaced initials, month, doi, issn, whole page ranges,
           LaTeX-safe text, protected titles, -w; with -P, for Phys. Rev.
  -B       BibTeX entries (the default)
  -P       Phys. Rev. items, one LaTeX \item per article
  -K       a citation key for every entry (moran1995diffuse)
Fields:
  -k       keywords (BibTeX only)
  -a       abstract: BibTeX note, or abstract with -n; Phys. Rev. paragraph
  -d       address (BibTeX only)
  -n       call the BibTeX abstract field abstract, not note
  -t       leave the title out of Phys. Rev. items
  -p       the whole page range, not only the first page
  -j FILE  journal names from FILE, lines such as PHYS REV D = Phys. Rev. D
Names:
  -,       authors separated by " and", as BibTeX wants them
  -.       no dots after the initials
Text:
  -e       LaTeX-safe text in plain ASCII
  -u       text in UTF-8; with -e, letters in UTF-8, not as commands
Checks:
  -w       a warning for records that lose data (NAME:LINE: what)
  -D       leave out an article already written in this run
  -A FILE  leave out the articles of the .bib FILE, make keys new to it
           (implies -D)
Other:
  -?       the usage text of the first version
  -f NAME, -o NAME  accepted and ignored
  --help   this text;  --version  the version line

Examples:
  refmill -M export.ccod refs.bib       BibTeX for bibtex or biber
  refmill -M -P export.ccod items.tex   \bibitem lines for LaTeX
  refmill -M -u export.ccod > refs.bib  UTF-8 text, to standard output

Exit status: 0 when the run is complete, 1 after an error or -?.
The manual page: man refmill (man -l doc/refmill.1 in the sources).
)";

// The ends of the scanner's message for a letter that lacks its one, two or
// three arguments.
inline constexpr const char* MISSING_ARGUMENTS[] = {
    " requires an argument\n",
    " requires two arguments\n",
    " requires three arguments\n",
};

inline constexpr char BIBTEX_HINT[] =
    "Now use your favourite editor or awk skript to find the string\n"
    "\"@ARTICLE{\" after which you write the label of each article.\n";

// The warning for each kind of loss, in the order of Loss. The ones of
// dropped_before_author and given_twice follow a tag of FIELD_TAGS; the one
// of second_author, the line of the second "Author" line.
inline constexpr const char* LOSS_WARNINGS[] = {
    "record dropped: tab in column 1",
    "record dropped: no space in column 1",
    "record dropped: tab in column 11",
    "record dropped: no space in column 11",
    "record dropped: line shorter than 11 characters",
    "record dropped: no Author line",
    "author cut at 9 lines",
    "title cut at 9 lines",
    "keywords cut at 9 lines",
    "address cut at 9 lines",
    "abstract cut at 73 lines",
    "source cut at 511 characters",
    "pages cut at 19 characters",
    "volume cut at 19 characters",
    "ISSN cut at 19 characters",
    "authors past the lines' room left out, the list ends in et al.",
    "DOI left out: it holds what no DOI holds",
    "second Author line at line ",
    "fields before the Author line",
    " before the Author line dropped",
    " given twice, the later kept",
    "last line has no line end",
    "braces mended in the authors",
    "braces mended in the title",
    "braces mended in the journal",
    "braces mended in the keywords",
    "braces mended in the address",
    "braces mended in the abstract",
    "braces mended in the ISSN",
    "ISSN written as it stands: not 8 digits (the last may be X)",
    "no field at all: written as note={no data}",
    "a letter without a LaTeX form written as ?",
};

// Under -M the long fields hold 400 lines: the warnings of keyword_lines,
// address_lines and abstract_lines then.
inline constexpr const char* MODERN_CUT_WARNINGS[] = {
    "keywords cut at 400 lines",
    "address cut at 400 lines",
    "abstract cut at 400 lines",
};

// The tags of FieldTag, as the export writes them.
inline constexpr const char* FIELD_TAGS[] = {
    "Title",    "Source",  "Page(s)", "Document", "KeyWords+",
    "Abstract", "Address", "DOI",     "ISSN",
};

}  // namespace refmill

#endif  // REFMILL_CLI_MESSAGE_TABLE_H_
