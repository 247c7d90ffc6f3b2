// The viewer's build of its list on the offscreen platform: TCheatsForm's
// InitCheats on generated collections (read, scan with the splash window's
// progress, list filled in title order), and the list's share of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <ctime>
#include <memory>

#include "CollectionGenerator.h"
#include "windows/BuildProgress.h"
#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"
#include "collection/EntryListModel.h"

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

// What the event loop does after a build, outside the timing: the list view
// lays out its new rows. Otherwise the next build's splash window, which lets
// pending events run while it waits to be on screen, would pay for it.
void settle()
{
    QCoreApplication::processEvents();
}

// This thread's CPU time, in ms: other programs on the machine do not stretch it.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString folderOf(std::size_t games, Format format, Order order = Order::Sorted)
{
    const std::string path = collectionPath(games, format, order);
    return QString::fromStdString(path.substr(0, path.rfind('/')));
}

// Each iteration is a rebuild: the previous build's entries are dropped in it,
// as after the update window's Ok. The splash window shows the progress, as
// always in the program.
void initCheats(benchmark::State& state, Format format, Order order = Order::Sorted)
{
    ensureApplication();
    const QString folder = folderOf(std::size_t(state.range(0)), format, order);
    TCheatsForm form(folder);
    TSplash splash(form.Image7);
    form.setSplash(&splash);
    for (auto _ : state) {
        form.InitCheats();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    if (form.windowTitle() != countCaption(std::size_t(state.range(0))))
        state.SkipWithError("wrong number of games");
}

void BM_InitCheats_plain(benchmark::State& state) { initCheats(state, Format::Plain); }
void BM_InitCheats_rtf(benchmark::State& state) { initCheats(state, Format::Rtf); }
void BM_InitCheats_shuffled(benchmark::State& state) { initCheats(state, Format::Plain, Order::Shuffled); }
BENCHMARK(BM_InitCheats_plain)->Name("BM_InitCheats/plain")->Arg(10'000)->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitCheats_rtf)->Name("BM_InitCheats/rtf")->Arg(10'000)->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InitCheats_shuffled)->Name("BM_InitCheats/shuffled")->Arg(100'000)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Two builds in turns in each iteration, so that both see the same load from
// other programs, in alternating order: the counters give each one's mean
// time and their ratio.
void buildInTurns(benchmark::State& state, TCheatsForm& first, TCheatsForm& second, const char* firstName,
                  const char* secondName)
{
    struct Times {
        double wall = 0;
        double cpu = 0; // of this thread: less stretched than wall time by other programs
    };
    const auto timed = [&](TCheatsForm& form, Times& sum) {
        const double cpu = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        form.InitCheats();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sum.cpu += threadCpuMs() - cpu;
        sum.wall += wall;
        settle();
        return wall;
    };
    Times a, b;
    bool firstFirst = true; // which goes first changes every time: neither gains by its place
    for (auto _ : state) {
        double wall = firstFirst ? timed(first, a) : 0;
        wall += timed(second, b);
        if (!firstFirst)
            wall += timed(first, a);
        state.SetIterationTime(wall);
        firstFirst = !firstFirst;
    }
    if (first.windowTitle() != second.windowTitle())
        state.SkipWithError("the two builds give different lists");
    const double n = double(state.iterations());
    state.counters[firstName] = 1000 * a.wall / n;
    state.counters[secondName] = 1000 * b.wall / n;
    state.counters["ratio"] = b.wall / a.wall;
    state.counters["ratio_cpu"] = b.cpu / a.cpu;
}

// The same collection in plain text and in RTF.
void BM_InitCheatsRtfOverPlain(benchmark::State& state)
{
    ensureApplication();
    const auto games = std::size_t(state.range(0));
    TCheatsForm plain(folderOf(games, Format::Plain));
    TCheatsForm rtf(folderOf(games, Format::Rtf));
    TSplash splash(plain.Image7);
    plain.setSplash(&splash);
    rtf.setSplash(&splash);
    buildInTurns(state, plain, rtf, "plain_ms", "rtf_ms");
}
BENCHMARK(BM_InitCheatsRtfOverPlain)->Arg(100'000)->MinTime(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same build without and with the splash window's progress.
void BM_InitCheatsSplashShare(benchmark::State& state)
{
    ensureApplication();
    const QString folder = folderOf(std::size_t(state.range(0)), Format::Plain);
    TCheatsForm without(folder);
    TCheatsForm with(folder);
    TSplash splash(with.Image7);
    with.setSplash(&splash);
    buildInTurns(state, without, with, "without_ms", "with_ms");
}
BENCHMARK(BM_InitCheatsSplashShare)->Arg(100'000)->MinTime(5)->Unit(benchmark::kMillisecond)->UseManualTime();

// The splash window's own cost in a build, measured directly: what a build of
// 100,000 games does with it (show it, draw it whole, report 100,000 positions
// spread over the build, hide it), with busy work standing for the rest of a
// build of 150 ms. Times are this thread's CPU time. Counters: the time spent in the splash window's
// calls (showing and the first drawing among them) and its share of the rest.
void BM_SplashCost(benchmark::State& state)
{
    ensureApplication();
    TCheatsForm form{QString()};
    TSplash splash(form.Image7);
    const int positions = int(state.range(0));
    constexpr int kBatch = 256; // positions reported between two looks at the clock
    constexpr double kBuildMs = 150;
    double splashMs = 0;
    double showMs = 0;
    double restMs = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        double inSplash = 0;
        BuildProgress progress(&splash);
        double t = threadCpuMs();
        progress.started(positions * 12LL);
        progress.scanning();
        inSplash += threadCpuMs() - t;
        showMs += inSplash;
        for (int first = 0; first < positions; first += kBatch) {
            const double until = start + inSplash + kBuildMs * first / positions;
            while (threadCpuMs() < until) {
            }
            t = threadCpuMs();
            for (int i = first; i < std::min(first + kBatch, positions); ++i)
                progress.examined(std::size_t(i) * 12);
            inSplash += threadCpuMs() - t;
        }
        t = threadCpuMs();
        progress.finished(); // hides the window
        inSplash += threadCpuMs() - t;
        splashMs += inSplash;
        restMs += threadCpuMs() - start - inSplash;
        settle();
    }
    const double n = double(state.iterations());
    state.counters["splash_ms"] = splashMs / n;
    state.counters["show_draw_ms"] = showMs / n;
    state.counters["share_percent"] = 100 * splashMs / restMs;
}
BENCHMARK(BM_SplashCost)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
