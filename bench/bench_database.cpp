// The database's steps on generated collections (see CollectionGenerator.h):
// reading a file into lines, dividing the lines into records, ordering the
// titles, and writing the collection back. The argument is the number of games.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "CollectionGenerator.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CollectionLock.h"
#include "database/RecordScan.h"
#include "database/TitleOrder.h"
#include "database/TitleSort.h"

using namespace zindra;
using namespace zindra::bench;

namespace {

QString path(std::size_t games, Format format, Order order = Order::Sorted)
{
    return QString::fromStdString(collectionPath(games, format, order));
}

const TextLines& linesOf(std::size_t games)
{
    static std::map<std::size_t, TextLines> cache;
    auto it = cache.find(games);
    if (it == cache.end())
        it = cache.emplace(games, readCheatFile(path(games, Format::Plain))).first;
    return it->second;
}

const std::vector<CheatEntry>& entriesOf(std::size_t games)
{
    static std::map<std::size_t, std::vector<CheatEntry>> cache;
    auto it = cache.find(games);
    if (it == cache.end())
        it = cache.emplace(games, scanRecords(linesOf(games))).first;
    return it->second;
}

const std::vector<std::string>& titlesOf(std::size_t games, Order order)
{
    static std::map<std::pair<std::size_t, Order>, std::vector<std::string>> cache;
    auto it = cache.find({games, order});
    if (it == cache.end()) {
        std::vector<std::string> titles;
        for (GeneratedGame& game : generateGames(games, order))
            titles.push_back(std::move(game.title));
        it = cache.emplace(std::pair{games, order}, std::move(titles)).first;
    }
    return it->second;
}

void setBytes(benchmark::State& state, const QString& file)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * QFileInfo(file).size());
}

// The whole file into numbered lines: one read, the code page decoded.
void BM_ReadPlain(benchmark::State& state)
{
    const QString file = path(std::size_t(state.range(0)), Format::Plain);
    for (auto _ : state) {
        TextLines lines = readCheatFile(file);
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state, file);
}
BENCHMARK(BM_ReadPlain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The update window's reading: the same, and what identifies the file and its
// bytes, which its save checks.
void BM_ReadPlainIdentified(benchmark::State& state)
{
    const QString file = path(std::size_t(state.range(0)), Format::Plain);
    for (auto _ : state) {
        FileIdentity identity;
        TextLines lines = readCheatFile(file, &identity);
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(identity);
    }
    setBytes(state, file);
}
BENCHMARK(BM_ReadPlainIdentified)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same collection saved as RTF by a word processor.
void BM_ReadRtf(benchmark::State& state)
{
    const QString file = path(std::size_t(state.range(0)), Format::Rtf);
    for (auto _ : state) {
        TextLines lines = readCheatFile(file);
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state, file);
}
BENCHMARK(BM_ReadRtf)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lines into entries, each with its own copy of its lines. Freeing the
// entries is timed too: every rebuild discards the previous build's entries.
void BM_ScanRecords(benchmark::State& state)
{
    const TextLines& lines = linesOf(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<CheatEntry> entries = scanRecords(lines);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ScanRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a progress report for every line examined, as a build has.
void BM_ScanRecordsWithProgress(benchmark::State& state)
{
    const TextLines& lines = linesOf(std::size_t(state.range(0)));
    std::size_t last = 0;
    for (auto _ : state) {
        std::vector<CheatEntry> entries = scanRecords(lines, [&](std::size_t line) { last = line; });
        benchmark::DoNotOptimize(entries);
    }
    benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_ScanRecordsWithProgress)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One byte sort key per title.
void BM_TitleSortKeys(benchmark::State& state)
{
    const std::vector<std::string>& titles = titlesOf(std::size_t(state.range(0)), Order::Shuffled);
    const TitleOrder& order = TitleOrder::instance();
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(titles.size());
        for (const std::string& title : titles)
            keys.push_back(order.sortKey(title));
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_TitleSortKeys)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Putting titles in title order, keys included: as a saved file has them
// (already in order) and shuffled.
void sortTitles(benchmark::State& state, Order order)
{
    const std::vector<std::string>& titles = titlesOf(std::size_t(state.range(0)), order);
    const TitleOrder& titleOrder = TitleOrder::instance();
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(titles.size());
        for (const std::string& title : titles)
            keys.push_back(titleOrder.sortKey(title));
        std::vector<std::uint32_t> rank(titles.size());
        std::iota(rank.begin(), rank.end(), 0u);
        std::stable_sort(rank.begin(), rank.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(rank);
    }
}
void BM_SortTitlesSorted(benchmark::State& state) { sortTitles(state, Order::Sorted); }
void BM_SortTitlesShuffled(benchmark::State& state) { sortTitles(state, Order::Shuffled); }
BENCHMARK(BM_SortTitlesSorted)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortTitlesShuffled)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on all cores, as a build orders its entries: neighbours compared,
// and only when they are out of order keys made, sorted and merged.
void titleOrderOfEntries(benchmark::State& state, Order order)
{
    const std::vector<std::string>& titles = titlesOf(std::size_t(state.range(0)), order);
    std::vector<CheatEntry> entries(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i)
        entries[i].Title = titles[i];
    for (auto _ : state) {
        std::optional<std::vector<std::size_t>> places = titleOrderOf(entries);
        benchmark::DoNotOptimize(places);
    }
}
void BM_TitleOrderOfSorted(benchmark::State& state) { titleOrderOfEntries(state, Order::Sorted); }
void BM_TitleOrderOfShuffled(benchmark::State& state) { titleOrderOfEntries(state, Order::Shuffled); }
BENCHMARK(BM_TitleOrderOfSorted)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleOrderOfShuffled)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whether titles are already in order, pair by pair, without sort keys: what a
// saved collection, always in order, needs instead of a sort.
void BM_TitlesInOrderCheck(benchmark::State& state)
{
    const std::vector<std::string>& titles = titlesOf(std::size_t(state.range(0)), Order::Sorted);
    const TitleOrder& titleOrder = TitleOrder::instance();
    for (auto _ : state) {
        bool inOrder = true;
        for (std::size_t i = 1; i < titles.size() && inOrder; ++i)
            inOrder = titleOrder.compare(titles[i - 1], titles[i]) <= 0;
        if (!inOrder)
            state.SkipWithError("generated titles out of order");
        benchmark::DoNotOptimize(inOrder);
    }
}
BENCHMARK(BM_TitlesInOrderCheck)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<const CheatEntry*> pointers(const std::vector<CheatEntry>& entries)
{
    std::vector<const CheatEntry*> out;
    out.reserve(entries.size());
    for (const CheatEntry& entry : entries)
        out.push_back(&entry);
    return out;
}

// The written form in memory: checks and code page encoding.
void BM_WrittenForm(benchmark::State& state)
{
    const std::vector<const CheatEntry*> entries = pointers(entriesOf(std::size_t(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writtenForm(entries);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_WrittenForm)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole save: written form, the lock, a new file beside the old one, synced
// to disk, renamed over it, the old one kept as the first of three backups
// (the oldest, of the same size, goes).
void BM_SaveCollection(benchmark::State& state)
{
    const std::vector<const CheatEntry*> entries = pointers(entriesOf(std::size_t(state.range(0))));
    QTemporaryDir dir;
    const QString file = databasePath(dir.path());
    for (auto _ : state)
        writeCheatFile(file, entries);
    setBytes(state, file);
}
BENCHMARK(BM_SaveCollection)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The update window's save: the same, and before the rename the file in place
// checked against the one the window read (its bytes read again).
void BM_SaveCollectionChecked(benchmark::State& state)
{
    const std::vector<const CheatEntry*> entries = pointers(entriesOf(std::size_t(state.range(0))));
    QTemporaryDir dir;
    const QString file = databasePath(dir.path());
    writeCheatFile(file, entries);
    CollectionLock lock(file);
    for (auto _ : state) {
        state.PauseTiming();
        FileIdentity read;
        readFileBytes(file, &read);
        state.ResumeTiming();
        writeCheatFile(file, entries, lock, read);
    }
    setBytes(state, file);
}
BENCHMARK(BM_SaveCollectionChecked)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disk's floor for a save: the same bytes, already made, written to a new
// file with one write and synced, as `dd conv=fdatasync` would.
void BM_SaveFloor(benchmark::State& state)
{
    const std::string text = writtenForm(pointers(entriesOf(std::size_t(state.range(0)))));
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(databasePath(dir.path()));
    for (auto _ : state) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size())
                             && ::fdatasync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!written)
            state.SkipWithError("cannot write the file");
        ::unlink(file.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveFloor)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
