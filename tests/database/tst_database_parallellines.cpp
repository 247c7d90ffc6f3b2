// Dividing a document into lines in pieces, on several threads: the same
// lines and the same marker lines as dividing it whole, wherever the pieces
// are cut.
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CodePage.h"
#include "database/ParallelLines.h"
#include "database/RecordScan.h"
#include "support/Files.h"

using namespace zindra;

namespace {

QStringList allLines(const TextLines& lines)
{
    QStringList out;
    for (std::size_t k = 0; k < lines.count(); ++k)
        out << QString::fromUtf8(lines.line(k).data(), qsizetype(lines.line(k).size()));
    return out;
}

QList<qsizetype> markerLines(const TextLines& lines)
{
    const std::vector<std::size_t> found = lines.linesContaining(kMarker);
    return QList<qsizetype>(found.begin(), found.end());
}

// The marker lines as the rules give them, a line at a time.
QList<qsizetype> markerLinesOneByOne(const TextLines& lines)
{
    QList<qsizetype> found;
    for (std::size_t k = 0; k < lines.count(); ++k) {
        if (lines.line(k).find(kMarker) != std::string_view::npos)
            found << qsizetype(k);
    }
    return found;
}

} // namespace

class TestParallelLines : public QObject {
    Q_OBJECT
private slots:
    void plainFileInPieces_data();
    void plainFileInPieces();
    void textInPieces_data();
    void textInPieces();
    void fileOfAnotherSizeIsReadAgain();
    void bigCheatFiles_data();
    void bigCheatFiles();
};

// Line ends of every kind and markers, each lying across a cut for some size
// of piece: a CR LF, a marker or an accented letter split between two
// pieces, lines longer than a piece, the file's first and last bytes.
static void addTexts()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("records, CR LF") << QByteArray("-!-\r\nZelda\r\nbody -!- here\r\n-!-\r\nMario\r\nlast\r\n");
    QTest::newRow("every kind of line end")
        << QByteArray("a\r\nb\nc\rd\r\n\ne\n\rf\r\r\ng-!-\r-!-h\n-!-");
    QTest::newRow("blank lines and a last line without its end")
        << QByteArray("\r\n\r\n-!-\r\n\r\n  \r\n\r\nfin");
    QTest::newRow("ends with a lone CR") << QByteArray("-!-\r\nA\r\nx\r");
    QTest::newRow("markers overlapping and many on a line")
        << QByteArray("-!-!-\r\n--!-!--!-\r\nx-!\r\n!-\r\n-!-");
    QTest::newRow("accented letters in the code page")
        << QByteArray("-!-\r\nCaff\xE8 \x80\x85\x99\r\n\xE0\xE8\xEC\xF2\xF9\r\n\x81\x8D\r\n-!-\r\nPok\xE9mon\r\n\xFF");
    QTest::newRow("a line longer than the pieces")
        << QByteArray("-!-\r\n" + QByteArray(57, 'x') + "-!-" + QByteArray(41, 'y') + "\r\n-!-\r\nB\r\n");
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\r\n\r");
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("NUL bytes") << QByteArray("-!-\r\nA\0B\r\n\0\r\n", 13);
    // Long enough to be taken sixteen bytes at a time: every kind of byte at
    // every offset of a block.
    QByteArray mixed;
    const QByteArray kinds[] = {"\r\n", "\n", "\r", "-!-", "\x80", "\x92", "\x8D", "\xE8", "\xFF", "\r\r\n", "\t"};
    for (int i = 0; i < 600; ++i)
        mixed += QByteArray(i % 23, char('a' + i % 26)) + kinds[i % std::size(kinds)];
    QTest::newRow("every kind of byte at every offset") << mixed;
}

static const std::initializer_list<std::size_t> kPieceSizes = {1, 2, 3, 4, 5, 7, 8, 13, 16, 17, 31, 64, 4096};

void TestParallelLines::plainFileInPieces_data()
{
    addTexts();
}

void TestParallelLines::plainFileInPieces()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, bytes));
    const TextLines whole = TextLines::fromText(cp1252::decode(std::string_view(bytes.constData(), bytes.size())));
    const OpenFile file(path);
    QVERIFY(file.fd() >= 0);
    for (const std::size_t piece : kPieceSizes) {
        const std::optional<TextLines> lines = readPlainLines(file.fd(), std::uint64_t(bytes.size()), kMarker, piece);
        QVERIFY2(lines, qPrintable(QString("pieces of %1").arg(piece)));
        QCOMPARE(allLines(*lines), allLines(whole));
        QCOMPARE(markerLines(*lines), markerLinesOneByOne(whole));
        // The lines shared by entries end where the lines end.
        QCOMPARE(scanRecords(*lines), scanRecords(whole));
    }
}

void TestParallelLines::textInPieces_data()
{
    addTexts();
}

// The RTF reader's text holds no CR; a text with CRs is divided too.
void TestParallelLines::textInPieces()
{
    QFETCH(QByteArray, bytes);
    const std::string utf8 = cp1252::decode(std::string_view(bytes.constData(), bytes.size()));
    const TextLines whole = TextLines::fromText(utf8);
    std::string withoutCr;
    for (std::size_t k = 0; k < whole.count(); ++k)
        withoutCr.append(whole.line(k)).append("\n");
    if (!utf8.empty() && utf8.back() != '\n' && utf8.back() != '\r')
        withoutCr.pop_back(); // keeps a last line without its end
    for (const std::string& text : {utf8, withoutCr}) {
        for (const std::size_t piece : kPieceSizes) {
            const TextLines lines = linesOfText(TextBytes(text.begin(), text.end()), kMarker, piece);
            QCOMPARE(allLines(lines), allLines(whole));
            QCOMPARE(markerLines(lines), markerLinesOneByOne(whole));
        }
    }
}

// A file that is not the size it had when opened was changed meanwhile: it is
// not read in pieces, which might not fit together.
void TestParallelLines::fileOfAnotherSizeIsReadAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    const QByteArray bytes = "-!-\r\nZelda\r\nbody\r\n-!-\r\nMario\r\n";
    QVERIFY(writeBytes(path, bytes));
    const OpenFile file(path);
    QVERIFY(!readPlainLines(file.fd(), std::uint64_t(bytes.size()) + 10, kMarker, 4));
    QVERIFY(!readPlainLines(file.fd(), std::uint64_t(bytes.size()) - 10, kMarker, 4));
    // Cut short after its size was taken, by pages that read no more.
    const auto page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    QVERIFY(!readPlainLines(file.fd(), 3 * page, kMarker, 4));
    QVERIFY(!readPlainLines(file.fd(), 3 * page, kMarker, page));
    QVERIFY(readPlainLines(file.fd(), std::uint64_t(bytes.size()), kMarker, 4));
}

void TestParallelLines::bigCheatFiles_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("plain") << QByteArray("Raccolta\r\n") << QByteArray("-!-\r\nCaff\xE8 %1\r\nPremi \x93su\x94\r\n\r\n")
                           << QByteArray("-!-\r\nultima senza a capo");
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ")
                         << QByteArray("-!-\\par\r\n{\\b Caff\\'e8 %1}\\par\r\nPremi \\'93su\\'94\\par\r\n\\par\r\n")
                         << QByteArray("-!-\\par ultima}");
    // The halves read at once do not join: what the first half's text went
    // over is read again from the file.
    QTest::newRow("RTF whose state changes from paragraph to paragraph")
        << QByteArray("{\\rtf1\\ansi ") << QByteArray("-!-\\par\r\nGioco %1\\uc%1\\par\r\n") << QByteArray("}");
    QTest::newRow("RTF with deep groups")
        << QByteArray("{\\rtf1 ") + QByteArray(1001, '{') << QByteArray("-!-\\par\r\nGioco %1\\par\r\n")
        << QByteArray(1001, '}') + "}";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("-!-\r\nGioco %1\r\n")
                                     << QByteArray();
}

// Files big enough to be read on all cores give what reading them whole gives,
// and the identity of the same bytes.
void TestParallelLines::bigCheatFiles()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, tail);
    QByteArray bytes = head;
    for (int i = 0; bytes.size() < 9 * 1024 * 1024; ++i)
        bytes += QByteArray(record).replace("%1", QByteArray::number(i));
    bytes += tail;
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, bytes));

    FileIdentity readAs;
    const TextLines read = readCheatFile(path, &readAs);
    const TextLines whole = linesFromContent(std::string_view(bytes.constData(), bytes.size()));
    // The same identity as the bytes read whole: a save checks the file against it.
    FileIdentity wholeAs;
    QCOMPARE(readFileBytes(path, &wholeAs).size(), std::size_t(bytes.size()));
    QVERIFY(readAs.exists);
    QVERIFY(readAs == wholeAs);
    QVERIFY(whole.count() > 100000);
    QCOMPARE(read.count(), whole.count());
    QCOMPARE(allLines(read), allLines(whole));
    QCOMPARE(markerLines(read), markerLinesOneByOne(whole));
}

QTEST_APPLESS_MAIN(TestParallelLines)
#include "tst_database_parallellines.moc"
