// Merging a big new cheats file into a big collection: 20,000 records, half of
// them games the list already has (in another letter case), into 100,000 games.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "database/Merge.h"

using namespace zindra;

namespace {

constexpr std::size_t kGames = 100'000;
constexpr std::size_t kRecords = 20'000;
constexpr std::size_t kTextLines = 6;

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

struct Collection {
    std::vector<CheatEntry> games;
    std::string pane;

    Collection()
    {
        static const char* const words[] = {"Legend", "Zelda", "Mario", "Kart", "Pokémon", "Final", "Fantasy",
                                            "Street", "Fighter", "Città", "Ñandú", "Œuvre", "Señor", "Tomb",
                                            "Raider", "Grand", "Theft", "Auto", "Doom", "Quake", "Half-Life"};
        std::mt19937 random(20240601);
        std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < kGames + kRecords / 2; ++i)
            titles.push_back(std::string(words[word(random)]) + " " + words[word(random)] + " "
                             + words[word(random)] + " " + std::to_string(i));
        // Half the records extend known games, half bring new ones.
        std::vector<std::string> known(titles.begin(), titles.begin() + kGames);
        std::vector<std::string> fresh(titles.begin() + kGames, titles.end());
        std::sort(known.begin(), known.end());
        for (const std::string& title : known) {
            CheatEntry& entry = games.emplace_back();
            entry.Title = title;
            entry.Lines.push_back(title);
            for (std::size_t k = 0; k < kTextLines; ++k)
                entry.Lines.push_back("Premi SU, SU, GIU, GIU, SINISTRA, DESTRA per la vita infinita");
        }
        std::uniform_int_distribution<std::size_t> anyKnown(0, kGames - 1);
        for (std::size_t r = 0; r < kRecords; ++r) {
            pane += "-!-\n";
            pane += r % 2 ? upper(known[anyKnown(random)]) : fresh[r / 2];
            pane += '\n';
            for (std::size_t k = 0; k < kTextLines; ++k)
                pane += k == 3 ? "\n" : "Nel menu principale tieni premuto L e R e scrivi il codice\n";
        }
    }
};

const Collection& collection()
{
    static const Collection c;
    return c;
}

// What "Unisci" does apart from the list view: split the pane, merge, status.
void BM_MergeRecords(benchmark::State& state)
{
    const Collection& source = collection();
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
