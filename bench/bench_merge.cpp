// Merging a big new cheats file into a big collection: 20,000 records, half of
// them games the list already has (in another letter case), into 100,000 games.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MergeWorkload.h"
#include "database/Merge.h"

using namespace zindra;

namespace {

const bench::MergeWorkload& collection()
{
    static const bench::MergeWorkload w = bench::makeMergeWorkload();
    return w;
}

// What "Unisci" does apart from the list view: split the pane, merge, status.
void BM_MergeRecords(benchmark::State& state)
{
    const bench::MergeWorkload& source = collection();
    // Copying the list and freeing the last round's entries stay out of the timing.
    std::vector<CheatEntry> games;
    std::vector<CheatEntry*> list;
    MergeOutcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        outcome = {};
        games = source.games;
        list.clear();
        for (CheatEntry& entry : games)
            list.push_back(&entry);
        state.ResumeTiming();

        const std::vector<std::string_view> lines = paneLines(source.pane);
        outcome = mergeRecords(list, lines);
        std::string status = mergeStatusText(outcome);
        benchmark::DoNotOptimize(status);
    }
    state.SetLabel("20,000 records into 100,000 games");
}
BENCHMARK(BM_MergeRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed part: indexing 100,000 titles, with nothing to merge.
void BM_MergeEmptyPane(benchmark::State& state)
{
    std::vector<CheatEntry> games = collection().games;
    std::vector<CheatEntry*> list;
    for (CheatEntry& entry : games)
        list.push_back(&entry);
    for (auto _ : state) {
        MergeOutcome outcome = mergeRecords(list, {});
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_MergeEmptyPane)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
