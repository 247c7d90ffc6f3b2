/*
 * Shows and edits a long formatted text, laying out paragraphs when they are asked for and keeping
 * the results by paragraph number. The caret and anchor are byte offsets into the UTF-8 text_,
 * while Qt's layouts count UTF-16 units of the shown text; shownAt and offsetAt convert between
 * the two. Painting and hit tests walk down from top_, a paragraph and a line in it. User edits
 * pass through edit, which records them in history_, drops outdated layouts and then updates the
 * scroll bar, view and signals. Layouts must be forgotten before anything is measured after a
 * change.
 */
#include "platform/LargeTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <optional>

#include "collection/ShownText.h"
#include "database/Utf8.h"

namespace {

// The margin a text document keeps around its text (QTextDocument's default).
constexpr qreal kMargin = 4;
// Laid-out paragraphs kept: several screens' worth.
constexpr std::size_t kKeptLayouts = 2048;
// How often a drag past the pane's edge scrolls it.
constexpr int kAutoScrollMs = 50;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The UTF-16 code units of UTF-8 text.
int utf16Length(std::string_view utf8)
{
    // A byte that isn't a continuation byte (10xxxxxx) begins a character and counts one; a lead
    // byte from 0xF0 up counts one more for the surrogate pair. So "a", "é" and an emoji, 1 + 2 +
    // 4 bytes, give 1 + 1 + 2 = 4 units.
    int units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0; // a character past U+FFFF takes two
    }
    return units;
}

// The bytes of UTF-8 text that hold its first `units` UTF-16 code units.
std::size_t bytesOfUnits(std::string_view utf8, int units)
{
    // Whole characters are taken, so a count that ends inside a surrogate pair takes in the full
    // character: with 1 unit left before a 4-byte character the count drops to -1 and all 4 bytes
    // are included. A count beyond the text gives its size.
    std::size_t i = 0;
    while (i < utf8.size() && units > 0) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        units -= byte >= 0xF0 ? 2 : 1;
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// Local to this file, which is why movedOffset takes its move as an int and casts it back.
enum Move {
    NextCharacter,
    PreviousCharacter,
    NextWord,
    PreviousWord,
    NextLine,
    PreviousLine,
    StartOfLine,
    EndOfLine,
    StartOfParagraph,
    EndOfParagraph,
    StartOfText,
    EndOfText,
    NextPage,
    PreviousPage,
};

// select keeps the anchor where it is, so that the move extends the selection.
struct KeyMove {
    QKeySequence::StandardKey key;
    Move move;
    bool select;
};

// The keys that move the caret, as a QTextEdit takes them.
constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToNextChar, NextCharacter, false},
    {QKeySequence::MoveToPreviousChar, PreviousCharacter, false},
    {QKeySequence::MoveToNextWord, NextWord, false},
    {QKeySequence::MoveToPreviousWord, PreviousWord, false},
    {QKeySequence::MoveToNextLine, NextLine, false},
    {QKeySequence::MoveToPreviousLine, PreviousLine, false},
    {QKeySequence::MoveToStartOfLine, StartOfLine, false},
    {QKeySequence::MoveToEndOfLine, EndOfLine, false},
    {QKeySequence::MoveToStartOfBlock, StartOfParagraph, false},
    {QKeySequence::MoveToEndOfBlock, EndOfParagraph, false},
    {QKeySequence::MoveToStartOfDocument, StartOfText, false},
    {QKeySequence::MoveToEndOfDocument, EndOfText, false},
    {QKeySequence::MoveToNextPage, NextPage, false},
    {QKeySequence::MoveToPreviousPage, PreviousPage, false},
    {QKeySequence::SelectNextChar, NextCharacter, true},
    {QKeySequence::SelectPreviousChar, PreviousCharacter, true},
    {QKeySequence::SelectNextWord, NextWord, true},
    {QKeySequence::SelectPreviousWord, PreviousWord, true},
    {QKeySequence::SelectNextLine, NextLine, true},
    {QKeySequence::SelectPreviousLine, PreviousLine, true},
    {QKeySequence::SelectStartOfLine, StartOfLine, true},
    {QKeySequence::SelectEndOfLine, EndOfLine, true},
    {QKeySequence::SelectStartOfBlock, StartOfParagraph, true},
    {QKeySequence::SelectEndOfBlock, EndOfParagraph, true},
    {QKeySequence::SelectStartOfDocument, StartOfText, true},
    {QKeySequence::SelectEndOfDocument, EndOfText, true},
    {QKeySequence::SelectNextPage, NextPage, true},
    {QKeySequence::SelectPreviousPage, PreviousPage, true},
};

// The edit keys a window's shortcuts must not take from the pane.
constexpr QKeySequence::StandardKey kEditKeys[] = {
    QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Redo, QKeySequence::Undo,
    QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
    QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
};

} // namespace

// One paragraph's layout with the numbers that tie its two measures together, bytes in the text
// and UTF-16 units in the layout. The mark of a cut paragraph counts as one unit: offset
// shownUnits stands before it and shown.size() behind it, the latter meaning the paragraph's real
// end.
struct LargeTextEdit::Laid {
    QString shown;              // the paragraph's text as shown: cut, with the mark, when too long
    std::size_t bytes = 0;      // of the paragraph
    std::size_t shownBytes = 0; // of its text shown before the mark: all of them when it is whole
    int shownUnits = 0;         // UTF-16 code units of those
    bool cut = false;
    QTextLayout layout;
    // Sum of the line heights, by which painting steps to the next paragraph.
    qreal height = 0;
};

LargeTextEdit::LargeTextEdit(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Runs without spaces break anywhere, so lines keep to the pane's width and no horizontal bar
    // is needed.
    option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Shown even when the text fits: a bar that came and went would change the viewport's width,
    // and with it the wrapping that decides whether the bar is needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Needs text_ to have a paragraph even when empty, since lastTop lays out number
    // paragraphCount() - 1.
    updateScrollBar();
}

// Defined here, where Laid is complete, because destroying the unique_ptrs in layouts_ needs the
// full type.
LargeTextEdit::~LargeTextEdit() = default;

// ---- content ---------------------------------------------------------------

void LargeTextEdit::setContent(zindra::LoadedPane pane)
{
    // Asked before the text is replaced, as selectionChanged compares it with the state
    // afterwards.
    const bool wasSelected = hasSelection();
    text_ = std::move(pane.text);
    formats_ = PaneFormats(pane.formats);
    history_.clear();
    preedit_.clear();
    caret_ = anchor_ = 0;
    wantedX_ = -1;
    top_ = {};
    // Has to come before updateScrollBar, which measures lines: the kept layouts still describe
    // the old text under the same paragraph numbers.
    forgetLayouts();
    updateScrollBar();
    viewport()->update();
    selectionChanged(wasSelected);
    emit undoAvailable(false);
    emit redoAvailable(false);
}

void LargeTextEdit::setPlainText(const QString& text)
{
    // Goes through setContent, so the history and the caret start afresh. It works in a read-only
    // pane too, as that test sits in edit.
    setContent({zindra::ChunkedText::fromText(paragraphBreaks(text)), {}});
}

QString LargeTextEdit::toPlainText() const
{
    // Line separators within a paragraph come out as line feeds, like paragraph breaks, and
    // non-breaking spaces as plain ones. Offsets into the result therefore don't match offsets
    // into text_.
    QString text = QString::fromStdString(text_.text());
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::Nbsp, u' ');
    return text;
}

QTextCharFormat LargeTextEdit::formatAt(std::size_t offset) const
{
    return formats_[text_.formatAt(offset)];
}

void LargeTextEdit::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // Input methods go off together with typing. The repaint is needed because paintEvent draws
    // the caret in an editable pane only.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

const QTextLayout& LargeTextEdit::layoutOf(std::size_t paragraph)
{
    // The reference holds until this layout is dropped, which an edit, a resize or a full store in
    // laid() can do.
    return laid(paragraph).layout;
}

int LargeTextEdit::lineCount(std::size_t paragraph)
{
    return laid(paragraph).layout.lineCount();
}

// ---- layout ----------------------------------------------------------------

qreal LargeTextEdit::lineWidth() const
{
    // A margin on both sides: a viewport 400 wide leaves 392 for the text. One narrower than 8
    // gives 0, not a negative width.
    return std::max<qreal>(0, viewport()->width() - 2 * kMargin);
}

qreal LargeTextEdit::topMargin(Line top) const
{
    // The margin scrolls away with the text: it counts while the text's very first line is the top
    // one and is 0 for other tops.
    return top == Line{} ? kMargin : 0;
}

LargeTextEdit::Laid& LargeTextEdit::laid(std::size_t paragraph)
{
    // Entries are heap objects, so a reference to one survives the map's growth, but not the
    // clearing below. Hold a reference across further laid() calls only when they ask for the same
    // paragraph, which is then found here and clears nothing.
    if (const auto it = layouts_.find(paragraph); it != layouts_.end())
        return *it->second;
    // A full store is emptied whole, not by age; what the screen needs is laid out again when it
    // is next asked for.
    if (layouts_.size() >= kKeptLayouts)
        layouts_.clear();

    auto laid = std::make_unique<Laid>();
    const std::string_view bytes = text_.paragraph(paragraph);
    // A character takes at least one byte, so a paragraph with no more bytes than the limit can't
    // have more characters, and the search for the cut is skipped.
    const std::string_view shown =
        bytes.size() > kShownLineCharacters ? zindra::utf8::prefix(bytes, kShownLineCharacters) : bytes;
    laid->bytes = bytes.size();
    laid->shownBytes = shown.size();
    // Decided by what prefix returned, not by the byte count: a paragraph can pass the test above
    // and still be shown whole.
    laid->cut = shown.size() < bytes.size();
    laid->shown = fromUtf8(shown);
    laid->shownUnits = int(laid->shown.size());
    if (laid->cut)
        laid->shown += fromUtf8(zindra::utf8::kCutMark);

    // The formats of the shown text, the mark in the last one; an empty
    // paragraph's line is as high as the format of its break.
    QList<QTextLayout::FormatRange> ranges;
    // at counts units for the layout's ranges and byte counts bytes of the text; both move on run
    // by run and must stay in step.
    int at = 0;
    std::size_t byte = 0;
    for (const zindra::FormatRun& run : text_.paragraphFormats(paragraph)) {
        if (byte >= shown.size())
            break;
        // A run that reaches past the cut is shortened: with 10 bytes shown, a run of 8 after one
        // of 6 counts as 4. Format 0 gets no range and so keeps the layout's own font.
        const std::size_t length = std::min(run.length, shown.size() - byte);
        const int units = utf16Length(shown.substr(byte, length));
        if (run.format != 0)
            ranges.append({at, units + (laid->cut && byte + length == shown.size() ? 1 : 0), formats_[run.format]});
        at += units;
        byte += length;
    }
    QFont font = this->font();
    if (bytes.empty() && paragraph > 0) {
        // The break before this paragraph is the byte just ahead of its start: in "a\n\nb"
        // paragraph 1 starts at 2 and takes the format at 1. Paragraph 0 has no such byte, hence
        // the test above.
        const std::uint32_t format = text_.formatAt(text_.offsetOf({paragraph, 0}) - 1);
        if (format != 0)
            font = formats_[format].font().resolve(font);
    }
    laid->layout.setText(laid->shown);
    if (!preedit_.isEmpty()) {
        // What an input method composes shows at the caret, not yet in the text.
        const zindra::TextPosition caret = text_.positionOf(caret_);
        if (caret.paragraph == paragraph && caret.offset <= laid->shownBytes)
            laid->layout.setPreeditArea(utf16Length(bytes.substr(0, caret.offset)), preedit_);
    }
    laid->layout.setFont(font);
    laid->layout.setTextOption(option_);
    laid->layout.setFormats(ranges);
    // Keeps the shaped text after endLayout. The layout is drawn again at each blink of the caret
    // and would otherwise be shaped anew.
    laid->layout.setCacheEnabled(true);
    laid->layout.beginLayout();
    qreal y = 0;
    // Even an empty paragraph yields one line, on which the callers' lineCount() - 1 relies.
    for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
        // As a text document lays out its lines: the leading counts, and a
        // line is a whole number of pixels high.
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid->layout.endLayout();
    laid->height = y;
    return *layouts_.emplace(paragraph, std::move(laid)).first->second;
}

void LargeTextEdit::forgetLayouts()
{
    layouts_.clear();
    // lastTop_ was measured from these layouts and goes out of date with them.
    lastTopKnown_ = false;
}

// Keeps the layouts an edit left valid and renumbers those below it: with first 5, removed 2 and
// added 3, number 4 stays, 5 and 6 go, and 7 becomes 8. Adding before subtracting keeps the
// unsigned number from passing below zero.
void LargeTextEdit::forgetLayouts(std::size_t first, std::size_t removed, std::size_t added)
{
    std::unordered_map<std::size_t, std::unique_ptr<Laid>> kept;
    for (auto& [paragraph, laid] : layouts_) {
        if (paragraph < first)
            kept.emplace(paragraph, std::move(laid));
        else if (paragraph >= first + removed)
            kept.emplace(paragraph + added - removed, std::move(laid));
    }
    layouts_ = std::move(kept);
    lastTopKnown_ = false;
}

// ---- places ----------------------------------------------------------------

LargeTextEdit::Shown LargeTextEdit::shownAt(std::size_t offset)
{
    // Turns a byte offset into a paragraph and a unit of its shown text. Offsets in the hidden
    // part gather in front of the mark, and the paragraph's end stands behind it: with 10 of 30
    // bytes shown, 10 to 29 give shownUnits and 30 gives the full shown length.
    const zindra::TextPosition position = text_.positionOf(std::min(offset, text_.size()));
    const Laid& shown = laid(position.paragraph);
    int units = 0;
    if (position.offset <= shown.shownBytes)
        units = utf16Length(text_.paragraph(position.paragraph).substr(0, position.offset));
    else
        units = position.offset >= shown.bytes ? int(shown.shown.size()) : shown.shownUnits;
    return {position.paragraph, units};
}

// The way back from shownAt. A unit behind the mark means the paragraph's end, so a selection
// drawn over the mark takes the hidden text with it; an offset inside the hidden text is never
// returned.
std::size_t LargeTextEdit::offsetAt(Shown shown)
{
    const Laid& paragraph = laid(shown.paragraph);
    const std::size_t byte = shown.offset <= paragraph.shownUnits
                                 ? bytesOfUnits(text_.paragraph(shown.paragraph), shown.offset)
                                 : paragraph.bytes;
    return text_.offsetOf({shown.paragraph, byte});
}

LargeTextEdit::Line LargeTextEdit::lineOf(std::size_t offset)
{
    const Shown shown = shownAt(offset);
    const QTextLine line = laid(shown.paragraph).layout.lineForTextPosition(shown.offset);
    // An offset at a wrap counts for the line that starts there, not for the one that ends there.
    return {shown.paragraph, line.isValid() ? line.lineNumber() : 0};
}

// Steps one line down, into the next paragraph when this one is used up. At the text's end it
// returns false and leaves line as it was, so callers can stop there. previousLine does the same
// upwards.
bool LargeTextEdit::nextLine(Line& line)
{
    if (line.line + 1 < laid(line.paragraph).layout.lineCount()) {
        ++line.line;
        return true;
    }
    if (line.paragraph + 1 >= text_.paragraphCount())
        return false;
    line = {line.paragraph + 1, 0};
    return true;
}

bool LargeTextEdit::previousLine(Line& line)
{
    if (line.line > 0) {
        --line.line;
        return true;
    }
    if (line.paragraph == 0)
        return false;
    line = {line.paragraph - 1, 0};
    // How many lines the paragraph above has isn't known until it is laid out.
    line.line = laid(line.paragraph).layout.lineCount() - 1;
    return true;
}

qreal LargeTextEdit::lineHeight(Line line)
{
    return laid(line.paragraph).layout.lineAt(line.line).height();
}

std::size_t LargeTextEdit::hitTest(QPointF point)
{
    // Adds up line heights from the top line until the point's line is reached, so the work is
    // that of one screen at most. A point above the viewport falls to the top line.
    Line line = top_;
    qreal y = topMargin(top_);
    for (;;) {
        const qreal height = lineHeight(line);
        if (point.y() < y + height)
            break;
        Line next = line;
        if (!nextLine(next))
            return text_.size(); // below the text: its end, as in a text document
        line = next;
        y += height;
    }
    const QTextLine shown = laid(line.paragraph).layout.lineAt(line.line);
    // Layouts start at x = 0 and are drawn kMargin further right, so the margin comes off here.
    return offsetAt({line.paragraph, shown.xToCursor(point.x() - kMargin)});
}

QRectF LargeTextEdit::caretRect()
{
    const Line caretLine = lineOf(caret_);
    // A caret above the view has no place that the walk below could find, as it starts at top_.
    if (caretLine < top_)
        return {};
    Line line = top_;
    qreal y = topMargin(top_);
    // The walk stops at the bottom edge. For a caret further down, y is then merely a place below
    // the view, not the caret's true distance.
    while (line < caretLine && y < viewport()->height()) {
        y += lineHeight(line);
        nextLine(line);
    }
    const Shown shown = shownAt(caret_);
    const QTextLine text = laid(caretLine.paragraph).layout.lineAt(caretLine.line);
    return QRectF(kMargin + text.cursorToX(shown.offset), y, 1, text.height());
}

// ---- scrolling -------------------------------------------------------------

LargeTextEdit::Line LargeTextEdit::lastTop()
{
    // Kept because finding it can lay out a screenful of paragraphs, and each scroll step asks for
    // it.
    if (lastTopKnown_)
        return lastTop_;
    // The top at which the last line stands at the bottom, over the margin.
    Line top{text_.paragraphCount() - 1, 0};
    top.line = laid(top.paragraph).layout.lineCount() - 1;
    // The view is filled from the bottom up. With a height of 100 and lines of 20, 100 - 4 - 20 =
    // 76 is left; three more lines fit and leave 16, so the top is the fourth line from the end.
    qreal room = viewport()->height() - kMargin - lineHeight(top);
    for (Line above = top; previousLine(above);) {
        // The text's first line brings the upper margin with it, as it does on screen.
        const qreal height = lineHeight(above) + topMargin(above);
        if (height > room)
            break;
        room -= height;
        top = above;
    }
    lastTop_ = top;
    lastTopKnown_ = true;
    return top;
}

void LargeTextEdit::updateScrollBar()
{
    const Line last = lastTop();
    // The paragraph is bounded before the line: after an undo top_ may name a paragraph that is
    // gone, and laid() must not be asked for it. The line is bounded next, since a wider pane
    // wraps the same paragraph into fewer lines.
    if (top_ > last)
        top_ = last;
    top_.line = std::min(top_.line, laid(top_.paragraph).layout.lineCount() - 1);
    // Setting the bar's range and value can call scrollContentsBy, which would put top_ back to a
    // paragraph's first line. The flag holds that off while the bar merely follows top_.
    settingScrollBar_ = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::min<std::size_t>(last.paragraph, INT_MAX)));
    const int lineSpacing = std::max(1, fontMetrics().lineSpacing());
    // At least 1, for a viewport lower than one line.
    bar->setPageStep(std::max(1, viewport()->height() / lineSpacing));
    bar->setSingleStep(1);
    bar->setValue(int(std::min<std::size_t>(top_.paragraph, INT_MAX)));
    settingScrollBar_ = false;
}

void LargeTextEdit::setTop(Line top)
{
    // The bound keeps the last page full, so no empty space is scrolled in under the text.
    top_ = std::min(top, lastTop());
    updateScrollBar();
    viewport()->update();
}

void LargeTextEdit::scrollByLines(int lines)
{
    Line top = top_;
    // Downwards it stops at lastTop, upwards at the text's first line, however many lines are
    // still asked for.
    for (; lines > 0 && top < lastTop() && nextLine(top); --lines) {
    }
    for (; lines < 0 && previousLine(top); ++lines) {
    }
    setTop(top);
}

void LargeTextEdit::scrollContentsBy(int, int)
{
    if (settingScrollBar_)
        return;
    // The bar counts paragraphs; its end is the last page.
    const int value = verticalScrollBar()->value();
    const Line last = lastTop();
    // lastTop may lie in the middle of a long paragraph, so the bar's end has to lead to it; other
    // values show a paragraph from its first line. The distances Qt passes are left unused, as
    // they count paragraphs and not pixels.
    top_ = std::size_t(value) >= last.paragraph ? last : Line{std::size_t(value), 0};
    viewport()->update();
}

// Scrolls no further than the caret's line needs: not at all when it is in full view, up until it
// is the top line, or down until it is the last one.
void LargeTextEdit::ensureCaretVisible()
{
    const Line caretLine = lineOf(caret_);
    if (caretLine < top_) {
        setTop(caretLine);
        return;
    }
    const qreal height = viewport()->height();
    Line line = top_;
    qreal y = topMargin(top_);
    for (;;) {
        y += lineHeight(line);
        // y is now the lower edge of line. A caret line that the bottom edge cuts, or that isn't
        // reached before that edge, leads on to the scrolling below.
        if (line == caretLine && y <= height)
            return;
        if (line == caretLine || y > height || !nextLine(line))
            break;
    }
    // The caret's line becomes the last one on screen; the text's last line
    // with the margin under it.
    Line top = caretLine;
    Line after = caretLine;
    // nextLine works on a copy here, just to learn whether a line follows. With a height of 100
    // and lines of 20, room is 80 and four lines stay above the caret's. A line taller than the
    // view leaves a negative room and becomes the top itself.
    qreal room = height - lineHeight(caretLine) - (nextLine(after) ? 0 : kMargin);
    for (Line above = top; previousLine(above);) {
        const qreal lineAbove = lineHeight(above) + topMargin(above);
        if (lineAbove > room)
            break;
        room -= lineAbove;
        top = above;
    }
    setTop(top);
}

// ---- painting --------------------------------------------------------------

void LargeTextEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRectF area = viewport()->rect();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(palette().color(group, QPalette::Text));
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const auto [from, to] = std::minmax(anchor_, caret_);
    const bool drawCaret = hasFocus() && caretShown_ && !readOnly_;
    // SIZE_MAX is the number of no paragraph, so the loop below draws nothing for it.
    const Shown caret = drawCaret ? shownAt(caret_) : Shown{SIZE_MAX, 0};
    const Shown drop = dropAt_ ? shownAt(*dropAt_) : Shown{SIZE_MAX, 0};

    qreal y = topMargin(top_);
    for (std::size_t paragraph = top_.paragraph; paragraph < text_.paragraphCount() && y < area.height();
         ++paragraph) {
        Laid& shown = laid(paragraph);
        const qreal skipped = paragraph == top_.paragraph ? shown.layout.lineAt(top_.line).y() : 0;
        const QPointF origin(kMargin, y - skipped);
        QList<QTextLayout::FormatRange> selections;
        if (from < to) {
            const std::size_t start = text_.offsetOf({paragraph, 0});
            const std::size_t end = start + shown.bytes;
            // A selection that begins at this paragraph's end still holds its break, hence <=; one
            // that ends at its start holds nothing of it, hence >.
            if (from <= end && to > start) {
                const auto units = [&](std::size_t offset, bool after) {
                    // Needs offset >= start, which the conditions at both calls below see to. A
                    // selection that begins or ends in hidden text is stretched to cover the mark,
                    // so the mark shows as selected.
                    const std::size_t byte = offset - start;
                    if (byte <= shown.shownBytes)
                        return utf16Length(text_.paragraph(paragraph).substr(0, byte));
                    return byte >= shown.bytes || after ? int(shown.shown.size()) : shown.shownUnits;
                };
                const int a = from <= start ? 0 : units(from, false);
                // Past the end: the paragraph's break is selected too.
                const int b = to > end ? int(shown.shown.size()) + 1 : units(to, true);
                // An empty paragraph inside the selection has a = 0 and b = 0 + 1, so its break is
                // still highlighted.
                if (b > a)
                    selections.append({a, b - a, selected});
            }
        }
        shown.layout.draw(&painter, origin, selections, area);
        // While text is being composed, the caret stands inside it, preeditCursor_ units from
        // where the composition begins.
        if (caret.paragraph == paragraph)
            shown.layout.drawCursor(&painter, origin, caret.offset + (preedit_.isEmpty() ? 0 : preeditCursor_), 1);
        if (dropAt_ && drop.paragraph == paragraph)
            shown.layout.drawCursor(&painter, origin, drop.offset, 1);
        y = origin.y() + shown.height;
    }
}

void LargeTextEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width wraps the paragraphs anew. A new height leaves the wrapping alone but still
    // moves lastTop_, which is forgotten here too.
    forgetLayouts();
    updateScrollBar();
}

void LargeTextEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Wrapping and line heights follow the font. Other changes, such as of the palette, need
        // just the repaint below.
        forgetLayouts();
        updateScrollBar();
    }
    viewport()->update();
}

// ---- editing ---------------------------------------------------------------

std::uint32_t LargeTextEdit::typingFormat()
{
    // As a text cursor's own format: at a paragraph's start, of its first
    // character; elsewhere of the character before, an empty paragraph's of
    // its break.
    const zindra::TextPosition position = text_.positionOf(caret_);
    // In "a\nb" with the caret at 2, the "b" at 2 decides and not the break at 1. At the start of
    // an empty first paragraph there is nothing to go by, which gives format 0.
    if (position.offset == 0 && !text_.paragraph(position.paragraph).empty())
        return text_.formatAt(caret_);
    return caret_ == 0 ? 0 : text_.formatAt(caret_ - 1);
}

bool LargeTextEdit::keepsHiddenText(std::size_t from, std::size_t to, const zindra::FormattedText& with)
{
    // Where a paragraph's text is hidden behind the mark: from .. to its end.
    const auto hidden = [this](std::size_t paragraph) -> std::optional<std::size_t> {
        const std::string_view text = text_.paragraph(paragraph);
        if (text.size() <= kShownLineCharacters)
            return std::nullopt;
        const std::size_t shown = zindra::utf8::prefix(text, kShownLineCharacters).size();
        return shown < text.size() ? std::optional<std::size_t>(shown) : std::nullopt;
    };
    const zindra::TextPosition first = text_.positionOf(from);
    const zindra::TextPosition last = text_.positionOf(to);
    if (const std::optional<std::size_t> start = hidden(first.paragraph)) {
        const std::size_t end = text_.paragraph(first.paragraph).size();
        // SIZE_MAX stands for an edit that runs on over this paragraph's break, past whatever end
        // it has.
        const std::size_t until = last.paragraph == first.paragraph ? last.offset : SIZE_MAX;
        if (until <= *start) {
            // In the shown part; what is typed just before the mark would be hidden.
            if (first.offset == *start && !with.text.empty())
                return false;
        } else if (first.offset <= *start && until >= end) {
            // The whole hidden rest goes, with what covers the mark.
        } else if (first.offset == end) {
            // After the mark only a new paragraph begins.
            if (!(with.text.empty() && until == end) && with.text.rfind('\n', 0) != 0)
                return false;
        } else {
            return false;
        }
    }
    if (last.paragraph != first.paragraph) {
        // The edit's far end must not stop within hidden text either, or a part of it would go
        // unseen. Stopping in front of the mark or at the paragraph's end passes.
        if (const std::optional<std::size_t> start = hidden(last.paragraph))
            if (last.offset > *start && last.offset < text_.paragraph(last.paragraph).size())
                return false;
    }
    return true;
}

bool LargeTextEdit::edit(std::size_t from, std::size_t to, const zindra::FormattedText& with,
                         zindra::EditHistory::Kind kind)
{
    // Needs from <= to. False means that nothing was changed: the pane is read-only, or hidden
    // text would have been touched. On success the selection is gone and the caret stands where
    // the history puts it.
    if (readOnly_)
        return false;
    if (!keepsHiddenText(from, to, with)) {
        QApplication::beep();
        return false;
    }
    const bool wasSelected = hasSelection();
    const bool couldUndo = history_.canUndo();
    const bool couldRedo = history_.canRedo();
    // Counted before the replacement, since from and to are offsets into the old text. Putting
    // "x\ny\nz" over parts of paragraphs 5 and 6 gives first 5, removed 2 and, from the two breaks
    // in it, added 3.
    const std::size_t first = text_.positionOf(from).paragraph;
    const std::size_t removed = text_.positionOf(to).paragraph - first + 1;
    caret_ = anchor_ = history_.replace(text_, from, to, with, kind);
    const auto added = std::size_t(std::count(with.text.begin(), with.text.end(), '\n')) + 1;
    forgetLayouts(first, removed, added);
    if (top_.paragraph >= first + removed)
        top_.paragraph = top_.paragraph + added - removed;
    else if (top_.paragraph > first)
        top_ = {first, 0};
    else if (top_.paragraph == first)
        top_.line = 0;
    wantedX_ = -1;
    updateScrollBar();
    ensureCaretVisible();
    viewport()->update();
    selectionChanged(wasSelected);
    restartBlink();
    // An edit gives something to undo and ends what could be redone, so a signal is due just where
    // that was different before.
    if (!couldUndo)
        emit undoAvailable(true);
    if (couldRedo)
        emit redoAvailable(false);
    return true;
}

void LargeTextEdit::typeText(const QString& text)
{
    const std::string typed = paragraphBreaks(text);
    // minmax returns references, so from and to stand for anchor_ and caret_ themselves. edit
    // takes them by value, before it changes either member.
    const auto [from, to] = std::minmax(anchor_, caret_);
    // An insertion at the caret without a break counts as Typing; replacing a selection or
    // breaking a paragraph doesn't. The format is asked for first, while the caret still stands in
    // the old text.
    edit(from, to, {typed, {{typed.size(), typingFormat()}}},
         from == to && typed.find('\n') == std::string::npos ? zindra::EditHistory::Kind::Typing
                                                             : zindra::EditHistory::Kind::Other);
}

void LargeTextEdit::insertPlainText(const QString& text)
{
    const std::string plain = paragraphBreaks(text);
    const auto [from, to] = std::minmax(anchor_, caret_);
    // The whole text gets one run, in the format that typing would have at the caret.
    edit(from, to, {plain, {{plain.size(), typingFormat()}}});
}

void LargeTextEdit::insertFromMimeData(const QMimeData& data)
{
    if (readOnly_)
        return;
    // When the data holds nothing to paste no edit is made, so a selection stays as it was.
    if (const std::optional<zindra::FormattedText> text = pastedText(data, formats_, typingFormat())) {
        const auto [from, to] = std::minmax(anchor_, caret_);
        edit(from, to, *text);
    }
}

void LargeTextEdit::removeSelection()
{
    const auto [from, to] = std::minmax(anchor_, caret_);
    if (from < to)
        edit(from, to, {});
}

void LargeTextEdit::deleteCharacter(bool forward, bool word)
{
    // A selection goes first, whichever key was used. Otherwise the range runs from the caret to a
    // place found in the shown text, turned back into bytes; at a paragraph's edge it is the
    // break, and at the text's edge there is nothing to remove.
    if (hasSelection()) {
        removeSelection();
        return;
    }
    const Shown shown = shownAt(caret_);
    Laid& paragraph = laid(shown.paragraph);
    std::size_t from = caret_;
    std::size_t to = caret_;
    if (forward) {
        // Behind the last unit, which in a cut paragraph is behind the mark. A break is one byte,
        // so the range is caret_ to caret_ + 1.
        if (shown.offset >= int(paragraph.shown.size())) {
            if (shown.paragraph + 1 >= text_.paragraphCount())
                return;
            to = caret_ + 1; // the paragraph's break
        } else {
            // Delete takes a letter together with its combining accents, unlike Backspace below,
            // because the layout steps over whole clusters.
            const int next = paragraph.layout.nextCursorPosition(
                shown.offset, word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
            if (paragraph.cut && next > paragraph.shownUnits) {
                QApplication::beep(); // the mark goes only with a selection
                return;
            }
            to = offsetAt({shown.paragraph, next});
        }
    } else {
        if (shown.offset == 0) {
            if (shown.paragraph == 0)
                return;
            from = caret_ - 1;
        } else {
            if (paragraph.cut && shown.offset > paragraph.shownUnits) {
                QApplication::beep();
                return;
            }
            // Backspace takes one character, as a QTextEdit's does: of an
            // accented letter written as two, the accent.
            int previous = shown.offset - 1;
            // In "a" followed by an emoji, the caret behind both has offset 3, and unit 2 is the
            // low half of the pair. Stepping on to 1 removes both halves together.
            if (word)
                previous = paragraph.layout.previousCursorPosition(shown.offset, QTextLayout::SkipWords);
            else if (previous > 0 && paragraph.shown.at(previous).isLowSurrogate())
                --previous;
            from = offsetAt({shown.paragraph, previous});
        }
    }
    // Taking a paragraph's break away is a step of its own, as in a text document.
    const bool onePlace = !word && text_.copy(from, to).text.find('\n') == std::string::npos;
    // edit may still refuse: taking away the break behind a mark would join the next paragraph to
    // hidden text.
    edit(from, to, {}, onePlace ? zindra::EditHistory::Kind::Deleting : zindra::EditHistory::Kind::Other);
}

void LargeTextEdit::undo()
{
    if (history_.canUndo())
        stepThroughHistory(&zindra::EditHistory::undo);
}

void LargeTextEdit::redo()
{
    if (history_.canRedo())
        stepThroughHistory(&zindra::EditHistory::redo);
}

void LargeTextEdit::stepThroughHistory(std::size_t (zindra::EditHistory::*step)(zindra::ChunkedText&))
{
    // step is the history's undo or redo, and both return the new caret. Which paragraphs they
    // changed isn't known here, so the layouts all go, and top_ keeps its numbers until
    // updateScrollBar bounds them.
    const bool wasSelected = hasSelection();
    const bool couldUndo = history_.canUndo();
    const bool couldRedo = history_.canRedo();
    caret_ = anchor_ = (history_.*step)(text_);
    forgetLayouts();
    wantedX_ = -1;
    updateScrollBar();
    ensureCaretVisible();
    viewport()->update();
    selectionChanged(wasSelected);
    // Emitted on a change alone, so the new state is the opposite of the old one.
    if (history_.canUndo() != couldUndo)
        emit undoAvailable(!couldUndo);
    if (history_.canRedo() != couldRedo)
        emit redoAvailable(!couldRedo);
}

void LargeTextEdit::copy()
{
    if (!hasSelection())
        return;
    const auto [from, to] = std::minmax(anchor_, caret_);
    // The clipboard takes ownership of the data, so it isn't deleted here.
    QGuiApplication::clipboard()->setMimeData(mimeDataOf(text_.copy(from, to), formats_, font()));
}

void LargeTextEdit::cut()
{
    if (readOnly_ || !hasSelection())
        return;
    // Copying comes first because removing ends the selection. If edit refuses the removal, the
    // text stays and the clipboard still holds the copy.
    copy();
    removeSelection();
}

void LargeTextEdit::paste()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        insertFromMimeData(*data);
}

void LargeTextEdit::selectAll()
{
    const bool wasSelected = hasSelection();
    // The view stays where it is although the caret goes to the text's end, as ensureCaretVisible
    // isn't called.
    anchor_ = 0;
    caret_ = text_.size();
    viewport()->update();
    selectionChanged(wasSelected);
}

void LargeTextEdit::setCaret(std::size_t offset, bool keepAnchor)
{
    // An offset past the text is taken as its end. Without keepAnchor the anchor follows and the
    // selection ends. wantedX_ is cleared here, so moveCaret has to put it back after a vertical
    // move.
    const bool wasSelected = hasSelection();
    caret_ = std::min(offset, text_.size());
    if (!keepAnchor)
        anchor_ = caret_;
    wantedX_ = -1;
    ensureCaretVisible();
    viewport()->update();
    selectionChanged(wasSelected);
    restartBlink();
}

void LargeTextEdit::selectionChanged(bool wasSelected)
{
    // Callers note wasSelected before they move either end. A selection that merely grows or
    // shrinks emits nothing.
    if (wasSelected != hasSelection())
        emit copyAvailable(hasSelection());
}

void LargeTextEdit::setSelectionClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Some platforms, such as X11, have this second clipboard, which the middle button pastes. An
    // empty selection leaves its content alone.
    if (!hasSelection() || !clipboard->supportsSelection())
        return;
    const auto [from, to] = std::minmax(anchor_, caret_);
    clipboard->setMimeData(mimeDataOf(text_.copy(from, to), formats_, font()), QClipboard::Selection);
}

// ---- keys ------------------------------------------------------------------

std::size_t LargeTextEdit::movedOffset(std::size_t offset, int move)
{
    // Finds where a move from offset leads and leaves the caret to the caller. It isn't without
    // effects, though: vertical moves may set wantedX_, and page moves scroll the view.
    const Shown shown = shownAt(offset);
    Laid& paragraph = laid(shown.paragraph);
    const int end = int(paragraph.shown.size());
    switch (Move(move)) {
    case NextCharacter:
    case NextWord:
        if (shown.offset < end)
            return offsetAt({shown.paragraph, paragraph.layout.nextCursorPosition(
                                                  shown.offset, move == NextWord ? QTextLayout::SkipWords
                                                                                 : QTextLayout::SkipCharacters)});
        // Over the one-byte break to the next paragraph's start; at the text's end the offset
        // stays.
        return shown.paragraph + 1 < text_.paragraphCount() ? offset + 1 : offset;
    case PreviousCharacter:
    case PreviousWord:
        if (shown.offset > 0)
            return offsetAt({shown.paragraph, paragraph.layout.previousCursorPosition(
                                                  shown.offset, move == PreviousWord ? QTextLayout::SkipWords
                                                                                     : QTextLayout::SkipCharacters)});
        return offset > 0 ? offset - 1 : 0;
    case StartOfLine:
    case EndOfLine: {
        const QTextLine line = paragraph.layout.lineForTextPosition(shown.offset);
        if (move == StartOfLine)
            return offsetAt({shown.paragraph, line.textStart()});
        // When "hello world" is wrapped behind the space, its first line has 6 units. Offset 6
        // would count for the second line, so 5 is returned and the caret stays on the line.
        int at = line.textStart() + line.textLength();
        // A wrapped line ends before the space it was broken at.
        if (line.lineNumber() < paragraph.layout.lineCount() - 1 && at > line.textStart()
            && paragraph.shown.at(at - 1).isSpace())
            --at;
        return offsetAt({shown.paragraph, at});
    }
    case StartOfParagraph:
        return text_.offsetOf({shown.paragraph, 0});
    case EndOfParagraph:
        return text_.offsetOf({shown.paragraph, paragraph.bytes});
    case StartOfText:
        return 0;
    case EndOfText:
        return text_.size();
    case NextLine:
    case PreviousLine:
    case NextPage:
    case PreviousPage: {
        // The x at which a run of vertical moves began is kept, so that crossing a short line
        // doesn't pull the caret to the left for good.
        if (wantedX_ < 0)
            wantedX_ = paragraph.layout.lineForTextPosition(shown.offset).cursorToX(shown.offset);
        Line line = lineOf(offset);
        const bool down = move == NextLine || move == NextPage;
        const bool page = move == NextPage || move == PreviousPage;
        qreal travelled = 0;
        int lines = 0;
        // A line move ends after one step. A page move goes on until the lines passed add up to
        // the view's height, 5 lines of 20 for a height of 100. Either ends early at the text's
        // edge.
        while (down ? nextLine(line) : previousLine(line)) {
            ++lines;
            travelled += lineHeight(line);
            if (!page || travelled >= viewport()->height())
                break;
        }
        if (lines == 0)
            return offset;
        // Scrolling by the same count of lines keeps the caret at about the same height on screen.
        if (page)
            scrollByLines(down ? lines : -lines);
        const QTextLine target = laid(line.paragraph).layout.lineAt(line.line);
        // wantedX_ came from the layout and has no margin in it, so none is taken off, unlike in
        // hitTest.
        return offsetAt({line.paragraph, target.xToCursor(wantedX_)});
    }
    }
    return offset;
}

bool LargeTextEdit::moveCaret(QKeyEvent* event)
{
    // The first entry that matches is used and the rest aren't looked at.
    for (const KeyMove& keyMove : kKeyMoves) {
        if (!event->matches(keyMove.key))
            continue;
        const qreal keptX = wantedX_;
        const bool vertical = keyMove.move == NextLine || keyMove.move == PreviousLine || keyMove.move == NextPage
                              || keyMove.move == PreviousPage;
        if (!vertical)
            wantedX_ = -1;
        const std::size_t moved = movedOffset(caret_, keyMove.move);
        const qreal x = vertical ? (wantedX_ >= 0 ? wantedX_ : keptX) : -1;
        // setCaret clears wantedX_, so x is taken before the call and put back after it. Other
        // moves leave -1, and the next vertical move then measures afresh.
        setCaret(moved, keyMove.select);
        wantedX_ = x;
        // True even when the caret couldn't move, so the key is used up at the text's edge as
        // well.
        return true;
    }
    return false;
}

void LargeTextEdit::keyPressEvent(QKeyEvent* event)
{
    // The order matters: selecting, copying and moving come before the read-only test and work in
    // any pane, while the editing keys come after it. An ignored key goes on to the parent widget.
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (moveCaret(event)) {
    } else if (readOnly_) {
        event->ignore();
        return;
    } else if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        redo();
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // Shift may be held. Other modifiers leave the key to the tests below, so that a word can
        // be deleted with it.
        deleteCharacter(false, false);
    } else if (event == QKeySequence::Delete) {
        deleteCharacter(true, false);
    } else if (event == QKeySequence::DeleteStartOfWord) {
        deleteCharacter(false, true);
    } else if (event == QKeySequence::DeleteEndOfWord) {
        deleteCharacter(true, true);
    } else if (event == QKeySequence::InsertParagraphSeparator) {
        const auto [from, to] = std::minmax(anchor_, caret_);
        edit(from, to, {"\n", {{1, typingFormat()}}});
    } else if (event == QKeySequence::InsertLineSeparator) {
        typeText(QString(QChar::LineSeparator));
    } else {
        const QString text = event->text();
        // Keys such as Escape carry a control character as their text, which must not get into the
        // pane; the tab is the exception.
        if (text.isEmpty() || !(text.front().isPrint() || text.front() == u'\t')) {
            event->ignore();
            return;
        }
        typeText(text);
    }
    event->accept();
}

bool LargeTextEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The edit keys are the pane's, whatever shortcuts the window has.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting a ShortcutOverride makes Qt send the key as an ordinary press, which
        // keyPressEvent then handles, instead of starting a shortcut.
        bool ours = std::any_of(std::begin(kEditKeys), std::end(kEditKeys),
                                [key](QKeySequence::StandardKey k) { return key->matches(k); })
                    || std::any_of(std::begin(kKeyMoves), std::end(kKeyMoves),
                                   [key](const KeyMove& move) { return key->matches(move.key); });
        // Shift and the keypad still leave a printable key plain typing. With Ctrl or Alt it goes
        // to the window's shortcuts, unless one of the tables above has it.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (!key->text().isEmpty() && key->text().front().isPrint() && modifiers == Qt::NoModifier)
            ours = true;
        if (ours) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// False tells Qt that the key wasn't used to move the focus, so it reaches keyPressEvent, which
// types the tab. In a read-only pane Tab moves the focus as usual.
bool LargeTextEdit::focusNextPrevChild(bool next)
{
    // Tab is typed into an editable pane, as in a QTextEdit.
    if (!readOnly_)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---- mouse -----------------------------------------------------------------

void LargeTextEdit::mousePressEvent(QMouseEvent* event)
{
    // A click ends what an input method composes, taking it as it stands.
    if (!preedit_.isEmpty())
        QGuiApplication::inputMethod()->commit();
    // Taken after the commit above, which can change the text and its layout.
    const std::size_t offset = hitTest(event->position());
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !readOnly_) {
        // Pastes at the click, not at the caret's old place. The selection ends here too, so the
        // paste replaces nothing.
        setCaret(offset);
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection))
            insertFromMimeData(*data);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (tripleClick_.isActive()
        && (event->position() - doubleClickedAt_).manhattanLength() < QApplication::startDragDistance()) {
        // The paragraph under the pointer, with its break.
        tripleClick_.stop();
        const std::size_t paragraph = text_.positionOf(offset).paragraph;
        const bool wasSelected = hasSelection();
        anchor_ = text_.offsetOf({paragraph, 0});
        // The next paragraph's start takes the break in. The last paragraph has no break, so its
        // own end is used.
        caret_ = paragraph + 1 < text_.paragraphCount() ? text_.offsetOf({paragraph + 1, 0})
                                                       : anchor_ + text_.paragraph(paragraph).size();
        selecting_ = false;
        viewport()->update();
        selectionChanged(wasSelected);
        setSelectionClipboard();
        return;
    }
    const auto [from, to] = std::minmax(anchor_, caret_);
    // Strictly inside: a press on either edge of the selection starts a new one.
    if (from < offset && offset < to && !(event->modifiers() & Qt::ShiftModifier)) {
        // On the selection: the text may be dragged away; a click alone
        // takes the caret there when the button comes up.
        mightDrag_ = true;
        pressedAt_ = event->position().toPoint();
        return;
    }
    selecting_ = true;
    selectingWords_ = false;
    // With Shift the anchor stays, so the click extends the selection.
    setCaret(offset, event->modifiers() & Qt::ShiftModifier);
}

void LargeTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (mightDrag_ && (event->buttons() & Qt::LeftButton)) {
        // A small movement isn't a drag yet; until it is one the selection is left alone.
        if ((event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            mightDrag_ = false;
            startDrag();
        }
        return;
    }
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    lastMouse_ = event->position().toPoint();
    const std::size_t offset = hitTest(event->position());
    const bool wasSelected = hasSelection();
    // Set directly and not by setCaret, which would scroll at once to wherever the pointer led.
    // Past the edge, the autoScroll_ timer moves the view step by step instead.
    caret_ = offset;
    wantedX_ = -1;
    if (viewport()->rect().contains(lastMouse_))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(kAutoScrollMs, this);
    viewport()->update();
    selectionChanged(wasSelected);
}

void LargeTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Still set means that no drag began, so setCaret now ends the selection that the press had
    // spared.
    if (mightDrag_) {
        mightDrag_ = false;
        setCaret(hitTest(event->position()));
        return;
    }
    selecting_ = false;
    autoScroll_.stop();
    setSelectionClipboard();
}

void LargeTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer.
    const Shown shown = shownAt(hitTest(event->position()));
    const QString& text = laid(shown.paragraph).shown;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(shown.offset);
    int start = shown.offset;
    // Inside a word this goes back to its start, and at its start it stays: in "one two" offset 5
    // gives 4 and then 7. Both searches return -1 when they find no boundary, hence the max.
    if (!(words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)))
        start = std::max<qsizetype>(0, words.toPreviousBoundary());
    words.setPosition(start);
    const int end = int(std::max<qsizetype>(start, words.toNextBoundary()));
    const bool wasSelected = hasSelection();
    anchor_ = offsetAt({shown.paragraph, start});
    caret_ = offsetAt({shown.paragraph, end});
    selecting_ = true;
    selectingWords_ = true;
    mightDrag_ = false;
    // While this runs, another press close by takes the whole paragraph.
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    doubleClickedAt_ = event->position();
    viewport()->update();
    selectionChanged(wasSelected);
    setSelectionClipboard();
}

// ---- drag and drop -----------------------------------------------------------

void LargeTextEdit::startDrag()
{
    const auto [from, to] = std::minmax(anchor_, caret_);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataOf(text_.copy(from, to), formats_, font()));
    // Stored as values, as from and to are references to the members: exec runs an event loop of
    // its own, in which the caret and anchor can change.
    dragged_ = {from, to};
    // Returns when the drag is over. A read-only pane offers copying alone, so its text can't be
    // moved away.
    const Qt::DropAction done = drag->exec(readOnly_ ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction,
                                           Qt::MoveAction);
    // Moved elsewhere: it goes from here. A move within the pane was made
    // whole by the drop, which let the drag go.
    if (done == Qt::MoveAction && dragged_)
        edit(dragged_->first, dragged_->second, {});
    dragged_.reset();
}

void LargeTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (readOnly_ || !(event->mimeData()->hasText() || event->mimeData()->hasHtml())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Where the text would go; paintEvent draws a second caret there until the drag leaves or
    // drops.
    dropAt_ = hitTest(event->position());
    viewport()->update();
}

void LargeTextEdit::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entering, since each movement is accepted or ignored by itself.
    if (readOnly_ || !(event->mimeData()->hasText() || event->mimeData()->hasHtml())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropAt_ = hitTest(event->position());
    viewport()->update();
}

void LargeTextEdit::dragLeaveEvent(QDragLeaveEvent*)
{
    dropAt_.reset();
    viewport()->update();
}

void LargeTextEdit::dropEvent(QDropEvent* event)
{
    dropAt_.reset();
    viewport()->update();
    if (readOnly_) {
        event->ignore();
        return;
    }
    const std::size_t at = hitTest(event->position());
    event->acceptProposedAction();
    if (event->source() == this && event->dropAction() == Qt::MoveAction && dragged_) {
        // Copied out before the reset. Clearing dragged_ tells startDrag, still waiting in exec,
        // that there is nothing left to remove, so text dropped onto itself stays as it is.
        const auto [from, to] = *dragged_;
        dragged_.reset();
        if (at < from || at > to)
            moveText(from, to, at);
        return;
    }
    // Text from elsewhere, or a copy from this pane, goes in at the drop place; the selection has
    // ended by then and isn't replaced.
    setCaret(at);
    insertFromMimeData(*event->mimeData());
}

void LargeTextEdit::moveText(std::size_t from, std::size_t to, std::size_t at)
{
    // One replacement of the text and what lies between it and its new
    // place, so that one undo takes the move back.
    const bool later = at > to;
    // In "abcdef", moving "bc" (1 to 3) to 5 makes first "de" and second "bc", and "debc" replaces
    // 1 to 5: "adebcf". Moving "de" (3 to 5) to 1 replaces the same range with "de" and "bc".
    const zindra::FormattedText first = later ? text_.copy(to, at) : text_.copy(from, to);
    const zindra::FormattedText second = later ? text_.copy(from, to) : text_.copy(at, from);
    // A text without runs gets one of format 0 over its full length, so that the joined runs cover
    // the joined text and the second part's formats don't slide forward.
    const auto runsOf = [](const zindra::FormattedText& text) {
        return text.runs.empty() ? std::vector<zindra::FormatRun>{{text.text.size(), 0}} : text.runs;
    };
    zindra::FormattedText with{first.text + second.text, {}};
    zindra::appendRuns(with.runs, runsOf(first));
    zindra::appendRuns(with.runs, runsOf(second));
    if (!edit(later ? from : at, later ? at : to, with))
        return;
    // The moved text stays selected in its new place.
    const std::size_t length = to - from;
    const bool wasSelected = hasSelection();
    // In the first example the moved text now ends at 5, so the anchor is 5 - 2 = 3. Moved to an
    // earlier place, it begins right at the drop.
    anchor_ = later ? at - length : at;
    caret_ = anchor_ + length;
    viewport()->update();
    selectionChanged(wasSelected);
}

void LargeTextEdit::wheelEvent(QWheelEvent* event)
{
    // Lines, as a QTextEdit scrolls; a touchpad's small steps add up.
    wheelPending_ += event->angleDelta().y();
    // A step is 120, so deltas of 50, 50 and 50 add up to 150, give one notch and leave 30 for
    // later. The division rounds towards zero and treats both directions alike.
    const int notches = wheelPending_ / QWheelEvent::DefaultDeltasPerStep;
    wheelPending_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    // A positive delta means the wheel was turned away from the user, which scrolls up, hence the
    // minus.
    if (notches != 0)
        scrollByLines(-notches * QApplication::wheelScrollLines());
    event->accept();
}

void LargeTextEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == tripleClick_.timerId()) {
        // The timer would repeat; stopping it at its first tick makes it a single time limit.
        tripleClick_.stop();
        return;
    }
    if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
        return;
    }
    if (event->timerId() == autoScroll_.timerId()) {
        // A pointer that rests outside the pane sends no more moves, so this timer carries the
        // selection on from the last place seen. Beside the pane, with y within its height,
        // nothing scrolls.
        if (lastMouse_.y() < 0)
            scrollByLines(-1);
        else if (lastMouse_.y() > viewport()->height())
            scrollByLines(1);
        const bool wasSelected = hasSelection();
        // Brought inside the view, y hits its first or last line, so the selection reaches just as
        // far as the text that has been scrolled in.
        caret_ = hitTest(QPointF(lastMouse_.x(), std::clamp(lastMouse_.y(), 0, viewport()->height() - 1)));
        viewport()->update();
        selectionChanged(wasSelected);
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

// ---- focus, menu, input method --------------------------------------------

void LargeTextEdit::restartBlink()
{
    // The caret shows at once after a move or an edit and changes every half flash time, 500 ms
    // for a time of 1000. With a flash time of 0 the timer stays off and the caret doesn't blink.
    caretShown_ = true;
    const int interval = QApplication::cursorFlashTime() / 2;
    if (hasFocus() && interval > 0)
        blink_.start(interval, this);
    else
        blink_.stop();
}

void LargeTextEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void LargeTextEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Stopped before the caret is hidden, so that no later tick turns it on again.
    blink_.stop();
    caretShown_ = false;
    viewport()->update();
}

void LargeTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // QTextEdit's own menu, its texts in its translations.
    const auto tr = [](const char* text) { return QCoreApplication::translate("QWidgetTextControl", text); };
    // What follows a tab in an action's text is shown as its shortcut but binds no key;
    // keyPressEvent handles the keys. UnknownKey gives an empty sequence and leaves the text bare.
    const auto withKeys = [](const QString& text, QKeySequence::StandardKey key) {
        const QKeySequence keys(key);
        return keys.isEmpty() ? text : text + u'\t' + keys.toString(QKeySequence::NativeText);
    };
    // It can live on the stack because exec returns after the menu has closed; its actions go with
    // it.
    QMenu menu(this);
    const auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled,
                         void (LargeTextEdit::*slot)()) {
        QAction* action = menu.addAction(withKeys(tr(text), key), this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
    };
    const bool editable = !readOnly_;
    // Can be null, in which case Paste is disabled.
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    add("&Undo", QKeySequence::Undo, "edit-undo", editable && isUndoAvailable(), &LargeTextEdit::undo);
    add("&Redo", QKeySequence::Redo, "edit-redo", editable && isRedoAvailable(), &LargeTextEdit::redo);
    menu.addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", editable && hasSelection(), &LargeTextEdit::cut);
    add("&Copy", QKeySequence::Copy, "edit-copy", hasSelection(), &LargeTextEdit::copy);
    add("&Paste", QKeySequence::Paste, "edit-paste", editable && clipboard && clipboard->hasText(),
        &LargeTextEdit::paste);
    add("Delete", QKeySequence::UnknownKey, "edit-delete", editable && hasSelection(),
        &LargeTextEdit::removeSelection);
    menu.addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", text_.size() > 0, &LargeTextEdit::selectAll);
    menu.exec(event->globalPos());
}

void LargeTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (readOnly_) {
        event->ignore();
        return;
    }
    // Done before the new composition is taken up, which then stands behind the committed text.
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    // What is being composed shows at the caret until it is committed.
    const QString preedit = event->preeditString();
    // Unless an attribute places it, the caret stands at the composition's end.
    int cursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor = attribute.start;
    }
    if (preedit != preedit_ || cursor != preeditCursor_) {
        const std::size_t paragraph = text_.positionOf(caret_).paragraph;
        preedit_ = preedit;
        preeditCursor_ = cursor;
        // The composed text is part of this paragraph's layout and may wrap it onto more lines. So
        // the layout and lastTop_ are out of date although text_ hasn't changed.
        layouts_.erase(paragraph);
        lastTopKnown_ = false;
        ensureCaretVisible();
        viewport()->update();
    }
    event->accept();
}

QVariant LargeTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto* self = const_cast<LargeTextEdit*>(this); // laying out is no change
    switch (query) {
    case Qt::ImEnabled:
        return !readOnly_;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return self->caretRect().toAlignedRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // In units of the shown paragraph, to agree with the surrounding text returned below,
        // which holds the mark and not the hidden text.
        return self->shownAt(caret_).offset;
    case Qt::ImAnchorPosition:
        return self->shownAt(anchor_).offset;
    case Qt::ImSurroundingText:
        return self->laid(self->shownAt(caret_).paragraph).shown;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
