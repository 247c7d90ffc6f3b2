/*
 * Converts between entries, their titles and Qt strings, taking the text as UTF-8 both ways.
 */
#include "support/Entries.h"

#include "collection/EntryListModel.h"

std::vector<const zindra::CheatEntry*> pointers(const std::vector<zindra::CheatEntry>& entries)
{
    // The result borrows: its pointers are valid only while the given vector lives and is not
    // resized, so a temporary must not be passed and kept.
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

int rowOf(const EntryListModel& list, const QString& title)
{
    // The match is exact and case-sensitive, and the titles are collected anew on each call, so
    // the row is right for the list as it is now.
    return titles(list).indexOf(title);
}

std::vector<zindra::CheatEntry> entries(const QStringList& titles)
{
    std::vector<zindra::CheatEntry> out;
    for (const QString& t : titles)
        out.push_back(zindra::CheatEntry{t.toStdString(), zindra::LineList{t.toStdString()}});
    return out;
}

QString textOf(std::string_view text)
{
    // A string_view need not end in a zero byte, so its length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QStringList lines(const zindra::LineList& list)
{
    QStringList out;
    for (std::string_view line : list)
        out << textOf(line);
    return out;
}
