#pragma once
// Entries' lines as the tests of the search write and change them.
#include <QStringList>

#include "database/LineList.h"

// An entry's lines, one for each string.
zindra::LineList linesOf(const QStringList& lines);
