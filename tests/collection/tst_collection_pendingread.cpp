// cheats.dat read ahead, on a thread of its own, of the load that takes it:
// the load gives what reading the file itself gives, the same list, the same
// progress, the same errors at the same moment with the list untouched, and
// reads the file itself wherever the reading ahead does not fit.
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "collection/PendingRead.h"
#include "database/CheatFile.h"
#include "database/Errors.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/LateRead.h"
#include "support/RecordingObserver.h"
#include "support/NonRegularFiles.h"

namespace {

// A reading that gives these lines, whatever the file holds.
PendingRead::Reader giving(const char* content)
{
    return [content](const QString&) { return zindra::linesFromContent(content); };
}

// How a load ends: "ok", or the error's kind and message.
QString loadOutcome(Collection& collection, BuildObserver* observer)
{
    try {
        collection.load(observer);
        return QStringLiteral("ok");
    } catch (const zindra::Error& e) {
        return QString::fromUtf8(e.kind()) + ": " + QString::fromUtf8(e.what());
    }
}

} // namespace

class TestPendingRead : public QObject {
    Q_OBJECT
private slots:
    void loadWhileTheReadingStillRuns();
    void errorFoundAheadIsReportedAsWithout_data();
    void errorFoundAheadIsReportedAsWithout();
    void readingAheadIsTakenOnlyWhereItFits();
    void aDroppedReadingIsWaitedFor();
    void executableFolderIsTheApplications();
};

// The file is read while the load already waits: the list and the progress
// are those of a load that reads the file itself.
void TestPendingRead::loadWhileTheReadingStillRuns()
{
    CheatsFolder folder;
    QByteArray content = crlfLines({"intro"});
    for (int i = 0; i < 2000; ++i)
        content += crlfLines({"-!-", qPrintable(QStringLiteral("Gioco %1").arg((i * 7919) % 2000)), "riga"});
    QVERIFY(folder.write(content));
    Collection alone(folder.path());
    RecordingObserver aloneSaw;
    alone.load(&aloneSaw);

    Collection ahead(folder.path());
    LateRead late;
    ahead.readAhead(late.start(ahead.databasePath()));
    RecordingObserver aheadSaw;
    QVERIFY(!late.done());
    late.release();
    ahead.load(&aheadSaw);

    QVERIFY(!late.readEarly());
    QVERIFY(late.done());
    QCOMPARE(ahead.count(), std::size_t(2000));
    QCOMPARE(titles(*ahead.entries()), titles(*alone.entries()));
    QCOMPARE(aheadSaw.events, aloneSaw.events);
}

void TestPendingRead::errorFoundAheadIsReportedAsWithout_data()
{
    QTest::addColumn<QString>("kind"); // what stands at cheats.dat's place
    QTest::addColumn<bool>("late");    // read while the load waits
    QTest::newRow("no file") << "" << false;
    QTest::newRow("no file, read late") << "" << true;
    for (const QString& kind : nonRegularFileKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind << false;
    QTest::newRow("fifo, read late") << "fifo" << true;
}

// The reading ahead fails: the load fails with the very error of reading the
// file itself, before any progress shows, and the list stays as it was.
void TestPendingRead::errorFoundAheadIsReportedAsWithout()
{
    QFETCH(QString, kind);
    QFETCH(bool, late);
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Prima", "-!-", "Seconda"})));
    Collection collection(folder.path());
    collection.load();
    QVERIFY(folder.removeDatabase());
    if (!kind.isEmpty())
        QVERIFY(makeNonRegularFile(folder.databasePath(), kind));

    RecordingObserver observer;
    const QString withoutAhead = loadOutcome(collection, &observer);
    QVERIFY2(withoutAhead.startsWith("FileOpenError: Cannot open file " + collection.databasePath()),
             qPrintable(withoutAhead));

    LateRead lateRead;
    if (late)
        collection.readAhead(lateRead.start(collection.databasePath()));
    else
        collection.readAhead(std::make_unique<PendingRead>(collection.databasePath()));
    QSignalSpy reset(collection.entries(), &QAbstractItemModel::modelReset);
    if (late)
        lateRead.release();
    QCOMPARE(loadOutcome(collection, &observer), withoutAhead);
    QCOMPARE(observer.events, QStringList{});
    QCOMPARE(reset.size(), 0);
    QCOMPARE(titles(*collection.entries()), (QStringList{"Prima", "Seconda"}));
    if (late)
        QVERIFY(!lateRead.readEarly());
}

// Only the next load of the same file, one that needs no identity of the
// file, takes it; every other load reads the file as it is then.
void TestPendingRead::readingAheadIsTakenOnlyWhereItFits()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Nel file"})));
    const char* const aheadContent = "-!-\r\nLetto prima\r\n";

    Collection viewer(folder.path());
    viewer.readAhead(std::make_unique<PendingRead>(viewer.databasePath(), giving(aheadContent)));
    viewer.load();
    QCOMPARE(titles(*viewer.entries()), QStringList{"Letto prima"});
    viewer.load(); // taken once
    QCOMPARE(titles(*viewer.entries()), QStringList{"Nel file"});

    CheatsFolder elsewhere;
    viewer.readAhead(std::make_unique<PendingRead>(elsewhere.databasePath(), giving(aheadContent)));
    viewer.load();
    QCOMPARE(titles(*viewer.entries()), QStringList{"Nel file"});

    // An update needs to know which file it read, for its save: it reads it.
    Collection update(folder.path());
    update.holdForUpdate();
    update.readAhead(std::make_unique<PendingRead>(update.databasePath(), giving(aheadContent)));
    update.load();
    QCOMPARE(titles(*update.entries()), QStringList{"Nel file"});
    update.save();
}

// A reading that nobody takes still ends before its owner does.
void TestPendingRead::aDroppedReadingIsWaitedFor()
{
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Solo"})));
    LateRead late;
    {
        std::unique_ptr<PendingRead> read = late.start(folder.databasePath());
        late.release();
    }
    QVERIFY(late.done());
}

void TestPendingRead::executableFolderIsTheApplications()
{
    QCOMPARE(executableFolder(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestPendingRead)
#include "tst_collection_pendingread.moc"
