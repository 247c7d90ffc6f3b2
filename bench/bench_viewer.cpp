// The viewer's build of its list on the offscreen platform: TCheatsForm's
// InitCheats on generated collections (read, scan with the splash window's
// progress, list filled in title order), and the list's share of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "CollectionGenerator.h"
#include "SplashForm.h"
#include "cheats.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"
#include "platform/EntryListModel.h"

using namespace zindra;
using namespace zindra::bench;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_viewer";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv); // lives until the process ends
    }
}

QString folderOf(std::size_t games, Format format, Order order = Order::Sorted)
{
    const std::string path = collectionPath(games, format, order);
    return QString::fromStdString(path.substr(0, path.rfind('/')));
}

// Each iteration is a rebuild: the previous build's entries are dropped in it,
// as after the update window's Ok. withSplash: the splash window shows the
// progress, as always in the program; without it the difference is its cost.
void initCheats(benchmark::State& state, Format format, bool withSplash, Order order = Order::Sorted)
{
    ensureApplication();
    const QString folder = folderOf(std::size_t(state.range(0)), format, order);
    TCheatsForm form(folder);
    TSplash splash(form.Image7);
    if (withSplash)
        form.setSplash(&splash);
    for (auto _ : state)
        form.InitCheats();
    if (form.windowTitle() != countCaption(std::size_t(state.range(0))))
        state.SkipWithError("wrong number of games");
}

void BM_InitCheats_plain(benchmark::State& state) { initCheats(state, Format::Plain, true); }
void BM_InitCheats_rtf(benchmark::State& state) { initCheats(state, Format::Rtf, true); }
void BM_InitCheats_shuffled(benchmark::State& state) { initCheats(state, Format::Plain, true, Order::Shuffled); }
void BM_InitCheatsNoSplash_plain(benchmark::State& state) { initCheats(state, Format::Plain, false); }
BENCHMARK(BM_InitCheats_plain)->Name("BM_InitCheats/plain")->Arg(10'000)->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitCheats_rtf)->Name("BM_InitCheats/rtf")->Arg(10'000)->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitCheats_shuffled)->Name("BM_InitCheats/shuffled")->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitCheatsNoSplash_plain)->Name("BM_InitCheatsNoSplash/plain")->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Filling the list with entries already made: the order check or the sort,
// and the items. The copy of the entries is not timed.
void BM_ListSetEntries(benchmark::State& state)
{
    const std::vector<CheatEntry> entries
        = scanRecords(readCheatFile(QString::fromStdString(collectionPath(std::size_t(state.range(0)), Format::Plain))));
    EntryListModel list;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CheatEntry> copy = entries;
        list.clear();
        state.ResumeTiming();
        list.setEntries(std::move(copy));
    }
}
BENCHMARK(BM_ListSetEntries)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
