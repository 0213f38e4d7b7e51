#ifndef REFMILL_CLI_WARNING_TABLE_H_
#define REFMILL_CLI_WARNING_TABLE_H_

// The texts of -w's warnings of lost data.

namespace refmill {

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

#endif  // REFMILL_CLI_WARNING_TABLE_H_
