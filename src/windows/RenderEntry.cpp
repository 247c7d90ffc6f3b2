#include "windows/RenderEntry.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/LongLines.h"
#include "platform/WindowFreeze.h"

namespace {

const QString kTimesNewRoman = QStringLiteral("Times New Roman");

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
    WindowFreeze freeze(pane->window());
    std::vector<CutLine> cutLines;
    const QString text = shownLines(lines, cutLines);

    // The whole text goes in with the body style in one step, which lets the
    // pane lay a long entry out lazily, page by page; formatting it after the
    // fact would lay out all of it at once. Emptying the pane first leaves no
    // selection for the insertion format to apply to.
    pane->clear();
    pane->setCurrentCharFormat(bodyFormat(style.body));
    pane->setPlainText(text);
    if (!cutLines.empty())
        keepWholeLines(*pane->document(), cutLines, std::make_shared<const zindra::LineList>(lines));

    // The title paragraph is styled whole, also where the pane wraps it.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setBlockCharFormat(titleFormat(style.title));
    if (cursor.hasSelection())
        cursor.setCharFormat(titleFormat(style.title));
    // Relaying the title out ends the pane's lazy layout of the rest where it
    // had got to: the lines beyond would never be laid out, nor shown. The
    // same page size lays the whole text out again, lazily.
    pane->document()->setPageSize(pane->document()->pageSize());

    // Showing an entry is no edit that the user could undo.
    pane->document()->clearUndoRedoStacks();

    cursor.clearSelection();
    pane->setTextCursor(cursor);
    pane->ensureCursorVisible();
}
