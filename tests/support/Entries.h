#pragma once
// Views of entries as the writer and the tests take them.
#include <QStringList>
#include <string_view>
#include <vector>

#include "database/CheatEntry.h"

class EntryListModel;

// The writer takes entries by pointer, as the list holds them.
std::vector<const zindra::CheatEntry*> pointers(const std::vector<zindra::CheatEntry>& entries);

// The list's titles, row by row.
QStringList titles(const EntryListModel& list);

// The first row with this title, -1 when none has it.
int rowOf(const EntryListModel& list, const QString& title);

// Entries with these titles, each holding its title line alone.
std::vector<zindra::CheatEntry> entries(const QStringList& titles);

QString textOf(std::string_view text);
QStringList lines(const zindra::LineList& list);
