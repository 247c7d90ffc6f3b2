// "Unisci" in the update window, whole: 20,000 records, half of them games
// the list already has (in another letter case), merged into a list of
// 100,000 games on screen, up to the list laid out and painted again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "MergeWorkload.h"
#include "windows/cheatpan.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/LargeTextEdit.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_unisci";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit the static objects of Qt's own libraries may
    // already be gone, and destroying the application then can crash.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// cheats.dat with the games in a folder of its own, and the new file.
struct Collection {
    QTemporaryDir dir;
    QString pane;

    Collection()
    {
        const zindra::bench::MergeWorkload w = zindra::bench::makeMergeWorkload();
        std::vector<const zindra::CheatEntry*> list;
        for (const zindra::CheatEntry& game : w.games)
            list.push_back(&game);
        zindra::writeCheatFile(zindra::databasePath(dir.path()), list);
        pane = QString::fromStdString(w.pane);
    }
};

void BM_Unisci(benchmark::State& state)
{
    application();
    const Collection collection;
    TCheatUpdate form(collection.dir.path(), nullptr);
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 1000);
    form.show();
    form.TestoNuovoFile->setPlainText(collection.pane);
    for (auto _ : state) {
        // A fresh list, with one game selected and shown, stays out of the timing.
        state.PauseTiming();
        form.InitCheats();
        form.ElencoNuoviCheats->selectRow(int(zindra::bench::kMergeGames / 2));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        form.UnisciClick();
        QCoreApplication::processEvents(); // the list laid out and painted again
    }
    state.counters["rows"] = form.ElencoNuoviCheats->entries()->rowCount();
    state.SetLabel("20,000 records into 100,000 games");
}
BENCHMARK(BM_Unisci)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
