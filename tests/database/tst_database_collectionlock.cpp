// The collection's lock: one holder at a time, in this process or another;
// free again as soon as its holder lets go or dies, whatever the way.
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/LockHolder.h"

using namespace zindra;
using State = CollectionLock::State;

namespace {

std::vector<CheatEntry> oneGame()
{
    CheatEntry e;
    e.Title = "Nuovo";
    e.Lines = {"Nuovo", "trucco"};
    return {e};
}

} // namespace

class TestCollectionLock : public QObject {
    Q_OBJECT
private slots:
    void oneHolderAtATime_data();
    void oneHolderAtATime();
    void freedWhenItsHolderDies();
    void busyCollectionIsNotSaved();
    void folderThatTakesNoLockFile();
    void lockFileOfAnotherUser();
    void manyProcessesNeverHoldItTogether();
};

void TestCollectionLock::oneHolderAtATime_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::newRow("two holders in one process") << false;
    QTest::newRow("a holder in another process") << true;
}

// The second one to ask is refused, with the Italian message naming the
// collection; once the first lets go, the next takes it at once, and nothing
// of the lock is left in the folder.
void TestCollectionLock::oneHolderAtATime()
{
    QFETCH(bool, otherProcess);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    {
        std::optional<CollectionLock> first;
        std::optional<LockHolder> holder;
        if (otherProcess) {
            holder.emplace(path);
            QVERIFY(holder->held());
        } else {
            first.emplace(path);
            QCOMPARE(first->state(), State::Held);
        }
        CollectionLock second(path);
        QCOMPARE(second.state(), State::HeldElsewhere);
        QCOMPARE(second.retry(), State::HeldElsewhere);
        try {
            second.throwIfHeldElsewhere();
            QFAIL("no error for a held collection");
        } catch (const CollectionBusyError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     "La raccolta " + path + " è in aggiornamento altrove: un'altra finestra di aggiornamento, "
                     "forse di un'altra copia di Zindra, la tiene aperta. Chiudere quella finestra prima di aprirne "
                     "un'altra.");
        }

        first.reset();
        if (holder)
            holder->kill();
        QCOMPARE(second.retry(), State::Held);
        second.throwIfHeldElsewhere();
        CollectionLock third(path);
        QCOMPARE(third.state(), State::HeldElsewhere);
    }
    QCOMPARE(folderEntries(dir.path()), QStringList());
    CollectionLock again(path);
    QCOMPARE(again.state(), State::Held);
}

// A holder killed outright leaves its lock file behind, but not the lock: the
// next update takes it and saves.
void TestCollectionLock::freedWhenItsHolderDies()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    LockHolder holder(path);
    QVERIFY(holder.held());
    QVERIFY(QFileInfo::exists(CollectionLock::lockPath(path)));
    holder.kill();
    QVERIFY(QFileInfo::exists(CollectionLock::lockPath(path)));

    CollectionLock lock(path);
    QCOMPARE(lock.state(), State::Held);
    const std::vector<CheatEntry> list = oneGame();
    FileIdentity none;
    writeCheatFile(path, pointers(list), lock, none);
    QCOMPARE(fileBytes(path), QByteArray("-!-\r\nNuovo\r\ntrucco\r\n"));
}

// A save while another update holds the collection is refused and touches
// nothing.
void TestCollectionLock::busyCollectionIsNotSaved()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    QVERIFY(writeBytes(path, "-!-\r\nVecchio\r\n"));
    LockHolder holder(path);
    QVERIFY(holder.held());
    const std::vector<CheatEntry> list = oneGame();
    QVERIFY_THROWS_EXCEPTION(CollectionBusyError, writeCheatFile(path, pointers(list)));
    QCOMPARE(fileBytes(path), QByteArray("-!-\r\nVecchio\r\n"));
    QCOMPARE(folderEntries(dir.path()), (QStringList{"cheats.dat", "cheats.dat.lock"}));
}

// Where no lock file can be made (an installed program's folder, for a user
// who may not write there), the update is not refused: the save fails there
// as it always did, "Cannot create file".
void TestCollectionLock::folderThatTakesNoLockFile()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    QVERIFY(writeBytes(path, "-!-\r\nVecchio\r\n"));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));
    const int status = inChild([&] {
        if (geteuid() == 0 && !dropRights())
            return 20;
        CollectionLock lock(path);
        if (lock.state() != State::Unavailable)
            return 21;
        lock.throwIfHeldElsewhere();
        FileIdentity read;
        readCheatFile(path, &read);
        try {
            const std::vector<CheatEntry> list = oneGame();
            writeCheatFile(path, pointers(list), lock, read);
            return 22;
        } catch (const FileCreateError& e) {
            return std::string(e.what()) == "Cannot create file " + path.toStdString() ? 0 : 23;
        }
    }).code;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
    QCOMPARE(status, 0);
    QCOMPARE(folderEntries(dir.path()), QStringList{"cheats.dat"});
}

// A lock file left by another user (say root, in a folder this user may not
// write) still locks: it is opened for reading.
void TestCollectionLock::lockFileOfAnotherUser()
{
    if (geteuid() != 0)
        QSKIP("needs root, to make a file of another user");
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    QVERIFY(writeBytes(CollectionLock::lockPath(path), QByteArray()));
    QVERIFY(QFile::setPermissions(CollectionLock::lockPath(path), QFileDevice::ReadOwner | QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));
    const auto stateForNobody = [&] {
        return inChild([&] { return dropRights() ? int(CollectionLock(path).state()) : 20; }).code;
    };
    LockHolder other(path);
    QVERIFY(other.held());
    const int status = stateForNobody();
    other.kill();
    const int after = stateForNobody();
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
    QCOMPARE(status, int(State::HeldElsewhere));
    QCOMPARE(after, int(State::Held));
}

// Processes take and let go of the lock as fast as they can. A holder marks
// its turn with a file that only one may create: two at once would find it
// there. Each holder removes the lock file as it lets go, the race that a
// lock on a removed file would lose.
void TestCollectionLock::manyProcessesNeverHoldItTogether()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const QByteArray turn = QFile::encodeName(dir.filePath("turno"));
    std::vector<pid_t> children;
    for (int p = 0; p < 4; ++p) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            int turns = 0;
            for (int round = 0; round < 1000000 && turns < 100; ++round) {
                CollectionLock lock(path);
                if (!lock.held())
                    continue;
                const int fd = open(turn.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
                if (fd < 0)
                    _exit(1);
                close(fd);
                usleep(50);
                unlink(turn.constData());
                ++turns;
            }
            _exit(turns == 100 ? 0 : 2);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) != 1, "two processes held the lock at once");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestCollectionLock)
#include "tst_database_collectionlock.moc"
