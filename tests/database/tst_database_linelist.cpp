// The compact list of an entry's lines.
#include <QtTest>

#include <algorithm>
#include <ranges>

#include "database/LineList.h"
#include "database/TextLines.h"

using namespace zindra;

// Holds LineList to one promise: however its lines came in, pushed one by one, built from a range
// or a braced list, or shared from a TextLines document, it gives the same lines, the same text()
// and the same answers to == and !=. A slot ending in _data supplies the rows that its namesake
// reads with QFETCH. Lists that own their lines come first, then serve as the measure for lists
// made by TextLines::share(). The last tests change, copy, assign and move lists, and look at the
// lists that must not have changed.
class TestLineList : public QObject {
    Q_OBJECT
private slots:
    void holdsLinesAsGiven_data();
    void holdsLinesAsGiven();
    void emptyLineIsNotNoLine();
    void iteratesBothWays();
    void sharedLinesActAsOwnedOnes_data();
    void sharedLinesActAsOwnedOnes();
    void changingASharedListLeavesTheOthers();
    void copiesOfOwnedListsAreApart();
};

void TestLineList::holdsLinesAsGiven_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList{};
    // One line without characters gives size 1 and text "\n", where the row above gives size 0 and
    // an empty text.
    QTest::newRow("one empty") << QStringList{""};
    QTest::newRow("empty lines around text") << QStringList{"", "Zelda", "", "", "fine"};
    QTest::newRow("spaces and accents") << QStringList{"  ", "Pokémon “Rosso”", " x "};
}

void TestLineList::holdsLinesAsGiven()
{
    QFETCH(QStringList, lines);
    std::vector<std::string> input;
    for (const QString& line : lines)
        input.push_back(line.toStdString());

    LineList list;
    list.reserve(input.size(), 64);
    for (const std::string& line : input)
        list.push_back(line);

    QCOMPARE(list.size(), input.size());
    QCOMPARE(list.empty(), input.empty());
    for (std::size_t i = 0; i < input.size(); ++i)
        QCOMPARE(list[i], std::string_view(input[i]));
    QCOMPARE(list.toVector(), input);
    QCOMPARE(LineList(input.begin(), input.end()), list);

    // Each line brings its own line end, the last one too: {"", "Zelda"} reads "\nZelda\n".
    std::string text;
    for (const std::string& line : input)
        text += line + '\n';
    QCOMPARE(list.text(), std::string_view(text));

    list.clear();
    QVERIFY(list.empty());
    QCOMPARE(list, LineList());
}

// {""} and {} differ: one is a record with an empty title, the other no line at all.
void TestLineList::emptyLineIsNotNoLine()
{
    QVERIFY(LineList{""} != LineList{});
    QVERIFY((LineList{"", ""}) != LineList{""});
    // Both sides hold the characters abc in two lines; only the place of the cut differs, so ==
    // must look at where lines end.
    QVERIFY((LineList{"ab", "c"}) != (LineList{"a", "bc"}));
    QVERIFY((LineList{"a", "b"}) == (LineList{"a", "b"}));
}

void TestLineList::iteratesBothWays()
{
    const LineList list{"uno", "due", "tre", "quattro"};
    const std::vector<std::string_view> reversed(std::make_reverse_iterator(list.end()),
                                                 std::make_reverse_iterator(list.begin()));
    QCOMPARE(reversed, (std::vector<std::string_view>{"quattro", "tre", "due", "uno"}));
    QCOMPARE(std::ranges::find(list, "tre") - list.begin(), 2);
    QCOMPARE(*(list.end() - 1), std::string_view("quattro"));
    QCOMPARE(list.begin()[1], std::string_view("due"));
    QCOMPARE(list.front(), std::string_view("uno"));
    QCOMPARE(list.back(), std::string_view("quattro"));
}

// Lines taken from a read document, without a copy, are the same lines as
// the ones pushed one by one, whatever the document's line ends.
void TestLineList::sharedLinesActAsOwnedOnes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("lines");
    // Lines count from 0: "pre" is 0 and the marker 1, so the run starts at 2 and stops before the
    // second marker.
    QTest::newRow("CR LF, a run in the middle")
        << QByteArray("pre\r\n-!-\r\nZelda\r\nbody 1\r\n\r\n  \r\n-!-\r\nnext") << 2
        << QStringList{"Zelda", "body 1", "", "  "};
    // LF followed by CR is two line ends, not one, so an empty line lies between "d" and "e".
    QTest::newRow("mixed line ends") << QByteArray("a\rb\r\nc\nd\n\re") << 1 << QStringList{"b", "c", "d", ""};
    QTest::newRow("last line without a line end") << QByteArray("x\r\nPok\xc3\xa9mon\r\nlast") << 1
                                                  << QStringList{"Pok\u00e9mon", "last"};
    QTest::newRow("empty last line") << QByteArray("x\r\ntitle\r\n\r\n") << 1 << QStringList{"title", ""};
    QTest::newRow("one line") << QByteArray("only") << 0 << QStringList{"only"};
}

void TestLineList::sharedLinesActAsOwnedOnes()
{
    QFETCH(QByteArray, document);
    QFETCH(int, first);
    QFETCH(QStringList, lines);
    const TextLines text = TextLines::fromText(document.toStdString());
    const LineList shared = text.share(std::size_t(first), std::size_t(lines.size()));

    LineList owned;
    std::string joined;
    for (const QString& line : lines) {
        owned.push_back(line.toStdString());
        joined += line.toStdString() + '\n';
    }
    QCOMPARE(shared.size(), owned.size());
    QCOMPARE(shared.toVector(), owned.toVector());
    QCOMPARE(shared.text(), std::string_view(joined));
    // Compared from both sides, since == must not depend on which operand holds shared lines.
    QVERIFY(shared == owned);
    QVERIFY(owned == shared);
    QCOMPARE(std::string(shared.back()), lines.back().toStdString());
    // One line fewer must already differ; in the row "one line" the right side is an empty list.
    QVERIFY(shared != LineList(owned.begin(), owned.end() - 1));
}

// A change makes a copy: other lists from the same document, and copies of
// the changed one made before, keep their lines.
void TestLineList::changingASharedListLeavesTheOthers()
{
    const TextLines text = TextLines::fromText("-!-\r\nA\r\na1\r\n-!-\r\nB\r\nb1\r\nb2\r\n");
    const LineList a = text.share(1, 2);
    LineList b = text.share(4, 3);
    const LineList bBefore = b;

    b.push_back("b3");
    QCOMPARE(b, (LineList{"B", "b1", "b2", "b3"}));
    QCOMPARE(bBefore, (LineList{"B", "b1", "b2"}));
    QCOMPARE(a, (LineList{"A", "a1"}));
    QCOMPARE(text.line(7), std::string_view());
    QCOMPARE(text.line(6), std::string_view("b2"));

    LineList c = a;
    c.clear();
    QVERIFY(c.empty());
    c.push_back("new");
    QCOMPARE(c, LineList{"new"});
    QCOMPARE(a, (LineList{"A", "a1"}));

    LineList d = a;
    // Reserving on a list that still shares its lines must keep them: "A" and "a1" have to be
    // there when "a2" follows.
    d.reserve(10, 100);
    d.push_back("a2");
    QCOMPARE(d, (LineList{"A", "a1", "a2"}));
    QCOMPARE(d.text(), std::string_view("A\na1\na2\n"));
}

// A list of its own lines is a value too: a copy, made or assigned, changes
// apart from the list it came from; a list moved away from is empty and
// takes lines again.
void TestLineList::copiesOfOwnedListsAreApart()
{
    LineList x{"a", "b"};
    LineList y = x;
    y.push_back("c");
    QCOMPARE(x, (LineList{"a", "b"}));
    QCOMPARE(y, (LineList{"a", "b", "c"}));

    LineList z{"old"};
    z = y;
    z.clear();
    z.push_back("z");
    QCOMPARE(y, (LineList{"a", "b", "c"}));
    QCOMPARE(z, LineList{"z"});

    // Assigning a list to itself must keep its lines; dropping the old ones before copying would
    // leave z empty.
    const LineList& same = z;
    z = same;
    QCOMPARE(z, LineList{"z"});

    LineList moved = std::move(x);
    QCOMPARE(moved, (LineList{"a", "b"}));
    QVERIFY(x.empty()); // its state after the move is what is checked
    QCOMPARE(x.text(), std::string_view());
    // The list moved from takes lines again, and they may not turn up in moved, which has taken
    // over the old ones.
    x.push_back("again");
    QCOMPARE(x, LineList{"again"});
    QCOMPARE(moved, (LineList{"a", "b"}));
}

QTEST_APPLESS_MAIN(TestLineList)
#include "tst_database_linelist.moc"
