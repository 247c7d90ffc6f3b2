// An update's save replaces only the collection that the update read: any
// change to cheats.dat since (its bytes, its time, the file itself, its
// presence) refuses the save, which then leaves every file as it was.
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "support/Entries.h"
#include "support/Files.h"

using namespace zindra;

namespace {

enum class Change {
    None,
    PermissionsOnly,
    RewrittenInPlaceTimeKept, // same inode, same size, other bytes, time set back
    Touched,
    ReplacedBySameBytes, // a new file with the very same content
    ReplacedSameSizeAndTime,
    Appended,
    Removed,
    CreatedWhereThereWasNone,
};

const QByteArray kRead = "-!-\r\nLetto\r\nvite infinite\r\n";
const QByteArray kOther = "-!-\r\nAltro\r\nvite infinite\r\n"; // the same size
const QByteArray kOlder = "-!-\r\nPiù vecchio\r\n";

struct stat statusOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

bool setTime(const QString& path, const struct stat& like)
{
    const timespec times[2] = {like.st_atim, like.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Applies the change. False when it could not be made.
bool change(Change what, const QString& path)
{
    const struct stat before = statusOf(path);
    const QString beside = path + ".altro";
    switch (what) {
    case Change::None:
        return true;
    case Change::PermissionsOnly:
        return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    case Change::RewrittenInPlaceTimeKept:
        return writeBytes(path, kOther) && setTime(path, before) && statusOf(path).st_ino == before.st_ino;
    case Change::Touched: {
        timespec later[2] = {before.st_atim, before.st_mtim};
        later[1].tv_nsec = (later[1].tv_nsec + 1) % 1000000000;
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0) == 0;
    }
    case Change::ReplacedBySameBytes:
        return writeBytes(beside, fileBytes(path)) && ::rename(QFile::encodeName(beside), QFile::encodeName(path)) == 0;
    case Change::ReplacedSameSizeAndTime:
        return writeBytes(beside, kOther) && setTime(beside, before)
               && ::rename(QFile::encodeName(beside), QFile::encodeName(path)) == 0;
    case Change::Appended: {
        QFile file(path);
        return file.open(QIODevice::Append) && file.write("-!-\r\nAggiunto\r\n") > 0;
    }
    case Change::Removed:
        return QFile::remove(path);
    case Change::CreatedWhereThereWasNone:
        return writeBytes(path, kOther);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestSaveCheck : public QObject {
    Q_OBJECT
private slots:
    void changeSinceReading_data();
    void changeSinceReading();
    void identityOfWhatWasRead();
    void digestInPieces_data();
    void digestInPieces();
};

void TestSaveCheck::changeSinceReading_data()
{
    QTest::addColumn<Change>("what");
    QTest::addColumn<bool>("fileAtReading");
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged") << Change::None << true << true;
    QTest::newRow("only its permissions changed") << Change::PermissionsOnly << true << true;
    QTest::newRow("none at reading, none now") << Change::None << false << true;
    QTest::newRow("rewritten in place, same size, time set back") << Change::RewrittenInPlaceTimeKept << true << false;
    QTest::newRow("touched") << Change::Touched << true << false;
    QTest::newRow("replaced by a copy of itself") << Change::ReplacedBySameBytes << true << false;
    QTest::newRow("replaced, same size and time") << Change::ReplacedSameSizeAndTime << true << false;
    QTest::newRow("grown") << Change::Appended << true << false;
    QTest::newRow("removed") << Change::Removed << true << false;
    QTest::newRow("made where there was none") << Change::CreatedWhereThereWasNone << false << false;
}

// The collection is read (as the update window reads it), changed, and saved
// under the update's lock. A refused save names the collection in Italian and
// leaves cheats.dat (bytes and file), its backup and the folder as they were.
void TestSaveCheck::changeSinceReading()
{
    QFETCH(Change, what);
    QFETCH(bool, fileAtReading);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    if (fileAtReading) {
        QVERIFY(writeBytes(path + ".1", kOlder));
        QVERIFY(writeBytes(path, kRead));
    }

    CollectionLock lock(path);
    QVERIFY(lock.held());
    FileIdentity read;
    if (fileAtReading)
        readCheatFile(path, &read);
    QCOMPARE(read.exists, fileAtReading);
    QVERIFY(change(what, path));
    const QByteArray before = fileBytes(path);
    const ino_t inode = statusOf(path).st_ino;
    const QStringList entries = folderEntries(dir.path());

    CheatEntry game;
    game.Title = "Nuovo";
    game.Lines = {"Nuovo"};
    const std::vector<CheatEntry> list{game};
    try {
        const FileIdentity written = writeCheatFile(path, pointers(list), lock, read);
        QVERIFY2(saved, "saved over a changed collection");
        QCOMPARE(fileBytes(path), QByteArray("-!-\r\nNuovo\r\n"));
        if (fileAtReading) {
            QCOMPARE(fileBytes(path + ".1"), kRead);
            QCOMPARE(fileBytes(path + ".2"), kOlder);
        }
        // The update now holds what it wrote: it can save again, and the
        // identity is the one a reading would give.
        FileIdentity reread;
        readFileBytes(path, &reread);
        QCOMPARE(written, reread);
        writeCheatFile(path, pointers(list), lock, written);
    } catch (const CollectionChangedError& e) {
        QVERIFY2(!saved, e.what());
        QCOMPARE(QString::fromUtf8(e.what()),
                 "Impossibile salvare: la raccolta " + path + " è stata cambiata altrove (modificata, sostituita o "
                 "cancellata) da quando questa finestra di aggiornamento l'ha letta, e salvare cancellerebbe quei "
                 "cambiamenti. Non è stato scritto nulla: premere Cancel e riaprire l'aggiornamento per ripartire "
                 "dalla raccolta com'è ora.");
        QCOMPARE(fileBytes(path), before);
        if (QFileInfo::exists(path))
            QCOMPARE(statusOf(path).st_ino, inode);
        if (fileAtReading)
            QCOMPARE(fileBytes(path + ".1"), kOlder);
        QCOMPARE(folderEntries(dir.path()), entries);
    }
}

// Reading the same file twice gives the same identity; reading a file of the
// same size and time but other bytes does not.
void TestSaveCheck::identityOfWhatWasRead()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    QVERIFY(writeBytes(path, kRead));
    FileIdentity first;
    FileIdentity second;
    readFileBytes(path, &first);
    readCheatFile(path, &second);
    QCOMPARE(first, second);
    QCOMPARE(first.size, kRead.size());
    QCOMPARE(first.inode, statusOf(path).st_ino);

    QVERIFY(change(Change::RewrittenInPlaceTimeKept, path));
    FileIdentity third;
    readFileBytes(path, &third);
    QCOMPARE(third.inode, first.inode);
    QCOMPARE(third.size, first.size);
    QCOMPARE(third.modifiedNanoseconds, first.modifiedNanoseconds);
    QVERIFY(third.digest != first.digest);
}

void TestSaveCheck::digestInPieces_data()
{
    QTest::addColumn<int>("piece");
    constexpr int kBlock = int(ContentDigest::kBlock);
    QTest::newRow("a byte at a time, the first blocks") << 1;
    QTest::newRow("pieces across the blocks' edges") << 7919;
    QTest::newRow("one byte short of a block") << kBlock - 1;
    QTest::newRow("a block") << kBlock;
    QTest::newRow("one byte over a block") << kBlock + 1;
    QTest::newRow("all at once") << 4 * kBlock;
}

// A content taken in any pieces has the digest and the size of the content
// taken whole, and of its blocks hashed apart (as threads hash them): a save
// written in pieces is then the file a reading finds.
void TestSaveCheck::digestInPieces()
{
    QFETCH(int, piece);
    constexpr std::size_t kBlock = ContentDigest::kBlock;
    std::string content(2 * kBlock + 12345, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 2654435761u >> 13);
    const std::size_t taken = piece == 1 ? kBlock + 100 : content.size();
    const std::string_view bytes = std::string_view(content).substr(0, taken);

    ContentDigest inPieces;
    for (std::size_t at = 0; at < bytes.size(); at += std::size_t(piece)) {
        inPieces.add(bytes.substr(at, std::size_t(piece)));
        QCOMPARE(inPieces.size(), std::int64_t(std::min(at + std::size_t(piece), bytes.size())));
    }
    ContentDigest blocks;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock)
        blocks.addBlockHash(ContentDigest::blockHash(bytes.substr(at, kBlock)), bytes.substr(at, kBlock).size());
    QCOMPARE(inPieces.value(), blocks.value());
    QCOMPARE(inPieces.size(), std::int64_t(bytes.size()));
    QCOMPARE(blocks.size(), std::int64_t(bytes.size()));

    ContentDigest other;
    std::string changed(bytes);
    changed[changed.size() / 2] ^= 1;
    other.add(changed);
    QVERIFY(other.value() != inPieces.value());
}

QTEST_GUILESS_MAIN(TestSaveCheck)
#include "tst_database_savecheck.moc"
