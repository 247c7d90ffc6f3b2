#include "support/LineLists.h"

#include "collection/EntryListModel.h"

zindra::LineList linesOf(const QStringList& lines)
{
    zindra::LineList out;
    for (const QString& line : lines)
        out.push_back(line.toStdString());
    return out;
}

void replaceLines(EntryListModel& list, int row, zindra::LineList lines)
{
    list.entry(row).Lines = std::move(lines);
    list.setTitle(row, list.entry(row).Title); // the change signalled, the title as it was
}
