// Reading, writing and reading again: what is saved is what was read.
#include <QtTest>

#include <random>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/RecordScan.h"
#include "support/Files.h"
#include "support/Entries.h"

using namespace zindra;

namespace {

const QString kFixtures = QStringLiteral(ZINDRA_FIXTURES "/db/");

std::vector<CheatEntry> saveAndReadBack(const std::vector<CheatEntry>& entries)
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    writeCheatFile(path, pointers(entries));
    return scanRecords(readCheatFile(path));
}

void compareEntries(const std::vector<CheatEntry>& actual, const std::vector<CheatEntry>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual[i].Title, expected[i].Title);
        QCOMPARE(actual[i].Lines.toVector(), expected[i].Lines.toVector());
    }
}

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void fileIsSavedInWrittenForm();
    void longLineKeptWhole();
    void everyByteSurvives();
    void generatedCollections_data();
    void generatedCollections();
};

// A file with a preamble, a marker with text and no final line end is saved
// without them; read again it gives the same entries.
void TestRoundTrip::fileIsSavedInWrittenForm()
{
    const std::vector<CheatEntry> read = scanRecords(readCheatFile(kFixtures + "sample.dat"));
    const std::string written = writtenForm(std::span<const CheatEntry>(read));
    QCOMPARE(QByteArray(written.data(), qsizetype(written.size())), fileBytes(kFixtures + "sample.written.dat"));
    compareEntries(saveAndReadBack(read), read);
}

void TestRoundTrip::longLineKeptWhole()
{
    std::string longLine;
    for (int i = 0; longLine.size() < 3 * 4096; ++i)
        longLine += "livello " + std::to_string(i) + ": è facile; ";
    CheatEntry entry{"Lemmings", {"Lemmings", longLine, "dopo"}};
    const std::vector<CheatEntry> entries{entry};
    compareEntries(saveAndReadBack(entries), entries);
}

// Every byte but the line ends, read from a file and saved, is the same byte.
void TestRoundTrip::everyByteSurvives()
{
    QByteArray line;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            line.append(char(b));
    }
    const QByteArray original = "-!-\r\n" + line + "\r\n" + line.right(128) + "\r\n";
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    const std::vector<CheatEntry> entries = scanRecords(readCheatFile(path));
    QCOMPARE(entries.size(), std::size_t(1));
    writeCheatFile(path, pointers(entries));
    QCOMPARE(fileBytes(path), original);
}

void TestRoundTrip::generatedCollections_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("beyondCodePage");
    for (unsigned seed : {1u, 2u, 3u, 42u, 2024u}) {
        QTest::addRow("seed %u", seed) << seed << false;
        QTest::addRow("seed %u, characters the code page cannot hold", seed) << seed << true;
    }
}

// Collections made of the awkward pieces: empty and space-only lines, titles
// holding the marker, empty titles, blank last lines, NUL, code page
// characters, near-markers in the body; and characters only UTF-8 holds,
// which put the whole file in UTF-8.
void TestRoundTrip::generatedCollections()
{
    QFETCH(unsigned, seed);
    QFETCH(bool, beyondCodePage);
    std::mt19937 random(seed);
    std::vector<std::string> pieces{
        "", " ", "a", "Zelda", "-!-", "-!", "!-", "-", "!", "è", "€", "“", "Ÿ", "\u0081", std::string(1, '\0'), "\t",
    };
    const std::vector<std::string> onlyInUtf8{"☆", "日本", "\u2028", "\u0085", "\uFFFD", "\U0001F600", "\u00AD\u0300"};
    if (beyondCodePage)
        pieces.insert(pieces.end(), onlyInUtf8.begin(), onlyInUtf8.end());
    const auto line = [&](bool title) {
        std::string text;
        const int n = int(random() % 6);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % pieces.size()];
        for (std::size_t at; !title && (at = text.find("-!-")) != std::string::npos;)
            text[at + 1] = '?';
        return text;
    };

    std::vector<CheatEntry> entries(random() % 40);
    for (CheatEntry& entry : entries) {
        entry.Title = line(true);
        entry.Lines.push_back(entry.Title);
        for (int n = int(random() % 5); n > 0; --n)
            entry.Lines.push_back(line(false));
    }
    bool needsUtf8 = false;
    for (const CheatEntry& entry : entries) {
        for (std::string_view text : entry.Lines) {
            for (const std::string& piece : onlyInUtf8)
                needsUtf8 = needsUtf8 || text.find(piece) != std::string_view::npos;
        }
    }
    const std::vector<CheatEntry> back = saveAndReadBack(entries);
    compareEntries(back, entries);
    const std::string written = writtenForm(std::span<const CheatEntry>(entries));
    QCOMPARE(written.starts_with("\xEF\xBB\xBF"), needsUtf8);
    QCOMPARE(writtenForm(std::span<const CheatEntry>(back)), written);
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_database_roundtrip.moc"
