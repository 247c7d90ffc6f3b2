#include "platform/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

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
    for (int index = 0; index < pages; ++index) {
        if (index > 0 && !printer.newPage())
            throw PrinterError("Stampa non riuscita");
        const QRectF area(QPointF(0, index * page.height()), page);
        painter.save();
        painter.translate(0, -area.top());
        painter.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line that merely touches the page's edge belongs to the page
        // beyond it: the painter's clip would hide it, but it would still
        // end up in the job, found twice by a search in the printed file.
        context.clip = area.adjusted(0, 1, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black); // text of automatic colour
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        throw PrinterError("Stampa non riuscita");
}
