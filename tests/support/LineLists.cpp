/*
 * Turns Qt strings into a LineList of UTF-8 lines, in order.
 */
#include "support/LineLists.h"

zindra::LineList linesOf(const QStringList& lines)
{
    zindra::LineList out;
    for (const QString& line : lines)
        out.push_back(line.toStdString());
    return out;
}
