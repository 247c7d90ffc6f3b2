// The title filter through the real widgets: from a keystroke in the main
// window's search field to the list repainted, on the offscreen platform,
// over the 100,000 games of plain-100000, a game selected and shown (its
// occurrences highlighted at every keystroke too).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <chrono>
#include <memory>
#include <vector>

#include "CollectionGenerator.h"
#include "KeystrokeTimes.h"
#include "collection/EntryFilterModel.h"
#include "platform/EntryListView.h"
#include "platform/SearchBar.h"
#include "windows/cheats.h"

using namespace zindra::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kGames = 100'000;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_search_window";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit the static objects of Qt's own libraries may
    // already be gone, and destroying the application then can crash.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Notes each paint of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The keys of typing and erasing four queries, one at a time.
struct Key {
    int key;
    QString text;
};
std::vector<Key> keystrokes()
{
    std::vector<Key> keys;
    for (const QString& query : {QStringLiteral("mario kart"), QStringLiteral("zelda"), QStringLiteral("citta 64"),
                                QStringLiteral("elite")}) {
        for (const QChar c : query)
            keys.push_back({c == ' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.toLatin1() - 'a'), QString(c)});
        for (qsizetype i = 0; i < query.size(); ++i)
            keys.push_back({Qt::Key_Backspace, QString()});
    }
    for (Key& k : keys) {
        if (k.text.size() == 1 && k.text[0].isDigit())
            k.key = Qt::Key_0 + k.text[0].digitValue();
    }
    return keys;
}

void press(QWidget* field, const Key& key)
{
    QKeyEvent down(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
    QApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
    QApplication::sendEvent(field, &up);
}

void BM_WindowTitleKeystroke(benchmark::State& state)
{
    application();
    const QString folder = QFileInfo(QString::fromStdString(collectionPath(kGames, Format::Plain))).absolutePath();
    TCheatsForm form(folder);
    form.InitCheats();
    form.resize(1280, 1000);
    form.show();
    form.ElencoCheats->selectRow(int(kGames / 2));
    form.Ricerca->focusField(false);
    // The titles folded while the field has the focus, before the first key.
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();

    PaintCount listPaints(form.ElencoCheats->viewport());
    // Whether the key changed the rows shown: the list then lays them out
    // and paints them, a turn of the event loop later.
    bool rowsChanged = false;
    QObject::connect(form.ElencoCheats->filter(), &QAbstractItemModel::layoutChanged, [&] { rowsChanged = true; });
    const std::vector<Key> keys = keystrokes();
    std::vector<double> wall, cpu;
    int repainted = 0, unpainted = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const Key& key = keys[next++ % keys.size()];
        const int paintsBefore = listPaints.paints;
        rowsChanged = false;
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        press(form.Ricerca->field(), key);
        QCoreApplication::processEvents(); // whatever the key changed, painted
        for (int turn = 0; rowsChanged && listPaints.paints == paintsBefore && turn < 100; ++turn)
            QCoreApplication::processEvents();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (rowsChanged)
            ++(listPaints.paints == paintsBefore ? unpainted : repainted);
        state.SetIterationTime(wall.back() / 1e3);
    }
    reportKeystrokes(state, wall, cpu);
    state.counters["repainted"] = repainted;
    state.counters["unpainted"] = unpainted; // rows changed, list never painted: must be 0
    state.counters["games"] = form.ElencoCheats->filter()->totalCount();
}
BENCHMARK(BM_WindowTitleKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);

} // namespace
