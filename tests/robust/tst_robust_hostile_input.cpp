// Hostile files and pane text: each reads (or merges) to what its bytes say,
// or fails with its clear message; never a crash, a hang or a runaway use of
// memory. Each case runs isolated in a child process of its own.
#include <QtTest>

#include <functional>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/Errors.h"
#include "database/Merge.h"
#include "database/RecordScan.h"
#include "collection/PaneLoad.h"
#include "support/Entries.h"
#include "support/Isolated.h"

using namespace zindra;
using namespace std::string_literals;

namespace {

// The 100 MB cases are cut to 16 MB under the sanitizers, whose bookkeeping
// makes every byte cost several.
constexpr std::size_t kBig = kSanitized ? std::size_t(16) << 20 : std::size_t(100) << 20;
// Decimal million, so counts in the rows read directly; kBig by contrast is in binary megabytes,
// 104,857,600 bytes when not sanitized.
constexpr std::size_t kMillion = 1000000;

// A failing line may be 100 MB long, so above 40 bytes the message gives just the size. The length
// is passed to fromUtf8 explicitly, which keeps NUL bytes from ending the text early.
QString show(std::string_view text)
{
    if (text.size() > 40)
        return QString("%1 bytes").arg(text.size());
    return "\"" + QString::fromUtf8(text.data(), qsizetype(text.size())).toHtmlEscaped() + "\"";
}

// Compares in place, so checking a 100 MB line needs no second string of that size to compare
// with.
bool isRepeat(std::string_view text, std::string_view unit, std::size_t times)
{
    // With the total size settled first, the loop steps land exactly on unit boundaries: "é" three
    // times is 6 bytes, compared at 0, 2 and 4. An empty unit passes here just for an empty text,
    // for which the loop does not run, so a step of zero cannot hang it.
    if (text.size() != unit.size() * times)
        return false;
    for (std::size_t at = 0; at < text.size(); at += unit.size()) {
        if (text.compare(at, unit.size(), unit) != 0)
            return false;
    }
    return true;
}

std::string repeat(std::string_view unit, std::size_t times)
{
    std::string out;
    // One allocation for the whole result: "-!-\r\n" a million times is 5,000,000 bytes.
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// The contents of a hostile file, made quickly: a prefix and then `fill`
// bytes of one value. A fill of NUL bytes is left as a hole in a sparse file,
// which costs no writing.
struct Content {
    // The file is the prefix, then the fill, then the suffix, in that order; any of them may be
    // empty.
    std::string prefix;
    std::size_t fill = 0;
    char fillByte = '\0';
    std::string suffix;
};

Content bytes(std::string text)
{
    return {std::move(text), 0, '\0', {}};
}

Content filled(std::string prefix, std::size_t fill, char fillByte = '\0', std::string suffix = {})
{
    return {std::move(prefix), fill, fillByte, std::move(suffix)};
}

// The checks inside return from this function alone, not from the test that called it, so the
// caller has to ask currentTestFailed() before it uses the file.
void makeFile(const QString& path, const Content& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content.prefix.data(), qint64(content.prefix.size())), qint64(content.prefix.size()));
    if (content.fillByte == '\0') {
        QVERIFY(file.resize(file.size() + qint64(content.fill)));
        // Growing the file does not move the write position. Without the seek the suffix would
        // land at the start of the fill instead of after it.
        QVERIFY(file.seek(file.size()));
    } else {
        // The fill is written from one 1 MiB block used again and again, so the test process does
        // not hold 100 MB itself.
        const std::string chunk(std::size_t(1) << 20, content.fillByte);
        for (std::size_t left = content.fill; left > 0;) {
            // The last block may be short: a fill of 1,000,000 bytes is less than the block's
            // 1,048,576 and goes out in a single short write.
            const std::size_t n = std::min(left, chunk.size());
            QCOMPARE(file.write(chunk.data(), qint64(n)), qint64(n));
            left -= n;
        }
    }
    QCOMPARE(file.write(content.suffix.data(), qint64(content.suffix.size())), qint64(content.suffix.size()));
}

// What reading a file must give: its lines, checked one by one, and how many
// entries they hold.
struct LineCheck {
    std::size_t count;
    // Takes the line's index and its text, and returns an empty string when the line is right or
    // else the problem in words. A function rather than a list, so a row can expect a million
    // lines or a 100 MB line without storing them.
    std::function<QString(std::size_t, std::string_view)> line;
};

LineCheck exactly(const std::vector<std::string>& lines)
{
    // The lines are captured by copy, because the check is kept in the test table long after the
    // caller's list is gone.
    return {lines.size(), [lines](std::size_t k, std::string_view line) {
                return line == lines[k] ? QString() : QString("line %1 is %2, not %3").arg(k).arg(show(line), show(lines[k]));
            }};
}

struct Expected {
    LineCheck lines;
    std::size_t entries = 0;
    // Whether saving the entries must give back the file's own bytes.
    bool savedAsRead = false;
};

// The count is compared before any line, which is what lets the check made by exactly() index its
// own list with k without a range test.
QString checkLines(const TextLines& lines, const LineCheck& expected)
{
    if (lines.count() != expected.count)
        return QString("%1 lines, not %2").arg(lines.count()).arg(expected.count);
    for (std::size_t k = 0; k < lines.count(); ++k) {
        if (QString problem = expected.line(k, lines.line(k)); !problem.isEmpty())
            return problem;
    }
    return {};
}

// The file as a database: its lines and entries; the entries saved and read
// again are the same; as the update window opens it, its paragraphs are the
// same lines.
QString readsAsExpected(const QString& path, const Expected& expected, const QByteArray& fileBytes)
{
    // Declared outside the block so that the entries outlive the TextLines, which is released
    // before the same file is loaded a second time for the pane. The entries must therefore stay
    // valid without it.
    std::vector<CheatEntry> entries;
    {
        const TextLines lines = readCheatFile(path);
        if (QString problem = checkLines(lines, expected.lines); !problem.isEmpty())
            return "read: " + problem;
        entries = scanRecords(lines);
    }
    if (entries.size() != expected.entries)
        return QString("%1 entries, not %2").arg(entries.size()).arg(expected.entries);

    {
        // As "Apri" puts the file into the lower pane and "Unisci" reads it.
        const std::string text = zindra::loadPane({{path, {}}}).text.text();
        // Kept in a named string because the paragraphs are views, and a temporary would be gone
        // before they are compared.
        const std::vector<std::string_view> paragraphs = paneLines(text);
        if (paragraphs.size() != expected.lines.count)
            return QString("opened for merging: %1 paragraphs, not %2").arg(paragraphs.size()).arg(expected.lines.count);
        for (std::size_t k = 0; k < paragraphs.size(); ++k) {
            if (QString problem = expected.lines.line(k, paragraphs[k]); !problem.isEmpty())
                return "opened for merging: " + problem;
        }
    }

    // Saved under another name in the same temporary folder, so the hostile file itself stays as
    // it was made.
    const QString saved = path + ".saved";
    writeCheatFile(saved, pointers(entries));
    // Other rows pass an empty fileBytes, which must not be compared.
    if (expected.savedAsRead) {
        QFile file(saved);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != fileBytes)
            return "saved, the file is not the same bytes";
    }
    // This holds for every row, even where the bytes are not expected back: a save may drop or
    // rewrite something in the file, but not change an entry.
    const std::vector<CheatEntry> back = scanRecords(readCheatFile(saved));
    if (back != entries)
        return "saved and read again, the entries differ";
    return {};
}

} // namespace

// Lets the test table store these types in its columns and QFETCH take them out again. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Content)
Q_DECLARE_METATYPE(Expected)

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the function ending in _data first to fill the table, then runs its partner
    // once for each row.
    void hostileFiles_data();
    void hostileFiles();
    void hostilePaneText_data();
    void hostilePaneText();
};

void TestHostileInput::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Content>("content");
    QTest::addColumn<Expected>("expected");

    // Keeps the values in the order of the three columns above, which is the order in which the
    // table takes them.
    const auto row = [](const char* title, const QString& name, const Content& content, const Expected& expected) {
        QTest::newRow(title) << name << content << expected;
    };

    row("zero bytes", "cheats.dat", {}, Expected{exactly({}), 0, true});
    for (const char byte : {'-', '\n', '\r', '\0', '{', '\xFF'}) {
        const std::string one(1, byte);
        // A lone CR or LF ends one empty line. 0xFF without a byte-order mark is read as a code
        // page character, "ÿ", and the remaining bytes stand for themselves.
        const std::string line = byte == '\n' || byte == '\r' ? "" : byte == '\xFF' ? "ÿ" : one;
        // Through unsigned char first: where char is signed, 0xFF would otherwise become -1 and
        // spoil the row's title.
        row(qPrintable(QString("one byte 0x%1").arg(int(static_cast<unsigned char>(byte)), 2, 16, QChar('0'))),
            "cheats.dat", bytes(one), Expected{exactly({line}), 0});
    }
    row("only NUL bytes (1 MB)", "cheats.dat", filled("", std::size_t(1) << 20),
        Expected{{1, [](std::size_t, std::string_view l) {
                    // The view is given its length of 1, since a plain "\0" literal would make an
                    // empty view and the check would fail.
                    return isRepeat(l, std::string_view("\0", 1), std::size_t(1) << 20) ? QString() : show(l);
                }},
               0});
    // The s suffix keeps the NUL bytes in the strings, which would otherwise end at the first one.
    // One entry is expected, although two of the four lines hold the marker's characters.
    row("NUL bytes in records", "cheats.dat", bytes("\0-!-\0\r\n\0Doom\0\r\n\0\0\r\n-!-\r\n"s),
        Expected{exactly({"\0-!-\0"s, "\0Doom\0"s, "\0\0"s, "-!-"}), 1});
    row("100 MB line of NUL bytes after a marker", "cheats.dat", filled("-!-\r\n", kBig),
        Expected{{2, [](std::size_t k, std::string_view l) {
                    return (k == 0 ? l == "-!-" : isRepeat(l, std::string_view("\0", 1), kBig)) ? QString() : show(l);
                }},
               1});
    // Each 0xE9 byte becomes "é", two bytes in UTF-8, so the 100 MB file gives a line of 200 MB.
    row("100 MB single line of accented letters", "cheats.dat", filled("", kBig, '\xE9'),
        Expected{{1, [](std::size_t, std::string_view l) { return isRepeat(l, "é", kBig) ? QString() : show(l); }}, 0});
    // The line after a marker is its title even when it is a marker too, so the lines pair up: a
    // million of them make 500,000 entries, and a save writes the same bytes.
    row("1,000,000 marker lines", "cheats.dat", bytes(repeat("-!-\r\n", kMillion)),
        Expected{{kMillion, [](std::size_t, std::string_view l) { return l == "-!-" ? QString() : show(l); }},
               kMillion / 2, true});
    // With no line end this is a single line, and it opens one record however many markers it
    // holds.
    row("1,000,000 markers on one line", "cheats.dat", bytes(repeat("-!-", kMillion)),
        Expected{{1, [](std::size_t, std::string_view l) { return isRepeat(l, "-!-", kMillion) ? QString() : show(l); }},
               1});
    // Each CR ends one line, and nothing after the last CR counts as a further empty line.
    row("1,000,000 lone CRs", "cheats.dat", filled("", kMillion, '\r'),
        Expected{{kMillion, [](std::size_t, std::string_view l) { return l.empty() ? QString() : show(l); }}, 0});

    // RTF nested as deep as the file is long reads as RTF, in little memory.
    const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "-!-\\par Doom" + std::string(100000, '}') + "}";
    // The groups open before the marker and close after the title, so both lines are read at the
    // full depth.
    row("RTF nested 100,000 groups deep", "cheats.dat", bytes(deep),
        Expected{exactly({"-!-", "Doom"}), 1});
    const std::string unclosed = "{\\rtf1 -!-\\par " + std::string(100000, '{');
    row("RTF nested 100,000 deep, never closed", "cheats.dat", bytes(unclosed),
        Expected{exactly({"-!-"}), 1});
    const std::string opening = "{\\rtf1 -!-\\par Doom\\par ";
    // With 104,857,600 groups left open, a reader that kept 16 bytes for each would need about 1.6
    // GB.
    row("RTF nested 100 MB deep, never closed", "cheats.dat", filled(opening, kBig, '{'),
        Expected{exactly({"-!-", "Doom"}), 1});
    // One unit opens two groups, the first bold and the second not, hence twice as many closing
    // braces. IDDQD comes after them, back in the outer group, and shows that reading goes on once
    // the nesting has been undone.
    const std::string changing = "{\\rtf1 -!-\\par " + repeat("{\\b{\\b0 ", kMillion) + "Doom"
                                 + std::string(2 * kMillion, '}') + "\\par IDDQD}";
    row("RTF nested 2,000,000 deep, the format changing at each level", "cheats.dat", bytes(changing),
        Expected{exactly({"-!-", "Doom", "IDDQD"}), 1});

    // Unicode text, read by its byte-order mark.
    row("UTF-16 LE: 100 MB of NUL characters after a marker", "cheats.dat",
        filled("\xFF\xFE-\0!\0-\0\r\0\n\0"s, kBig, '\0'),
        Expected{{2, [](std::size_t k, std::string_view l) {
                    // Two zero bytes make one UTF-16 character, and that is one NUL byte in UTF-8:
                    // 100 MB of fill gives a line of half as many bytes.
                    return (k == 0 ? l == "-!-" : isRepeat(l, std::string_view("\0", 1), kBig / 2)) ? QString() : show(l);
                }},
               1});
    // Each 0xFF byte is replaced by its own U+FFFD, three bytes in UTF-8, so the line is 3,000,000
    // bytes long.
    row("UTF-8: a mark, then 1 MB of bytes that are not UTF-8", "cheats.dat", filled("\xEF\xBB\xBF", kMillion, '\xFF'),
        Expected{{1, [](std::size_t, std::string_view l) { return isRepeat(l, "\uFFFD", kMillion) ? QString() : show(l); }},
               0});
    // Half a UTF-16 character is left after the mark, and it reads as one replacement character
    // rather than being dropped.
    row("UTF-16 BE: a mark and one byte", "cheats.dat", bytes("\xFE\xFFx"), Expected{exactly({"\uFFFD"}), 0});

    // RTF that the reader takes: the text up to where it stops.
    const std::string bin = "{\\rtf1 -!-\\par Doom\\par \\bin99999999999999999999 \\par IDDQD}";
    // N has twenty digits and exceeds even an unsigned 64-bit number. The rest of the file counts
    // as binary data, so IDDQD is not among the lines.
    row("\\binN with a huge N", "cheats.dat", bytes(bin),
        Expected{exactly({"-!-", "Doom"}), 1});
    const std::string binInt = "{\\rtf1 -!-\\par Doom\\par \\bin2147483647 \\par IDDQD}";
    // N fits a 32-bit int exactly, so adding any position to it in that type would overflow.
    row("\\binN with N the largest number", "cheats.dat", bytes(binInt),
        Expected{exactly({"-!-", "Doom"}), 1});
    const std::string cut = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 -!-\\par Doom\\par IDDQD\\par -!-\\par Zel";
    // The last line has neither \par nor a closing brace and is still kept, as "Zel". The font
    // name belongs to the font table and does not show up as text.
    row("truncated RTF", "cheats.dat", bytes(cut),
        Expected{exactly({"-!-", "Doom", "IDDQD", "-!-", "Zel"}), 2});
    const std::string cutInBin = "{\\rtf1 -!-\\par Doom\\par\\bin100 \x01\x02}";
    // The data claims 100 bytes where three are left, and the closing brace is one of those three.
    row("truncated in \\bin data", "cheats.dat", bytes(cutInBin),
        Expected{exactly({"-!-", "Doom"}), 1});

    // The name plays no part: what is not RTF is plain text.
    const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10"s;
    // The signature happens to hold all three line ends: CR LF after "PNG", LF after 0x1A and CR
    // after the three NUL bytes. Byte 0x89 is "‰" in the code page.
    row("a PNG picture named .rtf", "nuovi.rtf", bytes(png),
        Expected{exactly({"‰PNG", "\x1A", "\0\0\0"s, "IHDR\0\0\0\x10"s}), 0});
}

void TestHostileInput::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(Content, content);
    QFETCH(Expected, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    makeFile(path, content);
    // A file that was not made as asked would give a misleading result below.
    if (QTest::currentTestFailed())
        return;
    const qint64 size = QFileInfo(path).size();
    const QString problem = isolated([&] {
        QByteArray bytes;
        // Read just for the rows that compare bytes, which spares the others a further copy of a
        // file of up to 100 MB.
        if (expected.savedAsRead) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            bytes = file.readAll();
        }
        return readsAsExpected(path, expected, bytes);
    });
    QVERIFY2(problem.isEmpty(), qPrintable(QString("%1 bytes: %2").arg(size).arg(problem)));
}

// The lower pane holds whatever was typed, pasted or opened.
void TestHostileInput::hostilePaneText_data()
{
    QTest::addColumn<Content>("pane");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("changedInList"); // lines added to the list's one entry, "Doom"

    // The same run of markers that a file reads as 500,000 entries merges here as a single new
    // game of one line.
    QTest::newRow("1,000,000 marker lines") << bytes(repeat("-!-\n", kMillion))
                                            << "1 giochi aggiunti - 0 giochi modificati - 1 linee aggiunte" << 0;
    // "doom" matches the list's "Doom" in spite of the letter case. Each record counts as one
    // modified game and adds two lines, so the entry grows from 2 lines to 2,000,002.
    QTest::newRow("1,000,000 records of one game")
        << bytes(repeat("-!-\ndoom\n\n\nx\n", kMillion))
        << "0 giochi aggiunti - 1000000 giochi modificati - 2000000 linee aggiunte" << 2000000;
    // Without a marker there is no record, so nothing is merged.
    QTest::newRow("100 MB single line") << filled("", kBig, 'x')
                                        << "0 giochi aggiunti - 0 giochi modificati - 0 linee aggiunte" << 0;
    QTest::newRow("100 MB title") << filled("-!-\n", kBig, 'x', "\nIDDQD")
                                  << "1 giochi aggiunti - 0 giochi modificati - 2 linee aggiunte" << 0;
    // U+2029 ends a paragraph as a newline does, yet the million empty paragraphs after the title
    // add one line, not a million.
    QTest::newRow("1,000,000 paragraph separators")
        << bytes("-!-\nDOOM\n" + repeat("\u2029", kMillion))
        << "0 giochi aggiunti - 1 giochi modificati - 1 linee aggiunte" << 1;
    // "Doom" followed by a NUL is not the title "Doom", so it comes in as a second new game. The
    // three lines are the first record's title and body line and the second's title.
    QTest::newRow("NUL bytes and bytes that are not UTF-8")
        << bytes("-!-\n\0\xFF\xC3\n\xE2\x80\n-!-\nDoom\0\n"s)
        << "2 giochi aggiunti - 0 giochi modificati - 3 linee aggiunte" << 0;
}

void TestHostileInput::hostilePaneText()
{
    QFETCH(Content, pane);
    QFETCH(QString, status);
    QFETCH(int, changedInList);
    const QString problem = isolated([&] {
        // Built inside the child, so the memory that the large text takes is not the test
        // process's own.
        std::string text = pane.prefix;
        text.append(pane.fill, pane.fillByte);
        text += pane.suffix;
        std::vector<CheatEntry> list{{"Doom", {"Doom", "IDDQD"}}};
        // The merge changes the list's entry through this pointer, so the list must not grow or
        // move while rows is in use.
        std::vector<CheatEntry*> rows{&list[0]};
        const std::vector<std::string_view> lines = paneLines(text);
        const MergeOutcome outcome = mergeRecords(rows, lines);
        const QString got = QString::fromStdString(mergeStatusText(outcome));
        if (got != status)
            return "status " + got;
        // The entry starts with two lines, its title and IDDQD, and only merged lines may come on
        // top.
        if (list[0].Lines.size() != std::size_t(2 + changedInList))
            return QString("Doom has %1 lines").arg(list[0].Lines.size());
        // In a new entry the title is stored twice, as Title and as the first line, and the two
        // must agree.
        for (const CheatEntry& entry : outcome.added) {
            if (entry.Lines.empty() || entry.Lines[0] != entry.Title)
                return QString("new entry %1 does not begin with its title").arg(show(entry.Title));
        }
        // Written out as a QString because the lambda's return type is deduced, and its returns
        // must all have the same type.
        return QString();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestHostileInput)
#include "tst_robust_hostile_input.moc"
