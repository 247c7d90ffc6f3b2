#include "platform/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <memory>

namespace {

// Where printing has come to: the first line not yet printed.
struct PrintPosition {
    QTextBlock block;
    int line = 0;
};

// Paints the lines that start on the page, from `at` on, and leaves `at` at
// the first one that starts below it. Line by line: the layout's own drawing
// of a page also paints the line just above it, which the page's clip hides
// but the job would still carry, found twice by a search in the printed file.
// A line that merely touches the page's bottom edge starts on the next page.
void paintPage(QPainter& painter, qreal pageBottom, PrintPosition& at)
{
    for (; at.block.isValid(); at.block = at.block.next(), at.line = 0) {
        const QTextLayout* layout = at.block.layout();
        const QPointF origin = layout->position();
        for (; at.line < layout->lineCount(); ++at.line) {
            const QTextLine line = layout->lineAt(at.line);
            if (origin.y() + line.y() >= pageBottom - 1)
                return;
            line.draw(&painter, origin);
        }
    }
}

} // namespace

void printDocument(const QTextDocument& document, QPrinter& printer, const QString& jobName)
{
    // QTextDocument::print would add margins and page numbers of its own to a
    // document without a page size, so the copy is paginated and painted here.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(&printer);
    copy->setDocumentMargin(0);
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    const QSizeF page(printer.width(), printer.height()); // printable area, device pixels
    copy->setPageSize(page);

    printer.setDocName(jobName);
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrinterError("Stampa non riuscita");
    const int pages = copy->pageCount();
    PrintPosition at{copy->begin()};
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer.newPage())
            throw PrinterError("Stampa non riuscita");
        const QRectF area(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -area.top());
        painter.setClipRect(area);
        painter.setPen(Qt::black); // text of automatic colour
        paintPage(painter, area.bottom(), at);
        painter.restore();
    }
    if (!painter.end())
        throw PrinterError("Stampa non riuscita");
}
