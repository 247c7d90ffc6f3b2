#include "platform/DocumentHtml.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <optional>

namespace {

// A character no style holds, standing for the text in a written paragraph.
const QString kMarker = QStringLiteral("\u2603");
const QString kParagraphEnd = QStringLiteral("</p>");
// What Qt writes around a paragraph's text, about: a paragraph's and a
// span's styles.
constexpr qsizetype kRoomForStyles = 256;

// Whether Qt writes paragraphs of the block format as <p> of spans and text.
bool plainBlockFormat(const QTextBlockFormat& format)
{
    return !format.nonBreakableLines() && format.headingLevel() == 0 && format.layoutDirection() != Qt::RightToLeft
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// Whether Qt writes text of the character format as a span and the text.
bool plainCharFormat(const QTextCharFormat& format)
{
    return !format.isAnchor() && !format.isImageFormat() && format.toolTip().isEmpty();
}

// The pieces Qt's writer makes of each format of the document, written
// into small documents of the same settings.
class Pieces {
public:
    explicit Pieces(const QTextDocument& document) : document_(document), formats_(document.allFormats())
    {
        const QString html = written([](QTextCursor& cursor) { cursor.insertText(kMarker); });
        const qsizetype paragraph = html.indexOf(QLatin1String("\n<p"));
        const qsizetype end = html.lastIndexOf(kParagraphEnd);
        if (paragraph < 0 || end < 0)
            return;
        header_ = html.left(paragraph).toUtf8();
        footer_ = html.mid(end + kParagraphEnd.size()).toUtf8();
        valid_ = true;
    }

    bool valid() const { return valid_; }
    const QByteArray& header() const { return header_; }
    const QByteArray& footer() const { return footer_; }

    // "\n<p ...>" of a paragraph with text, of the block format.
    const QByteArray* paragraphStart(int blockFormat)
    {
        auto it = starts_.find(blockFormat);
        if (it == starts_.end() && !plainBlockFormat(formats_.value(blockFormat).toBlockFormat()))
            it = starts_.insert(blockFormat, std::nullopt);
        if (it == starts_.end()) {
            const QString html = written([&](QTextCursor& cursor) {
                cursor.setBlockFormat(formats_.value(blockFormat).toBlockFormat());
                cursor.insertText(kMarker, QTextCharFormat());
            });
            it = starts_.insert(blockFormat, utf8(between(html, QStringLiteral("\n<p"), kMarker, true)));
        }
        return it->has_value() ? &**it : nullptr;
    }

    // The whole of an empty paragraph of the block format and block character format.
    const QByteArray* emptyParagraph(int blockFormat, int charFormat)
    {
        const qint64 key = (qint64(blockFormat) << 32) | quint32(charFormat);
        auto it = empties_.find(key);
        if (it == empties_.end() && !plainBlockFormat(formats_.value(blockFormat).toBlockFormat()))
            it = empties_.insert(key, std::nullopt);
        if (it == empties_.end()) {
            const QString html = written([&](QTextCursor& cursor) {
                cursor.setBlockFormat(formats_.value(blockFormat).toBlockFormat());
                cursor.setBlockCharFormat(formats_.value(charFormat).toCharFormat());
            });
            std::optional<QString> paragraph = between(html, QStringLiteral("\n<p"), kParagraphEnd, true);
            if (paragraph)
                *paragraph += kParagraphEnd;
            it = empties_.insert(key, utf8(paragraph));
        }
        return it->has_value() ? &**it : nullptr;
    }

    // What Qt writes before and after a run of text in the character format.
    struct Span {
        QByteArray open;
        QByteArray close;
    };
    const Span* span(int charFormat)
    {
        auto it = spans_.find(charFormat);
        if (it == spans_.end() && !plainCharFormat(formats_.value(charFormat).toCharFormat()))
            it = spans_.insert(charFormat, std::nullopt);
        if (it == spans_.end()) {
            const QString html = written([&](QTextCursor& cursor) {
                cursor.insertText(kMarker, formats_.value(charFormat).toCharFormat());
            });
            std::optional<Span> span;
            const qsizetype paragraph = html.indexOf(QLatin1String("\n<p"));
            const qsizetype open = paragraph < 0 ? -1 : html.indexOf(QLatin1Char('>'), paragraph) + 1;
            const qsizetype marker = html.indexOf(kMarker);
            const qsizetype end = html.lastIndexOf(kParagraphEnd);
            if (open > 0 && marker >= open && end >= marker)
                span = Span{html.mid(open, marker - open).toUtf8(),
                            html.mid(marker + kMarker.size(), end - marker - kMarker.size()).toUtf8()};
            it = spans_.insert(charFormat, span);
        }
        return it->has_value() ? &**it : nullptr;
    }

private:
    // A document of the same settings, one paragraph made by fill, written.
    template <typename Fill>
    QString written(Fill fill) const
    {
        QTextDocument small;
        small.setDefaultFont(document_.defaultFont());
        small.setDocumentMargin(document_.documentMargin());
        small.rootFrame()->setFrameFormat(document_.rootFrame()->frameFormat());
        small.setMetaInformation(QTextDocument::DocumentTitle, document_.metaInformation(QTextDocument::DocumentTitle));
        QTextCursor cursor(&small);
        fill(cursor);
        return small.toHtml();
    }

    // The text from `from` (included when asked) up to `to`, in a document
    // of one paragraph.
    static std::optional<QString> between(const QString& html, const QString& from, const QString& to, bool withFrom)
    {
        const qsizetype start = html.indexOf(from);
        const qsizetype end = start < 0 ? -1 : html.indexOf(to, start + from.size());
        if (end < 0)
            return std::nullopt;
        const qsizetype first = withFrom ? start : start + from.size();
        return html.mid(first, end - first);
    }

    static std::optional<QByteArray> utf8(const std::optional<QString>& text)
    {
        return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
    }

    const QTextDocument& document_;
    const QList<QTextFormat> formats_;
    bool valid_ = false;
    QByteArray header_;
    QByteArray footer_;
    QHash<int, std::optional<QByteArray>> starts_;
    QHash<qint64, std::optional<QByteArray>> empties_;
    QHash<int, std::optional<Span>> spans_;
};

// Text that Qt writes as it is, escaped: neither an object in it (which Qt
// writes as a picture, or not at all), nor a character of a language
// written right to left (which makes the paragraph right to left).
bool plainText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x0590)
            continue;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return false;
        default:
            if (c == QChar::ObjectReplacementCharacter)
                return false;
        }
    }
    return true;
}

// A run of text as Qt's writer escapes it, in UTF-8.
void appendEscaped(QByteArray& html, QStringView text)
{
    qsizetype run = 0; // the start of the characters written as they are
    const auto flush = [&](qsizetype end) {
        if (end > run)
            html += text.mid(run, end - run).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i].unicode()) {
        case u'<': escaped = "&lt;"; break;
        case u'>': escaped = "&gt;"; break;
        case u'&': escaped = "&amp;"; break;
        case u'"': escaped = "&quot;"; break;
        case u'\n':
        case QChar::LineSeparator: escaped = "<br />"; break;
        default: continue;
        }
        flush(i);
        html += escaped;
        run = i + 1;
    }
    flush(text.size());
}

} // namespace

QByteArray documentHtml(const QTextDocument& document)
{
    if (!document.rootFrame()->childFrames().isEmpty())
        return document.toHtml().toUtf8();
    Pieces pieces(document);
    if (!pieces.valid())
        return document.toHtml().toUtf8();
    QByteArray html = pieces.header();
    // Most of it is the styles of the paragraphs: room for all at once.
    html.reserve(document.characterCount() + qsizetype(document.blockCount()) * kRoomForStyles);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList() || block.userState() != -1)
            return document.toHtml().toUtf8();
        if (block.begin().atEnd()) {
            const QByteArray* paragraph = pieces.emptyParagraph(block.blockFormatIndex(), block.charFormatIndex());
            if (!paragraph)
                return document.toHtml().toUtf8();
            html += *paragraph;
            continue;
        }
        const QByteArray* start = pieces.paragraphStart(block.blockFormatIndex());
        if (!start)
            return document.toHtml().toUtf8();
        html += *start;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const Pieces::Span* span = pieces.span(fragment.charFormatIndex());
            const QString text = fragment.text();
            if (!span || !plainText(text))
                return document.toHtml().toUtf8();
            html += span->open;
            appendEscaped(html, text);
            html += span->close;
        }
        html += "</p>";
    }
    html += pieces.footer();
    return html;
}
