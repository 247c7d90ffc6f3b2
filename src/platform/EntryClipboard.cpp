#include "platform/EntryClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "platform/WindowFreeze.h"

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

} // namespace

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

std::unique_ptr<QMimeData> documentMimeData(const QTextDocument& document)
{
    auto data = std::make_unique<QMimeData>();
    const std::string rtf = zindra::rtf::write(rtfParagraphs(document));
    data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), qsizetype(rtf.size())));
    data->setHtml(document.toHtml());
    data->setText(document.toPlainText());
    return data;
}

void copyWholeText(QTextEdit* pane)
{
    WindowFreeze freeze(pane->window());
    QGuiApplication::clipboard()->setMimeData(documentMimeData(*pane->document()).release());
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(0);
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->minimum());
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->minimum());
}
