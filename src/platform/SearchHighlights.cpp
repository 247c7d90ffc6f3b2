#include "platform/SearchHighlights.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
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

// Lines searched at a time, and how long a part of the search in the
// background takes at most before the event loop turns again.
constexpr std::size_t kSearchLines = 2'000;
constexpr qint64 kSearchPartMs = 5;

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
    searching_.setInterval(0);
    connect(&searching_, &QTimer::timeout, this, &SearchHighlights::searchPart);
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

void SearchHighlights::entryShown(const zindra::LineList& lines)
{
    entry_ = lines;
    lines_.reset();
    highlight();
}

void SearchHighlights::entryGrew()
{
    markAroundView(false);
}

void SearchHighlights::clearEntry()
{
    entry_.reset();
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

bool SearchHighlights::searched() const
{
    return !lines_ || query_.isEmpty() || searchedLines_ >= lines_->size() || hits_.size() >= kMostHighlights;
}

void SearchHighlights::searchTo(std::size_t end)
{
    if (searched())
        return;
    end = std::min(end, lines_->size());
    std::vector<TextHit> found =
        zindra::search::findHits(query_, *lines_, kMostHighlights - hits_.size(), searchedLines_, end);
    hits_.insert(hits_.end(), found.begin(), found.end());
    searchedLines_ = end;
}

void SearchHighlights::searchAll()
{
    if (lines_)
        searchTo(lines_->size());
    searching_.stop();
}

void SearchHighlights::searchPart()
{
    const std::size_t before = hits_.size();
    QElapsedTimer clock;
    clock.start();
    while (!searched() && clock.elapsed() < kSearchPartMs)
        searchTo(searchedLines_ + kSearchLines);
    if (searched())
        searching_.stop();
    // Occurrences found among the paragraphs marked: marked too.
    if (hits_.size() > before && hits_[before].line <= markedLast_)
        markAroundView(true);
}

void SearchHighlights::highlight()
{
    searching_.stop();
    hits_.clear();
    searchedLines_ = 0;
    if (entry_ && !query_.isEmpty()) {
        // What the pane shows: a line too long to lay out is shown cut.
        if (!lines_)
            lines_ = shownParagraphs(*entry_);
        // As far as the first occurrence, which is shown; the rest after.
        while (hits_.empty() && !searched())
            searchTo(searchedLines_ + kSearchLines);
        if (!searched())
            searching_.start();
    }
    current_ = hits_.empty() ? -1 : 0;
    showCurrent();
}

void SearchHighlights::next()
{
    // The next one may be further than the search has come yet.
    while (current_ + 1 >= int(hits_.size()) && !searched())
        searchTo(searchedLines_ + kSearchLines);
    if (hits_.empty())
        return;
    current_ = (current_ + 1) % int(hits_.size());
    showCurrent();
}

void SearchHighlights::previous()
{
    if (current_ <= 0) // round to the last one: all of them
        searchAll();
    if (hits_.empty())
        return;
    current_ = (current_ + int(hits_.size()) - 1) % int(hits_.size());
    showCurrent();
}

void SearchHighlights::showCurrent()
{
    QTextDocument* document = pane_->document();
    if (current_ >= 0) {
        const TextHit& hit = hits_[std::size_t(current_)];
        if (fillThrough_)
            fillThrough_(hit.line);
        if (const std::optional<int> at = positionOf(document, hit)) {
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
    const int first = pane_->cursorInText(view.topLeft()).blockNumber();
    const int last = pane_->cursorInText(view.bottomRight()).blockNumber();
    if (!force && first >= markedFirst_ && last <= markedLast_)
        return;
    const int margin = (last - first) / 2 + 1;
    markedFirst_ = std::max(0, first - margin);
    // Paragraphs still to come into the pane get their marks when they do.
    markedLast_ = std::min(last + margin, pane_->document()->blockCount() - 1);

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
