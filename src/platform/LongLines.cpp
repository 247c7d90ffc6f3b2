#include "platform/LongLines.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string>

#include "collection/ShownText.h"
#include "database/Errors.h"
#include "database/Utf8.h"

namespace {

// The whole line behind a paragraph that shows it cut.
class WholeLine : public QTextBlockUserData {
public:
    WholeLine(std::shared_ptr<const zindra::LineList> lines, std::size_t line)
        : lines_(std::move(lines)), line_(line)
    {
    }
    std::string_view text() const { return (*lines_)[line_]; }

private:
    std::shared_ptr<const zindra::LineList> lines_; // shared by the paragraphs of one filling
    std::size_t line_;
};

// A document counts its characters in an int; a byte of UTF-8 is at most one.
constexpr std::size_t kLongestWholeTextBytes = std::size_t(1) << 30;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Replaces the paragraph's text with the whole line, in the format of its
// first character; for printing, in pieces of a paragraph each.
void putWholeLine(QTextBlock block, std::string_view line, WholeText::Use use)
{
    QTextCursor cursor(block);
    const QTextCharFormat format = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (bool first = true; first || !line.empty(); first = false) {
        std::string_view piece =
            use == WholeText::Use::Printing ? zindra::utf8::prefix(line, kShownLineCharacters) : line;
        // A piece ends after a space where it has one, as a wrapped line would.
        if (const std::size_t space = piece.rfind(' '); piece.size() < line.size() && space != std::string_view::npos)
            piece = piece.substr(0, space + 1);
        if (!first)
            cursor.insertBlock(block.blockFormat(), format);
        cursor.insertText(fromUtf8(piece), format);
        line.remove_prefix(piece.size());
    }
}

} // namespace

QString shownLines(const zindra::LineList& lines, std::vector<CutLine>& cutLines)
{
    return shownLines(lines, 0, lines.size(), cutLines);
}

QString shownLines(const zindra::LineList& lines, std::size_t first, std::size_t end, std::vector<CutLine>& cutLines)
{
    cutLines.clear();
    if (first >= end)
        return {};
    // A character is at least one byte: most lines need no counting.
    const bool allWhole = std::all_of(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(end), [](std::string_view line) {
        return line.size() <= kShownLineCharacters
               || zindra::utf8::prefix(line, kShownLineCharacters).size() == line.size();
    });
    if (allWhole) {
        // The lines lie in one text, each followed by its '\n'.
        const std::string_view last = lines[end - 1];
        const char* start = lines[first].data();
        return fromUtf8(std::string_view(start, std::size_t(last.data() + last.size() + 1 - start)));
    }
    QString text;
    for (std::size_t i = first; i < end; ++i) {
        bool cut = false;
        const QString shown = shownText(lines[i], kShownLineCharacters, &cut);
        if (cut)
            cutLines.push_back({int(text.size()), i});
        text += shown;
        text += QLatin1Char('\n');
    }
    return text;
}

void keepWholeLines(QTextDocument& document, const std::vector<CutLine>& cutLines,
                    std::shared_ptr<const zindra::LineList> wholeLines)
{
    for (const CutLine& cut : cutLines)
        document.findBlock(cut.position).setUserData(new WholeLine(wholeLines, cut.line));
}

bool holdsCutLines(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (dynamic_cast<const WholeLine*>(block.userData()))
            return true;
    }
    return false;
}

std::optional<std::string_view> wholeLineOf(const QTextBlock& block)
{
    const auto* whole = dynamic_cast<const WholeLine*>(block.userData());
    if (!whole)
        return std::nullopt;
    if (block.text() != shownText(whole->text(), kShownLineCharacters))
        throw zindra::InvalidEntryError(
            "La riga " + std::to_string(block.blockNumber() + 1) + " è troppo lunga per essere mostrata intera (qui "
            "se ne vedono i primi " + std::to_string(kShownLineCharacters) + " caratteri) ed è stata cambiata: "
            "prenderla così la taglierebbe. Riportala com'era e riprova; non è cambiato niente.");
    return whole->text();
}

WholeText::WholeText(const QTextDocument& document, Use use) : shown_(document)
{
    if (!holdsCutLines(document))
        return;
    std::size_t bytes = std::size_t(document.characterCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        bytes += wholeLineOf(block).value_or(std::string_view()).size();
    if (bytes > kLongestWholeTextBytes)
        throw zindra::Error("EntryTooLongError", "Il testo è troppo lungo per essere copiato o stampato intero.");

    // The copy has the same paragraphs as the document until a line is put
    // whole into it; from the last one back, so that a line put in pieces
    // moves no paragraph still to be done.
    copy_.reset(document.clone());
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        if (const std::optional<std::string_view> line = wholeLineOf(block))
            putWholeLine(copy_->findBlockByNumber(block.blockNumber()), *line, use);
    }
}

WholeText::~WholeText() = default;
