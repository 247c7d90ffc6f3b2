#pragma once
// Merging a new cheats file into an entry list. Plain code over entries, so the
// update window only hands over its list and the lower pane's text, and then
// inserts the new entries in one bulk operation.
//
// A new cheats file is read more strictly than the database: a marker line is
// exactly "-!-", the line after it is the record's title, the lines up to the
// next marker line its text. A record whose title some entry already has,
// letter case ignored, extends the first such entry in list order; any other
// record makes a new entry.
//
// Choices where the file's layout leaves room:
// - A marker line directly followed by another marker line starts nothing: it
//   is passed over, and the second one starts its record as usual. A doubled
//   marker is an editing slip; an entry titled "-!-" would help nobody.
// - A text line holding "-!-" with other characters (" -!-", "-!- Zelda") is
//   taken unchanged, like any other line: the merge neither drops nor alters
//   the maintainer's text. Such a line after an entry's first would read back
//   as a marker, so the writer refuses to save that entry and names it and the
//   line; the maintainer mends it with "Modifica" before saving.
// - An entry left without any lines (its text emptied by an edit) that a
//   record extends gets its title line back first, so that it still begins
//   with its title line; that line counts as added.
// - The lines-added count counts every line the merge puts into an entry: the
//   title lines of new entries and the text lines appended to new and old
//   entries alike. It is how many lines the collection grew by.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/CheatEntry.h"

namespace zindra {

// Appends line unless lines already ends with an empty line and line is empty
// too: runs of empty lines collapse to one, an empty line still goes into an
// empty list, and a line of spaces is never empty. Returns whether it appended.
bool appendLine(LineList& lines, std::string_view line);

// The lines of the lower pane's text: its paragraphs, never the pieces the
// pane wraps them into. Ends a line at LF, CR LF, a lone CR, U+2029 (paragraph
// separator) and U+2028 (a forced line break inside a paragraph, shown as a
// line of its own). The empty piece after a final line end is not a line, so
// "" has no lines and "a\n" has one. The views point into text.
std::vector<std::string_view> paneLines(std::string_view utf8);

// The title as the merge compares it: every character replaced by its simple
// case folding (one character for one, ICU's default folding), so À/à, Ç/ç,
// Ñ/ñ, Œ/œ, Š/š, Ÿ/ÿ compare equal and titles still compare letter for letter.
// So ß matches only itself and the capital ẞ, never "SS". Accents count:
// "é" is not "e". Bytes that are not UTF-8 are kept as they are.
std::string foldTitle(std::string_view utf8);

struct MergeOutcome {
    // New entries in the order the records made them. Each takes its sorted
    // place in the list, after entries with an equal title and after the new
    // entries made before it.
    std::vector<CheatEntry> added;
    // The entries this merge extended, to be ticked: positions in the list
    // that was merged into, and positions in `added` (a later record with the
    // same title extends a new entry). Ascending, each once.
    std::vector<std::size_t> extendedExisting;
    std::vector<std::size_t> extendedAdded;
    // Whether any record was met. Without one the check boxes stay off; with
    // one they come on, ticked exactly at the extended entries.
    bool metRecord = false;
    // The status counters. gamesAdded is added.size() until `added` is moved away.
    std::size_t gamesAdded = 0;
    std::size_t gamesChanged = 0; // records that extended an entry
    std::size_t linesAdded = 0;
};

// How the merge puts each line into an entry: appendLine's rule, through the
// update window's own step for it.
using LineAppender = void (*)(LineList& lines, std::string_view line);

// Merges the records of lines into the entries of listInOrder (the list's
// rows, in order), putting every line into an entry through append (by
// default appendLine). The entries keep their titles, so the list's order
// holds. Builds one index by folded title, so a merge costs one pass over the
// list and one over lines.
MergeOutcome mergeRecords(std::span<CheatEntry* const> listInOrder,
                          std::span<const std::string_view> lines,
                          LineAppender append = [](LineList& to, std::string_view line) { appendLine(to, line); });

// "N giochi aggiunti - M giochi modificati - K linee aggiunte"
std::string mergeStatusText(const MergeOutcome& outcome);

} // namespace zindra
