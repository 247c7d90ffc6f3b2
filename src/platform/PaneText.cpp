#include "platform/PaneText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <optional>

#include "database/CheatFile.h"
#include "database/Merge.h"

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

// Every paragraph followed by a break, as a plain file's lines are by their
// line ends, so the pane ends with an empty line in both cases.
void fillFormatted(QTextDocument& document, const std::vector<zindra::rtf::Paragraph>& paragraphs)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false); // loading a file is no edit to undo
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const zindra::rtf::Paragraph& paragraph : paragraphs) {
        for (const zindra::rtf::Run& run : paragraph.runs)
            cursor.insertText(QString::fromStdString(run.text), charFormat(run.format));
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

} // namespace

zindra::LineList paneParagraphs(const QTextDocument& document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    const std::string utf8 = text.toStdString();
    const std::vector<std::string_view> lines = zindra::paneLines(utf8);
    if (lines.empty())
        return zindra::LineList{""};
    return zindra::LineList(lines.begin(), lines.end());
}

std::string paneRawText(const QTextDocument& document)
{
    return document.toRawText().toStdString();
}

void loadNewCheatsFile(const QString& path, QTextDocument& document)
{
    zindra::FileContent content = zindra::fileContent(zindra::readFileBytes(path));
    if (std::optional<std::vector<zindra::rtf::Paragraph>> paragraphs =
            zindra::rtf::readFormatted(content.bytes, content.encoding)) {
        fillFormatted(document, *paragraphs);
        return;
    }
    // The document's own plain-text load: its default format, no undo step,
    // and CR LF, lone CR and LF each end a paragraph.
    document.setPlainText(QString::fromStdString(zindra::plainText(std::move(content))));
}

std::vector<zindra::rtf::Paragraph> rtfParagraphs(const QTextDocument& document)
{
    std::vector<zindra::rtf::Paragraph> paragraphs;
    const QFont defaultFont = document.defaultFont();
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (block == document.lastBlock() && block.length() == 1 && block != document.firstBlock())
            break; // what follows the last line break
        zindra::rtf::Paragraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, u'\n');
            paragraph.runs.push_back({text.toStdString(), rtfFormat(fragment.charFormat(), defaultFont)});
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}
