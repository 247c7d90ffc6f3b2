// Showing and copying a 1 MB entry in the main window's pane: the display
// routine renders in full several times for one choice of a title, so a
// rendering must stay well under the 150 ms a click may take.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>
#include <string>

#include "windows/RenderEntry.h"
#include "platform/EntryClipboard.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_display";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit the static objects of Qt's own libraries may
    // already be gone, and destroying the application then crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// About 1 MB: a title and lines of cheat text of the given length.
zindra::LineList bigEntry(std::size_t lineLength)
{
    zindra::LineList lines;
    lines.push_back("The Legend of Zelda: A Link to the Past");
    std::string line;
    while (line.size() < lineLength)
        line += "Up, Up, Down, Down, Left, Right, B, A. ";
    line.resize(lineLength);
    while (lines.text().size() < 1'000'000)
        lines.push_back(line);
    return lines;
}

struct ViewerPane {
    QTextEdit pane;
    ViewerPane()
    {
        pane.setFont(QFont("Arial", 72, QFont::Bold));
        pane.setReadOnly(true);
        pane.resize(1100, 900);
        pane.show();
    }
};

void BM_RenderEntry(benchmark::State& state)
{
    application();
    ViewerPane viewer;
    const zindra::LineList lines = bigEntry(std::size_t(state.range(0)));
    for (auto _ : state) {
        RenderEntry(&viewer.pane, lines, EntryStyle::viewer());
        state.PauseTiming();
        QCoreApplication::processEvents(); // the paint that follows, and the lazy layout
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderEntry)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CopyWholeText(benchmark::State& state)
{
    application();
    ViewerPane viewer;
    RenderEntry(&viewer.pane, bigEntry(50), EntryStyle::viewer());
    for (auto _ : state)
        copyWholeText(&viewer.pane, *viewer.pane.document());
}
BENCHMARK(BM_CopyWholeText)->Unit(benchmark::kMillisecond);

} // namespace
