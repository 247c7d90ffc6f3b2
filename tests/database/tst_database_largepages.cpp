// Large pages behind big buffers and the heap's room for a build.
#include <QtTest>

#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "database/LargePages.h"

using namespace zindra;

namespace {

bool largePagesOff()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return !setting.open(QIODevice::ReadOnly) || setting.readAll().contains("[never]");
}

// The "THPeligible" line of the mapping that holds address, or -1.
int largePageEligible(const void* address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.left(space).endsWith(':')) { // a mapping: "begin-end perms ..."
            bool ok1 = false, ok2 = false;
            const quintptr begin = line.left(dash).toULongLong(&ok1, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            inside = ok1 && ok2 && begin <= at && at < end;
        } else if (inside && line.startsWith("THPeligible:")) {
            return line.mid(12).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace

class TestLargePages : public QObject {
    Q_OBJECT
private slots:
    void bigBufferGetsLargePages();
    void heapKeepsItsRoom();
};

// Advice on a buffer covers the whole large pages inside it, however the
// buffer is aligned.
void TestLargePages::bigBufferGetsLargePages()
{
    if (largePagesOff())
        QSKIP("large pages are switched off on this system");
    for (const std::size_t offset : {0, 1, 4096, 12345}) {
        auto buffer = std::make_unique<char[]>((std::size_t(16) << 20) + offset);
        const char* data = buffer.get() + offset;
        const char* middle = data + (std::size_t(8) << 20);
        if (largePageEligible(middle) < 0)
            QSKIP("the system does not tell which mappings may use large pages");
        adviseLargePages(data, std::size_t(16) << 20);
        QCOMPARE(largePageEligible(middle), 1);
    }
}

// After reserveHeapChangingMallocSettings the heap has the room at its top, and freeing many small
// blocks leaves it there instead of giving it back to the system.
void TestLargePages::heapKeepsItsRoom()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer has its own heap");
#endif
    constexpr std::size_t room = std::size_t(96) << 20;
    reserveHeapChangingMallocSettings(room);
    QVERIFY(mallinfo2().keepcost >= room);

    // About half the room in small blocks, then freed: the heap's free space
    // (its top and its lists of free blocks) holds the whole room again.
    std::vector<std::unique_ptr<std::string>> blocks;
    for (int i = 0; i < 100000; ++i)
        blocks.push_back(std::make_unique<std::string>(400, 'x'));
    QVERIFY(mallinfo2().keepcost < room);
    blocks.clear();
    blocks.shrink_to_fit();
    QVERIFY(mallinfo2().fordblks >= room);
}

QTEST_APPLESS_MAIN(TestLargePages)
#include "tst_database_largepages.moc"
