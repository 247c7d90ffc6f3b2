// Showing one big entry in the main window's entry pane on the offscreen
// platform: RenderEntry with the viewer's style, and the same followed by the
// pane's first paint, which is what the user waits for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include "CollectionGenerator.h"
#include "windows/RenderEntry.h"
#include "windows/cheats.h"

using namespace zindra;
using namespace zindra::bench;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv); // lives until the process ends
    }
}

LineList entryOf(std::size_t bytes)
{
    const GeneratedGame game = bigGame(bytes);
    LineList lines;
    lines.push_back(game.title);
    for (const std::string& line : game.body)
        lines.push_back(line);
    return lines;
}

// The main window at its designed size, its entry pane shown as after a choice.
struct ShownPane {
    TCheatsForm form{QString()};
    ShownPane()
    {
        form.show();
        form.TestoCheat->show();
        QCoreApplication::processEvents();
    }
};

void renderEntry(benchmark::State& state, bool paint)
{
    ensureApplication();
    const LineList lines = entryOf(std::size_t(state.range(0)) << 10);
    ShownPane window;
    for (auto _ : state) {
        RenderEntry(window.form.TestoCheat, lines, EntryStyle::viewer());
        if (paint)
            window.form.TestoCheat->viewport()->repaint();
    }
    if (window.form.TestoCheat->document()->blockCount() != int(lines.size()) + 1)
        state.SkipWithError("the pane does not hold the entry");
    state.SetLabel(std::to_string(lines.text().size() >> 10) + " KB, " + std::to_string(lines.size()) + " lines");
}

void BM_RenderEntry(benchmark::State& state) { renderEntry(state, false); }
void BM_RenderEntryPainted(benchmark::State& state) { renderEntry(state, true); }
BENCHMARK(BM_RenderEntry)->Name("BM_RenderEntry/KB")->Arg(1)->Arg(64)->Arg(1024)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderEntryPainted)->Name("BM_RenderEntryPainted/KB")->Arg(1024)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
