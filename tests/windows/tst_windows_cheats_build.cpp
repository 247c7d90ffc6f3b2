// Building the main window's list from cheats.dat: the list, its order and
// entries, the caption, the splash window during the build, a failing
// rebuild, and a big collection filled in one go.
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QDir>
#include <algorithm>
#include <string>

#include "windows/SplashForm.h"
#include "windows/cheats.h"
#include "database/Errors.h"
#include "database/TitleOrder.h"
#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PictureBox.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/LateRead.h"

namespace {

// The main window and its splash window over a temporary folder.
struct Viewer {
    CheatsFolder folder;
    // The order of these members matters: folder supplies the path form is built with, and form
    // supplies the Image7 that splash is built on.
    TCheatsForm form{folder.path()};
    TSplash splash{form.Image7};
    // Nothing is read here. Each test puts its own cheats.dat in the folder first and then calls
    // InitCheats itself.
    Viewer() { form.setSplash(&splash); }
    EntryListModel& list() { return *form.ElencoCheats->entries(); }
    // The leading :: reaches the free helper. Without it the name would find this member again and
    // the call would not compile.
    QStringList titles() { return ::titles(list()); }
};

// What the splash window went through during a build.
class SplashWatch : public QObject {
public:
    // To be made just before the build under test, since events from before the filter is
    // installed are not recorded. It keeps references, so the splash and the main window must
    // outlive it.
    SplashWatch(TSplash& splash, QWidget& mainWindow) : splash_(splash), main_(mainWindow)
    {
        splash.installEventFilter(this);
    }
    QStringList events;    // "show", "paint <maximum>", "hide"
    // Once true it stays true, so a main window visible at just one of the recorded events is
    // enough to be noticed after the build.
    bool mainShownMeanwhile = false;

    // Returns false on each path, so the splash still handles its events as usual and watching
    // does not change what is watched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show: events << "show"; break;
        case QEvent::Hide: events << "hide"; break;
        case QEvent::Paint:
            // The maximum is read at the moment of painting. A paint before the range is set would
            // therefore give a different text from one after it, which is how a test can tell the
            // two apart.
            events << QStringLiteral("paint %1").arg(splash_.CheatTrovati->maximum());
            break;
        // Leaves before the visibility check below, which is thus made on show, hide and paint
        // only.
        default: return false;
        }
        mainShownMeanwhile |= main_.isVisible();
        return false;
    }

private:
    TSplash& splash_;
    QWidget& main_;
};

} // namespace

// Each test makes its own Viewer with its own folder, so none depends on what another left behind
// or on the order they run in.
class TestBuild : public QObject {
    Q_OBJECT
private slots:
    void fillsTheListInTitleOrder();
    void captionAndRange_data();
    void captionAndRange();
    void splashStandsInFrontDuringTheBuildOnly_data();
    void splashStandsInFrontDuringTheBuildOnly();
    void secondBuildReplacesTheListAndKeepsTheSplashPlace();
    void failingRebuildLeavesTheListAsItWas_data();
    void failingRebuildLeavesTheListAsItWas();
    void bigCollectionIsFilledInOneGo();
};

void TestBuild::fillsTheListInTitleOrder()
{
    Viewer v;
    QVERIFY(v.folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    v.form.InitCheats();

    QCOMPARE(v.form.windowTitle(), QStringLiteral("Zindra (6 Gabole trovate)"));
    // The accented title stands among the a's, although its character code is higher than that of
    // any plain letter, so comparing codes would put it last.
    QCOMPARE(v.titles(), (QStringList{QString::fromUtf8("\u00c1baco"), "abc", "ABC", "b", "Zelda", "Zelda"}));
    // Each item carries its own record, title line first; equal titles in file order.
    QCOMPARE(lines(v.list().entry(1).Lines), (QStringList{"abc", "linea"}));
    QCOMPARE(lines(v.list().entry(2).Lines), (QStringList{"ABC"}));
    QCOMPARE(lines(v.list().entry(4).Lines), (QStringList{"Zelda", QString::fromUtf8("Premi su, su, gi\u00f9")}));
    QCOMPARE(lines(v.list().entry(5).Lines), (QStringList{"Zelda", "seconda"}));
    // Asked of the model attached to the view, not of entries(), to cover the text the view itself
    // receives.
    QCOMPARE(v.form.ElencoCheats->model()->data(v.form.ElencoCheats->model()->index(0, 0)).toString(),
             QString::fromUtf8("\u00c1baco"));

    QCOMPARE(v.form.ElencoCheats->selectedRow(), -1);
    QVERIFY(!v.form.SpeedButton1->isEnabled());
    QVERIFY(!v.form.ClipCopy->isEnabled());
    // The exit button at its place on the strip of the window's designed width.
    QCOMPARE(v.form.SpeedButton2->geometry(), QRect(779 - 78 - 4, 3, 78, 33));
    // The build fills a window that was never shown and must not show it.
    QVERIFY(!v.form.isVisible());
}

// The maximum is the index of the file's last line, not a number of games: three lines give 2. An
// empty file gives 0, not -1.
void TestBuild::captionAndRange_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("maximum");
    QTest::newRow("no marker line") << crlfLines({"uno", "due", "tre"}) << "Zindra (0 Gabole trovate)" << 2;
    QTest::newRow("empty file") << QByteArray() << "Zindra (0 Gabole trovate)" << 0;
    // A marker that is the whole file counts as one entry, unlike the marker closing a longer file
    // in the last row.
    QTest::newRow("a single line") << QByteArray("-!-") << "Zindra (1 Gabole trovate)" << 0;
    QTest::newRow("marker with text, then a marker as title")
        << crlfLines({"-!- Nuovo", "-!-", "corpo", "-!-", "Due"}) << "Zindra (2 Gabole trovate)" << 4;
    QTest::newRow("a marker on the last line begins nothing")
        << crlfLines({"-!-", "Uno", "-!-"}) << "Zindra (1 Gabole trovate)" << 2;
}

void TestBuild::captionAndRange()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(int, maximum);
    Viewer v;
    QVERIFY(v.folder.write(content));
    v.form.InitCheats();
    QCOMPARE(v.form.windowTitle(), caption);
    QCOMPARE(v.splash.CheatTrovati->minimum(), 0);
    QCOMPARE(v.splash.CheatTrovati->maximum(), maximum);
    // Ties the caption to the list: from "Zindra (2 Gabole trovate)" section() takes "(2" and
    // mid(1) leaves "2", which must equal the number of rows.
    QCOMPARE(QString::number(v.list().rowCount()), caption.section(' ', 1, 1).mid(1));
}

void TestBuild::splashStandsInFrontDuringTheBuildOnly_data()
{
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("the file read by the build") << false;
    QTest::newRow("the file read ahead, still reading at the build") << true;
}

void TestBuild::splashStandsInFrontDuringTheBuildOnly()
{
    QFETCH(bool, readAhead);
    Viewer v;
    QVERIFY(v.folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    // Declared outside the branch because readEarly() is asked after the build in both rows, also
    // in the one where no read was started.
    LateRead late;
    if (readAhead) {
        v.form.collection()->readAhead(late.start(v.folder.databasePath()));
        // Has to come before InitCheats, which keeps this thread busy until the build is over.
        late.release();
    }
    SplashWatch watch(v.splash, v.form);
    v.form.InitCheats();
    QCOMPARE(v.form.windowTitle(), QStringLiteral("Zindra (6 Gabole trovate)"));
    QVERIFY(!late.readEarly());

    // Shown, drawn completely with the build's range (0 to the last line, 15)
    // before the scan, hidden at the end; the main window stays hidden.
    QVERIFY(watch.events.size() >= 3);
    QCOMPARE(watch.events.first(), QStringLiteral("show"));
    // Looked for anywhere in the list, because the number of paints and what else is painted are
    // not fixed.
    QVERIFY2(watch.events.contains(QStringLiteral("paint 15")), qPrintable(watch.events.join(", ")));
    QCOMPARE(watch.events.last(), QStringLiteral("hide"));
    QVERIFY(!watch.mainShownMeanwhile);
    QVERIFY(!v.splash.isVisible());
    QCOMPARE(v.splash.CheatTrovati->maximum(), 15);
    // The position stays at the last marker line the search came to.
    QCOMPARE(v.splash.CheatTrovati->value(), 13);

    const QRect screen = v.splash.screen()->geometry();
    // One pixel of tolerance, since the centre of a rectangle with an even side is rounded: a
    // width of 100 from 0 has its centre at 49.
    QVERIFY(qAbs(v.splash.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(v.splash.geometry().center().y() - screen.center().y()) <= 1);
}

void TestBuild::secondBuildReplacesTheListAndKeepsTheSplashPlace()
{
    Viewer v;
    QVERIFY(v.folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    v.form.InitCheats();
    v.form.ElencoCheats->selectRow(2);
    // Away from the centre, so that a second build placing the splash again would show in its
    // position.
    v.splash.move(7, 9);

    // Five lines, so the new maximum is 4. Tetris comes first in the file but second in the list,
    // which shows that the new entries are sorted too.
    QVERIFY(v.folder.write(crlfLines({"-!-", "Tetris", "ruota", "-!-", "Pong"})));
    // Connected after the first build, so only resets of the second one count.
    QSignalSpy reset(v.form.ElencoCheats, &EntryListView::itemsReset);
    v.form.InitCheats();
    QCOMPARE(v.titles(), (QStringList{"Pong", "Tetris"}));
    QCOMPARE(lines(v.list().entry(1).Lines), (QStringList{"Tetris", "ruota"}));
    QCOMPARE(v.form.windowTitle(), QStringLiteral("Zindra (2 Gabole trovate)"));
    QCOMPARE(v.splash.CheatTrovati->maximum(), 4);
    QCOMPARE(v.splash.pos(), QPoint(7, 9));
    QCOMPARE(v.form.ElencoCheats->selectedRow(), -1);
    QVERIFY(reset.size() >= 1);
}

void TestBuild::failingRebuildLeavesTheListAsItWas_data()
{
    QTest::addColumn<bool>("folderInstead");
    // Two ways for opening to fail: no such name, or a name that exists but is not a file.
    QTest::newRow("cheats.dat gone") << false;
    QTest::newRow("cheats.dat is a folder") << true;
}

void TestBuild::failingRebuildLeavesTheListAsItWas()
{
    QFETCH(bool, folderInstead);
    Viewer v;
    QVERIFY(v.folder.copyFrom(QStringLiteral(ZINDRA_FIXTURES "/viewer/games.dat")));
    v.form.InitCheats();
    v.form.ElencoCheats->selectRow(3);
    const QStringList before = v.titles();

    // The file must go first in both rows, as mkdir could not create a folder under a name still
    // in use.
    QVERIFY(v.folder.removeDatabase());
    if (folderInstead)
        QVERIFY(QDir(v.folder.path()).mkdir(QStringLiteral("cheats.dat")));
    SplashWatch watch(v.splash, v.form);
    // Only FileOpenError is caught. A build that ends normally runs into QFAIL, and another kind
    // of exception is not accepted as the expected failure.
    try {
        v.form.InitCheats();
        QFAIL("the rebuild should have failed");
    } catch (const zindra::FileOpenError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file ") + v.folder.databasePath());
    }
    QCOMPARE(v.titles(), before);
    // Reads the text behind a row as well, since titles alone would not show that the old entries
    // kept their lines.
    QCOMPARE(lines(v.list().entry(4).Lines), (QStringList{"Zelda", QString::fromUtf8("Premi su, su, gi\u00f9")}));
    QCOMPARE(v.form.windowTitle(), QStringLiteral("Zindra (6 Gabole trovate)"));
    QCOMPARE(v.form.ElencoCheats->selectedRow(), 3);
    // No events at all: the failure comes before the splash is shown, so it does not flash up.
    QVERIFY2(watch.events.isEmpty(), qPrintable(watch.events.join(", ")));
}

void TestBuild::bigCollectionIsFilledInOneGo()
{
    // 100,000 games in no order, many with the same title.
    QByteArray content;
    // Room for everything at once: a game takes at most 5 + 13 + 12 = 30 bytes, so 3,000,000 for
    // all, under the 4,194,304 reserved.
    content.reserve(4 << 20);
    unsigned x = 7;
    const int games = 100000;
    for (int i = 0; i < games; ++i) {
        // A fixed start and unsigned arithmetic, which wraps round by definition, give the same
        // titles on every run.
        x = x * 1103515245u + 12345u;
        // The shift drops the low bits, which repeat quickly in this kind of generator. With
        // 30,000 possible titles for 100,000 games, equal titles are certain.
        content += "-!-\r\nGioco " + QByteArray::number((x >> 8) % 30000) + "\r\nriga " + QByteArray::number(i)
                 + "\r\n";
    }
    Viewer v;
    QVERIFY(v.folder.write(content));
    QSignalSpy inserted(&v.list(), &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&v.list(), &QAbstractItemModel::rowsMoved);
    QSignalSpy relaid(&v.list(), &QAbstractItemModel::layoutChanged);
    v.form.InitCheats();

    QCOMPARE(v.form.windowTitle(), QStringLiteral("Zindra (100000 Gabole trovate)"));
    QCOMPARE(v.list().rowCount(), games);
    // Filled whole: no item was added or moved one by one.
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(relaid.size(), 0);
    const zindra::TitleOrder& order = zindra::TitleOrder::instance();
    // Skips the five characters of "riga ", so "riga 123" gives 123, the game's place in the file.
    auto number = [](std::string_view line) { return std::stoi(std::string(line.substr(5))); };
    for (int row = 1; row < games; ++row) {
        // Comparing each row with the one before is enough to prove the order of the whole list.
        const zindra::CheatEntry& previous = v.list().entry(row - 1);
        const zindra::CheatEntry& current = v.list().entry(row);
        QVERIFY(order.compare(current.Title, previous.Title) >= 0);
        // Equal titles keep the file's order.
        if (current.Title == previous.Title)
            QVERIFY(number(current.Lines[1]) > number(previous.Lines[1]));
    }
    // Three lines a game make 300,000 lines, the last with index 299,999.
    QCOMPARE(v.splash.CheatTrovati->maximum(), 3 * games - 1);
}

QTEST_MAIN(TestBuild)
#include "tst_windows_cheats_build.moc"
