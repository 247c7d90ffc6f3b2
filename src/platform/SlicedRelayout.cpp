#include "platform/SlicedRelayout.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimerEvent>
#include <algorithm>

namespace {

// Paragraphs laid out at a time, and how long a part takes at most before
// the event loop turns again.
constexpr int kParagraphs = 100;
constexpr qint64 kPartMs = 12;

} // namespace

SlicedRelayout::SlicedRelayout(QObject* parent) : QObject(parent)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &SlicedRelayout::layOutPart);
}

SlicedRelayout::~SlicedRelayout()
{
    stop();
}

void SlicedRelayout::start(QTextDocument* document)
{
    stop();
    document_ = document;
    // The same page size marks the whole text for layout again, lazily.
    document->setPageSize(document->pageSize());
    next_ = 0;
    document->documentLayout()->installEventFilter(this);
    connect(document, &QTextDocument::contentsChange, this, &SlicedRelayout::stop);
    timer_.start();
}

void SlicedRelayout::stop()
{
    timer_.stop();
    if (document_) {
        document_->documentLayout()->removeEventFilter(this);
        disconnect(document_, nullptr, this, nullptr);
    }
    document_ = nullptr;
}

bool SlicedRelayout::eventFilter(QObject* watched, QEvent* event)
{
    // The layout's own lazy step runs on a timer of some milliseconds; the
    // report of its new size, which the scroll bars follow, on one of none.
    if (event->type() != QEvent::Timer)
        return false;
    const int id = static_cast<QTimerEvent*>(event)->timerId();
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(watched->thread());
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(watched)) {
        if (timer.timerId == id)
            return timer.interval > 0;
    }
    return false;
}

void SlicedRelayout::layOutPart()
{
    QElapsedTimer clock;
    clock.start();
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    const int paragraphs = document_->blockCount();
    // The layout lays out as far as a paragraph whose place is asked, in
    // steps of a thousand characters or so.
    while (next_ < paragraphs && clock.elapsed() < kPartMs) {
        const int last = std::min(next_ + kParagraphs, paragraphs) - 1;
        layout->blockBoundingRect(document_->findBlockByNumber(last));
        next_ = last + 1;
    }
    if (next_ >= paragraphs)
        stop();
}
