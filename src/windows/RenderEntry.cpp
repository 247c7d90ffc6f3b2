#include "windows/RenderEntry.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "platform/LongLines.h"
#include "platform/WindowFreeze.h"

namespace {

const QString kTimesNewRoman = QStringLiteral("Times New Roman");

// What goes in at once: more lines than a screen shows, whatever the zoom
// (paragraphs are what cost; a long line is one however long); and the
// most that goes in at a time after it.
constexpr std::size_t kFirstPartLines = 500;
constexpr std::size_t kAppendLines = 200;
constexpr std::size_t kAppendBytes = 8 * 1024;
// How long a part in the background takes at most, as batches of lines go
// in, before the event loop turns again: a part of the search and a paint
// may follow it in the same turn.
constexpr qint64 kPartMs = 8;

// The end of the lines from `first` that make up to `lines` lines and
// `bytes` bytes, one at least.
std::size_t linesUpTo(const zindra::LineList& all, std::size_t first, std::size_t lines, std::size_t bytes)
{
    std::size_t end = first;
    std::size_t size = 0;
    while (end < all.size() && end - first < lines && (end == first || size < bytes))
        size += all[end++].size() + 1;
    return end;
}

std::size_t firstPartEnd(const zindra::LineList& lines)
{
    return std::min(lines.size(), kFirstPartLines);
}

std::size_t partEnd(const zindra::LineList& lines, std::size_t first)
{
    return linesUpTo(lines, first, kAppendLines, kAppendBytes);
}

void setColor(QTextCharFormat& format, const std::optional<QColor>& color)
{
    if (color)
        format.setForeground(*color);
    else
        format.clearForeground();
}

// Colour, size and face only: what is not set comes from the document's
// default font, which is the pane's own font.
QTextCharFormat titleFormat(const EntryStyle::Part& part)
{
    QTextCharFormat format;
    setColor(format, part.color);
    format.setFontPointSize(part.pointSize);
    format.setFontFamilies(QStringList{part.face});
    return format;
}

QTextCharFormat bodyFormat(const EntryStyle::Part& part)
{
    QTextCharFormat format = titleFormat(part);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

} // namespace

EntryStyle EntryStyle::viewer()
{
    return {{QColor(128, 128, 0), 20, kTimesNewRoman}, {QColor(0, 255, 255), 12, kTimesNewRoman}};
}

EntryStyle EntryStyle::updateWindow()
{
    return {{std::nullopt, 24, kTimesNewRoman}, {std::nullopt, 14, kTimesNewRoman}};
}

void RenderEntry(QTextEdit* pane, const zindra::LineList& lines, const EntryStyle& style)
{
    const EntryFill whole(pane, lines, style, EntryFill::Start::Whole);
}

EntryFill::EntryFill(QTextEdit* pane, const zindra::LineList& lines, const EntryStyle& style, Start start)
    : pane_(pane)
    , document_(pane->document())
    , lines_(lines)
    , wholeLines_(std::make_shared<const zindra::LineList>(lines))
    , body_(bodyFormat(style.body))
    , timer_(new QTimer(this))
{
    WindowFreeze freeze(pane->window());
    const std::size_t end = start == Start::Whole ? lines_.size() : firstPartEnd(lines_);
    std::vector<CutLine> cutLines;
    const QString text = shownLines(lines_, 0, end, cutLines);

    // The whole text goes in with the body style in one step, which lets the
    // pane lay a long entry out lazily, page by page; formatting it after the
    // fact would lay out all of it at once. Emptying the pane first leaves no
    // selection for the insertion format to apply to.
    pane->clear();
    pane->setCurrentCharFormat(body_);
    pane->setPlainText(text);
    if (!cutLines.empty())
        keepWholeLines(*document_, cutLines, wholeLines_);

    // The title paragraph is styled whole, also where the pane wraps it.
    QTextCursor cursor(document_);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setBlockCharFormat(titleFormat(style.title));
    if (cursor.hasSelection())
        cursor.setCharFormat(titleFormat(style.title));
    // Relaying the title out ends the pane's lazy layout of the rest where it
    // had got to: the lines beyond would never be laid out, nor shown. The
    // same page size lays the whole text out again, lazily.
    document_->setPageSize(document_->pageSize());

    // Showing an entry is no edit that the user could undo.
    document_->clearUndoRedoStacks();

    cursor.clearSelection();
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
    next_ = end;
    expectedLength_ = document_->characterCount();
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &EntryFill::fillPart);
}

EntryFill::~EntryFill() = default;

bool EntryFill::intact() const
{
    return pane_->document() == document_ && document_->characterCount() == expectedLength_;
}

void EntryFill::append(std::size_t end)
{
    std::vector<CutLine> cutLines;
    const QString text = shownLines(lines_, next_, end, cutLines);
    // Into the empty paragraph after the last line break, as the pane's own
    // filling puts them: every character, line breaks too, in the body
    // style. Appended text is laid out at once, as far as it goes.
    QTextCursor cursor(document_);
    cursor.movePosition(QTextCursor::End);
    const int at = cursor.position();
    // Part of showing the entry: nothing to undo, no change to the document.
    const bool undo = document_->isUndoRedoEnabled();
    const bool modified = document_->isModified();
    document_->setUndoRedoEnabled(false);
    cursor.insertText(text, body_);
    document_->setUndoRedoEnabled(undo);
    document_->setModified(modified);
    for (CutLine& cut : cutLines)
        cut.position += at;
    if (!cutLines.empty())
        keepWholeLines(*document_, cutLines, wholeLines_);
    next_ = end;
    expectedLength_ = document_->characterCount();
}

void EntryFill::fillThrough(int paragraph)
{
    while (!done() && intact() && document_->blockCount() - 1 <= paragraph) // the last one follows the last line
        append(partEnd(lines_, next_));
    timer_->stop();
    if (!done() && intact())
        timer_->start();
    emit grew();
}

void EntryFill::fillInBackground()
{
    if (!done())
        timer_->start();
}

void EntryFill::fillPart()
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && intact() && clock.elapsed() < kPartMs)
        append(partEnd(lines_, next_));
    if (done() || !intact())
        timer_->stop();
    emit grew();
}
