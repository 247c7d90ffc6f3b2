// Dividing a document's text into numbered lines.
#include <QtTest>

#include "database/TextLines.h"

using namespace zindra;

// Checks the split of a text into lines, the search for lines that hold a needle, and the stored
// line starts. Rows written by hand fix what CR, LF and CR LF mean; a sweep over offsets then
// compares the split with referenceSplit, which applies the same rules one character at a time.
// The needle search is compared with a search through line(), so it leans on a correct split.
// LineStarts is fed plain numbers, which takes it past 4 GiB without the memory for such a text.
class TestTextLines : public QObject {
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void linePastTheLastIsEmpty();
    void longLineKeptWhole();
    void lineEndsAtEveryOffset();
    void linesContaining_data();
    void linesContaining();
    void lineStartsKeepEveryOffset_data();
    void lineStartsKeepEveryOffset();
};

void TestTextLines::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");
    // A line end closes a line, and what follows the last one counts only if it holds something:
    // no text gives no line, but a lone CR LF gives one empty line.
    QTest::newRow("empty text has no lines") << QByteArray() << QStringList();
    QTest::newRow("one line, no line end") << QByteArray("abc") << QStringList{"abc"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc") << QStringList{"a", "b", "c"};
    QTest::newRow("final CR LF adds no line") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("blank last line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // Only CR then LF pair up. Here LF closes "a", CR closes an empty line, and "b" is left over.
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR has another CR after it, so it closes "a" alone; the second pairs with the LF
    // and closes an empty line.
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
    for (std::size_t k = 0; k < got.count(); ++k)
        actual << QString::fromStdString(std::string(got.line(k)));
    QCOMPARE(actual, lines);
}

// An index at or past count() gives an empty view, just as a blank line does, so only count()
// tells the two apart.
void TestTextLines::linePastTheLastIsEmpty()
{
    const TextLines lines = TextLines::fromText("first\r\nlast\r\n");
    QCOMPARE(lines.count(), std::size_t(2));
    QCOMPARE(lines.line(1), std::string_view("last"));
    QVERIFY(lines.line(2).empty());
    QVERIFY(lines.line(1000).empty());
    QVERIFY(TextLines().line(0).empty());
    QCOMPARE(TextLines().count(), std::size_t(0));
}

// A line is never cut, however long: a cut line would lose its end at the next save.
void TestTextLines::longLineKeptWhole()
{
    // Counting numbers make each stretch differ, so a lost or repeated piece shows. The loop stops
    // at exactly 10000 bytes, after "2221 ".
    std::string longLine;
    for (int i = 0; longLine.size() < 10000; ++i)
        longLine += std::to_string(i) + ' ';
    const TextLines lines = TextLines::fromText("short\r\n" + longLine + "\r\nafter");
    QCOMPARE(lines.count(), std::size_t(3));
    QCOMPARE(lines.line(1), std::string_view(longLine));
    QCOMPARE(lines.line(2), std::string_view("after"));
}

// The lines the rules give, one character at a time: the reference for the
// split, which looks at many bytes at once.
static QStringList referenceSplit(const std::string& text)
{
    QStringList lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // The bound check lets a CR that is the text's last byte close its line alone;
            // skipping the LF keeps CR LF from giving an extra empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines << QString::fromStdString(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // "a\r\n" leaves nothing here and stays one line; "a\r\nb" leaves "b", which becomes the
    // second.
    if (!line.empty())
        lines << QString::fromStdString(line);
    return lines;
}

// Line ends of every kind, at every offset of a block of bytes examined
// together, a CR LF split across two blocks included.
void TestTextLines::lineEndsAtEveryOffset()
{
    for (const std::string end : {"\r\n", "\n", "\r", "\n\r", "\r\r\n"}) {
        // With at = 15 a CR LF has its CR at offset 15 and its LF at 16, on either side of a
        // 16-byte edge; at = 31 does the same for 32 bytes.
        for (std::size_t at = 0; at < 40; ++at) {
            for (const bool endsText : {false, true}) {
                std::string text(at, 'x');
                text += end;
                // Either the text stops right after the line end, which must add no line, or more
                // lines follow, the last of them without an end.
                text += endsText ? "" : "after the end\r\nlast";
                const TextLines got = TextLines::fromText(text);
                QStringList actual;
                for (std::size_t k = 0; k < got.count(); ++k)
                    actual << QString::fromStdString(std::string(got.line(k)));
                QCOMPARE(actual, referenceSplit(text));
            }
        }
    }
}

void TestTextLines::linesContaining_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("none") << QByteArray("a\r\n-!\r\n!-\r\n- ! -") << QList<int>{};
    QTest::newRow("each line once, twice on a line or overlapping")
        << QByteArray("-!-\r\nx -!- y -!-\r\n-!-!-\r\nplain\r\n-!-") << QList<int>{0, 1, 2, 4};
    QTest::newRow("not across a line end") << QByteArray("-!\r\n-\r\n-\n!-\r-!-") << QList<int>{4};
    QTest::newRow("whole text is the needle") << QByteArray("-!-") << QList<int>{0};
    // The needle takes bytes 84 to 86 of an 87-byte text, past the last multiple of 16, so a
    // search that left out the tail would miss it.
    QTest::newRow("at the very end, after a long line")
        << QByteArray(std::string(45, 'a').append("\r\n").append(std::string(37, 'b')).append("-!-").c_str())
        << QList<int>{1};
    QTest::newRow("empty text") << QByteArray() << QList<int>{};
}

void TestTextLines::linesContaining()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, lines);
    const std::vector<std::size_t> found = TextLines::fromText(text.toStdString()).linesContaining("-!-");
    QCOMPARE(QList<int>(found.begin(), found.end()), lines);

    // At every offset of a block, in a long text, against a line-by-line search.
    for (std::size_t at = 0; at < 40; ++at) {
        std::string text(at, '-');
        text += "-!-\r\n";
        text.append(at % 7, '!').append("x-!-\n--!!--\r").append(at, 'y').append("-!-");
        const TextLines got = TextLines::fromText(text);
        QList<int> expected;
        for (std::size_t k = 0; k < got.count(); ++k)
            if (got.line(k).find("-!-") != std::string_view::npos)
                expected << int(k);
        const std::vector<std::size_t> actual = got.linesContaining("-!-");
        QCOMPARE(QList<int>(actual.begin(), actual.end()), expected);
    }
}

void TestTextLines::lineStartsKeepEveryOffset_data()
{
    // The starts, ascending, are offsets into a text; no text is made.
    QTest::addColumn<QList<quint64>>("starts");
    // The cast comes first because shifting a 32-bit int by 32 is undefined.
    const quint64 four = quint64(1) << 32;
    QTest::newRow("small text") << QList<quint64>{0, 1, 50, 99};
    // four - 1 is the largest start that fits in 32 bits; the next row adds four, the first that
    // does not.
    QTest::newRow("4 GiB text, its last byte") << QList<quint64>{0, four / 2, four - 2, four - 1};
    QTest::newRow("past 4 GiB") << QList<quint64>{0, 7, four - 1, four};
    // Cut to 32 bits, four + 3 would read back as 3 and 3 * four as 0, which also breaks the
    // ascending order the search needs. A first start of 1 lets the search below be asked for an
    // offset before every start.
    QTest::newRow("far past 4 GiB") << QList<quint64>{1, four + 3, 3 * four, 5 * four - 1};
}

// Every start reads back as it was given, whether pushed one after another or
// set in place, and a search finds the first line after any offset.
void TestTextLines::lineStartsKeepEveryOffset()
{
    QFETCH(QList<quint64>, starts);
    LineStarts pushed;
    pushed.reserve(std::size_t(starts.size()));
    for (const quint64 start : starts)
        pushed.push_back(std::size_t(start));
    LineStarts set;
    // Filled from the last index down, so the largest start is stored first, whereas push_back
    // meets it after the small ones.
    set.resizeForSetting(std::size_t(starts.size()));
    for (qsizetype k = starts.size() - 1; k >= 0; --k)
        set.set(std::size_t(k), std::size_t(starts[k]));

    for (const LineStarts* kept : {&pushed, &set}) {
        QCOMPARE(kept->size(), std::size_t(starts.size()));
        for (qsizetype k = 0; k < starts.size(); ++k)
            QCOMPARE(quint64((*kept)[std::size_t(k)]), starts[k]);
        for (qsizetype k = 0; k < starts.size(); ++k) {
            const auto offset = std::size_t(starts[k]);
            // The result is the index of the first start greater than the offset, or the range's
            // end if there is none. With 0, 1, 50, 99, offset 50 gives 3 and offset 49 gives 2.
            QCOMPARE(kept->firstAfter(0, kept->size(), offset), std::size_t(k + 1));
            // Offset 0 has no predecessor: the unsigned subtraction would wrap to the largest
            // value.
            if (offset > 0)
                QCOMPARE(kept->firstAfter(0, kept->size(), offset - 1), std::size_t(k));
        }
        // Limited to a range, the search ends at the range's end.
        QCOMPARE(kept->firstAfter(0, 2, std::size_t(starts.last())), std::size_t(2));
        // The lower bound holds too: in the row that starts at 1, index 0 already lies after
        // offset 0, but it is outside the range.
        QCOMPARE(kept->firstAfter(1, kept->size(), 0), std::size_t(1));
    }
}

QTEST_APPLESS_MAIN(TestTextLines)
#include "tst_database_textlines.moc"
