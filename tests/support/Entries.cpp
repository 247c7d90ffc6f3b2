#include "support/Entries.h"

#include "collection/EntryListModel.h"

std::vector<const zindra::CheatEntry*> pointers(const std::vector<zindra::CheatEntry>& entries)
{
    std::vector<const zindra::CheatEntry*> out;
    out.reserve(entries.size());
    for (const zindra::CheatEntry& e : entries)
        out.push_back(&e);
    return out;
}

QStringList titles(const EntryListModel& list)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << QString::fromStdString(list.entry(row).Title);
    return out;
}
