/*
 * Offers a document to the clipboard in three formats built at once from the same text, then puts
 * the pane back at its start. The formats are made in full before the clipboard gets them, so
 * later changes to the document do not reach what was copied.
 */
#include "platform/EntryClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/DocumentHtml.h"
#include "platform/PaneText.h"
#include "platform/WindowFreeze.h"

std::unique_ptr<QMimeData> documentMimeData(const QTextDocument& document)
{
    auto data = std::make_unique<QMimeData>();
    const std::string rtf = zindra::rtf::write(rtfParagraphs(document));
    data->setData(QStringLiteral("text/rtf"), QByteArray(rtf.data(), qsizetype(rtf.size())));
    // As setHtml() offers it, made in UTF-8 at once: the HTML of a big entry
    // is tens of megabytes, and fresh memory costs.
    data->setData(QStringLiteral("text/html"), documentHtml(document));
    data->setText(document.toPlainText());
    return data;
}

void copyWholeText(QTextEdit* pane, const QTextDocument& whole)
{
    WindowFreeze freeze(pane->window());
    // The clipboard takes ownership of the data, hence release().
    QGuiApplication::clipboard()->setMimeData(documentMimeData(whole).release());
    // Moving the cursor without KeepAnchor moves its anchor too, which drops the selection.
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(0);
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    // Making the cursor visible may stop short of the very edge; the bars are set to their minimum
    // to reach it.
    pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->minimum());
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->minimum());
}
