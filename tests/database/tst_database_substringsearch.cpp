// Finding a needle in a text 16 places at a time, where the caller may skip
// ahead after each hit: checked against a plain search at every alignment.
#include <QTest>

#include <string>
#include <vector>

#include "database/SubstringSearch.h"

namespace {

// What forEachMatch must report: the plain search, resuming where asked.
std::vector<std::size_t> expectedHits(const std::string& text, const std::string& needle, std::size_t skip)
{
    std::vector<std::size_t> hits;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + skip))
        hits.push_back(at);
    return hits;
}

} // namespace

class TestSubstringSearch : public QObject {
    Q_OBJECT
private slots:
    void everyHitWithSkips_data();
    void everyHitWithSkips();
    void edges();
};

void TestSubstringSearch::everyHitWithSkips_data()
{
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("one character") << QByteArray("a") << QByteArray("xaxxaaxx");
    QTest::newRow("overlapping hits") << QByteArray("aa") << QByteArray("aaaxaaaa");
    QTest::newRow("first and last right, middle wrong") << QByteArray("abcd") << QByteArray("abxdabcdaabcd");
    QTest::newRow("longer than a block") << QByteArray("0123456789abcdefgh") << QByteArray("0123456789abcdefgh-0123");
    QTest::newRow("bytes past ASCII") << QByteArray("\xc3\xa8") << QByteArray("perch\xc3\xa8 \xc3\xa8");
}

void TestSubstringSearch::everyHitWithSkips()
{
    QFETCH(QByteArray, needle);
    QFETCH(QByteArray, pattern);
    // The pattern at every offset of a 16-byte block, repeated across blocks,
    // and every skip from "the next place" to "past a whole block".
    for (std::size_t offset = 0; offset < 17; ++offset) {
        std::string text(offset, '-');
        for (int i = 0; i < 6; ++i)
            text += pattern.toStdString() + std::string(std::size_t(i), '.');
        for (const std::size_t skip : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(16), std::size_t(23)}) {
            std::vector<std::size_t> got;
            zindra::forEachMatch(text, needle.toStdString(), [&](std::size_t at) {
                got.push_back(at);
                return at + skip;
            });
            QCOMPARE(got, expectedHits(text, needle.toStdString(), skip));
        }
    }
}

void TestSubstringSearch::edges()
{
    int calls = 0;
    const auto count = [&](std::size_t at) {
        ++calls;
        return at + 1;
    };
    zindra::forEachMatch("abc", "", count);
    zindra::forEachMatch("ab", "abc", count);
    zindra::forEachMatch("", "a", count);
    QCOMPARE(calls, 0);

    // Returning the text's size stops at once, also in the middle of a block.
    const std::string text(64, 'a');
    zindra::forEachMatch(text, "a", [&](std::size_t) {
        ++calls;
        return text.size();
    });
    QCOMPARE(calls, 1);

    QVERIFY(zindra::containsSubstring("Zelda", ""));
    QVERIFY(zindra::containsSubstring(std::string(40, 'x') + "needle", "needle"));
    QVERIFY(!zindra::containsSubstring(std::string(40, 'x') + "needl", "needle"));
}

QTEST_APPLESS_MAIN(TestSubstringSearch)
#include "tst_database_substringsearch.moc"
