#pragma once
// Showing one entry in a rich-text pane: the title line in the title style,
// everything after it in the body style. Shared by the main window's entry
// pane and the update window's upper pane.
#include <QColor>
#include <QString>
#include <optional>

#include "database/LineList.h"

class QTextEdit;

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
