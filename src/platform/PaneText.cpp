#include "platform/PaneText.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "collection/ShownText.h"
#include "database/CheatFile.h"
#include "database/Merge.h"
#include "database/TextLines.h"
#include "database/Utf8.h"
#include "platform/LongLines.h"

namespace {

QTextCharFormat charFormat(const zindra::rtf::CharFormat& rtf)
{
    QTextCharFormat format;
    if (!rtf.face.empty())
        format.setFontFamilies(QStringList{QString::fromStdString(rtf.face)});
    if (rtf.halfPoints > 0)
        format.setFontPointSize(rtf.halfPoints / 2.0);
    format.setFontWeight(rtf.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(rtf.italic);
    format.setFontUnderline(rtf.underline);
    format.setFontStrikeOut(rtf.strikeOut);
    if (rtf.color)
        format.setForeground(QColor(QRgb(*rtf.color)));
    return format;
}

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

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Every paragraph followed by a break, as a plain file's lines are by their
// line ends, so the pane ends with an empty line in both cases. A paragraph
// too long to lay out goes in cut, the mark in its last format.
void fillFormatted(QTextDocument& document, const std::vector<zindra::rtf::Paragraph>& paragraphs)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false); // loading a file is no edit to undo
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    auto wholeLines = std::make_shared<zindra::LineList>();
    std::vector<CutLine> cutLines;
    for (const zindra::rtf::Paragraph& paragraph : paragraphs) {
        std::size_t shownBytes = 0;
        for (const zindra::rtf::Run& run : paragraph.runs)
            shownBytes += run.text.size();
        bool cut = false;
        if (shownBytes > kShownLineCharacters) { // fewer bytes are fewer characters
            std::string whole;
            whole.reserve(shownBytes);
            for (const zindra::rtf::Run& run : paragraph.runs)
                whole += run.text;
            shownBytes = zindra::utf8::prefix(whole, kShownLineCharacters).size();
            cut = shownBytes < whole.size();
            if (cut) {
                cutLines.push_back({cursor.position(), wholeLines->size()});
                wholeLines->push_back(whole);
            }
        }
        QTextCharFormat format;
        for (const zindra::rtf::Run& run : paragraph.runs) {
            // Runs hold whole characters, and the cut falls between two.
            const std::string_view shown = std::string_view(run.text).substr(0, shownBytes);
            shownBytes -= shown.size();
            format = charFormat(run.format);
            cursor.insertText(fromUtf8(shown), format);
        }
        if (cut)
            cursor.insertText(fromUtf8(zindra::utf8::kCutMark), format);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    keepWholeLines(document, cutLines, wholeLines);
    document.setUndoRedoEnabled(undo);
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

std::string paneRawText(const QTextDocument& document)
{
    if (holdsCutLines(document))
        return paragraphsText(document, true);
    return document.toRawText().toStdString();
}

void loadNewCheatsFile(const QString& path, QTextDocument& document)
{
    zindra::FileContent content = zindra::fileContent(zindra::readFileBytes(path));
    if (std::optional<std::vector<zindra::rtf::Paragraph>> paragraphs =
            zindra::rtf::readFormatted(content.view(), content.encoding)) {
        fillFormatted(document, *paragraphs);
        return;
    }
    // The document's own plain-text load: its default format and no undo
    // step. CR LF, lone CR and LF each end a paragraph, as in the lines.
    zindra::TextBytes text = zindra::plainText(std::move(content));
    const bool endsWithLineEnd = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    const zindra::TextLines lines = zindra::TextLines::fromText(std::move(text));
    auto wholeLines = std::make_shared<const zindra::LineList>(lines.count() > 0 ? lines.share(0, lines.count())
                                                                                  : zindra::LineList());
    std::vector<CutLine> cutLines;
    QString shown = shownLines(*wholeLines, cutLines);
    if (!endsWithLineEnd)
        shown.chop(1);
    document.setPlainText(shown);
    keepWholeLines(document, cutLines, wholeLines);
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
