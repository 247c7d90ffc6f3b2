// A file read through a mapping: the file's bytes, and a file cut short by
// another program while mapped turning into a failed read instead of a crash,
// on whichever thread reads it.
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "database/MappedFile.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

using namespace zindra;

namespace {

const std::size_t kPage = std::size_t(::sysconf(_SC_PAGESIZE));

// Three pages of bytes that tell where they are.
QByteArray threePages()
{
    QByteArray bytes;
    for (std::size_t i = 0; i < 3 * kPage; ++i)
        bytes += char('a' + i % 26 + (i / kPage));
    return bytes;
}

// A file of three pages, open for writing too (so that it can be cut short),
// and mapped whole.
struct MappedPages {
    QTemporaryDir dir;
    const QByteArray bytes = threePages();
    const bool written = writeBytes(dir.filePath("cheats.dat"), bytes);
    const OpenFile file{dir.filePath("cheats.dat"), O_RDWR};
    const std::optional<MappedFile> mapped = MappedFile::map(file.fd(), std::size_t(bytes.size()));

    bool ready() const { return written && mapped; }
    // What another program does: keeps only the first page.
    bool cutToOnePage() const { return ::ftruncate(file.fd(), off_t(kPage)) == 0; }
};

// Whether the page that holds `address` is in this process's memory now: bit
// 63 of its entry in /proc/self/pagemap. Nothing when the kernel does not tell.
std::optional<bool> pagePresent(const void* address)
{
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::uint64_t entry = 0;
    const auto offset = off_t(reinterpret_cast<std::uintptr_t>(address) / kPage * sizeof entry);
    const bool read = ::pread(fd, &entry, sizeof entry, offset) == ssize_t(sizeof entry);
    ::close(fd);
    if (!read)
        return std::nullopt;
    return (entry >> 63) != 0;
}

// The byte at offset, read under the guard; nothing when the read failed.
std::optional<unsigned char> guardedByte(const MappedFile& mapped, std::size_t offset)
{
    unsigned char byte = 0;
    if (!readGuarded([&] { byte = *static_cast<const volatile unsigned char*>(mapped.data() + offset); }))
        return std::nullopt;
    return byte;
}

} // namespace

class TestMappedFile : public QObject {
    Q_OBJECT
private slots:
    void readsTheFileAndReleasedPagesComeBack_data();
    void readsTheFileAndReleasedPagesComeBack();
    void nothingToMap();
    void fileCutShortFailsTheReadOnEveryThread();
    void busErrorOutsideAGuardStillEndsTheProcess();
};

void TestMappedFile::readsTheFileAndReleasedPagesComeBack_data()
{
    QTest::addColumn<std::size_t>("offset");
    QTest::addColumn<std::size_t>("length");
    QTest::addColumn<QList<bool>>("present"); // each of the three pages after the release
    QTest::newRow("a whole page and parts of the two beside it")
        << kPage / 2 << 2 * kPage << QList<bool>{true, false, true};
    QTest::newRow("part of a page") << std::size_t(0) << kPage / 3 << QList<bool>{true, true, true};
    QTest::newRow("running past the end") << 2 * kPage << 10 * kPage << QList<bool>{true, true, false};
    QTest::newRow("everything") << std::size_t(0) << 3 * kPage << QList<bool>{false, false, false};
}

// Released pages leave the process's memory, only those wholly inside the
// range, and read again they come back from the file.
void TestMappedFile::readsTheFileAndReleasedPagesComeBack()
{
    QFETCH(std::size_t, offset);
    QFETCH(std::size_t, length);
    QFETCH(QList<bool>, present);
    const MappedPages pages;
    QVERIFY(pages.ready());
    const QByteArray& bytes = pages.bytes;
    const std::optional<MappedFile>& mapped = pages.mapped;
    QCOMPARE(mapped->size(), std::size_t(bytes.size()));
    const auto view = [&] { return QByteArray(reinterpret_cast<const char*>(mapped->data()), bytes.size()); };
    const auto presentPages = [&] {
        QList<bool> shown;
        for (std::size_t page = 0; page < 3; ++page)
            shown << pagePresent(mapped->data() + page * kPage).value_or(false);
        return shown;
    };
    QCOMPARE(view(), bytes);
    if (!pagePresent(mapped->data()))
        QSKIP("this kernel does not tell which pages are present");
    QCOMPARE(presentPages(), (QList<bool>{true, true, true}));

    mapped->release(offset, length);
    QCOMPARE(presentPages(), present);
    QCOMPARE(view(), bytes);
}

void TestMappedFile::nothingToMap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vuoto.dat");
    QVERIFY(writeBytes(path, QByteArray()));
    const OpenFile file(path);
    QVERIFY(!MappedFile::map(file.fd(), 0));
    QVERIFY(!MappedFile::map(-1, kPage));
}

void TestMappedFile::fileCutShortFailsTheReadOnEveryThread()
{
    const MappedPages pages;
    QVERIFY(pages.ready());
    const QByteArray& bytes = pages.bytes;
    const std::optional<MappedFile>& mapped = pages.mapped;
    QCOMPARE(guardedByte(*mapped, 2 * kPage + 5), static_cast<unsigned char>(bytes[2 * kPage + 5]));

    QVERIFY(pages.cutToOnePage());
    QCOMPARE(guardedByte(*mapped, 7), static_cast<unsigned char>(bytes[7]));
    QCOMPARE(guardedByte(*mapped, 2 * kPage + 5), std::nullopt);
    // Again, and after a read that went well: the guard holds each time.
    QCOMPARE(guardedByte(*mapped, kPage), std::nullopt);
    QCOMPARE(guardedByte(*mapped, 0), static_cast<unsigned char>(bytes[0]));

    // Another handler put in place since, as a library that reports crashes
    // may do: the guard still holds.
    struct sigaction other {}, before {};
    other.sa_handler = SIG_DFL;
    sigemptyset(&other.sa_mask);
    QCOMPARE(::sigaction(SIGBUS, &other, &before), 0);
    QCOMPARE(guardedByte(*mapped, 2 * kPage + 1), std::nullopt);
    QCOMPARE(::sigaction(SIGBUS, &before, nullptr), 0);

    // On a thread of its own, as the reading's helpers are.
    std::optional<unsigned char> onThread = 'x';
    std::thread([&] { onThread = guardedByte(*mapped, 2 * kPage); }).join();
    QCOMPARE(onThread, std::nullopt);

    // A read left half-way leaves what it wrote before the missing page.
    std::vector<unsigned char> copied;
    copied.reserve(3 * kPage);
    QVERIFY(!readGuarded([&] {
        for (std::size_t i = 0; i < 3 * kPage; i += kPage / 2)
            copied.push_back(mapped->data()[i]);
    }));
    QCOMPARE(copied.size(), std::size_t(2));
}

// Only a guarded read is spared: a bus error anywhere else ends the process as
// it always did, instead of being swallowed.
void TestMappedFile::busErrorOutsideAGuardStillEndsTheProcess()
{
    const MappedPages pages;
    QVERIFY(pages.ready());
    const std::optional<MappedFile>& mapped = pages.mapped;
    QVERIFY(pages.cutToOnePage());
    QCOMPARE(guardedByte(*mapped, 2 * kPage), std::nullopt); // the handler is in place

    const ChildEnd end = inChild([&] {
        const volatile unsigned char byte = mapped->data()[2 * kPage];
        return byte == 0 ? 3 : 4;
    });
    QVERIFY(!end.exited);
    QVERIFY(end.signal != 0);
}

QTEST_APPLESS_MAIN(TestMappedFile)
#include "tst_database_mappedfile.moc"
