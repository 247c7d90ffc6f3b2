/*
 * Splits a pane's text with the merge's own paneLines(), so the tests see the same line breaks.
 */
#include "support/PaneLines.h"

#include <string>
#include <string_view>

#include "database/Merge.h"
#include "platform/LargeTextEdit.h"

QStringList mergedLines(const LargeTextEdit& pane)
{
    // Kept in a variable so that views into it stay valid through the loop.
    const std::string text = pane.paneText();
    QStringList out;
    for (std::string_view line : zindra::paneLines(text))
        out << QString::fromUtf8(line.data(), qsizetype(line.size()));
    return out;
}
