// The collection core under both windows: reading with progress, merging
// through the window's line step and the model's own signals, committing,
// saving.
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "database/Errors.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/RecordingObserver.h"

using zindra::LineList;

namespace {

int appended = 0;
// A line step of the window's kind that counts its calls.
void countingAppend(LineList& lines, std::string_view line)
{
    ++appended;
    zindra::appendLine(lines, line);
}

} // namespace

class TestCollection : public QObject {
    Q_OBJECT
private slots:
    void loadReportsEachExaminedLine();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void mergeGoesThroughTheLineStepAndTheModelsSignals();
    void commitMovesTheEntryWithTheModelsSignals();
    void saveWritesTheListOrRefusesAnUnreadFile();
};

void TestCollection::loadReportsEachExaminedLine()
{
    CheatsFolder folder;
    // Two preamble lines, then records at lines 2 and 5; body lines are not reported.
    QVERIFY(folder.write(crlfLines({"intro", "", "-!-", "Zelda", "corpo", "-!-", "Abc"})));
    Collection collection(folder.path());
    RecordingObserver observer;
    collection.load(&observer);
    QCOMPARE(observer.events, (QStringList{"started 6", "scanning", "line 0", "line 1", "line 2", "line 5",
                                           "finished"}));
    QCOMPARE(titles(*collection.entries()), (QStringList{"Abc", "Zelda"}));
    QCOMPARE(collection.count(), std::size_t(2));
    QCOMPARE(collection.databasePath(), QDir(folder.path()).filePath("cheats.dat"));

    // A second load replaces every entry.
    QVERIFY(folder.write(crlfLines({"-!-", "Solo"})));
    collection.load();
    QCOMPARE(titles(*collection.entries()), QStringList{"Solo"});
}

void TestCollection::failedLoadChangesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder in the file's place") << "folder";
}

// The file cannot be read: no progress shows, the entries stay, and the
// error names the file.
void TestCollection::failedLoadChangesNothing()
{
    QFETCH(QString, setup);
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Prima"})));
    Collection collection(folder.path());
    collection.load();
    QVERIFY(folder.removeDatabase());
    if (setup == "folder")
        QVERIFY(QDir(folder.path()).mkdir("cheats.dat"));

    RecordingObserver observer;
    QSignalSpy reset(collection.entries(), &QAbstractItemModel::modelReset);
    try {
        collection.load(&observer);
        QFAIL("the load did not fail");
    } catch (const zindra::FileOpenError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + collection.databasePath());
    }
    QCOMPARE(observer.events, QStringList{});
    QCOMPARE(reset.size(), 0);
    QCOMPARE(titles(*collection.entries()), QStringList{"Prima"});
}

void TestCollection::mergeGoesThroughTheLineStepAndTheModelsSignals()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Alfa", "a1", "-!-", "Zeta", "z1"})));
    Collection collection(folder.path());
    collection.load();
    const EntryListModel& list = *collection.entries();
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

    appended = 0;
    const zindra::MergeOutcome outcome
        = collection.merge("-!-\nzeta\nz2\n\n\nz3\n-!-\nMedio\nm1\n", countingAppend);

    // Every text line went through the step, which kept the blank-line rule.
    QCOMPARE(appended, 5);
    QCOMPARE(titles(list), (QStringList{"Alfa", "Medio", "Zeta"}));
    QCOMPARE(lines(list.entry(2).Lines), (QStringList{"Zeta", "z1", "z2", "", "z3"}));
    QCOMPARE(lines(list.entry(1).Lines), (QStringList{"Medio", "m1"}));
    QCOMPARE(outcome.gamesAdded, std::size_t(1));
    QCOMPARE(outcome.gamesChanged, std::size_t(1));
    QCOMPARE(zindra::mergeStatusText(outcome), std::string("1 giochi aggiunti - 1 giochi modificati - 5 linee aggiunte"));
    // The model told its views: the extended entry's lines, the new row, the ticks.
    bool linesSignalled = false;
    for (const QList<QVariant>& signal : changed) {
        const QList<int> roles = signal[2].value<QList<int>>();
        linesSignalled = linesSignalled
            || (roles.contains(EntryListModel::LinesRole) && signal[0].toModelIndex().row() == 1
                && signal[1].toModelIndex().row() == 1);
    }
    QVERIFY(linesSignalled); // "Zeta" was row 1 before "Medio" came
    QCOMPARE(inserted.size(), 1);
    QVERIFY(list.checkBoxes());
    QVERIFY(list.isChecked(2));
    QVERIFY(!list.isChecked(0) && !list.isChecked(1));
    QCOMPARE(list.data(list.index(2), EntryListModel::LinesRole).toString(), QStringLiteral("Zeta\nz1\nz2\n\nz3\n"));
}

void TestCollection::commitMovesTheEntryWithTheModelsSignals()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Bravo", "-!-", "Delta"})));
    Collection collection(folder.path());
    collection.load();
    const EntryListModel& list = *collection.entries();
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);

    QCOMPARE(collection.commit(0, LineList{"Echo", "nuova"}), 1);
    QCOMPARE(titles(list), (QStringList{"Delta", "Echo"}));
    QCOMPARE(lines(list.entry(1).Lines), (QStringList{"Echo", "nuova"}));
    QCOMPARE(moved.size(), 1);
    QList<int> roles;
    for (const QList<QVariant>& signal : changed)
        roles += signal[2].value<QList<int>>();
    QVERIFY(roles.contains(EntryListModel::LinesRole) && roles.contains(Qt::DisplayRole));

    // A body line holding the marker would begin another game once saved.
    QVERIFY_THROWS_EXCEPTION(zindra::InvalidEntryError, collection.commit(1, LineList{"Echo", "a -!- b"}));
    QCOMPARE(lines(list.entry(1).Lines), (QStringList{"Echo", "nuova"}));
}

void TestCollection::saveWritesTheListOrRefusesAnUnreadFile()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Zulu", "-!-", "Alfa", "riga"})));
    Collection collection(folder.path());
    collection.load();
    collection.save();
    QCOMPARE(fileBytes(folder.databasePath()), crlfLines({"-!-", "Alfa", "riga", "-!-", "Zulu"}));

    // A file that is there but cannot be read must not be replaced by the
    // list, which holds none of it.
    QVERIFY(folder.removeDatabase());
    QVERIFY(QDir(folder.path()).mkdir("cheats.dat"));
    Collection unread(folder.path());
    QVERIFY_THROWS_EXCEPTION(zindra::FileOpenError, unread.load());
    try {
        unread.save();
        QFAIL("the save was not refused");
    } catch (const zindra::Error& e) {
        QCOMPARE(QString::fromUtf8(e.kind()), QStringLiteral("DatabaseUnreadError"));
        QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("non è stato toccato")));
    }
    QVERIFY(QFileInfo(folder.databasePath()).isDir());

    // No file at all: the empty list is the collection, and it is saved.
    QVERIFY(QDir(folder.path()).rmdir("cheats.dat"));
    Collection fresh(folder.path());
    QVERIFY_THROWS_EXCEPTION(zindra::FileOpenError, fresh.load());
    fresh.save();
    QCOMPARE(fileBytes(folder.databasePath()), QByteArray());
}

QTEST_GUILESS_MAIN(TestCollection)
#include "tst_collection_collection.moc"
