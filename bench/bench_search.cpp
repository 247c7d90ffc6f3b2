// Finding a game among 100,000 (plain-100000): the title filter at every
// keystroke, the search in the text end to end and side by side with
// grep -c -i -F, how long the event loop is held meanwhile, and the memory
// the search's own data take next to the file's size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CollectionGenerator.h"
#include "KeystrokeTimes.h"
#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "collection/EntryTexts.h"
#include "collection/FoldedRows.h"
#include "collection/SearchFold.h"
#include "collection/SearchQuery.h"
#include "database/CheatFile.h"
#include "database/RecordScan.h"

extern char** environ;

using namespace zindra;
using namespace zindra::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kGames = 100'000;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_search";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = nullptr;
    if (!app)
        app = new QCoreApplication(argc, argv); // lives until the process ends
}

// The collection as the program holds it: read, scanned, in the list.
struct Collection {
    std::string path;
    double fileMb = 0;
    EntryListModel list;
};

Collection& collection()
{
    static Collection* loaded = [] {
        ensureApplication();
        auto* c = new Collection;
        c->path = collectionPath(kGames, Format::Plain);
        c->fileMb = double(QFileInfo(QString::fromStdString(c->path)).size()) / 1e6;
        c->list.setEntries(scanRecords(readCheatFile(QString::fromStdString(c->path))));
        return c;
    }();
    return *loaded;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The resident memory of the process, in MB.
double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Runs the event loop until the filter shows the result of its search.
void waitForResult(EntryFilterModel& filter)
{
    if (!filter.isSearching())
        return;
    QEventLoop loop;
    QObject::connect(&filter, &EntryFilterModel::searchingChanged, &loop, [&](bool searching) {
        if (!searching)
            loop.quit();
    });
    loop.exec();
}

// A list view's part in the timing: a selected row, which the filter keeps
// through every change.
struct Viewed {
    EntryFilterModel filter{collection().list};
    QItemSelectionModel selection{&filter};
    Viewed() { selection.setCurrentIndex(filter.index(int(kGames / 2), 0), QItemSelectionModel::ClearAndSelect); }
};

// Typing and erasing, one keystroke per iteration, the first letter of a
// query over all 100,000 titles. The filter's part of a keystroke: matching,
// the new rows and the model's signals (layout change, selection kept).
const std::vector<QString>& keystrokes()
{
    static const std::vector<QString> typed = [] {
        std::vector<QString> out;
        for (const QString& query : {QString("mario kart"), QString("zelda"), QString("citta 64"), QString("elite")}) {
            for (qsizetype n = 1; n <= query.size(); ++n)
                out.push_back(query.left(n));
            for (qsizetype n = query.size() - 1; n >= 0; --n)
                out.push_back(query.left(n));
        }
        return out;
    }();
    return typed;
}

// One keystroke per iteration, cycling through keystrokes(): each timed on
// the wall clock and in this thread's CPU time. Counters: their median, 95th
// percentile and worst.
template <typename Filter>
void typeKeystrokes(benchmark::State& state, Filter& filter)
{
    std::vector<double> times, cpu;
    std::size_t next = 0;
    for (auto _ : state) {
        const QString& query = keystrokes()[next++ % keystrokes().size()];
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        filter.setQuery(query);
        cpu.push_back(threadCpuMs() - cpuStart);
        times.push_back(msSince(start));
        state.SetIterationTime(times.back() / 1e3);
    }
    reportKeystrokes(state, times, cpu);
}

void BM_TitleFilterKeystroke(benchmark::State& state)
{
    Viewed viewed;
    viewed.filter.setQuery("x"); // the folded titles made once, outside
    viewed.filter.setQuery("");
    typeKeystrokes(state, viewed.filter);
}
BENCHMARK(BM_TitleFilterKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);

// The same keystrokes through Qt's own filter model, for comparison: the same
// folded titles and matching, one filterAcceptsRow call for each row, and
// invalidateFilter at each keystroke.
class QtTitleFilter : public QSortFilterProxyModel {
public:
    explicit QtTitleFilter(EntryListModel& list)
    {
        setSourceModel(&list);
        for (int row = 0; row < list.rowCount(); ++row)
            folded_.push_back(search::folded(list.entry(row).Title));
    }
    void setQuery(const QString& text)
    {
        query_ = search::SearchQuery(text);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        return query_.matches(folded_[std::size_t(row)]);
    }

private:
    std::vector<std::string> folded_;
    search::SearchQuery query_;
};

void BM_QtFilterKeystroke(benchmark::State& state)
{
    QtTitleFilter filter(collection().list);
    QItemSelectionModel selection(&filter);
    selection.setCurrentIndex(filter.index(int(kGames / 2), 0), QItemSelectionModel::ClearAndSelect);
    typeKeystrokes(state, filter);
}
BENCHMARK(BM_QtFilterKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(120);

// The first keystroke after the list was built or changed: the titles are
// folded first.
void BM_TitleFilterFirstKeystroke(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto viewed = std::make_unique<Viewed>();
        state.ResumeTiming();
        viewed->filter.setQuery("m");
        state.PauseTiming();
        viewed.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TitleFilterFirstKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Folding the titles, on the event loop's thread, for the first keystroke
// after the list was built or changed.
void BM_FoldTitles(benchmark::State& state)
{
    const EntryListModel& list = collection().list;
    for (auto _ : state) {
        search::FoldedRows titles(
            list.rowCount(), [&](int row, std::vector<std::string_view>& pieces) { pieces.push_back(list.entry(row).Title); },
            QThread::idealThreadCount());
        benchmark::DoNotOptimize(titles);
    }
}
BENCHMARK(BM_FoldTitles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The snapshot of the entries' lines that a search in the text takes on the
// event loop's thread before the worker folds them.
void BM_SnapshotLines(benchmark::State& state)
{
    for (auto _ : state) {
        search::EntryTexts texts(collection().list);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_SnapshotLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Folding the lines of every game, as the worker does before the first
// search in the text, on every core.
void BM_FoldLines(benchmark::State& state)
{
    const EntryListModel& list = collection().list;
    const search::FoldedRows titles(
        list.rowCount(), [&](int row, std::vector<std::string_view>& pieces) { pieces.push_back(list.entry(row).Title); });
    const search::EntryTexts texts(list);
    for (auto _ : state) {
        search::FoldedRows folded = texts.fold(titles, QThread::idealThreadCount());
        benchmark::DoNotOptimize(folded);
    }
}
BENCHMARK(BM_FoldLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory of the search's own data once a search in the text has run:
// the folded titles and lines, and the filter's rows; and how much the
// process grew meanwhile. Counters, in MB, beside the file's size.
void BM_SearchMemory(benchmark::State& state)
{
    const Collection& c = collection();
    double ownMb = 0;
    double residentAddedMb = 0;
    for (auto _ : state) {
        const double before = residentMb();
        Viewed viewed;
        viewed.filter.setInText(true);
        viewed.filter.setQuery("vite");
        waitForResult(viewed.filter);
        residentAddedMb = residentMb() - before;
        viewed.filter.setQuery(""); // every row shown: the filter's rows at their most
        ownMb = double(viewed.filter.bytes()) / 1e6;
    }
    state.counters["search_mb"] = ownMb;
    state.counters["rss_added_mb"] = residentAddedMb;
    state.counters["file_mb"] = c.fileMb;
    state.counters["ratio"] = ownMb / c.fileMb;
}
BENCHMARK(BM_SearchMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A one-word search in the text, end to end: from the keystroke to the rows
// shown, through the worker and back on the event loop. The folded text is
// made before.
void textSearch(benchmark::State& state, const QString& word)
{
    Viewed viewed;
    viewed.filter.setInText(true);
    viewed.filter.setQuery("xyzzy");
    waitForResult(viewed.filter);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        viewed.filter.setQuery("");
        state.ResumeTiming();
        viewed.filter.setQuery(word);
        waitForResult(viewed.filter);
        shown = viewed.filter.shownCount();
    }
    state.counters["games"] = shown;
}
void BM_TextSearch_vite(benchmark::State& state) { textSearch(state, "vite"); }
void BM_TextSearch_segreto(benchmark::State& state) { textSearch(state, "segreto"); }
void BM_TextSearch_xyzzy(benchmark::State& state) { textSearch(state, "xyzzy"); }
void BM_TextSearch_two_words(benchmark::State& state) { textSearch(state, "premi vite"); }
BENCHMARK(BM_TextSearch_vite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextSearch_segreto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextSearch_xyzzy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextSearch_two_words)->Unit(benchmark::kMillisecond)->UseRealTime();

// Wall time of grep -c -i -F word file, its count read from a pipe (with
// its output going to /dev/null, grep stops at the first match).
double grepMs(const std::string& word, const std::string& file)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{"grep", "-c", "-i", "-F", word, file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ) == 0;
    close(out[1]);
    char count[64];
    while (spawned && read(out[0], count, sizeof count) > 0) {
    }
    int status = -1;
    if (spawned)
        waitpid(pid, &status, 0);
    const double ms = msSince(start);
    close(out[0]);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? ms : -1;
}

// The same search and grep on the same file in turns, each iteration one of
// each, so that both see the same load. Counters: their medians and ratio.
void BM_TextSearchVsGrep(benchmark::State& state)
{
    const QString word = "vite";
    Viewed viewed;
    viewed.filter.setInText(true);
    viewed.filter.setQuery("xyzzy");
    waitForResult(viewed.filter);
    std::vector<double> ours, grep;
    grepMs(word.toStdString(), collection().path); // the file into the page cache
    for (auto _ : state) {
        viewed.filter.setQuery("");
        const auto start = Clock::now();
        viewed.filter.setQuery(word);
        waitForResult(viewed.filter);
        ours.push_back(msSince(start));
        const double g = grepMs(word.toStdString(), collection().path);
        if (g < 0) {
            state.SkipWithError("grep could not run");
            break;
        }
        grep.push_back(g);
        state.SetIterationTime(ours.back() / 1e3);
    }
    state.counters["search_ms"] = percentile(ours, 0.5);
    state.counters["grep_ms"] = percentile(grep, 0.5);
    state.counters["ratio"] = percentile(ours, 0.5) / percentile(grep, 0.5);
}
BENCHMARK(BM_TextSearchVsGrep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The longest the event loop waits between two turns while a search in the
// text runs, the keystroke's own work included: a timer due every
// millisecond notes the gaps. Ready: the text is folded already; First: the
// toggle switched on and a word typed at once after the list was built, so
// that the titles are folded on the event loop's thread and the lines by the
// worker before it searches.
void eventLoopHeld(benchmark::State& state, bool first)
{
    const QString word = "vite";
    std::unique_ptr<Viewed> viewed;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first || !viewed) {
            viewed.reset();
            viewed = std::make_unique<Viewed>();
            if (!first) {
                viewed->filter.setInText(true);
                viewed->filter.setQuery("xyzzy");
                waitForResult(viewed->filter);
            }
        }
        viewed->filter.setQuery("");
        state.ResumeTiming();

        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        auto last = Clock::now();
        double gap = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, msSince(last));
            last = Clock::now();
        });
        tick.start();
        QTimer::singleShot(0, [&] {
            last = Clock::now();
            viewed->filter.setInText(true); // on the event loop, like a keystroke
            viewed->filter.setQuery(word);
        });
        QEventLoop loop;
        QObject::connect(&viewed->filter, &EntryFilterModel::searchingChanged, &loop, [&](bool searching) {
            if (!searching)
                QTimer::singleShot(0, &loop, &QEventLoop::quit); // the rows shown, then one more turn
        });
        loop.exec();
        gap = std::max(gap, msSince(last));
        longest = std::max(longest, gap);
    }
    state.counters["max_gap_ms"] = longest;
}
void BM_EventLoopHeld_Ready(benchmark::State& state) { eventLoopHeld(state, false); }
void BM_EventLoopHeld_First(benchmark::State& state) { eventLoopHeld(state, true); }
BENCHMARK(BM_EventLoopHeld_Ready)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_EventLoopHeld_First)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
