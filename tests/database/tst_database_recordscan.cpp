// Dividing a database's lines into records, and the progress the scan reports.
#include <QtTest>

#include <thread>

#include "database/RecordScan.h"

using namespace zindra;

using Entries = QList<QStringList>; // each entry's Lines; its Title is the first

// Checks both results of a scan: which lines end up in which entry, and which line indexes reach
// the callback. Those are the lines searched up to and including the first marker, then the later
// markers that begin a record. The small texts of scan_data pin down the rules, and manyRecords
// repeats them at a size where threads matter. Qt Test pairs a slot with its _data twin by name,
// so the two must be renamed together.
class TestRecordScan : public QObject {
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void manyRecords();
    void isDatabaseMarker_data();
    void isDatabaseMarker();
};

void TestRecordScan::scan_data()
{
    QTest::addColumn<QString>("text"); // lines joined by '\n'
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QList<int>>("progress");

    QTest::newRow("empty file") << "" << Entries{} << QList<int>{};
    QTest::newRow("no marker line") << "a\nb\nc" << Entries{} << QList<int>{0, 1, 2};
    QTest::newRow("preamble ignored but reported")
        << "intro\nmore\n-!-\nZelda\nbody 1\nbody 2"
        << Entries{{"Zelda", "body 1", "body 2"}} << QList<int>{0, 1, 2};
    QTest::newRow("marker with other text") << "== -!- Mario -!- ==\nMario\nx"
                                            << Entries{{"Mario", "x"}} << QList<int>{0};
    QTest::newRow("two records: body lines not reported")
        << "-!-\nA\na1\na2\n-!-\nB\nb1" << Entries{{"A", "a1", "a2"}, {"B", "b1"}} << QList<int>{0, 4};
    QTest::newRow("marker then marker: second is the title")
        << "-!-\n-!- X\nbody\n-!-\nC" << Entries{{"-!- X", "body"}, {"C"}} << QList<int>{0, 3};
    QTest::newRow("three markers in a row")
        << "-!-\n-!-\n-!-\nX" << Entries{{"-!-"}, {"X"}} << QList<int>{0, 2};
    QTest::newRow("title then next marker at once")
        << "-!-\nA\n-!-\nB" << Entries{{"A"}, {"B"}} << QList<int>{0, 2};
    // Marker 3 has no line after it for a title, so it is neither reported nor added to the body
    // of A.
    QTest::newRow("marker on the last line after a record begins nothing")
        << "-!-\nA\na1\n-!-" << Entries{{"A", "a1"}} << QList<int>{0};
    QTest::newRow("marker on the last line as a title")
        << "-!-\nA\n-!-\n-!-" << Entries{{"A"}, {"-!-"}} << QList<int>{0, 2};
    // With no record before it, a marker on the last line does give an entry, whose one line is an
    // empty title.
    QTest::newRow("only marker on the last line")
        << "pre 1\npre 2\n-!-" << Entries{{""}} << QList<int>{0, 1, 2};
    QTest::newRow("single line, a marker") << "-!-" << Entries{{""}} << QList<int>{0};
    QTest::newRow("empty title") << "-!-\n\nbody" << Entries{{"", "body"}} << QList<int>{0};
    QTest::newRow("blank last line belongs to the body")
        << "-!-\nA\nx\n\n" << Entries{{"A", "x", ""}} << QList<int>{0};
    QTest::newRow("final line end adds no line") << "-!-\nA\nx\n" << Entries{{"A", "x"}} << QList<int>{0};
    QTest::newRow("blank and space lines kept in the body")
        << "-!-\nA\n\n  \n\nx" << Entries{{"A", "", "  ", "", "x"}} << QList<int>{0};
    QTest::newRow("same title twice") << "-!-\nA\n1\n-!-\nA\n2" << Entries{{"A", "1"}, {"A", "2"}}
                                      << QList<int>{0, 3};
    QTest::newRow("near-markers are body lines")
        << "-!-\nA\n-! -\n!-!\n--!\n-!_-" << Entries{{"A", "-! -", "!-!", "--!", "-!_-"}} << QList<int>{0};
}

void TestRecordScan::scan()
{
    QFETCH(QString, text);
    QFETCH(Entries, entries);
    QFETCH(QList<int>, progress);

    QList<int> reported;
    // The TextLines is a temporary gone after this statement, so the checks below also need
    // entries whose lines stay readable without it.
    const std::vector<CheatEntry> got
        = scanRecords(TextLines::fromText(text.toStdString()), [&](std::size_t k) { reported << int(k); });

    Entries actual;
    for (const CheatEntry& entry : got) {
        QStringList lines;
        for (std::string_view line : entry.Lines)
            lines << QString::fromUtf8(line.data(), qsizetype(line.size()));
        actual << lines;
        QVERIFY(!entry.Lines.empty());
        QCOMPARE(entry.Title, std::string(entry.Lines.front()));
    }
    QCOMPARE(actual, entries);
    QCOMPARE(reported, progress);

    // No callback: the same entries.
    QCOMPARE(scanRecords(TextLines::fromText(text.toStdString())), got);
}

// Enough records for the entries to be made in several batches, on several
// threads: each entry is the one its place in the file gives, in file order,
// and the progress is reported in order on the calling thread.
void TestRecordScan::manyRecords()
{
    std::string text = "preamble\n";
    const int count = 40000;
    for (int i = 0; i < count; ++i) {
        text += "-!-\nGame " + std::to_string(i) + "\n";
        // Record i gets i % 4 body lines, so a record takes 2 to 5 lines with its marker and
        // title, and no fixed stride would find the next one.
        for (int line = 0; line < i % 4; ++line)
            text += "cheat " + std::to_string(i) + "." + std::to_string(line) + "\n";
    }
    text += "-!-\n-!- title with a marker\nlast";
    const TextLines lines = TextLines::fromText(text);

    std::vector<std::size_t> reported;
    const std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
    const std::vector<CheatEntry> entries = scanRecords(lines, [&](std::size_t k) {
        reported.push_back(k);
        // Or-ing keeps a single stray call visible to the end. A QVERIFY in here would only leave
        // the lambda, not the test.
        otherThread |= std::this_thread::get_id() != caller;
    });
    QVERIFY(!otherThread);
    QCOMPARE(entries.size(), std::size_t(count + 1));
    std::size_t k = 1; // the line of the next marker
    std::vector<std::size_t> expectedProgress{0, 1};
    for (int i = 0; i < count; ++i) {
        const CheatEntry& entry = entries[std::size_t(i)];
        QCOMPARE(entry.Title, "Game " + std::to_string(i));
        QCOMPARE(entry.Lines.size(), std::size_t(1 + i % 4));
        // Record 7 has 7 % 4 = 3 body lines and ends with "cheat 7.2"; without a body the last
        // line is the title. The view points into a temporary string that lives until the
        // comparison is done.
        QCOMPARE(entry.Lines.back(), std::string_view(i % 4 ? "cheat " + std::to_string(i) + "." + std::to_string(i % 4 - 1) : entry.Title));
        // Marker, title and body lead to the next marker: from 1 to 3, 6, 10 and 15 over the first
        // four records. The last step lands on the marker of the closing record, which is reported
        // too.
        k += 2 + std::size_t(i % 4);
        expectedProgress.push_back(k);
    }
    QCOMPARE(entries.back().Title, "-!- title with a marker");
    QCOMPARE(entries.back().Lines.toVector(), (std::vector<std::string>{"-!- title with a marker", "last"}));
    QCOMPARE(reported, expectedProgress);
}

void TestRecordScan::isDatabaseMarker_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("marker");
    QTest::newRow("bare") << "-!-" << true;
    QTest::newRow("with a game's name") << "-!-Doom" << true;
    QTest::newRow("in the middle") << "Doom -!- II" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("broken") << "-! -" << false;
    QTest::newRow("too short") << "-!" << false;
}

void TestRecordScan::isDatabaseMarker()
{
    QFETCH(QString, line);
    QFETCH(bool, marker);
    // Qualified because the slot of the same name hides the function inside the class.
    QCOMPARE(zindra::isDatabaseMarker(line.toStdString()), marker);
}

QTEST_APPLESS_MAIN(TestRecordScan)
#include "tst_database_recordscan.moc"
