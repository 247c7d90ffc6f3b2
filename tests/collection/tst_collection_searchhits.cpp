// Where the words of a query are highlighted in the shown entry: whole
// characters in the pane's positions, in reading order, overlaps joined.
#include <QTest>

#include "collection/SearchHits.h"
#include "support/LineLists.h"

using zindra::search::SearchQuery;
using zindra::search::TextHit;

// Runs findHits on short lists of lines and compares the whole result, so the number, order and
// joining of hits are checked together. hits_data supplies the rows that hits fetches by column
// name; limit covers the cap on query words and the cap on hits. A TextHit is written as line,
// position and length, line and position counted from zero.
Q_DECLARE_METATYPE(std::vector<TextHit>)

class TestSearchHits : public QObject {
    Q_OBJECT
private slots:
    void hits_data();
    void hits();
    void limit();
};

void TestSearchHits::hits_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::vector<TextHit>>("hits");

    QTest::newRow("each occurrence, line by line")
        << QStringList{"Vite infinite", "", "Altre vite, vite"} << "vite"
        << std::vector<TextHit>{{0, 0, 4}, {2, 6, 4}, {2, 12, 4}};
    QTest::newRow("two words in reading order")
        << QStringList{"Premi START per le vite"} << "vite premi"
        << std::vector<TextHit>{{0, 0, 5}, {0, 19, 4}};
    QTest::newRow("accented letters are one position each")
        << QStringList{"Città di Perché"} << "perche citta" << std::vector<TextHit>{{0, 0, 5}, {0, 9, 6}};
    // The fold has two letters for ß, but a hit is measured in the shown text: position 4, one
    // character.
    QTest::newRow("ss covers the sharp s") << QStringList{"Straße"} << "ss" << std::vector<TextHit>{{0, 4, 1}};
    QTest::newRow("half of a sharp s covers all of it")
        << QStringList{"Straße"} << "s" << std::vector<TextHit>{{0, 0, 1}, {0, 4, 1}};
    // Six letters of query cover five shown characters, since Œ folds to two.
    QTest::newRow("ligature") << QStringList{"Œuvre"} << "oeuvre" << std::vector<TextHit>{{0, 0, 5}};
    QTest::newRow("a mark written apart goes with its letter")
        << QStringList{"e\u0301lite"} << "e" << std::vector<TextHit>{{0, 0, 2}, {0, 5, 1}};
    // The emoji takes positions 0 and 1 and the space 2, so Zelda starts at 3.
    QTest::newRow("after a character of two code units")
        << QStringList{"🎮 Zelda"} << "zelda" << std::vector<TextHit>{{0, 3, 5}};
    // abc covers 0 to 2 and bcd 1 to 3, joined as 0 to 3; the space at 4 keeps the second abc
    // apart.
    QTest::newRow("overlapping words make one hit")
        << QStringList{"abcd abc"} << "abc bcd" << std::vector<TextHit>{{0, 0, 4}, {0, 5, 3}};
    QTest::newRow("repeats overlapping") << QStringList{"aaaa"} << "aa" << std::vector<TextHit>{{0, 0, 4}};
    QTest::newRow("nothing") << QStringList{"Zelda"} << "mario" << std::vector<TextHit>{};
    QTest::newRow("no query") << QStringList{"Zelda"} << "  " << std::vector<TextHit>{};
}

void TestSearchHits::hits()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, query);
    QFETCH(std::vector<TextHit>, hits);
    QCOMPARE(zindra::search::findHits(SearchQuery(query), linesOf(lines)), hits);
}

void TestSearchHits::limit()
{
    // A pasted query of many words: its 64 longest, "zelda" and "10" to "72".
    QStringList many{"zelda"};
    for (int i = 0; i < 100; ++i)
        many << QString::number(i);
    // 77 lies past the last number kept and the single digits lose to longer words, so neither 77
    // nor the lone 7 is marked.
    QCOMPARE(zindra::search::findHits(SearchQuery(many.join(' ')), linesOf({"Zelda 17 77 7"})),
             (std::vector<TextHit>{{0, 0, 5}, {0, 6, 2}}));

    const zindra::LineList lines = linesOf({"a a a", "a a"});
    // The limit counts hits over all lines in reading order: three from the first line leave room
    // for one of the second line's two.
    QCOMPARE(zindra::search::findHits(SearchQuery(QString("a")), lines, 4),
             (std::vector<TextHit>{{0, 0, 1}, {0, 2, 1}, {0, 4, 1}, {1, 0, 1}}));
    QCOMPARE(zindra::search::findHits(SearchQuery(QString("a")), lines).size(), std::size_t(5));
}

QTEST_APPLESS_MAIN(TestSearchHits)
#include "tst_collection_searchhits.moc"
