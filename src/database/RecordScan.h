#pragma once
// Dividing a database's lines into records: a line holding "-!-" anywhere
// starts a record, the line after it is the title, the lines up to the next
// marker line are its body.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "database/CheatEntry.h"
#include "database/TextLines.h"

namespace zindra {

// The marker: a line holding it begins a record; the writer writes it bare.
inline constexpr std::string_view kMarker = "-!-";

// Reports each line number the search examines: the lines before the first
// marker line, then each further marker line. Body lines are not reported.
using ScanProgress = std::function<void(std::size_t line)>;

std::vector<CheatEntry> scanRecords(const TextLines& lines, const ScanProgress& progress = {});

bool isDatabaseMarker(std::string_view line) noexcept; // contains "-!-"

} // namespace zindra
