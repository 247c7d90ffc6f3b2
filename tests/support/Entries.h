#pragma once
// Views of entries as the writer and the tests take them.
#include <QStringList>
#include <vector>

#include "database/CheatEntry.h"

class EntryListModel;

// The writer takes entries by pointer, as the list holds them.
std::vector<const zindra::CheatEntry*> pointers(const std::vector<zindra::CheatEntry>& entries);

// The list's titles, row by row.
QStringList titles(const EntryListModel& list);
