#pragma once
// Putting a whole list of entries in title order, on all cores.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "database/CheatEntry.h"

namespace zindra {

// The order of the entries by title (TitleOrder): element i is the index of
// the entry that goes to place i; entries whose titles compare equal keep the
// order they came in. Nothing when they are in title order already, as a
// collection the program saved is: then no sort key is made at all.
std::optional<std::vector<std::size_t>> titleOrderOf(std::span<const CheatEntry> entries);

} // namespace zindra
