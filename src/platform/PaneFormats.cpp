/*
 * Carries formatted text between the clipboard and a form whose runs name their formats by number.
 * Going out, mimeDataOf rebuilds the text in a temporary document through fillDocument and exports
 * it as HTML beside the plain text. Coming in, pastedText parses HTML into a temporary document,
 * walks its fragments and turns their formats into numbers with numberOf, which may extend the
 * caller's table. Run lengths count bytes of UTF-8, not characters.
 */
#include "platform/PaneFormats.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The runs of a text, as explicit runs.
std::vector<zindra::FormatRun> runsOf(const zindra::FormattedText& text)
{
    // Text without runs becomes one run over all its bytes in format 0, the default.
    return text.runs.empty() ? std::vector<zindra::FormatRun>{{text.text.size(), 0}} : text.runs;
}

// The text as a document of the pane's font, each run in its format and each
// '\n' a paragraph break in the format of the text before it.
void fillDocument(QTextDocument& document, const zindra::FormattedText& text, const PaneFormats& formats)
{
    QTextCursor cursor(&document);
    std::size_t at = 0;
    for (const zindra::FormatRun& run : runsOf(text)) {
        const QTextCharFormat& format = formats[run.format];
        std::string_view piece = std::string_view(text.text).substr(at, run.length);
        at += run.length;
        for (;;) {
            // For a run "ab\ncd" the loop inserts ab, breaks the paragraph, then inserts cd; with
            // no break left, end is npos and substr takes the whole rest.
            const std::size_t end = piece.find('\n');
            cursor.insertText(fromUtf8(piece.substr(0, end)), format);
            if (end == std::string_view::npos)
                break;
            // The break's format becomes the new paragraph's character format, the same place
            // where pastedText looks for it.
            cursor.insertBlock(QTextBlockFormat(), format);
            piece.remove_prefix(end + 1);
        }
    }
}

} // namespace

QTextCharFormat charFormat(const zindra::rtf::CharFormat& rtf)
{
    QTextCharFormat format;
    if (!rtf.face.empty())
        format.setFontFamilies(QStringList{QString::fromStdString(rtf.face)});
    // 21 half-points make 10.5 points; zero or less leaves the size unset.
    if (rtf.halfPoints > 0)
        format.setFontPointSize(rtf.halfPoints / 2.0);
    // Set even when off, so a plain format from a file does not compare equal to the empty format
    // 0.
    format.setFontWeight(rtf.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(rtf.italic);
    format.setFontUnderline(rtf.underline);
    format.setFontStrikeOut(rtf.strikeOut);
    if (rtf.color)
        format.setForeground(QColor(QRgb(*rtf.color)));
    return format;
}

PaneFormats::PaneFormats() : formats_{QTextCharFormat()} {}

PaneFormats::PaneFormats(const std::vector<zindra::rtf::CharFormat>& formats) : PaneFormats()
{
    // The file's format i gets number i + 1. Equal ones are not merged, since that would shift the
    // numbers after them.
    formats_.reserve(formats.size() + 1);
    for (const zindra::rtf::CharFormat& format : formats)
        formats_.push_back(charFormat(format));
}

std::uint32_t PaneFormats::numberOf(const QTextCharFormat& format)
{
    // The first equal format wins; formats are appended and never removed, so numbers already
    // given out stay valid.
    const auto it = std::find(formats_.begin(), formats_.end(), format);
    if (it != formats_.end())
        return std::uint32_t(it - formats_.begin());
    // Growing may move the table, so a reference from operator[] must not be kept across this
    // call.
    formats_.push_back(format);
    return std::uint32_t(formats_.size() - 1);
}

QMimeData* mimeDataOf(const zindra::FormattedText& text, const PaneFormats& formats, const QFont& font)
{
    auto* data = new QMimeData;
    data->setText(fromUtf8(text.text).replace(QChar::LineSeparator, u'\n'));
    if (text.text.size() <= kLargestHtmlCopy) {
        QTextDocument document;
        document.setDefaultFont(font);
        fillDocument(document, text, formats);
        data->setHtml(QTextDocumentFragment(&document).toHtml());
    }
    return data;
}

std::string paragraphBreaks(const QString& text)
{
    QString breaks = text;
    // CR LF goes first: replacing lone CRs before it would turn one line end into two.
    breaks.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    breaks.replace(u'\r', u'\n');
    breaks.replace(QChar::ParagraphSeparator, u'\n');
    return breaks.toStdString();
}

std::optional<zindra::FormattedText> pastedText(const QMimeData& data, PaneFormats& formats,
                                                std::uint32_t caretFormat)
{
    // As QTextEdit takes a paste: Qt's own rich text first, then HTML, then plain text.
    QString html;
    if (data.hasFormat(QStringLiteral("application/x-qrichtext")))
        html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
               + QString::fromUtf8(data.data(QStringLiteral("application/x-qrichtext")));
    else if (data.hasHtml())
        html = data.html();
    if (!html.isNull()) {
        QTextDocument document;
        QTextCursor(&document).insertFragment(QTextDocumentFragment::fromHtml(html));
        zindra::FormattedText text;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block != document.begin()) {
                text.text += '\n';
                zindra::appendRun(text.runs, {1, formats.numberOf(block.charFormat())});
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const std::string piece = fragment.text().toStdString();
                text.text += piece;
                // The length is that of the UTF-8 piece: "è" is one QChar but counts 2.
                zindra::appendRun(text.runs, {piece.size(), formats.numberOf(fragment.charFormat())});
            }
        }
        return text;
    }
    if (!data.hasText())
        return std::nullopt;
    std::string plain = paragraphBreaks(data.text());
    // Taken before the move below: braces are evaluated left to right, so plain would already be
    // moved from when the run is built.
    const std::size_t size = plain.size();
    return zindra::FormattedText{std::move(plain), {{size, caretFormat}}};
}
