#pragma once
// An editable rich-text pane for texts of any size, as a viewer of huge text
// files is: the text lives outside the widget (ChunkedText), and only the
// paragraphs on screen are laid out. It looks and wraps as a QTextEdit that
// wraps at its width does (its font, its formats, the document's margin of
// 4 pixels, breaks at word boundaries or anywhere), and is edited as one:
// caret and selection by mouse and keys (a double click takes a word, a
// triple click its paragraph), typing (an input method's text shown as it
// is composed), the clipboard, text dragged and dropped, undo and redo, the
// standard context menu.
//
// The view's top is a paragraph and a line within it, as in QPlainTextEdit:
// the vertical scroll bar counts paragraphs, and nothing off screen is laid
// out.
//
// A line longer than kShownLineCharacters is shown cut, with a mark, and kept
// whole. Its shown part is edited as any text; what is hidden behind the
// mark is never changed by itself: typing just before the mark or after it,
// or taking away part of what it hides, is refused with a beep. It goes only
// with the line's whole text, or with a selection that covers the mark.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextOption>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <unordered_map>

#include "collection/ChunkedText.h"
#include "collection/EditHistory.h"
#include "collection/PaneLoad.h"
#include "platform/PaneFormats.h"

class QMimeData;
class QTextLayout;

class LargeTextEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LargeTextEdit(QWidget* parent = nullptr);
    ~LargeTextEdit() override;

    // Replaces the whole text, as a file's loading does: no step to undo, the
    // caret at the start, the view at the top.
    void setContent(zindra::LoadedPane pane);
    // The same with plain text in the default format, as QTextEdit's own.
    void setPlainText(const QString& text);
    // As QTextEdit's own: paragraphs and line breaks as '\n', a non-breaking
    // space as a space.
    QString toPlainText() const;
    // The paragraphs joined by '\n', every line whole: what the merge reads.
    std::string paneText() const { return text_.text(); }
    const zindra::ChunkedText& text() const noexcept { return text_; }
    // The format of the character at offset.
    QTextCharFormat formatAt(std::size_t offset) const;

    bool isReadOnly() const noexcept { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool isUndoAvailable() const noexcept { return history_.canUndo(); }
    bool isRedoAvailable() const noexcept { return history_.canRedo(); }

    // The caret and the other end of the selection, as offsets into text().
    std::size_t caret() const noexcept { return caret_; }
    std::size_t anchor() const noexcept { return anchor_; }
    void setCaret(std::size_t offset, bool keepAnchor = false);
    bool hasSelection() const noexcept { return caret_ != anchor_; }

    // Paragraph n as laid out at the pane's width, its first line at 0.
    const QTextLayout& layoutOf(std::size_t paragraph);
    int lineCount(std::size_t paragraph);
    // The paragraph and its line at the top of the view.
    std::size_t topParagraph() const noexcept { return top_.paragraph; }
    int topLine() const noexcept { return top_.line; }

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    // Replaces the selection with text, as a paste of plain text.
    void insertPlainText(const QString& text);

signals:
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A paragraph as laid out: its text as shown, and where that text is in
    // the paragraph's bytes.
    struct Laid;
    // A line of the view: a paragraph and a line of its layout.
    struct Line {
        std::size_t paragraph = 0;
        int line = 0;
        auto operator<=>(const Line&) const = default;
    };
    // Where a place of the text is shown: its paragraph and UTF-16 offset in
    // the shown text.
    struct Shown {
        std::size_t paragraph = 0;
        int offset = 0;
    };

    Laid& laid(std::size_t paragraph);
    void forgetLayouts();
    // An undo or a redo, and what the view and its signals make of it.
    void stepThroughHistory(std::size_t (zindra::EditHistory::*step)(zindra::ChunkedText&));
    void forgetLayouts(std::size_t first, std::size_t removed, std::size_t added);
    qreal lineWidth() const;
    qreal topMargin(Line top) const;

    Shown shownAt(std::size_t offset);
    std::size_t offsetAt(Shown shown);
    Line lineOf(std::size_t offset);
    bool nextLine(Line& line);
    bool previousLine(Line& line);
    qreal lineHeight(Line line);
    std::size_t hitTest(QPointF point);
    QRectF caretRect();

    void setTop(Line top);
    void scrollByLines(int lines);
    void updateScrollBar();
    Line lastTop();
    void ensureCaretVisible();

    std::uint32_t typingFormat();
    bool keepsHiddenText(std::size_t from, std::size_t to, const zindra::FormattedText& with);
    bool edit(std::size_t from, std::size_t to, const zindra::FormattedText& with,
              zindra::EditHistory::Kind kind = zindra::EditHistory::Kind::Other);
    void typeText(const QString& text);
    void insertFromMimeData(const QMimeData& data);
    void removeSelection();
    void startDrag();
    void moveText(std::size_t from, std::size_t to, std::size_t at);
    void deleteCharacter(bool forward, bool word);
    void afterChange(std::size_t firstParagraph, std::size_t removedParagraphs, std::size_t addedParagraphs);
    bool moveCaret(QKeyEvent* event);
    std::size_t movedOffset(std::size_t offset, int move);
    void selectionChanged(bool wasSelected);
    void restartBlink();
    void setSelectionClipboard();

    zindra::ChunkedText text_;
    zindra::EditHistory history_;
    PaneFormats formats_;
    QTextOption option_;
    bool readOnly_ = false;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    qreal wantedX_ = -1; // where Up and Down keep the caret; -1: where it is
    Line top_;
    Line lastTop_;
    bool lastTopKnown_ = false;
    bool settingScrollBar_ = false;
    std::unordered_map<std::size_t, std::unique_ptr<Laid>> layouts_;
    QBasicTimer blink_;
    bool caretShown_ = false;
    QBasicTimer autoScroll_;
    bool selecting_ = false;   // a left button drag selects
    bool selectingWords_ = false;
    QBasicTimer tripleClick_; // a press in it, where the double click was, takes the paragraph
    QPointF doubleClickedAt_;
    bool mightDrag_ = false; // pressed on the selection: a drag takes the text away
    QPoint pressedAt_;
    // The text being dragged out of the pane, while it is.
    std::optional<std::pair<std::size_t, std::size_t>> dragged_;
    std::optional<std::size_t> dropAt_; // where a drag over the pane would drop its text
    QString preedit_;                   // what an input method is composing, at the caret
    int preeditCursor_ = 0;
    QPoint lastMouse_;
    int wheelPending_ = 0; // of a touchpad's steps, less than a notch
};
