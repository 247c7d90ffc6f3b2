// A big entry in the main window, on the offscreen platform, over the
// collection of bigEntryCollectionPath(): two entries of 62,000 lines and
// 1.1 MB side by side, each with more occurrences of the word typed than a
// pane highlights. Each turn is one act of the user, run by the event loop:
// from the act to the pane painted with what it must show (the entry with
// the occurrences in view highlighted, the current occurrence, the new zoom,
// the top of the entry after Copia), as manual time; and the longest the
// event loop waited between two turns from the act until a while after that
// paint (max_gap_ms), which is how long a key pressed meanwhile would wait.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "CollectionGenerator.h"
#include "KeystrokeTimes.h"
#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "collection/SearchHits.h"
#include "platform/EntryListView.h"
#include "platform/SearchBar.h"
#include "windows/cheats.h"

using namespace zindra::bench;
using Clock = std::chrono::steady_clock;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_big_entry";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit the static objects of Qt's own libraries may
    // already be gone, and destroying the application then can crash.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the event loop for ms milliseconds.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Calls check at each paint of the widget, after the paint.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> check) : widget_(widget), check_(std::move(check))
    {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        QCoreApplication::sendEvent(watched, event); // the paint itself, then the check
        inside_ = false;
        check_();
        return true;
    }

private:
    QWidget* widget_;
    std::function<void()> check_;
    bool inside_ = false;
};

struct Turn {
    double ms = 0;    // from the act to the paint that shows it
    double cpuMs = 0; // the same in this thread's CPU time
    double maxGapMs = 0;
};

// The act on the event loop, then the loop until a paint of the pane after
// which shown() holds, and settleMs more.
Turn timedTurn(QWidget* pane, const std::function<void()>& act, const std::function<bool()>& shown, int settleMs)
{
    Turn turn;
    QEventLoop loop;
    Clock::time_point start, last;
    double cpuStart = 0;
    bool started = false, done = false;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (started)
            turn.maxGapMs = std::max(turn.maxGapMs, msSince(last));
        last = Clock::now();
    });
    PaintWatch watch(pane, [&] {
        if (!started || done || !shown())
            return;
        done = true;
        turn.ms = msSince(start);
        turn.cpuMs = threadCpuMs() - cpuStart;
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(0, [&] {
        started = true;
        start = last = Clock::now();
        cpuStart = threadCpuMs();
        act();
    });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit); // never painted: reported below
    tick.start();
    loop.exec();
    turn.maxGapMs = std::max(turn.maxGapMs, msSince(last));
    if (!done)
        turn.ms = turn.cpuMs = -1;
    return turn;
}

void report(benchmark::State& state, const std::vector<Turn>& turns)
{
    std::vector<double> wall, cpu;
    double gap = 0;
    for (const Turn& t : turns) {
        if (t.ms < 0) {
            state.SkipWithError("the pane never showed the act");
            return;
        }
        wall.push_back(t.ms);
        cpu.push_back(t.cpuMs);
        gap = std::max(gap, t.maxGapMs);
    }
    reportKeystrokes(state, wall, cpu);
    state.counters["max_gap_ms"] = gap;
}

// The main window over the big-entry collection with the word typed, by
// title or in the text, as large as the screen of a reader.
struct BigEntryWindow {
    TCheatsForm form;
    QTextEdit* pane;
    explicit BigEntryWindow(bool inText)
        : form(QFileInfo(QString::fromStdString(bigEntryCollectionPath())).absolutePath()), pane(form.TestoCheat)
    {
        form.InitCheats();
        form.resize(1280, 1000);
        form.show();
        form.Ricerca->inText()->setChecked(inText);
        form.Ricerca->field()->setText(QString::fromLatin1(kBigEntryWord));
        QElapsedTimer waited;
        waited.start();
        while ((form.ElencoCheats->filter()->isSearching() || form.ElencoCheats->model()->rowCount() != 3)
               && waited.elapsed() < 60'000)
            runFor(10);
        form.ElencoCheats->setFocus();
    }
    int rowOf(const char* title) const
    {
        const EntryListModel& entries = *form.ElencoCheats->entries();
        for (int row = 0; row < entries.rowCount(); ++row) {
            if (entries.entry(row).Title == title)
                return row;
        }
        return -1;
    }
    // Shows the game and waits until all its work is done.
    void show(const char* title)
    {
        form.ElencoCheats->selectRow(rowOf(title));
        runFor(3000);
    }
    // Where the occurrences of the word lie in the game's entry, found apart
    // from the pane: the same hits the pane must highlight, at the positions
    // of a pane that holds the lines, each followed by a line break.
    std::vector<int> hitPositions(const char* title) const
    {
        const zindra::LineList& lines = form.ElencoCheats->entries()->entry(rowOf(title)).Lines;
        std::vector<int> lineStarts{0};
        for (std::string_view line : lines)
            lineStarts.push_back(lineStarts.back() + int(QString::fromUtf8(line.data(), qsizetype(line.size())).size()) + 1);
        std::vector<int> positions;
        for (const zindra::search::TextHit& hit :
             zindra::search::findHits(zindra::search::SearchQuery(std::string_view(kBigEntryWord)), lines, kBigEntryHits))
            positions.push_back(lineStarts[std::size_t(hit.line)] + hit.start);
        return positions;
    }
    // Whether the pane shows the game, each occurrence in view highlighted.
    bool showsHighlighted(const char* title, const std::vector<int>& hits) const
    {
        if (pane->document()->firstBlock().text() != QLatin1String(title))
            return false;
        const QRect view = pane->viewport()->rect();
        const int first = pane->cursorForPosition(view.topLeft()).block().position();
        const QTextBlock last = pane->cursorForPosition(view.bottomRight()).block();
        const int end = last.position() + last.length();
        std::set<int> marked;
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections())
            marked.insert(mark.cursor.selectionStart());
        for (auto at = std::lower_bound(hits.begin(), hits.end(), first); at != hits.end() && *at < end; ++at) {
            if (!marked.count(*at))
                return false;
        }
        return true;
    }
    // The position of the current occurrence's mark, -1 for none.
    int currentMark() const
    {
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections()) {
            if (mark.format.background().color() == QColor(255, 140, 0))
                return mark.cursor.selectionStart();
        }
        return -1;
    }
    bool inView(int position) const
    {
        QTextCursor at(pane->document());
        at.setPosition(position);
        return pane->viewport()->rect().contains(pane->cursorRect(at));
    }
};

constexpr int kSettleMs = 1500;

// From a small game to a big one (Up), until its occurrences in view are
// highlighted; by title (0) or in the text (1).
void BM_BigEntryShown(benchmark::State& state)
{
    application();
    BigEntryWindow window(state.range(0) != 0);
    const std::vector<int> hits = window.hitPositions(kBigEntryTitles[1]);
    std::vector<Turn> turns;
    for (auto _ : state) {
        window.show(kBigEntryTitles[2]);
        const Turn turn = timedTurn(
            window.pane->viewport(),
            [&] {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
                QApplication::sendEvent(window.form.ElencoCheats, &key);
            },
            [&] { return window.showsHighlighted(kBigEntryTitles[1], hits); },
            kSettleMs);
        turns.push_back(turn);
        state.SetIterationTime(turn.ms / 1e3);
    }
    report(state, turns);
}
BENCHMARK(BM_BigEntryShown)->ArgName("in_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(3);

// Between the two big entries, Down and Up in turns.
void BM_BigEntryMove(benchmark::State& state)
{
    application();
    BigEntryWindow window(state.range(0) != 0);
    window.show(kBigEntryTitles[0]);
    const std::vector<int> hitsOf[] = {window.hitPositions(kBigEntryTitles[0]), window.hitPositions(kBigEntryTitles[1])};
    std::vector<Turn> turns;
    bool down = true;
    for (auto _ : state) {
        const char* to = kBigEntryTitles[down ? 1 : 0];
        const std::vector<int>& hits = hitsOf[down ? 1 : 0];
        const Turn turn = timedTurn(
            window.pane->viewport(),
            [&] {
                QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
                QApplication::sendEvent(window.form.ElencoCheats, &key);
            },
            [&] { return window.showsHighlighted(to, hits); },
            kSettleMs);
        turns.push_back(turn);
        state.SetIterationTime(turn.ms / 1e3);
        down = !down;
    }
    report(state, turns);
}
BENCHMARK(BM_BigEntryMove)->ArgName("in_text")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(4);

// F3 (1) or Shift+F3 (0) on a big entry shown, from its first occurrence:
// Shift+F3 goes round to the last one first, at the end of the entry.
void BM_BigEntryFind(benchmark::State& state)
{
    application();
    const bool next = state.range(0) != 0;
    BigEntryWindow window(true);
    window.show(kBigEntryTitles[0]);
    const std::vector<int> hits = window.hitPositions(kBigEntryTitles[0]);
    std::size_t current = 0;
    std::vector<Turn> turns;
    for (auto _ : state) {
        current = next ? (current + 1) % hits.size() : (current + hits.size() - 1) % hits.size();
        const Turn turn = timedTurn(
            window.pane->viewport(), [&] { next ? window.form.TrovaSuccessivo() : window.form.TrovaPrecedente(); },
            [&] { return window.currentMark() == hits[current] && window.inView(hits[current]); }, 20);
        turns.push_back(turn);
        state.SetIterationTime(turn.ms / 1e3);
    }
    report(state, turns);
}
BENCHMARK(BM_BigEntryFind)->ArgName("next")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(50);

// One zoom step on a big entry shown with its occurrences: five steps in,
// five out; the event loop watched until the whole text is laid out again.
void BM_BigEntryZoom(benchmark::State& state)
{
    application();
    BigEntryWindow window(true);
    window.show(kBigEntryTitles[0]);
    std::vector<Turn> turns;
    int step = 0;
    for (auto _ : state) {
        const bool in = step++ % 10 < 5;
        const qreal before = window.form.TestoCheat->zoom();
        const Turn turn = timedTurn(
            window.pane->viewport(),
            [&] { in ? window.form.TestoCheat->zoomViewIn() : window.form.TestoCheat->zoomViewOut(); },
            [&] { return window.form.TestoCheat->zoom() != before; }, kSettleMs);
        turns.push_back(turn);
        state.SetIterationTime(turn.ms / 1e3);
    }
    report(state, turns);
}
BENCHMARK(BM_BigEntryZoom)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Copia of a big entry shown with its occurrences, the pane scrolled down
// before: until the pane shows its top again.
void BM_BigEntryCopy(benchmark::State& state)
{
    application();
    BigEntryWindow window(true);
    window.show(kBigEntryTitles[0]);
    std::vector<Turn> turns;
    for (auto _ : state) {
        QGuiApplication::clipboard()->clear();
        window.pane->verticalScrollBar()->setValue(window.pane->verticalScrollBar()->maximum() / 2);
        runFor(200);
        const Turn turn = timedTurn(
            window.pane->viewport(), [&] { window.form.ClipCopyClick(); },
            [&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                return data && data->hasText() && window.pane->verticalScrollBar()->value() == 0;
            },
            200);
        turns.push_back(turn);
        state.SetIterationTime(turn.ms / 1e3);
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    state.SetLabel(std::to_string(data ? data->text().size() : 0) + " characters copied");
    report(state, turns);
}
BENCHMARK(BM_BigEntryCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
