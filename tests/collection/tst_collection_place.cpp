// Where a collection is read and saved. A program folder that can be written
// keeps everything there; a shared one (an installed program's) is read until
// the user has a collection of their own, and every save, with its lock and
// its backups, goes to the user's file. Whether a folder can be written is
// the system's answer; a folder that refuses even root is tested on the real
// program (tst_program_usercollection).
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include "collection/Collection.h"
#include "collection/CollectionPlace.h"
#include "collection/EntryListModel.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/Files.h"

namespace {

const QByteArray kProgramCollection = crlfLines({"-!-", "Zelda", "Premi su", "-!-", "Abc"});

// A program's folder with its collection, and a user's data folder in which
// zindra's own folder does not exist yet.
struct SharedCollection {
    CheatsFolder program;
    QTemporaryDir data;
    QString userFolder() const { return data.filePath(QStringLiteral("zindra")); }
    QString userFile() const { return userFolder() + QStringLiteral("/cheats.dat"); }
    CollectionPlace place() const { return CollectionPlace(program.databasePath(), userFile()); }
    bool ready() { return program.isValid() && data.isValid() && program.write(kProgramCollection); }
};

} // namespace

class TestCollectionPlace : public QObject {
    Q_OBJECT
private slots:
    void writableProgramFolderIsTheCollectionsOnlyPlace();
    void userFileIsReadOnceAnythingIsThere_data();
    void userFileIsReadOnceAnythingIsThere();
    void updateSavesTheProgramsCollectionToTheUsersFile();
    void updateRefusesAUserFileMadeMeanwhile();
    void unreadProgramCollectionIsNotSavedForTheUser();
};

// Even with a collection of the user's own: a folder of one's own stays as it always was.
void TestCollectionPlace::writableProgramFolderIsTheCollectionsOnlyPlace()
{
    SharedCollection shared;
    QVERIFY(shared.ready());
    QVERIFY(QDir().mkpath(shared.userFolder()));
    QVERIFY(writeBytes(shared.userFile(), crlfLines({"-!-", "Solo dell'utente"})));
    QVERIFY(folderIsWritable(shared.program.path()));

    const CollectionPlace place = CollectionPlace::ofProgram(shared.program.path(), shared.userFolder());
    QCOMPARE(place.readPath(), shared.program.databasePath());
    QCOMPARE(place.savePath(), shared.program.databasePath());

    Collection collection(place);
    collection.holdForUpdate();
    collection.load();
    QCOMPARE(titles(*collection.entries()), (QStringList{"Abc", "Zelda"}));
    collection.save();
    QCOMPARE(folderEntries(shared.program.path()), (QStringList{"cheats.dat", "cheats.dat.1", "cheats.dat.lock"}));
    QCOMPARE(fileBytes(shared.userFile()), crlfLines({"-!-", "Solo dell'utente"}));
    QCOMPARE(folderEntries(shared.userFolder()), QStringList{"cheats.dat"});

    QVERIFY(!folderIsWritable(shared.data.filePath(QStringLiteral("absent"))));
}

void TestCollectionPlace::userFileIsReadOnceAnythingIsThere_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("no file") << "";
    QTest::newRow("a file") << "file";
    // Reported as the user's collection, never passed over for the program's.
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a broken link") << "link";
}

void TestCollectionPlace::userFileIsReadOnceAnythingIsThere()
{
    QFETCH(QString, setup);
    SharedCollection shared;
    QVERIFY(shared.ready());
    QVERIFY(QDir().mkpath(shared.userFolder()));
    if (setup == "file")
        QVERIFY(writeBytes(shared.userFile(), crlfLines({"-!-", "Mia"})));
    else if (setup == "folder")
        QVERIFY(QDir().mkdir(shared.userFile()));
    else if (setup == "link")
        QVERIFY(QFile::link(shared.data.filePath(QStringLiteral("nowhere")), shared.userFile()));

    const CollectionPlace place = shared.place();
    QCOMPARE(place.savePath(), shared.userFile());
    QCOMPARE(place.readPath(), setup.isEmpty() ? shared.program.databasePath() : shared.userFile());
    Collection collection(place);
    if (setup == "file") {
        collection.load();
        QCOMPARE(titles(*collection.entries()), QStringList{"Mia"});
    } else if (!setup.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(zindra::FileOpenError, collection.load());
    }
}

// Read from the program's folder, saved to the user's file: its folder made,
// the lock beside it, the backups there once a save replaces something; the
// program's folder as it was.
void TestCollectionPlace::updateSavesTheProgramsCollectionToTheUsersFile()
{
    SharedCollection shared;
    QVERIFY(shared.ready());

    Collection update(shared.place());
    update.holdForUpdate();
    QVERIFY(QFileInfo::exists(zindra::CollectionLock::lockPath(shared.userFile())));
    update.load();
    QCOMPARE(titles(*update.entries()), (QStringList{"Abc", "Zelda"}));

    // Nothing replaced: no backup.
    update.save();
    const QByteArray written = crlfLines({"-!-", "Abc", "-!-", "Zelda", "Premi su"});
    QCOMPARE(fileBytes(shared.userFile()), written);
    QCOMPARE(folderEntries(shared.userFolder()), (QStringList{"cheats.dat", "cheats.dat.lock"}));

    // A save counts as read: the next one replaces it and keeps it.
    update.commit(0, {"Abc", "nuova riga"});
    update.save();
    QCOMPARE(fileBytes(shared.userFolder() + "/cheats.dat.1"), written);
    QCOMPARE(folderEntries(shared.userFolder()), (QStringList{"cheats.dat", "cheats.dat.1", "cheats.dat.lock"}));

    QCOMPARE(fileBytes(shared.program.databasePath()), kProgramCollection);
    QCOMPARE(folderEntries(shared.program.path()), QStringList{"cheats.dat"});

    // From now on the user's collection is the one read.
    Collection viewer(shared.place());
    viewer.load();
    QCOMPARE(lines(viewer.entries()->entry(0).Lines), (QStringList{"Abc", "nuova riga"}));
}

// Another update of the same user's saved first: this one read the program's
// collection, not theirs, and must not replace it.
void TestCollectionPlace::updateRefusesAUserFileMadeMeanwhile()
{
    SharedCollection shared;
    QVERIFY(shared.ready());
    Collection update(shared.place());
    update.holdForUpdate();
    update.load();

    const QByteArray theirs = crlfLines({"-!-", "Salvata da un altro"});
    QVERIFY(writeBytes(shared.userFile(), theirs));
    QVERIFY_THROWS_EXCEPTION(zindra::CollectionChangedError, update.save());
    QCOMPARE(fileBytes(shared.userFile()), theirs);
    QCOMPARE(folderEntries(shared.userFolder()), (QStringList{"cheats.dat", "cheats.dat.lock"}));
}

// The program's collection is there but could not be read: saving would give
// the user an empty collection in its place.
void TestCollectionPlace::unreadProgramCollectionIsNotSavedForTheUser()
{
    SharedCollection shared;
    QVERIFY(shared.program.isValid() && shared.data.isValid());
    QVERIFY(QDir().mkdir(shared.program.databasePath()));
    Collection update(shared.place());
    update.holdForUpdate();
    QVERIFY_THROWS_EXCEPTION(zindra::FileOpenError, update.load());
    try {
        update.save();
        QFAIL("the save went through");
    } catch (const zindra::Error& e) {
        QCOMPARE(QString::fromLatin1(e.kind()), QStringLiteral("DatabaseUnreadError"));
        QVERIFY2(QString::fromUtf8(e.what()).contains(shared.program.databasePath()), e.what());
    }
    QVERIFY(!QFileInfo::exists(shared.userFile()));
}

QTEST_MAIN(TestCollectionPlace)
#include "tst_collection_place.moc"
