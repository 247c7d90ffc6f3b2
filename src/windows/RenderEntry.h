#pragma once
// Showing one entry in a rich-text pane: the title line in the title style,
// everything after it in the body style. Shared by the main window's entry
// pane and the update window's upper pane.
#include <QColor>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <limits>
#include <memory>
#include <optional>

#include "database/LineList.h"

class QTextDocument;
class QTextEdit;
class QTimer;

struct EntryStyle {
    struct Part {
        // A fixed colour, or none: automatic, the text is drawn in the pane
        // palette's text colour and follows it when the palette changes.
        std::optional<QColor> color;
        qreal pointSize = 12;
        QString face;
    };
    // Sets colour, size and face; bold, italic, underline and strike-out come
    // from the pane's own font.
    Part title;
    // Sets colour, size and face, and switches bold, italic, underline and
    // strike-out off.
    Part body;

    // The main window's entry pane: olive title, aqua body.
    static EntryStyle viewer();
    // The update window's upper pane: both in the window-text colour.
    static EntryStyle updateWindow();
};

// Replaces the pane's whole content with the lines, each followed by a line
// break (so an empty line follows the last one). The first paragraph, the
// title line, takes the title style, all that follows the body style.
// Nothing is left selected; the caret stands at the end of the title line,
// scrolled into view. The pane's window is frozen meanwhile, so only the
// final state is painted. The pane's read-only setting is left as it was.
// A line too long to lay out is shown cut, its paragraph keeping the whole
// line (LongLines.h).
void RenderEntry(QTextEdit* pane, const zindra::LineList& lines, const EntryStyle& style);

// The same a part at a time, for an entry too big to put into a pane at
// once without holding up the window: a document takes some microseconds
// to make and lay out each paragraph, a fifth of a second for 60,000. The
// first lines go in at once, as RenderEntry leaves them; the rest is
// appended by fillMore() or in the background, a part each turn of the
// event loop, and once all is in, the pane holds what RenderEntry puts in.
// The fill stops (and done() stays false) when the pane is given other
// text.
class EntryFill : public QObject {
    Q_OBJECT
public:
    enum class Start {
        Whole,    // every line at once: done() from the start
        FirstPart // a screen's worth of lines at once, whatever the zoom
    };
    EntryFill(QTextEdit* pane, const zindra::LineList& lines, const EntryStyle& style, Start start);
    ~EntryFill() override;

    bool done() const { return next_ >= lines_.size(); }
    // Appends lines until the pane holds paragraph `paragraph`, or all.
    void fillThrough(int paragraph);
    void finish() { fillThrough(std::numeric_limits<int>::max()); }
    // Appends the rest a part each turn of the event loop, each part as
    // many lines as go in within a few milliseconds.
    void fillInBackground();

signals:
    // More lines went in.
    void grew();

private:
    bool intact() const;
    void append(std::size_t end);
    void fillPart();

    QTextEdit* pane_;
    QTextDocument* document_;
    zindra::LineList lines_;
    std::shared_ptr<const zindra::LineList> wholeLines_; // for the lines shown cut
    QTextCharFormat body_;
    std::size_t next_ = 0; // the first line not in the pane
    int expectedLength_ = 0; // the document's length after the last part put in
    QTimer* timer_;
};
