#include "platform/PaneText.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <optional>

#include "collection/ShownText.h"
#include "database/Merge.h"
#include "platform/LongLines.h"

namespace {

zindra::rtf::CharFormat rtfFormat(const QTextCharFormat& format, const QFont& defaultFont)
{
    const QFont font = format.font().resolve(defaultFont);
    zindra::rtf::CharFormat out;
    out.face = font.family().toStdString();
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    out.halfPoints = int(std::lround(points * 2));
    out.bold = font.bold();
    out.italic = font.italic();
    out.underline = font.underline();
    out.strikeOut = font.strikeOut();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        out.color = format.foreground().color().rgb() & 0xFFFFFFu;
    return out;
}

// The document's paragraphs joined by line ends; with whole, each line shown
// cut whole.
std::string paragraphsText(const QTextDocument& document, bool whole)
{
    std::string utf8;
    // Room for it all at once (a UTF-16 unit is at most three bytes of UTF-8):
    // a whole line may be hundreds of megabytes.
    std::size_t bytes = 3 * std::size_t(document.characterCount());
    for (QTextBlock block = document.begin(); whole && block.isValid(); block = block.next())
        bytes += wholeLineOf(block).value_or(std::string_view()).size();
    utf8.reserve(bytes);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            utf8 += '\n';
        if (const std::optional<std::string_view> line = whole ? wholeLineOf(block) : std::nullopt)
            utf8 += *line;
        else
            utf8 += block.text().toStdString();
    }
    return utf8;
}

zindra::LineList linesOf(const std::string& text)
{
    const std::vector<std::string_view> lines = zindra::paneLines(text);
    if (lines.empty())
        return zindra::LineList{""};
    return zindra::LineList(lines.begin(), lines.end());
}

} // namespace

zindra::LineList paneParagraphs(const QTextDocument& document)
{
    return linesOf(paragraphsText(document, false));
}

zindra::LineList shownParagraphs(const zindra::LineList& lines)
{
    // Only a line cut, or a character that ends a paragraph or a line in a
    // pane, makes the pane's lines other than the entry's.
    const std::string_view text = lines.text();
    const bool breaks = text.find('\r') != std::string_view::npos || text.find("\xE2\x80\xA8") != std::string_view::npos
                        || text.find("\xE2\x80\xA9") != std::string_view::npos;
    const bool long_ = std::any_of(lines.begin(), lines.end(),
                                   [](std::string_view line) { return line.size() > kShownLineCharacters; });
    if (!breaks && !long_)
        return lines;
    // The pane's paragraphs joined by line ends are the text it was filled with.
    std::vector<CutLine> cutLines;
    return linesOf(shownLines(lines, cutLines).toStdString());
}

zindra::LineList paneEntryLines(const QTextDocument& document)
{
    return linesOf(paragraphsText(document, true));
}

std::vector<zindra::rtf::Paragraph> rtfParagraphs(const QTextDocument& document)
{
    std::vector<zindra::rtf::Paragraph> paragraphs;
    const QFont defaultFont = document.defaultFont();
    // An entry's paragraphs share a few formats: each is made into RTF's once.
    QHash<int, zindra::rtf::CharFormat> formats;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block == document.lastBlock() && block.length() == 1 && block != document.firstBlock())
            break; // what follows the last line break
        zindra::rtf::Paragraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, u'\n');
            auto format = formats.find(fragment.charFormatIndex());
            if (format == formats.end())
                format = formats.insert(fragment.charFormatIndex(), rtfFormat(fragment.charFormat(), defaultFont));
            paragraph.runs.push_back({text.toStdString(), *format});
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}
