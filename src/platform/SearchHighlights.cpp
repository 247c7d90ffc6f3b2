#include "platform/SearchHighlights.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "platform/PaneText.h"
#include "platform/ZoomableTextEdit.h"

using zindra::search::TextHit;

namespace {

// Where a hit lies in the pane: its paragraph is its line.
std::optional<int> positionOf(const QTextDocument* document, const TextHit& hit)
{
    const QTextBlock block = document->findBlockByNumber(hit.line);
    // Beyond the paragraph (the pane no longer holds these lines): nowhere.
    if (!block.isValid() || hit.start + hit.length >= block.length())
        return std::nullopt;
    return block.position() + hit.start;
}

QTextEdit::ExtraSelection mark(QTextDocument* document, int position, int length, bool current)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(position);
    selection.cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    selection.format.setBackground(current ? QColor(255, 140, 0) : QColor(255, 230, 0));
    selection.format.setForeground(Qt::black);
    return selection;
}

bool lineBefore(const TextHit& hit, int line)
{
    return hit.line < line;
}

} // namespace

SearchHighlights::SearchHighlights(ZoomableTextEdit* pane) : pane_(pane)
{
    // Whatever moves the paragraphs on screen: a scroll, a new size of the
    // view, the text laid out anew (zoom, width).
    connect(pane_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { markAroundView(false); });
    connect(pane_, &ZoomableTextEdit::zoomChanged, this, [this] { markAroundView(false); });
    pane_->viewport()->installEventFilter(this);
}

SearchHighlights::~SearchHighlights()
{
    pane_->viewport()->removeEventFilter(this);
}

bool SearchHighlights::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        markAroundView(false);
    return false;
}

void SearchHighlights::entryShown()
{
    shown_ = true;
    lines_.reset();
    highlight();
}

void SearchHighlights::clearEntry()
{
    shown_ = false;
    lines_.reset();
    highlight();
}

void SearchHighlights::setQuery(const zindra::search::SearchQuery& query)
{
    if (query == query_)
        return;
    query_ = query;
    highlight();
}

void SearchHighlights::highlight()
{
    hits_.clear();
    if (shown_ && !query_.isEmpty()) {
        // What the pane shows: a line too long to lay out is shown cut.
        if (!lines_)
            lines_ = paneParagraphs(*pane_->document());
        hits_ = zindra::search::findHits(query_, *lines_, kMostHighlights);
    }
    current_ = hits_.empty() ? -1 : 0;
    showCurrent();
}

void SearchHighlights::next()
{
    if (hits_.empty())
        return;
    current_ = (current_ + 1) % int(hits_.size());
    showCurrent();
}

void SearchHighlights::previous()
{
    if (hits_.empty())
        return;
    current_ = (current_ + int(hits_.size()) - 1) % int(hits_.size());
    showCurrent();
}

void SearchHighlights::showCurrent()
{
    QTextDocument* document = pane_->document();
    if (current_ >= 0) {
        if (const std::optional<int> at = positionOf(document, hits_[std::size_t(current_)])) {
            // The caret, which a read-only pane does not draw, brings it into
            // view, once the pane has laid its text out that far.
            document->documentLayout()->blockBoundingRect(document->findBlock(*at));
            QTextCursor caret(document);
            caret.setPosition(*at);
            pane_->setTextCursor(caret);
            pane_->ensureCursorVisible();
        }
    }
    markAroundView(true);
}

void SearchHighlights::markAroundView(bool force)
{
    if (hits_.empty()) {
        markedFirst_ = 0;
        markedLast_ = -1;
        if (!pane_->extraSelections().isEmpty())
            pane_->setExtraSelections({});
        return;
    }
    // The paragraphs on screen; what the pane has not laid out yet is below them.
    const QRect view = pane_->viewport()->rect();
    const int first = pane_->cursorForPosition(view.topLeft()).blockNumber();
    const int last = pane_->cursorForPosition(view.bottomRight()).blockNumber();
    if (!force && first >= markedFirst_ && last <= markedLast_)
        return;
    const int margin = (last - first) / 2 + 1;
    markedFirst_ = std::max(0, first - margin);
    markedLast_ = last + margin;

    QTextDocument* document = pane_->document();
    QList<QTextEdit::ExtraSelection> marks;
    const auto from = std::lower_bound(hits_.begin(), hits_.end(), markedFirst_, lineBefore);
    const auto to = std::lower_bound(from, hits_.end(), markedLast_ + 1, lineBefore);
    for (auto hit = from; hit != to; ++hit) {
        if (hit - hits_.begin() == current_)
            continue;
        if (const std::optional<int> at = positionOf(document, *hit))
            marks.append(mark(document, *at, hit->length, false));
    }
    if (current_ >= 0) {
        const TextHit& hit = hits_[std::size_t(current_)];
        if (const std::optional<int> at = positionOf(document, hit))
            marks.append(mark(document, *at, hit.length, true)); // last: over the others
    }
    pane_->setExtraSelections(marks);
}
