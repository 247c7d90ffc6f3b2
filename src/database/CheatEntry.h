#pragma once
#include <string>

#include "database/LineList.h"

namespace zindra {

// One game's record: its title (the list's caption and sort key) and its
// text lines, the title line first. Text is UTF-8.
struct CheatEntry {
    std::string Title;
    LineList Lines;
    bool operator==(const CheatEntry&) const = default;
};

} // namespace zindra
