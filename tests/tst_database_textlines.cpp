// Dividing a document's text into numbered lines.
#include <QtTest>

#include "database/TextLines.h"

using namespace zindra;

class TestTextLines : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void linePastTheLastIsEmpty();
    void longLineKeptWhole();
};

void TestTextLines::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    // No text means no line at all, while a lone line end below gives one empty line.
    QTest::newRow("empty text has no lines") << QByteArray() << QStringList();
    QTest::newRow("one line, no line end") << QByteArray("abc") << QStringList{"abc"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc") << QStringList{"a", "b", "c"};
    // A line end closes the line before it and does not open another, so two line ends here give
    // two lines and not three.
    QTest::newRow("final CR LF adds no line") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    // The first CR LF closes "a", the second closes an empty line.
    QTest::newRow("blank last line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // Only CR followed by LF counts as a pair. Here LF closes "a", CR closes an empty line, and
    // "b" is the rest.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR closes "a" on its own; the second pairs with the LF and closes an empty line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n\ne") << QStringList{"a", "b", "c", "d", "", "e"};
    QTest::newRow("blank lines in a row") << QByteArray("\r\n\r\n\r\nx") << QStringList{"", "", "", "x"};
    QTest::newRow("spaces never trimmed") << QByteArray("  \r\n a \r\n\t") << QStringList{"  ", " a ", "\t"};
    QTest::newRow("CR only, many lines") << QByteArray("1\r2\r3\r\r5") << QStringList{"1", "2", "3", "", "5"};
}

void TestTextLines::split()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    const TextLines got = TextLines::fromText(text.toStdString());
    QStringList actual;
    // Bounded by count(), so a wrong count shows up as a missing or an extra line in the
    // comparison.
    for (std::size_t k = 0; k < got.count(); ++k)
        actual << QString::fromStdString(std::string(got.line(k)));
    QCOMPARE(actual, lines);
}

void TestTextLines::linePastTheLastIsEmpty()
{
    const TextLines lines = TextLines::fromText("first\r\nlast\r\n");
    QCOMPARE(lines.count(), std::size_t(2));
    QCOMPARE(lines.line(1), std::string_view("last"));
    // Index 2 is the first one past the two lines. Callers may ask beyond the end, even of an
    // object without text, and get an empty line.
    QVERIFY(lines.line(2).empty());
    QVERIFY(lines.line(1000).empty());
    QVERIFY(TextLines().line(0).empty());
    QCOMPARE(TextLines().count(), std::size_t(0));
}

// A line is never cut, however long: a cut line would lose its end at the next save.
void TestTextLines::longLineKeptWhole()
{
    std::string longLine;
    // Counting upwards makes every stretch different, so a lost or repeated piece would show. The
    // loop stops after 2221, at exactly 10000 characters, and the line ends in a space that must
    // be kept as well.
    for (int i = 0; longLine.size() < 10000; ++i)
        longLine += std::to_string(i) + ' ';
    const TextLines lines = TextLines::fromText("short\r\n" + longLine + "\r\nafter");
    QCOMPARE(lines.count(), std::size_t(3));
    QCOMPARE(lines.line(1), std::string_view(longLine));
    QCOMPARE(lines.line(2), std::string_view("after"));
}

QTEST_APPLESS_MAIN(TestTextLines)
#include "tst_database_textlines.moc"
