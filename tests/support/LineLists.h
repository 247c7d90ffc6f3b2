#pragma once
// Entries' lines as the tests of the search write and change them.
#include <QStringList>

#include "database/LineList.h"

class EntryListModel;

// An entry's lines, one for each string.
zindra::LineList linesOf(const QStringList& lines);

// The entry at row takes these lines, as a commit or a merge gives them; the
// list signals the change and the entry keeps its title and place.
void replaceLines(EntryListModel& list, int row, zindra::LineList lines);
