// Faults while cheats.dat is saved: the process killed at each step of the
// save (the moves of the backups included) and at random moments, the disk
// full at every point of the write. Whatever happens, cheats.dat holds the old
// collection or the new one whole, and no collection kept as a backup is lost.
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
#include "database/CollectionLock.h"
#include "database/Errors.h"
#include "database/RecordScan.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/Files.h"
#include "support/SystemCallSteps.h"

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
enum class Step { TakeLock, CreateNewFile, WriteData, SyncData, KeepOldFile, LinkNewFile, ReplaceOldFile };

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
    const std::uint32_t arg4 = offsetof(seccomp_data, args) + 4 * sizeof(std::uint64_t);
    switch (step) {
    case Step::TakeLock:
        load(nr);
        killIfEqual(__NR_flock);
        break;
    case Step::CreateNewFile:
        // openat(folder, O_TMPFILE), or an opening that creates a new file
        // only (the lock file's opening may find one there).
        // (O_TMPFILE includes O_DIRECTORY, which merely opening a folder uses.)
        load(nr);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        load(arg2);
        f.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, (O_TMPFILE & ~O_DIRECTORY) | O_EXCL));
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
    case Step::KeepOldFile:
        // A second name for the old file: link(), or linkat() without flags.
        load(nr);
        killIfEqual(__NR_link);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        load(arg4);
        killIfEqual(0);
        break;
    case Step::LinkNewFile:
        // The new file's name: linkat() of the open file, which takes flags.
        load(nr);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        load(arg4);
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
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

// A save is under way while the process holds a file of the folder open,
// other than the lock that it takes first.
bool holdsFileIn(pid_t process, const QString& folder)
{
    const QString fds = QString("/proc/%1/fd").arg(process);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = readlink(QFile::encodeName(fds + "/" + fd).constData(), target, sizeof target);
        const QString file = QString::fromLocal8Bit(target, std::max<ssize_t>(length, 0));
        if (file.startsWith(folder + "/") && file != CollectionLock::lockPath(databasePath(folder)))
            return true;
    }
    return false;
}

QString backupName(int n)
{
    return QString("cheats.dat.%1").arg(n);
}

// cheats.dat and its numbered backups (.0, the pending one, too), by name.
using Generations = QMap<QString, QByteArray>;

Generations generationsIn(const QString& dir)
{
    Generations files;
    const QStringList names{"cheats.dat", backupName(0), backupName(1), backupName(2), backupName(3)};
    for (const QString& name : names)
        if (QFileInfo::exists(QDir(dir).filePath(name)))
            files[name] = fileBytes(QDir(dir).filePath(name));
    return files;
}

// What a finished save makes of the folder: the old collection becomes .1,
// the backups above the first free place move down one, the oldest beyond .3
// goes.
Generations savedOver(Generations files, const QByteArray& bytes)
{
    if (files.contains("cheats.dat")) {
        int free = 1;
        while (free <= 3 && files.contains(backupName(free)))
            ++free;
        for (int n = std::min(free, 3); n > 1; --n)
            files[backupName(n)] = files.take(backupName(n - 1));
        files[backupName(1)] = files["cheats.dat"];
    }
    files["cheats.dat"] = bytes;
    return files;
}

// The backups from the newest (.0) to the oldest.
QList<QByteArray> backupsInOrder(const Generations& files)
{
    QList<QByteArray> order;
    for (int n = 0; n <= 3; ++n)
        if (files.contains(backupName(n)))
            order << files[backupName(n)];
    return order;
}

// What a stopped save may leave beside the generations: its lock file (empty,
// and free) and its new file under a temporary name, whole. Returns what is
// wrong, or nothing.
QString strayFiles(const QString& dir, const QByteArray& newBytes)
{
    const QString path = databasePath(dir);
    for (const QString& name : folderEntries(dir)) {
        if (name == "cheats.dat" || QRegularExpression("^cheats\\.dat\\.[0-3]$").match(name).hasMatch())
            continue;
        const QByteArray bytes = fileBytes(QDir(dir).filePath(name));
        if (name == "cheats.dat.lock" ? !bytes.isEmpty() : bytes != newBytes)
            return name + " is left, and is not a whole collection";
    }
    if (!CollectionLock(path).held())
        return "the lock of the stopped save still holds";
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void killedAtEachStep_data();
    void killedAtEachStep();
    void killedAtEverySystemCall_data();
    void killedAtEverySystemCall();
    void killedAtRandomMoments();
    void diskFullAtAnyPoint_data();
    void diskFullAtAnyPoint();
};

void TestSaveFaults::killedAtEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("taking the lock") << Step::TakeLock << true;
    QTest::newRow("creating the new file") << Step::CreateNewFile << true;
    QTest::newRow("writing it") << Step::WriteData << true;
    QTest::newRow("syncing it to the disk") << Step::SyncData << true;
    QTest::newRow("keeping the old one under a second name") << Step::KeepOldFile << true;
    QTest::newRow("giving it a name") << Step::LinkNewFile << true;
    QTest::newRow("putting it in the old one's place") << Step::ReplaceOldFile << true;
    QTest::newRow("first save, creating the file") << Step::CreateNewFile << false;
    QTest::newRow("first save, writing it") << Step::WriteData << false;
    QTest::newRow("first save, giving it its name") << Step::LinkNewFile << false;
}

// The process dies on entering each step of a save in turn. cheats.dat is
// then the old collection byte for byte (or absent, when there was none);
// the next start reads it whole; and nothing is left beside it but the lock
// file, no longer locked, except when the process dies in the last step,
// between naming the new file and moving it over the old one: that name then
// holds the whole new collection. Past keeping the old file, the pending
// backup name holds it too.
// Neither is ever read, so they confuse no start, and the next save works as
// usual and keeps the old collection as its backup.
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
    QVERIFY(others.removeAll("cheats.dat.lock") == 1);
    QVERIFY(CollectionLock(path).held());
    // Past keeping the old file, it has its second name.
    if (fileExists && (step == Step::LinkNewFile || step == Step::ReplaceOldFile)) {
        QVERIFY(others.removeAll(backupName(0)) == 1);
        QCOMPARE(fileBytes(path + ".0"), oldBytes);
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
    Generations expected{{"cheats.dat", bytesOf(newBytes)}};
    if (fileExists)
        expected[backupName(1)] = oldBytes;
    QCOMPARE(generationsIn(dir.path()), expected);
}

void TestSaveFaults::killedAtEverySystemCall_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QList<int>>("backups"); // the backups there before the save
    QTest::newRow("first save") << false << QList<int>{};
    QTest::newRow("no backup yet") << true << QList<int>{};
    QTest::newRow("one backup") << true << QList<int>{1};
    QTest::newRow("all three backups: the oldest goes") << true << QList<int>{1, 2, 3};
    QTest::newRow("a free place among them") << true << QList<int>{1, 3};
}

// Every system call by which an update's save changes or reads the folder is
// a step: the lock, the reading, the new file, its writes and sync, the check
// of the old file, its second name, the rename over it, each move of the
// backups. The save is killed on entering
// each one in turn. Then:
//  - cheats.dat is the old collection or the new one, whole;
//  - while it is the old one, the backups are exactly as they were;
//  - once it is the new one, the backups, newest first, are those of the
//    finished save, or those before it, the old collection ahead of them:
//    a move has lost nothing, since each one is a single rename;
//  - nothing else is left but the free lock file and, whole, the new file
//    under a temporary name;
//  - the next save finishes what was left and ends as if nothing had stopped.
void TestSaveFaults::killedAtEverySystemCall()
{
    QFETCH(bool, fileExists);
    QFETCH(QList<int>, backups);
    const std::vector<CheatEntry> newList = collection(40, "nuovo");
    const std::vector<CheatEntry> nextList = collection(30, "dopo");
    const QByteArray newBytes = bytesOf(writtenForm(std::span<const CheatEntry>(newList)));
    const QByteArray nextBytes = bytesOf(writtenForm(std::span<const CheatEntry>(nextList)));
    Generations before;
    if (fileExists)
        before["cheats.dat"] = bytesOf(writtenForm(std::span<const CheatEntry>(collection(50, "vecchio"))));
    for (int n : backups)
        before[backupName(n)] = "-!-\r\nCopia " + QByteArray::number(n) + "\r\n";
    const Generations done = savedOver(before, newBytes);
    const auto prepare = [&](const QString& dir) {
        for (auto file = before.begin(); file != before.end(); ++file)
            if (!writeBytes(QDir(dir).filePath(file.key()), file.value()))
                return false;
        return true;
    };
    // An update's save: the lock taken and the file read first.
    const auto save = [&](const QString& dir) {
        const QString path = databasePath(dir);
        CollectionLock lock(path);
        FileIdentity read;
        if (QFileInfo::exists(path))
            readCheatFile(path, &read);
        writeCheatFile(path, pointers(newList), lock, read);
        return 0;
    };

    QTemporaryDir trial;
    QVERIFY(prepare(trial.path()));
    const StepRun whole = runSteps(trial.path(), 0, [&] { return save(trial.path()); });
    if (!whole.supported)
        QSKIP("this system refuses seccomp user notification");
    QCOMPARE(whole.end.code, 0);
    QCOMPARE(generationsIn(trial.path()), done);
    if (backups.size() == 3)
        QVERIFY2(whole.steps.contains("rename cheats.dat.2 > cheats.dat.3"), qPrintable(whole.steps.join("\n")));

    for (int step = 1; step <= whole.steps.size(); ++step) {
        const QString at = QString("killed at step %1 (%2)").arg(step).arg(whole.steps[step - 1]);
        QTemporaryDir dir;
        QVERIFY(prepare(dir.path()));
        const StepRun run = runSteps(dir.path(), step, [&] { return save(dir.path()); });
        QVERIFY2(run.end.signal == SIGKILL, qPrintable(at + ": not killed"));

        const Generations left = generationsIn(dir.path());
        const QString stray = strayFiles(dir.path(), newBytes);
        QVERIFY2(stray.isEmpty(), qPrintable(at + ": " + stray));
        Generations pendingAside = left;
        Generations expectedNext;
        if (left.value("cheats.dat") == newBytes) {
            const QList<QByteArray> order = backupsInOrder(left);
            QVERIFY2(order == backupsInOrder(done) || order == QList<QByteArray>{before["cheats.dat"]} + backupsInOrder(before),
                     qPrintable(at + ": a backup is lost or out of place"));
            expectedNext = savedOver(done, nextBytes);
        } else {
            QVERIFY2(left.value("cheats.dat") == before.value("cheats.dat") && left.contains("cheats.dat") == fileExists,
                     qPrintable(at + ": cheats.dat is neither collection whole"));
            if (pendingAside.contains(backupName(0)))
                QVERIFY2(pendingAside.take(backupName(0)) == before["cheats.dat"], qPrintable(at));
            QVERIFY2(pendingAside == before, qPrintable(at + ": the backups moved, yet nothing was saved"));
            expectedNext = savedOver(before, nextBytes);
        }

        writeCheatFile(databasePath(dir.path()), pointers(nextList));
        QVERIFY2(generationsIn(dir.path()) == expectedNext, qPrintable(at + ": the next save did not set it right"));
    }
}

// A process that saves two collections in turn, over and over, is killed at
// random moments: every other time as soon as it has its new file open (in
// the middle of writing or syncing it), else at any moment. Each time
// cheats.dat is one of the collections whole, and so is any file left beside
// it, backups included, but for the empty lock file.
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
            if (name == "cheats.dat.lock") {
                QVERIFY(left.isEmpty());
                continue;
            }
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
    QTest::addColumn<bool>("backups"); // cheats.dat.1 to .3 there before
    QTest::addColumn<bool>("saved");
    for (const bool backups : {false, true}) {
        const char* with = backups ? ", three backups" : "";
        QTest::addRow("no room at all%s", with) << 500 << qint64(-1) << backups << false;
        QTest::addRow("room for one byte%s", with) << 500 << qint64(-2) << backups << false;
        QTest::addRow("room for half%s", with) << 500 << qint64(-3) << backups << false;
        QTest::addRow("one byte short%s", with) << 500 << qint64(1) << backups << false;
        QTest::addRow("room to the last byte%s", with) << 500 << qint64(0) << backups << true;
        QTest::addRow("empty list, no room at all%s", with) << 0 << qint64(-1) << backups << true;
    }
}

// The file size limit stands in for a full disk; it also bounds the size of
// a file replaced in place, so the old file is larger than any limit here.
// Out of room at any point: "Stream write error", the old file byte for byte,
// its backups exactly as they were, nothing beside them. With room to the last
// byte: saved, and the backups moved down.
void TestSaveFaults::diskFullAtAnyPoint()
{
    QFETCH(int, games);
    QFETCH(qint64, roomLess);
    QFETCH(bool, backups);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    const std::vector<CheatEntry> newList = collection(games, "nuovo");
    const QByteArray newBytes = bytesOf(writtenForm(std::span<const CheatEntry>(newList)));
    QByteArray old;
    for (int i = 0; old.size() < 4 * newBytes.size() + 1000; ++i)
        old += "-!-\r\nVecchio " + QByteArray::number(i) + "\r\n";
    QVERIFY(writeBytes(path, old));
    Generations before{{"cheats.dat", old}};
    for (int n = 1; backups && n <= 3; ++n) {
        before[backupName(n)] = "-!-\r\nCopia " + QByteArray::number(n) + "\r\n";
        QVERIFY(writeBytes(dir.filePath(backupName(n)), before[backupName(n)]));
    }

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
    const Generations expected = saved ? savedOver(before, newBytes) : before;
    QCOMPARE(generationsIn(dir.path()), expected);
    QCOMPARE(folderEntries(dir.path()), QStringList(expected.keys()));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_robust_save_faults.moc"
