// "Unisci" in the update window, whole: 20,000 records, half of them games
// the list already has (in another letter case), merged into a list of
// 100,000 games on screen, up to the list laid out and painted again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTextEdit>
#include <random>
#include <string>
#include <vector>

#include "cheatpan.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "platform/EntryListModel.h"
#include "platform/EntryListView.h"

namespace {

constexpr std::size_t kGames = 100'000;
constexpr std::size_t kRecords = 20'000;
constexpr std::size_t kTextLines = 6;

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

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// cheats.dat with the 100,000 games in a folder of its own, and the new file.
struct Collection {
    QTemporaryDir dir;
    QString pane;

    Collection()
    {
        static const char* const words[] = {"Legend", "Zelda", "Mario", "Kart", "Pokémon", "Final", "Fantasy",
                                            "Street", "Fighter", "Città", "Ñandú", "Œuvre", "Señor", "Tomb",
                                            "Raider", "Grand", "Theft", "Auto", "Doom", "Quake", "Half-Life"};
        std::mt19937 random(20240601);
        std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < kGames + kRecords / 2; ++i)
            titles.push_back(std::string(words[word(random)]) + " " + words[word(random)] + " "
                             + words[word(random)] + " " + std::to_string(i));

        std::vector<zindra::CheatEntry> games(kGames);
        std::vector<const zindra::CheatEntry*> list;
        for (std::size_t i = 0; i < kGames; ++i) {
            games[i].Title = titles[i];
            games[i].Lines.push_back(titles[i]);
            for (std::size_t k = 0; k < kTextLines; ++k)
                games[i].Lines.push_back("Premi SU, SU, GIU, GIU, SINISTRA, DESTRA per la vita infinita");
            list.push_back(&games[i]);
        }
        zindra::writeCheatFile(zindra::databasePath(dir.path()), list);

        std::string text;
        std::uniform_int_distribution<std::size_t> anyKnown(0, kGames - 1);
        for (std::size_t r = 0; r < kRecords; ++r) {
            text += "-!-\n";
            text += r % 2 ? upper(titles[anyKnown(random)]) : titles[kGames + r / 2];
            text += '\n';
            for (std::size_t k = 0; k < kTextLines; ++k)
                text += k == 3 ? "\n" : "Nel menu principale tieni premuto L e R e scrivi il codice\n";
        }
        pane = QString::fromStdString(text);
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
        form.ElencoNuoviCheats->selectRow(int(kGames / 2));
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
