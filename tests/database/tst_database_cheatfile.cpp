// Finding and reading a cheats file into lines.
#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/Errors.h"
#include "database/RecordScan.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Isolated.h"
#include "support/NonRegularFiles.h"

using namespace zindra;

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/db/");

QStringList allLines(const TextLines& lines)
{
    QStringList out;
    for (std::size_t k = 0; k < lines.count(); ++k)
        out << QString::fromUtf8(lines.line(k).data(), qsizetype(lines.line(k).size()));
    return out;
}

} // namespace

class TestCheatFile : public QObject {
    Q_OBJECT
private slots:
    void databasePathIsBesideTheExecutable();
    void readsPlainTextInTheCodePage();
    void readsRecordsOfAFile();
    void emptyFileHasNoLines();
    void bigFileReadWhole();
    void keepsNulBytes();
    void contentNotStartingAsRtfIsPlainText();
    void unicodeFileReadByItsMark_data();
    void unicodeFileReadByItsMark();
    void cannotOpen_data();
    void cannotOpen();
    void linkToAFileReadsTheFile();
    void readErrorFailsToLoad();
};

void TestCheatFile::databasePathIsBesideTheExecutable()
{
    QCOMPARE(databasePath("/opt/zindra"), QString("/opt/zindra/cheats.dat"));
    QCOMPARE(databasePath("/home/ann/giochi e trucchi"), QString("/home/ann/giochi e trucchi/cheats.dat"));
}

void TestCheatFile::readsPlainTextInTheCodePage()
{
    const TextLines lines = readCheatFile(kFixtures + "sample.dat");
    const QStringList expected{
        "Raccolta di gabole", "", "-!-", "Caffè Racer", "Premi “su” per 5€", "  rientro di due spazi", "",
        "-!- Doom -!-", "Doom", "IDDQD", "-!-", "", "senza titolo", "-!-", "Zelda", "ultima riga senza a capo",
    };
    QCOMPARE(allLines(lines), expected);
}

void TestCheatFile::readsRecordsOfAFile()
{
    const std::vector<CheatEntry> entries = scanRecords(readCheatFile(kFixtures + "sample.dat"));
    const std::vector<CheatEntry> expected{
        {"Caffè Racer", {"Caffè Racer", "Premi “su” per 5€", "  rientro di due spazi", ""}},
        {"Doom", {"Doom", "IDDQD"}},
        {"", {"", "senza titolo"}},
        {"Zelda", {"Zelda", "ultima riga senza a capo"}},
    };
    QCOMPARE(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].Title, expected[i].Title);
        QCOMPARE(entries[i].Lines.toVector(), expected[i].Lines.toVector());
    }
}

void TestCheatFile::emptyFileHasNoLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, ""));
    QCOMPARE(readCheatFile(path).count(), std::size_t(0));
}

// Several megabytes in one read, with bytes that need decoding near the end.
void TestCheatFile::bigFileReadWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    std::string bytes;
    const int count = 200000;
    for (int i = 0; i < count; ++i)
        bytes += "-!-\r\nGioco " + std::to_string(i) + "\r\n";
    bytes += "-!-\r\nPok\xE9mon\r\n";
    QVERIFY(writeBytes(path, bytesOf(bytes)));

    const TextLines lines = readCheatFile(path);
    QCOMPARE(lines.count(), std::size_t(2 * count + 2));
    QCOMPARE(lines.line(2 * 12345 + 1), std::string_view("Gioco 12345"));
    QCOMPARE(lines.line(2 * count + 1), std::string_view("Pokémon"));
}

void TestCheatFile::keepsNulBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, QByteArray("-!-\r\nA\0B\r\n\0\r\n", 13)));
    const TextLines lines = readCheatFile(path);
    QCOMPARE(lines.count(), std::size_t(3));
    QCOMPARE(lines.line(1), std::string_view("A\0B", 3));
    QCOMPARE(lines.line(2), std::string_view("\0", 1));
}

void TestCheatFile::contentNotStartingAsRtfIsPlainText()
{
    const TextLines lines = linesFromContent(" {\\rtf1 \\b Mario\\par}\r\n-!-");
    QCOMPARE(allLines(lines), (QStringList{" {\\rtf1 \\b Mario\\par}", "-!-"}));
}

namespace {

// The text in an encoding with its byte-order mark.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

void TestCheatFile::unicodeFileReadByItsMark_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");

    const QString records = u"Raccolta\r\n-!-\r\nCaffè Racer\r\nPremi “su” per 5€\r\n-!-\r\n日本\r\n"_qs;
    const QStringList recordLines{"Raccolta", "-!-", "Caffè Racer", "Premi “su” per 5€", "-!-", "日本"};
    QTest::newRow("UTF-8") << encoded(records, QStringConverter::Utf8) << recordLines;
    QTest::newRow("UTF-16 LE") << encoded(records, QStringConverter::Utf16LE) << recordLines;
    QTest::newRow("UTF-16 BE") << encoded(records, QStringConverter::Utf16BE) << recordLines;
    QTest::newRow("UTF-32 LE") << encoded(records, QStringConverter::Utf32LE) << recordLines;
    QTest::newRow("a mark and nothing else") << encoded("", QStringConverter::Utf16LE) << QStringList{};

    // RTF saved as Unicode: the characters written as they are were Unicode
    // all along, \'hh is still a byte in the document's code page, and a \u
    // skips its fallback character however many bytes it takes in UTF-8.
    const QString rtf = u"{\\rtf1\\ansi\\ansicpg1252 -!-\\par Caffè\\par Pok\\'e9mon\\par \\uc1\\u26085 日本 \\u8364€5\\par}"_qs;
    const QStringList rtfLines{"-!-", "Caffè", "Pokémon", "日本 €5"};
    QTest::newRow("RTF in UTF-8") << encoded(rtf, QStringConverter::Utf8) << rtfLines;
    QTest::newRow("RTF in UTF-16 LE") << encoded(rtf, QStringConverter::Utf16LE) << rtfLines;
    QTest::newRow("RTF in UTF-16 BE") << encoded(rtf, QStringConverter::Utf16BE) << rtfLines;

    // What cannot be decoded is U+FFFD, which the writer refuses to save.
    QTest::newRow("UTF-8, a byte that is not") << QByteArray("\xEF\xBB\xBF-!-\r\nPok\xE9mon\r\n") << QStringList{"-!-", "Pok\uFFFDmon"};
    QTest::newRow("UTF-16 LE cut in a character") << QByteArray("\xFF\xFE-\0!\0-\0\r\0\n\0A", 13)
                                                   << QStringList{"-!-", "\uFFFD"};
    QTest::newRow("UTF-16 LE, a lone surrogate") << QByteArray("\xFF\xFE\x3D\xD8x\0", 6) << QStringList{"\uFFFDx"};

    // Without a mark the code page, byte for byte, as always.
    QTest::newRow("no mark") << QByteArray("-!-\r\n\xEF\xBB\r\n\xFE\xFF") << QStringList{"-!-", "ï»", "þÿ"};
}

// From a file and from memory alike.
void TestCheatFile::unicodeFileReadByItsMark()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, content));
    QCOMPARE(allLines(readCheatFile(path)), lines);
    QCOMPARE(allLines(linesFromContent(std::string_view(content.constData(), std::size_t(content.size())))), lines);
}

void TestCheatFile::cannotOpen_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("missing folder") << "missing-folder";
    for (const QString& kind : nonRegularFileKinds())
        QTest::addRow("%s in the file's place", qPrintable(kind)) << kind;
    QTest::newRow("unreadable file") << "unreadable";
    QTest::newRow("relative path gives the full path") << "relative";
}

// Both ways of reading a file fail with FileOpenError and this message.
static QString failsToOpen(const QString& path, const QString& message)
{
    for (const auto& read : {std::function<void()>([&] { readCheatFile(path); }),
                             std::function<void()>([&] { readFileBytes(path); })}) {
        try {
            read();
            return "read without an error";
        } catch (const FileOpenError& e) {
            if (QString::fromUtf8(e.what()) != message || std::string_view(e.kind()) != "FileOpenError")
                return QString("%1: %2").arg(e.kind(), e.what());
        }
    }
    return {};
}

// In a child process: one that waits for a writer or reads on for ever fails
// its case alone. Root reads any file, so the child gives up its rights for
// the unreadable one.
void TestCheatFile::cannotOpen()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QString path = dir.filePath("cheats.dat");
    QString fullPath = path;
    bool asRoot = false;
    if (setup == "missing-folder") {
        path = fullPath = dir.filePath("nessuna/cheats.dat");
    } else if (nonRegularFileKinds().contains(setup)) {
        QVERIFY(makeNonRegularFile(path, setup));
    } else if (setup == "unreadable") {
        QVERIFY(writeBytes(path, "-!-\r\nA\r\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // The folder stays open to everyone: only the file is out of reach.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        asRoot = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    } else if (setup == "relative") {
        QVERIFY(QDir::setCurrent(dir.path()));
        path = "cheats.dat";
    }

    const QString message = "Cannot open file " + fullPath;
    const QString problem = isolated(
        [&] {
            if (asRoot && !dropRights())
                return QString("could not give up root's rights");
            return failsToOpen(path, message);
        },
        20);
    if (setup == "relative")
        QDir::setCurrent(QDir::rootPath());
    QVERIFY2(problem.isEmpty(), qPrintable("expected " + message + ", got " + problem));
}

// A link to a regular file is that file.
void TestCheatFile::linkToAFileReadsTheFile()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("vera.dat"), "-!-\r\nDoom\r\nIDDQD\r\n"));
    QVERIFY(QFile::link(dir.filePath("vera.dat"), dir.filePath("cheats.dat")));
    QCOMPARE(allLines(readCheatFile(dir.filePath("cheats.dat"))), (QStringList{"-!-", "Doom", "IDDQD"}));
}

// A file that opens but cannot be read through: /proc/self/mem fails its first
// read, like a disk error part way.
void TestCheatFile::readErrorFailsToLoad()
{
    const QString path = "/proc/self/mem";
    if (!QFileInfo::exists(path))
        QSKIP("no /proc/self/mem here");
    try {
        readCheatFile(path);
        QFAIL("no error");
    } catch (const LoadStreamError& e) {
        QCOMPARE(e.what(), "Failed to Load Stream");
        QCOMPARE(e.kind(), "LoadStreamError");
    }
}

QTEST_GUILESS_MAIN(TestCheatFile)
#include "tst_database_cheatfile.moc"
