// Every save keeps the collection it replaces: cheats.dat.1 the latest, then
// .2 and .3; the oldest beyond goes. No data is copied: a backup is the very
// file that was replaced.
#include <QtTest>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/Files.h"

using namespace zindra;

namespace {

std::vector<CheatEntry> game(const std::string& title)
{
    CheatEntry e;
    e.Title = title;
    e.Lines = {title};
    return {e};
}

QByteArray bytesOfGame(const std::string& title)
{
    return QByteArray("-!-\r\n") + title.c_str() + "\r\n";
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// "name=content" for every file of the folder but the lock's, sorted.
QStringList folderState(const QString& dir)
{
    QStringList state;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (name != "cheats.dat.lock")
            state << name + "=" + QString::fromLatin1(fileBytes(QDir(dir).filePath(name)));
    return state;
}

// Makes files from "name=content", or "name>other" for a second name of a
// file already made.
bool makeFolder(const QString& dir, const QStringList& files)
{
    for (const QString& file : files) {
        const qsizetype link = file.indexOf('>');
        const QString name = file.section(link >= 0 ? '>' : '=', 0, 0);
        const QString rest = file.section(link >= 0 ? '>' : '=', 1);
        const QString path = QDir(dir).filePath(name);
        if (link >= 0 ? ::link(QFile::encodeName(QDir(dir).filePath(rest)), QFile::encodeName(path)) != 0
                      : !writeBytes(path, rest.toLatin1()))
            return false;
    }
    return true;
}

// link() fails as on a file system without hard links.
bool noHardLinks()
{
    std::vector<sock_filter> f{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
        // linkat without flags; Qt's own, which names its new file, has some.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 4 * sizeof(std::uint64_t)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT
private slots:
    void eachSaveKeepsTheOneBefore();
    void startingFrom_data();
    void startingFrom();
    void linkedCollection();
    void fileSystemWithoutHardLinks();
    void accessKept_data();
    void accessKept();
};

// Five saves from no file at all: the first keeps nothing, then each keeps
// the file it replaced (the same file, not a copy) and moves the others down.
void TestBackups::eachSaveKeepsTheOneBefore()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    for (int save = 1; save <= 5; ++save) {
        const ino_t replaced = inodeOf(path);
        const std::string title = "Salvataggio " + std::to_string(save);
        const std::vector<CheatEntry> list = game(title);
        writeCheatFile(path, pointers(list));
        if (replaced != 0)
            QCOMPARE(inodeOf(path + ".1"), replaced);
        QStringList now{"cheats.dat=" + QString::fromLatin1(bytesOfGame(title))};
        for (int n = 1; n <= 3 && save - n >= 1; ++n)
            now << QString("cheats.dat.%1=").arg(n) + bytesOfGame("Salvataggio " + std::to_string(save - n));
        QCOMPARE(folderState(dir.path()), now);
    }
}

void TestBackups::startingFrom_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("a place left free by the user: only the ones above it move")
        << QStringList{"cheats.dat=D0", "cheats.dat.1=B1", "cheats.dat.3=B3"}
        << QStringList{"cheats.dat=N", "cheats.dat.1=D0", "cheats.dat.2=B1", "cheats.dat.3=B3"};
    QTest::newRow("backups but no collection: a first save keeps nothing")
        << QStringList{"cheats.dat.1=B1", "cheats.dat.2=B2"}
        << QStringList{"cheats.dat=N", "cheats.dat.1=B1", "cheats.dat.2=B2"};
    // What stopped saves leave: the pending name .0.
    QTest::newRow("stopped before replacing: .0 is cheats.dat itself")
        << QStringList{"cheats.dat=D0", "cheats.dat.0>cheats.dat", "cheats.dat.1=B1"}
        << QStringList{"cheats.dat=N", "cheats.dat.1=D0", "cheats.dat.2=B1"};
    QTest::newRow("stopped after replacing, before the backups moved")
        << QStringList{"cheats.dat=S", "cheats.dat.0=D0", "cheats.dat.1=B1", "cheats.dat.2=B2", "cheats.dat.3=B3"}
        << QStringList{"cheats.dat=N", "cheats.dat.1=S", "cheats.dat.2=D0", "cheats.dat.3=B1"};
    QTest::newRow("stopped while they moved")
        << QStringList{"cheats.dat=S", "cheats.dat.0=D0", "cheats.dat.2=B1", "cheats.dat.3=B2"}
        << QStringList{"cheats.dat=N", "cheats.dat.1=S", "cheats.dat.2=D0", "cheats.dat.3=B1"};
}

void TestBackups::startingFrom()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    QVERIFY(makeFolder(dir.path(), before));
    const std::vector<CheatEntry> list = game("N");
    writeCheatFile(databasePath(dir.path()), pointers(list));
    QStringList expected;
    for (const QString& file : after)
        expected << (file.startsWith("cheats.dat=") ? QString("cheats.dat=") + bytesOfGame("N") : file);
    QCOMPARE(folderState(dir.path()), expected);
}

// cheats.dat as a link to a file elsewhere: that file is replaced and keeps
// its backups beside it; the link stays a link.
void TestBackups::linkedCollection()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("altrove"));
    const QString real = dir.filePath("altrove/cheats.dat");
    QVERIFY(writeBytes(real, "D0"));
    const QString path = databasePath(dir.path());
    QVERIFY(QFile::link("altrove/cheats.dat", path));
    const std::vector<CheatEntry> list = game("N");
    writeCheatFile(path, pointers(list));
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(fileBytes(path), bytesOfGame("N"));
    QCOMPARE(folderState(dir.filePath("altrove")),
             (QStringList{"cheats.dat=" + QString::fromLatin1(bytesOfGame("N")), "cheats.dat.1=D0"}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"altrove", "cheats.dat"}));
}

// Where files cannot have a second name (FAT, some network shares), saving
// works as before and keeps nothing; the backups there stay as they were.
void TestBackups::fileSystemWithoutHardLinks()
{
    QTemporaryDir dir;
    QVERIFY(makeFolder(dir.path(), {"cheats.dat=D0", "cheats.dat.1=B1"}));
    const std::vector<CheatEntry> list = game("N");
    const ChildEnd end = inChild([&] {
        if (!noHardLinks())
            return 20;
        writeCheatFile(databasePath(dir.path()), pointers(list));
        return 0;
    });
    QCOMPARE(end.code, 0);
    QCOMPARE(folderState(dir.path()),
             (QStringList{"cheats.dat=" + QString::fromLatin1(bytesOfGame("N")), "cheats.dat.1=B1"}));
}

void TestBackups::accessKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byAnother"); // saved by a user who may not give the file its owner
    QTest::newRow("read-only for all") << 0444 << false;
    QTest::newRow("the owner's alone") << 0600 << false;
    QTest::newRow("the group reads") << 0640 << false;
    QTest::newRow("executable") << 0755 << false;
    QTest::newRow("set-group-ID") << 02664 << false;
    QTest::newRow("another's file, written by all") << 0666 << true;
}

// The new file has the permission bits, owner and group of the one it
// replaces; where the process may not give it that owner, it keeps the
// process's, and the save goes on.
void TestBackups::accessKept()
{
    QFETCH(int, mode);
    QFETCH(bool, byAnother);
    const bool root = ::geteuid() == 0;
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const QByteArray file = QFile::encodeName(path);
    QVERIFY(writeBytes(path, "D0"));
    // Only root gives a file another owner and group.
    if (root)
        QVERIFY(::chown(file.constData(), 4321, 4322) == 0);
    QVERIFY(::chmod(file.constData(), mode_t(mode)) == 0);
    const struct stat before = statusOf(path);

    const std::vector<CheatEntry> list = game("N");
    if (byAnother && root) {
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const ChildEnd end = inChild([&] {
            if (!dropRights())
                return 2;
            try {
                writeCheatFile(path, pointers(list));
            } catch (const std::exception& e) {
                std::printf("%s\n", e.what());
                return 3;
            }
            return 0;
        });
        QVERIFY(end.exited);
        QCOMPARE(end.code, 0);
    } else {
        writeCheatFile(path, pointers(list));
    }

    const struct stat after = statusOf(path);
    QCOMPARE(fileBytes(path), bytesOfGame("N"));
    QCOMPARE(inodeOf(path + ".1"), before.st_ino);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    if (byAnother && root) { // nobody's own
        QVERIFY(after.st_uid != before.st_uid);
    } else {
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_database_backups.moc"
