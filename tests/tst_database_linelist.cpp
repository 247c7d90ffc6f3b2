// The compact list of an entry's lines.
#include <QtTest>

#include <algorithm>
#include <ranges>

#include "database/LineList.h"

using namespace zindra;

class TestLineList : public QObject {
    Q_OBJECT
private slots:
    void holdsLinesAsGiven_data();
    void holdsLinesAsGiven();
    void emptyLineIsNotNoLine();
    void iteratesBothWays();
};

void TestLineList::holdsLinesAsGiven_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one empty") << QStringList{""};
    // Empty lines at the start and two in a row show that no line is dropped or joined to its
    // neighbour.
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
    // In the "none" row nothing follows this call, so reserving room must not count as adding a
    // line.
    list.reserve(input.size(), 64);
    for (const std::string& line : input)
        list.push_back(line);

    QCOMPARE(list.size(), input.size());
    QCOMPARE(list.empty(), input.empty());
    for (std::size_t i = 0; i < input.size(); ++i)
        QCOMPARE(list[i], std::string_view(input[i]));
    QCOMPARE(list.toVector(), input);
    // Building from a range must equal the list filled line by line, whatever room was reserved.
    QCOMPARE(LineList(input.begin(), input.end()), list);

    // Each line is followed by a line end, the last one too: no lines give "", one empty line
    // gives "\n", and {"", "Zelda"} would give "\nZelda\n".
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
    // Both lists hold the characters abc in two lines, so equality must also look at where each
    // line ends.
    QVERIFY((LineList{"ab", "c"}) != (LineList{"a", "bc"}));
    QVERIFY((LineList{"a", "b"}) == (LineList{"a", "b"}));
}

void TestLineList::iteratesBothWays()
{
    const LineList list{"uno", "due", "tre", "quattro"};
    // A reverse iterator steps back before it reads, so the end iterator is decremented and never
    // read itself.
    const std::vector<std::string_view> reversed(std::make_reverse_iterator(list.end()),
                                                 std::make_reverse_iterator(list.begin()));
    QCOMPARE(reversed, (std::vector<std::string_view>{"quattro", "tre", "due", "uno"}));
    // Iterators can be subtracted to get an index: "tre" is two steps from the beginning.
    QCOMPARE(std::ranges::find(list, "tre") - list.begin(), 2);
    QCOMPARE(*(list.end() - 1), std::string_view("quattro"));
    QCOMPARE(list.begin()[1], std::string_view("due"));
    QCOMPARE(list.front(), std::string_view("uno"));
    QCOMPARE(list.back(), std::string_view("quattro"));
}

QTEST_APPLESS_MAIN(TestLineList)
#include "tst_database_linelist.moc"
