// Faults while cheats.dat is saved: the process killed at each step of the
// save and at random moments, the disk full at every point of the write.
// Whatever happens, cheats.dat holds the old collection or the new one whole.
#include <QtTest>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/Errors.h"
#include "database/RecordScan.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Entries.h"

using namespace zindra;

namespace {

std::vector<CheatEntry> collection(int games, const std::string& tag)
{
    std::vector<CheatEntry> entries;
    for (int i = 0; i < games; ++i) {
        CheatEntry& e = entries.emplace_back();
        e.Title = "Gioco " + std::to_string(i) + " " + tag;
        e.Lines = {e.Title, "premi su, giù, sinistra, destra", "", "vite infinite: " + tag};
    }
    return entries;
}

// The steps of a save as the system sees them. The process is ended on
// entering the step's system call, as abruptly as by SIGKILL: nothing of the
// program runs after it.
enum class Step { CreateNewFile, WriteData, SyncData, LinkNewFile, ReplaceOldFile };

// A seccomp filter that ends the process at the first system call of the step.
// Returns false when the system refuses the filter.
bool dieAt(Step step, std::size_t writeSize)
{
    std::vector<sock_filter> f;
    const auto load = [&](std::uint32_t offset) { f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); };
    const auto killIfEqual = [&](std::uint32_t value) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    };
    const std::uint32_t nr = offsetof(seccomp_data, nr);
    const std::uint32_t arg2 = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t); // low half on little endian
    switch (step) {
    case Step::CreateNewFile:
        // openat(folder, O_TMPFILE), or any opening that may create a file.
        // (O_TMPFILE includes O_DIRECTORY, which merely opening a folder uses.)
        load(nr);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        load(arg2);
        f.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, (O_TMPFILE & ~O_DIRECTORY) | O_CREAT));
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        break;
    case Step::WriteData:
        load(nr);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        load(arg2);
        killIfEqual(std::uint32_t(writeSize));
        break;
    case Step::SyncData:
        load(nr);
        killIfEqual(__NR_fdatasync);
        killIfEqual(__NR_fsync);
        break;
    case Step::LinkNewFile:
        load(nr);
        killIfEqual(__NR_linkat);
        break;
    case Step::ReplaceOldFile:
        load(nr);
#ifdef __NR_rename
        killIfEqual(__NR_rename);
#endif
        killIfEqual(__NR_renameat);
        killIfEqual(__NR_renameat2);
        break;
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A save is under way while the process holds a file of the folder open.
bool holdsFileIn(pid_t process, const QString& folder)
{
    const QString fds = QString("/proc/%1/fd").arg(process);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = readlink(QFile::encodeName(fds + "/" + fd).constData(), target, sizeof target);
        if (length > 0 && QString::fromLocal8Bit(target, length).startsWith(folder + "/"))
            return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void killedAtEachStep_data();
    void killedAtEachStep();
    void killedAtRandomMoments();
    void diskFullAtAnyPoint_data();
    void diskFullAtAnyPoint();
};

void TestSaveFaults::killedAtEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("creating the new file") << Step::CreateNewFile << true;
    QTest::newRow("writing it") << Step::WriteData << true;
    QTest::newRow("syncing it to the disk") << Step::SyncData << true;
    QTest::newRow("giving it a name") << Step::LinkNewFile << true;
    QTest::newRow("putting it in the old one's place") << Step::ReplaceOldFile << true;
    QTest::newRow("first save, creating the file") << Step::CreateNewFile << false;
    QTest::newRow("first save, writing it") << Step::WriteData << false;
    QTest::newRow("first save, giving it its name") << Step::LinkNewFile << false;
}

// The process dies on entering each step of a save in turn. cheats.dat is
// then the old collection byte for byte (or absent, when there was none);
// the next start reads it whole; and nothing is left beside it, except when
// the process dies in the last step, between naming the new file and moving
// it over the old one: that name then holds the whole new collection. It is
// never read, so it confuses no start, and the next save works as usual.
void TestSaveFaults::killedAtEachStep()
{
    QFETCH(Step, step);
    QFETCH(bool, fileExists);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const std::vector<CheatEntry> before = collection(2000, "vecchio");
    const std::vector<CheatEntry> after = collection(3000, "nuovo");
    const std::string newBytes = writtenForm(std::span<const CheatEntry>(after));
    if (fileExists)
        writeCheatFile(path, pointers(before));
    const QByteArray oldBytes = fileExists ? fileBytes(path) : QByteArray();

    const ChildEnd end = inChild([&] {
        if (!dieAt(step, newBytes.size()))
            return 30;
        writeCheatFile(path, pointers(after));
        return 0;
    });
    if (end.exited && end.code == 30)
        QSKIP("this system refuses seccomp filters");
    QVERIFY2(end.signal == SIGSYS, "the save never reached the step");

    QStringList others = folderEntries(dir.path());
    if (fileExists) {
        QVERIFY(others.removeAll("cheats.dat") == 1);
        QCOMPARE(fileBytes(path), oldBytes);
        const std::vector<CheatEntry> read = scanRecords(readCheatFile(path));
        QCOMPARE(read.size(), before.size());
        QVERIFY(read == before);
    }
    if (step == Step::ReplaceOldFile) {
        QVERIFY(others.size() <= 1);
        for (const QString& name : others)
            QCOMPARE(fileBytes(dir.filePath(name)), bytesOf(newBytes));
        others.clear();
    }
    QCOMPARE(others, QStringList());

    writeCheatFile(path, pointers(after));
    QCOMPARE(fileBytes(path), bytesOf(newBytes));
}

// A process that saves two collections in turn, over and over, is killed at
// random moments: every other time as soon as it has its new file open (in
// the middle of writing or syncing it), else at any moment. Each time
// cheats.dat is one of the collections whole, and so is any file left beside
// it.
void TestSaveFaults::killedAtRandomMoments()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const std::vector<CheatEntry> first = collection(20000, "primo");
    const std::vector<CheatEntry> second = collection(15000, "secondo");
    const QByteArray firstBytes = bytesOf(writtenForm(std::span<const CheatEntry>(first)));
    const QByteArray secondBytes = bytesOf(writtenForm(std::span<const CheatEntry>(second)));
    writeCheatFile(path, pointers(first));

    // How long one save takes here, so that the kills fall within saves.
    const auto start = std::chrono::steady_clock::now();
    writeCheatFile(path, pointers(second));
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            for (;;) {
                writeCheatFile(path, pointers(first));
                writeCheatFile(path, pointers(second));
            }
        }
        bool inASave = true;
        if (round % 2 == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(inASave = holdsFileIn(child, dir.path())) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (3 * saveTime.count() + 1)));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QVERIFY2(inASave, "the child never began a save");

        const QByteArray now = fileBytes(path);
        QVERIFY2(now == firstBytes || now == secondBytes,
                 qPrintable(QString("round %1: cheats.dat is neither collection (%2 bytes)").arg(round).arg(now.size())));
        for (const QString& name : folderEntries(dir.path())) {
            const QByteArray left = fileBytes(dir.filePath(name));
            QVERIFY2(left == firstBytes || left == secondBytes,
                     qPrintable(QString("round %1: %2 is not a whole collection").arg(round).arg(name)));
            if (name != "cheats.dat")
                QFile::remove(dir.filePath(name));
        }
    }
}

void TestSaveFaults::diskFullAtAnyPoint_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<qint64>("roomLess"); // bytes of room less than the new file needs; -1: none at all
    QTest::addColumn<bool>("saved");
    QTest::newRow("no room at all") << 500 << qint64(-1) << false;
    QTest::newRow("room for one byte") << 500 << qint64(-2) << false;
    QTest::newRow("room for half") << 500 << qint64(-3) << false;
    QTest::newRow("one byte short") << 500 << qint64(1) << false;
    QTest::newRow("room to the last byte") << 500 << qint64(0) << true;
    QTest::newRow("empty list, no room at all") << 0 << qint64(-1) << true;
}

// The file size limit stands in for a full disk; it also bounds the size of
// a file replaced in place, so the old file is larger than any limit here.
// Out of room at any point: "Stream write error", the old file byte for byte,
// nothing beside it. With room to the last byte: saved.
void TestSaveFaults::diskFullAtAnyPoint()
{
    QFETCH(int, games);
    QFETCH(qint64, roomLess);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const std::vector<CheatEntry> newList = collection(games, "nuovo");
    const QByteArray newBytes = bytesOf(writtenForm(std::span<const CheatEntry>(newList)));
    QByteArray old;
    for (int i = 0; old.size() < 4 * newBytes.size() + 1000; ++i)
        old += "-!-\r\nVecchio " + QByteArray::number(i) + "\r\n";
    QVERIFY(writeBytes(path, old));

    const qint64 room = roomLess == -1 ? 0 : roomLess == -2 ? 1 : roomLess == -3 ? newBytes.size() / 2
                                                                              : newBytes.size() - roomLess;
    const ChildEnd end = inChild([&] {
        if (!limitFileSize(rlim_t(room)))
            return 20;
        try {
            writeCheatFile(path, pointers(newList));
            return 0;
        } catch (const StreamWriteError& e) {
            return std::string_view(e.what()) == "Stream write error" ? 1 : 11;
        } catch (...) {
            return 12;
        }
    });
    QVERIFY(end.exited);
    QCOMPARE(end.code, saved ? 0 : 1);
    QCOMPARE(fileBytes(path), saved ? newBytes : old);
    QCOMPARE(folderEntries(dir.path()), QStringList{"cheats.dat"});
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_robust_save_faults.moc"
