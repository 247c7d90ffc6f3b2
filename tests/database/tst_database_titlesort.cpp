// Putting a whole list in title order on all cores: the order a stable sort
// by TitleOrder gives, equal titles in the order they came.
#include <QtTest>

#include <algorithm>
#include <numeric>

#include "database/TitleOrder.h"
#include "database/TitleSort.h"

using namespace zindra;

namespace {

// Titles with many repeats, differing in case and accents too, beginning
// alike for many letters, and with bytes that are not UTF-8.
std::vector<CheatEntry> entries(std::size_t count, std::uint64_t seed)
{
    static const char* const words[] = {"Zelda", "zelda", "Mario", "Pokémon", "Pokemon", "POKEMON", "Città",
                                        "citta", "Doom", "Doom 2", "Doom II", "", " ", "Œuvre", "oeuvre", "Ångström",
                                        "Doom\xff", "Pok\xc3"};
    std::vector<CheatEntry> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        out[i].Title = std::string(words[(seed >> 33) % std::size(words)]);
        if ((seed >> 20) % 3 == 0)
            out[i].Title.append(" ").append(std::to_string((seed >> 40) % 50));
    }
    return out;
}

std::vector<std::size_t> stableOrder(const std::vector<CheatEntry>& list)
{
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return TitleOrder::instance().compare(list[a].Title, list[b].Title) < 0;
    });
    return order;
}

std::vector<CheatEntry> placed(const std::vector<CheatEntry>& list, const std::vector<std::size_t>& order)
{
    std::vector<CheatEntry> out;
    for (const std::size_t i : order)
        out.push_back(list[i]);
    return out;
}

} // namespace

class TestTitleSort : public QObject {
    Q_OBJECT
private slots:
    void shuffled_data();
    void shuffled();
    void inOrderAlready_data();
    void inOrderAlready();
};

// Sizes around the batches the work is cut into, and the rounds of merging.
static void addSizes()
{
    QTest::addColumn<int>("count");
    for (const int count : {0, 1, 2, 8191, 8192, 8193, 16385, 40000})
        QTest::addRow("%d entries", count) << count;
}

void TestTitleSort::shuffled_data()
{
    addSizes();
}

void TestTitleSort::shuffled()
{
    QFETCH(int, count);
    const std::vector<CheatEntry> list = entries(std::size_t(count), 42);
    const std::vector<std::size_t> expected = stableOrder(list);
    const bool sortedAlready = std::is_sorted(expected.begin(), expected.end());
    const std::optional<std::vector<std::size_t>> order = titleOrderOf(list);
    QCOMPARE(order.has_value(), !sortedAlready);
    if (order)
        QVERIFY(*order == expected);
}

void TestTitleSort::inOrderAlready_data()
{
    addSizes();
}

// A list in title order is left as it is; one pair out of order, wherever it
// lies, is found.
void TestTitleSort::inOrderAlready()
{
    QFETCH(int, count);
    std::vector<CheatEntry> list = entries(std::size_t(count), 7);
    list = placed(list, stableOrder(list));
    QVERIFY(!titleOrderOf(list));

    for (const std::size_t at : {std::size_t(0), std::size_t(8191), std::size_t(count) / 2, std::size_t(count) - 2}) {
        if (count < 2 || at + 1 >= std::size_t(count) || list[at].Title == list[at + 1].Title)
            continue;
        std::vector<CheatEntry> swapped = list;
        std::swap(swapped[at], swapped[at + 1]);
        const std::optional<std::vector<std::size_t>> order = titleOrderOf(swapped);
        QVERIFY(order);
        QVERIFY(*order == stableOrder(swapped));
    }
}

QTEST_APPLESS_MAIN(TestTitleSort)
#include "tst_database_titlesort.moc"
