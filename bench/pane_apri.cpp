// pane_apri [--keys N] [--collection FOLDER] FILE: "Apri" of a new cheats
// file (or of a folder of .cht files, as a drop opens it) in the update
// window, timed as the maintainer meets it, and what the pane then costs. In
// a real update window (over an empty collection, or FOLDER/cheats.dat) with
// the splash window:
//   open_s          from the file's name to the pane painted with its start:
//                   read and decoded on the worker, taken, laid out, painted;
//   rss_added_mb    the process's resident memory after it, less before;
//   peak_added_mb   its peak meanwhile, less the memory before;
//   max_blocked_ms  the longest the event loop went without a turn during
//                   Apri while the progress bar did not move (a timer due
//                   every 2 ms stamps each turn), and bar_moves;
//   key_p50_ms...   a key typed in the middle of the text, to the pane
//                   repainted (sent as the window system sends it, then a
//                   synchronous repaint), over --keys keys;
//   ctrl_end_ms     Ctrl+End from the start, to the pane repainted at the end;
//   unisci_s        "Unisci" of the whole pane into the list, and the games it added.
// Prints "name<TAB>value" lines. QT_QPA_PLATFORM decides the platform
// (offscreen unless set).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "KeystrokeTimes.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/LargeTextEdit.h"
#include "windows/SplashForm.h"
#include "windows/cheatpan.h"

namespace {

double residentMb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

double peakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The peak from now on: the kernel starts it again at the memory in use.
void restartPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The event loop's turns while it runs: the longest gap between two in
// which the bar did not move.
class LoopWatch {
public:
    explicit LoopWatch(const QProgressBar* bar) : bar_(bar)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
        timer_.start(2);
        clock_.start();
        lastValue_ = bar_->value();
    }
    void turn()
    {
        const double now = msSince(clock_);
        if (bar_->value() != lastValue_) {
            ++moves_;
            lastValue_ = bar_->value();
        } else {
            longest_ = std::max(longest_, now - last_);
        }
        last_ = now;
    }
    double longest() const { return longest_; }
    int moves() const { return moves_; }

private:
    const QProgressBar* bar_;
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
    int lastValue_ = 0;
    int moves_ = 0;
};

void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

} // namespace

int main(int argc, char** argv)
{
    int keys = 100;
    const char* file = nullptr;
    const char* collection = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            keys = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--collection") == 0 && i + 1 < argc)
            collection = argv[++i];
        else
            file = argv[i];
    }
    if (!file) {
        std::fprintf(stderr, "usage: %s [--keys N] [--collection FOLDER] FILE\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    {
        QFile empty(folder.filePath("cheats.dat"));
        if (!empty.open(QIODevice::WriteOnly))
            return 1;
    }
    TSplash splash(nullptr);
    TCheatUpdate form(collection ? QString::fromLocal8Bit(collection) : folder.path(), &splash);
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 1000);
    form.show();
    QApplication::processEvents();
    LargeTextEdit& pane = *form.TestoNuovoFile;

    const double before = residentMb();
    restartPeak();
    QElapsedTimer clock;
    double openMs = 0;
    double blockedMs = 0;
    int moves = 0;
    {
        LoopWatch watch(splash.CheatTrovati);
        clock.start();
        form.ApriFile({QString::fromLocal8Bit(file)});
        pane.viewport()->repaint();
        openMs = msSince(clock);
        QApplication::processEvents(); // the watch sees the turn after the pane took the text
        watch.turn();
        blockedMs = watch.longest();
        moves = watch.moves();
    }
    const double after = residentMb();
    const double peak = peakMb();

    // Keys in the middle of the text.
    pane.setFocus();
    pane.setCaret(pane.text().size() / 2);
    QApplication::processEvents();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < keys; ++i) {
        const double cpuStart = zindra::bench::threadCpuMs();
        clock.start();
        press(&pane, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        pane.viewport()->repaint();
        wall.push_back(msSince(clock));
        cpu.push_back(zindra::bench::threadCpuMs() - cpuStart);
    }
    pane.setCaret(0);
    QApplication::processEvents();
    clock.start();
    press(&pane, Qt::Key_End, Qt::ControlModifier, QString());
    pane.viewport()->repaint();
    const double ctrlEndMs = msSince(clock);
    const bool atEnd = pane.caret() == pane.text().size() && (pane.text().paragraphCount() < 100 || pane.topParagraph() > 0);

    clock.start();
    form.UnisciClick();
    QApplication::processEvents();
    const double unisciMs = msSince(clock);

    std::printf("paragraphs\t%zu\n", pane.text().paragraphCount());
    std::printf("open_s\t%.3f\n", openMs / 1000);
    std::printf("rss_added_mb\t%.1f\n", after - before);
    std::printf("peak_added_mb\t%.1f\n", peak - before);
    std::printf("max_blocked_ms\t%.1f\n", blockedMs);
    std::printf("bar_moves\t%d\n", moves);
    std::printf("key_p50_ms\t%.2f\n", zindra::bench::percentile(wall, 0.5));
    std::printf("key_p95_ms\t%.2f\n", zindra::bench::percentile(wall, 0.95));
    std::printf("key_max_ms\t%.2f\n", zindra::bench::percentile(wall, 1.0));
    std::printf("key_p50_cpu_ms\t%.2f\n", zindra::bench::percentile(cpu, 0.5));
    std::printf("ctrl_end_ms\t%.2f\n", ctrlEndMs);
    std::printf("at_end\t%d\n", atEnd ? 1 : 0);
    std::printf("unisci_s\t%.3f\n", unisciMs / 1000);
    std::printf("games\t%d\n", form.ElencoNuoviCheats->entries()->rowCount());
    return atEnd ? 0 : 1;
}
