// build_list FOLDER: the program's start-up on FOLDER/cheats.dat, then exit.
// The same steps as main (application, main window, splash window, first
// build of the list, hint colour, the window shown) without the event loop,
// so that /usr/bin/time can measure a whole run. The window is shown and its
// first paint done before the exit. Prints, tab-separated, how long the build
// took and how the splash window's progress bar was painted meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPalette>
#include <QProgressBar>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "platform/Application.h"
#include "platform/EntryListView.h"
#include "platform/ErrorReport.h"
#include "platform/PictureBox.h"

namespace {

// When the progress bar is painted, from the start of the build.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
    std::vector<qint64> paints; // ms
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.push_back(clock_.elapsed());
        return QObject::eventFilter(watched, event);
    }
private:
    const QElapsedTimer& clock_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (of cheats.dat)\n", argv[0]);
        return 2;
    }
    Application app(argc, argv);
    Application::setApplicationName(QString::fromUtf8(kApplicationTitle));
    Application::setWindowIcon(QIcon(QStringLiteral(":/assets/images/zindra.ico")));
    const QString folder = QString::fromLocal8Bit(argv[1]);

    std::unique_ptr<TCheatsForm> CheatsForm;
    std::unique_ptr<TSplash> Splash;
    QElapsedTimer clock;
    PaintClock paintClock(clock);
    qint64 buildMs = 0;
    try {
        CheatsForm = std::make_unique<TCheatsForm>(folder);
        Splash = std::make_unique<TSplash>(CheatsForm->Image7);
        Splash->CheatTrovati->installEventFilter(&paintClock);
        CheatsForm->setSplash(Splash.get());
        clock.start();
        CheatsForm->InitCheats();
        buildMs = clock.elapsed();
        setHintColor(CheatsForm->ElencoCheats->palette().color(QPalette::Text));
    } catch (...) {
        return reportLastChanceFailure(std::current_exception());
    }

    // What the event loop would do first: show the window maximised and paint it.
    CheatsForm->showMaximized();
    QCoreApplication::processEvents();
    CheatsForm->repaint();

    // The longest time the bar went unpainted while the splash window was up
    // (the build's start to the last paint; the list's fill after the scan is
    // not a time of progress).
    qint64 longestGap = 0;
    for (std::size_t i = 1; i < paintClock.paints.size(); ++i)
        longestGap = std::max(longestGap, paintClock.paints[i] - paintClock.paints[i - 1]);
    std::printf("games\t%s\n", qPrintable(CheatsForm->windowTitle()));
    std::printf("init_cheats_s\t%.3f\n", double(buildMs) / 1000);
    std::printf("progress_paints\t%zu\n", paintClock.paints.size());
    std::printf("first_paint_ms\t%lld\n", paintClock.paints.empty() ? -1LL : (long long)paintClock.paints.front());
    std::printf("last_paint_ms\t%lld\n", paintClock.paints.empty() ? -1LL : (long long)paintClock.paints.back());
    std::printf("longest_paint_gap_ms\t%lld\n", (long long)longestGap);
    std::printf("paint_times_ms\t");
    for (const qint64 t : paintClock.paints)
        std::printf("%lld ", (long long)t);
    std::printf("\n");
    return 0;
}
