// Large pages behind big buffers, and pages brought into memory ahead of a fill.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "database/LargePages.h"

using namespace zindra;

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
constexpr std::uintptr_t kLargePage = 2 * kMB;

// Whether this kernel has transparent large pages at all: without them it
// refuses the advice, and nothing can be seen.
bool kernelHasLargePages()
{
    return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
}

// What /proc/self/smaps tells of the mapping that holds an address.
struct Mapping {
    std::uintptr_t begin = 0, end = 0;
    bool flagsShown = false; // it has a "VmFlags" line
    bool advised = false;    // "hg" among its VmFlags: advised to use large pages
};

std::optional<Mapping> mappingOf(const void* address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::optional<Mapping> found;
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.left(space).endsWith(':')) { // a mapping: "begin-end perms ..."
            if (found)
                break;
            bool ok1 = false, ok2 = false;
            const std::uintptr_t begin = line.left(dash).toULongLong(&ok1, 16);
            const std::uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            inside = ok1 && ok2 && begin <= at && at < end;
            if (inside)
                found = Mapping{begin, end};
        } else if (inside && line.startsWith("VmFlags:")) {
            found->flagsShown = true;
            found->advised = line.mid(8).simplified().split(' ').contains("hg");
        }
    }
    return found;
}

// Fresh memory, mapped on its own, that no page has touched yet.
struct FreshMemory {
    std::size_t size;
    char* start;
    explicit FreshMemory(std::size_t bytes)
        : size(bytes)
        , start(static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~FreshMemory()
    {
        if (start != MAP_FAILED)
            munmap(start, size);
    }
    FreshMemory(const FreshMemory&) = delete;
    FreshMemory& operator=(const FreshMemory&) = delete;
};

// Which of the small pages of [start, start + bytes) are in memory.
std::vector<bool> pagesPresent(const char* start, std::size_t bytes)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((bytes + page - 1) / page);
    if (mincore(const_cast<char*>(start), bytes, present.data()) != 0)
        return {};
    std::vector<bool> result(present.size());
    for (std::size_t i = 0; i < present.size(); ++i)
        result[i] = present[i] & 1;
    return result;
}

} // namespace

class TestLargePages : public QObject {
    Q_OBJECT
private slots:
    void bigBufferGetsLargePages_data();
    void bigBufferGetsLargePages();
    void populatedPagesArePresent_data();
    void populatedPagesArePresent();
};

void TestLargePages::bigBufferGetsLargePages_data()
{
    // Where the buffer starts past a large-page boundary, its size, and the
    // part advised, from that boundary (none when from == to).
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    const auto mb = [](qint64 n) { return n * qint64(kMB); };
    QTest::newRow("on a boundary") << 0ll << mb(16) << 0ll << mb(16);
    QTest::newRow("one byte past") << 1ll << mb(16) << mb(2) << mb(16);
    QTest::newRow("a small page past") << 4096ll << mb(16) << mb(2) << mb(16);
    QTest::newRow("anywhere") << 12345ll << mb(16) << mb(2) << mb(16);
    QTest::newRow("one byte short of a boundary") << 0ll << mb(16) - 1 << 0ll << mb(14);
    QTest::newRow("one whole large page") << 0ll << mb(2) << 0ll << mb(2);
    QTest::newRow("no whole large page inside") << 4096ll << mb(2) << 0ll << 0ll;
    QTest::newRow("smaller than a large page") << 0ll << mb(2) - 1 << 0ll << 0ll;
}

// Advice on a buffer covers the whole large pages inside it, however the
// buffer is aligned, and nothing outside them.
void TestLargePages::bigBufferGetsLargePages()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, bytes);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    if (!kernelHasLargePages())
        QSKIP("this kernel has no transparent large pages: advice cannot be seen");

    // A boundary with untouched memory on both sides of the buffer.
    FreshMemory memory(std::size_t(bytes) + 8 * kMB);
    QVERIFY(memory.start != MAP_FAILED);
    const std::uintptr_t boundary =
        (reinterpret_cast<std::uintptr_t>(memory.start) + kLargePage) & ~(kLargePage - 1);
    const char* data = reinterpret_cast<const char*>(boundary + std::uintptr_t(offset));
    const char* inside = from < to ? reinterpret_cast<const char*>(boundary + std::uintptr_t(from)) : data;

    const std::optional<Mapping> before = mappingOf(inside);
    QVERIFY2(before, "/proc/self/smaps does not show the buffer");
    QVERIFY2(before->flagsShown, "/proc/self/smaps does not show the flags of a mapping");
    QVERIFY(!before->advised);

    adviseLargePages(data, std::size_t(bytes));

    const std::optional<Mapping> after = mappingOf(inside);
    QVERIFY(after);
    if (from == to) {
        QVERIFY(!after->advised);
        const std::optional<Mapping> last = mappingOf(data + bytes - 1);
        QVERIFY(last && !last->advised);
        return;
    }
    QVERIFY(after->advised);
    // Shown as addresses when they differ.
    QCOMPARE(reinterpret_cast<const void*>(after->begin), static_cast<const void*>(data - offset + from));
    QCOMPARE(reinterpret_cast<const void*>(after->end), static_cast<const void*>(data - offset + to));
}

void TestLargePages::populatedPagesArePresent_data()
{
    // Where the buffer starts past a page boundary, and its size.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("bytes");
    const qint64 page = sysconf(_SC_PAGESIZE);
    QTest::newRow("one large page") << 0ll << qint64(kLargePage);
    QTest::newRow("many large pages, on a boundary") << 0ll << qint64(9 * kLargePage);
    QTest::newRow("many large pages, anywhere") << 12345ll << qint64(9 * kLargePage) + 777;
    QTest::newRow("small pages only") << page << 5 * page;
    QTest::newRow("one byte short of a page") << 1ll << page - 1;
}

// Every whole page inside the buffer is in memory afterwards, the pages it
// only shares with what lies around it are not, and neither is anything past it.
void TestLargePages::populatedPagesArePresent()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, bytes);
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    FreshMemory memory(std::size_t(bytes) + 4 * kLargePage);
    QVERIFY(memory.start != MAP_FAILED);
    const std::uintptr_t boundary = (reinterpret_cast<std::uintptr_t>(memory.start) + kLargePage) & ~(kLargePage - 1);
    char* const data = reinterpret_cast<char*>(boundary + std::uintptr_t(offset));
    const FreshMemory probe(page);
    QVERIFY(probe.start != MAP_FAILED);
    if (madvise(probe.start, page, MADV_POPULATE_WRITE) != 0)
        QSKIP("this kernel cannot be asked to bring pages into memory");
    // Small pages only, so that each page tells on its own.
    QCOMPARE(madvise(memory.start, memory.size, MADV_NOHUGEPAGE), 0);
    const std::vector<bool> before = pagesPresent(memory.start, memory.size);
    QVERIFY2(!before.empty(), "mincore does not tell which pages are in memory");
    QCOMPARE(std::count(before.begin(), before.end(), true), 0);

    populatePagesOnAllCores(data, std::size_t(bytes));

    const std::vector<bool> after = pagesPresent(memory.start, memory.size);
    const std::size_t base = reinterpret_cast<std::uintptr_t>(memory.start) / page;
    const std::size_t firstWhole = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page - base;
    const std::size_t endWhole = (reinterpret_cast<std::uintptr_t>(data) + std::size_t(bytes)) / page - base;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool inside = i >= firstWhole && i < endWhole;
        if (after[i] != inside)
            QFAIL(qPrintable(QStringLiteral("page %1 of the mapping, %2 the buffer, is %3")
                                 .arg(i)
                                 .arg(inside ? "wholly inside" : "not wholly inside")
                                 .arg(after[i] ? "in memory" : "not in memory")));
    }
}

QTEST_APPLESS_MAIN(TestLargePages)
#include "tst_database_largepages.moc"
