#pragma once
// Lines too long to lay out, in a pane. Such a line is shown cut (ShownText.h)
// and the paragraph that shows it keeps the whole line, so that what is taken
// from the pane (a commit, a merge, a copy, a print) has the line whole, as
// long as the paragraph is as it was shown.
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "database/LineList.h"

class QTextBlock;
class QTextDocument;

// A line shown cut: where its paragraph starts in the document, and which of
// the whole lines it shows.
struct CutLine {
    int position;
    std::size_t line;
};

// The lines as a pane shows them: each followed by a line break, and one
// longer than kShownLineCharacters cut. cutLines gets the lines so cut.
QString shownLines(const zindra::LineList& lines, std::vector<CutLine>& cutLines);
// The same for lines first .. end - 1 of them: positions in the text
// returned, numbers of lines in all of them.
QString shownLines(const zindra::LineList& lines, std::size_t first, std::size_t end, std::vector<CutLine>& cutLines);

// Gives each cut line's paragraph, in a document filled with shown text, its
// whole line.
void keepWholeLines(QTextDocument& document, const std::vector<CutLine>& cutLines,
                    std::shared_ptr<const zindra::LineList> wholeLines);

// Whether a paragraph of the document shows a line cut.
bool holdsCutLines(const QTextDocument& document);

// The whole line that the paragraph shows cut; nothing for a paragraph that
// shows no line cut. Throws InvalidEntryError when the paragraph was changed
// since it was shown: the rest of the line is not in the pane, and taking
// what is there would cut the line.
std::optional<std::string_view> wholeLineOf(const QTextBlock& block);

// What copying or printing takes of a pane's document: the document itself
// when no line in it is cut, else a copy, never shown, in which every line
// shown cut is whole again, in the format of its paragraph's first character.
// A copy for printing has such a line in pieces short enough to lay out, each
// a paragraph of its own: every character is printed. Throws
// EntryTooLongError for text no document can hold.
class WholeText {
public:
    enum class Use { Copying, Printing };
    WholeText(const QTextDocument& document, Use use);
    ~WholeText();
    const QTextDocument& document() const { return copy_ ? static_cast<const QTextDocument&>(*copy_) : shown_; }

private:
    const QTextDocument& shown_;
    std::unique_ptr<QTextDocument> copy_;
};
