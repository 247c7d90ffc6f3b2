#pragma once
// The merge the benchmarks measure: a new cheats file of 20,000 records, half
// of them games the list already has (in another letter case), into a list of
// 100,000 games. Made from a fixed seed.
#include <cstddef>
#include <string>
#include <vector>

#include "database/CheatEntry.h"

namespace zindra::bench {

inline constexpr std::size_t kMergeGames = 100'000;
inline constexpr std::size_t kMergeRecords = 20'000;

struct MergeWorkload {
    std::vector<CheatEntry> games; // in title order
    std::string pane;              // the new file's text, lines ended by LF
};

MergeWorkload makeMergeWorkload();

} // namespace zindra::bench
