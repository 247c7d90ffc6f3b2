// The written form of the collection and the replacement of cheats.dat.
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/Errors.h"
#include "database/RecordScan.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Entries.h"

using namespace zindra;

namespace {

// Checks how a list of entries becomes bytes, and how those bytes take the place of cheats.dat.
// The tables feed hand-made entries to writtenForm() and compare exact bytes, or parts of the
// refusal message. The file tests work in a temporary folder of their own and look at the folder's
// listing as well as the contents, so a left-over file fails them too. Failures that need fewer
// rights or a file size limit are provoked in a child process: its exit status brings the outcome
// back, and the parent then examines what is on disk.
CheatEntry entry(std::initializer_list<std::string_view> lines)
{
    CheatEntry e;
    e.Lines = LineList(lines);
    // An entry made from {} has no lines and an empty Title, a different case from {""}, which has
    // one empty line.
    if (!e.Lines.empty())
        e.Title = std::string(e.Lines.front());
    return e;
}

// Exit status of a child that wrote the file: 0 when it failed with exactly
// this kind and message.
template <typename Kind>
int expectFailure(const QString& path, const std::vector<CheatEntry>& entries, const char* message)
{
    // The other statuses tell the failures apart in the parent's QCOMPARE: 10 when nothing was
    // thrown, 11 for the right kind with another message, 12 for another exception.
    try {
        writeCheatFile(path, pointers(entries));
        return 10;
    } catch (const Kind& e) {
        return std::string_view(e.what()) == message ? 0 : 11;
    } catch (...) {
        return 12;
    }
}

} // namespace

// A slot ending in _data fills the table for the slot it is named after, which Qt Test runs once
// per row.
class TestWriter : public QObject {
    Q_OBJECT
private slots:
    void writtenForm_data();
    void writtenForm();
    void bothListKindsGiveTheSameBytes();
    void refusedEntries_data();
    void refusedEntries();
    void writesAndReplacesTheFile();
    void refusedEntryLeavesTheOldFile();
    void bigCollectionWrittenInPieces();
    void cannotCreate_data();
    void cannotCreate();
    void failedWriteKeepsTheOldFile();
};

void TestWriter::writtenForm_data()
{
    // Column names and types must match the QFETCH calls in writtenForm().
    QTest::addColumn<std::vector<CheatEntry>>("entries");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty list: zero bytes") << std::vector<CheatEntry>{} << QByteArray();
    // Two markers and four lines of text make the six, each ended by CR LF, the last one too.
    QTest::newRow("two entries: six lines")
        << std::vector<CheatEntry>{entry({"Titolo 1", "riga 1", "riga 2"}), entry({"Titolo 2"})}
        << QByteArray("-!-\r\nTitolo 1\r\nriga 1\r\nriga 2\r\n-!-\r\nTitolo 2\r\n");
    // Four line ends: marker, empty title, x, and the blank last line, which shows only as the
    // second CR LF after x.
    QTest::newRow("empty title and blank last line kept")
        << std::vector<CheatEntry>{entry({"", "x", ""})} << QByteArray("-!-\r\n\r\nx\r\n\r\n");
    // The marker is refused in body lines only; the title, the line straight after a marker line,
    // may hold it.
    QTest::newRow("title holding the marker is allowed")
        << std::vector<CheatEntry>{entry({"-!- Doom"})} << QByteArray("-!-\r\n-!- Doom\r\n");
    // Without the added empty line the marker of B would stand right after the first marker, where
    // a title belongs.
    QTest::newRow("empty Lines: written with one empty title line")
        << std::vector<CheatEntry>{entry({}), entry({"B"})} << QByteArray("-!-\r\n\r\n-!-\r\nB\r\n");
    // One byte for each character, as in Windows-1252: é is E9, € is 80. The literal is split
    // after \x93 because the digit 5 would otherwise be read as part of the hex escape.
    QTest::newRow("code page bytes")
        << std::vector<CheatEntry>{entry({"Pokémon", "“5€” … Œ"})}
        << QByteArray("-!-\r\nPok\xE9mon\r\n\x93" "5\x80\x94 \x85 \x8C\r\n");
    // The lengths are given because a plain literal would end at the NUL. The 14 bytes are 5 for
    // the marker line, 5 for a, NUL, b and CR LF, and 4 for the two controls and CR LF.
    QTest::newRow("NUL and C1 controls kept")
        << std::vector<CheatEntry>{entry({std::string_view("a\0b", 3), "\u0081\u009D"})}
        << QByteArray("-!-\r\na\0b\r\n\x81\x9D\r\n", 14);
    // One character the code page cannot hold, anywhere: the whole file in
    // UTF-8 after its mark, the code page's characters too.
    QTest::newRow("outside the code page in a body line: all in UTF-8")
        << std::vector<CheatEntry>{entry({"Caffè", "uno"}), entry({"Final Fantasy", "ファイナル €"})}
        << QByteArray("\xEF\xBB\xBF-!-\r\nCaff\xC3\xA8\r\nuno\r\n-!-\r\nFinal Fantasy\r\n"
                      "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\x8A\xE3\x83\xAB \xE2\x82\xAC\r\n");
    // An entry without lines gets its empty title line in the UTF-8 form as well. The literal is
    // split before d, which is a hex digit.
    QTest::newRow("in an untitled entry's title line, beside an empty one")
        << std::vector<CheatEntry>{entry({}), entry({"Łódź", ""})}
        << QByteArray("\xEF\xBB\xBF-!-\r\n\r\n-!-\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n\r\n");
    // U+FFFD is a character like others here, so it is written as EF BF BD and not refused as a
    // broken byte; U+1F600 takes four bytes.
    QTest::newRow("U+FFFD and a character past the first plane")
        << std::vector<CheatEntry>{entry({"Pok\uFFFDmon", "\U0001F600"})}
        << QByteArray("\xEF\xBB\xBF-!-\r\nPok\xEF\xBF\xBDmon\r\n\xF0\x9F\x98\x80\r\n");
}

void TestWriter::writtenForm()
{
    QFETCH(std::vector<CheatEntry>, entries);
    QFETCH(QByteArray, bytes);
    // The zindra:: is needed because inside the class the plain name means this slot. The explicit
    // span picks the form that takes entries rather than pointers.
    QCOMPARE(bytesOf(zindra::writtenForm(std::span<const CheatEntry>(entries))), bytes);
}

void TestWriter::bothListKindsGiveTheSameBytes()
{
    const std::vector<CheatEntry> entries{entry({"A", "a"}), entry({"B"}), entry({"C", "", "c"})};
    const std::vector<const CheatEntry*> list = pointers(entries);
    // The tables use the list of entries while writeCheatFile() is given pointers; this equality
    // makes the tables count for both.
    QCOMPARE(zindra::writtenForm(std::span<const CheatEntry* const>(list)),
             zindra::writtenForm(std::span<const CheatEntry>(entries)));
}

// An entry that would read back differently is refused with a message that
// names the entry and what is wrong with it.
void TestWriter::refusedEntries_data()
{
    QTest::addColumn<std::vector<CheatEntry>>("entries");
    // Parts that must all occur in the one message, in no particular order.
    QTest::addColumn<QStringList>("mentions");
    // Lines are counted from 1 with the title as the first, so the third string is "riga 3".
    QTest::newRow("body line holding the marker")
        << std::vector<CheatEntry>{entry({"A"}), entry({"Doom", "IDDQD", "-!- IDKFA"})}
        << QStringList{"\"Doom\"", "riga 3", "-!- IDKFA", "\"-!-\""};
    // The line need not equal the marker: holding it is enough, here with a space after it.
    QTest::newRow("marker with a trailing space")
        << std::vector<CheatEntry>{entry({"Quake", "-!- "})} << QStringList{"\"Quake\"", "riga 2", "\"-!-\""};
    QTest::newRow("not UTF-8") << std::vector<CheatEntry>{entry({"Mario", "a\xFF"})}
                               << QStringList{"Impossibile salvare la gabola \"Mario\": la riga 2 contiene un byte non valido (0xFF)"};
    // Bytes that are no text cannot be written in any encoding: every entry
    // that holds some is named, not only the first.
    QTest::newRow("not UTF-8 in three entries, beside one the code page cannot hold")
        << std::vector<CheatEntry>{entry({"Mario", "a\xFF"}), entry({"日本"}), entry({"", "ok", "\xC3("}),
                                   entry({"Zelda", "b\xE2\x82"})}
        << QStringList{"Impossibile salvare 3 gabole:\n",
                       "\nla gabola \"Mario\": la riga 2 contiene un byte non valido (0xFF)\n",
                       "\nla gabola (senza titolo): la riga 3 contiene un byte non valido (0xC3)\n",
                       "\nla gabola \"Zelda\": la riga 2 contiene un byte non valido (0xE2)"};
}

// In the row with several bad entries the count is 3, not 4: 日本 is valid UTF-8 and only lies
// outside the code page. The byte named is the one that starts the broken sequence, 0xC3 for C3
// followed by a bracket and 0xE2 for the cut-short E2 82.
void TestWriter::refusedEntries()
{
    QFETCH(std::vector<CheatEntry>, entries);
    QFETCH(QStringList, mentions);
    try {
        zindra::writtenForm(std::span<const CheatEntry>(entries));
        QFAIL("the entry was not refused");
    } catch (const InvalidEntryError& e) {
        const QString message = QString::fromUtf8(e.what());
        for (const QString& part : mentions)
            QVERIFY2(message.contains(part), qPrintable(message + " lacks " + part));
        QCOMPARE(e.kind(), "InvalidEntryError");
    }
}

void TestWriter::writesAndReplacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QVERIFY(writeBytes(path, QByteArray(100000, 'x'))); // longer than what replaces it

    const std::vector<CheatEntry> entries{entry({"Caffè", "uno"}), entry({"Zelda"})};
    writeCheatFile(path, pointers(entries));
    // The two short entries are the whole file: nothing of the 100000 old bytes trails after them.
    QCOMPARE(fileBytes(path), QByteArray("-!-\r\nCaff\xE8\r\nuno\r\n-!-\r\nZelda\r\n"));

    // An empty list gives a file of zero bytes, not a missing one, and still counts as a
    // replacement.
    writeCheatFile(path, {});
    QCOMPARE(fileBytes(path), QByteArray());
    // Each replaced collection is kept, the latest first; nothing else is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"cheats.dat", "cheats.dat.1", "cheats.dat.2"}));
    QCOMPARE(fileBytes(path + ".1"), QByteArray("-!-\r\nCaff\xE8\r\nuno\r\n-!-\r\nZelda\r\n"));
    // The x bytes were replaced first, so after two writes they stand one step further back than
    // the two entries.
    QCOMPARE(fileBytes(path + ".2"), QByteArray(100000, 'x'));
}

void TestWriter::refusedEntryLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    const QByteArray old("-!-\r\nVecchio\r\n");
    QVERIFY(writeBytes(path, old));
    // The first entry is good, so the refusal comes with the list already begun; the marker counts
    // in the middle of a line too.
    const std::vector<CheatEntry> entries{entry({"A", "a"}), entry({"B", "b -!- c"})};
    QVERIFY_THROWS_EXCEPTION(InvalidEntryError, writeCheatFile(path, pointers(entries)));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cheats.dat"});
}

// A collection of many megabytes goes to the file a piece at a time: the
// file is its written form byte for byte, an entry bigger than a piece
// included, and an entry refused far down the list still leaves the old file.
void TestWriter::bigCollectionWrittenInPieces()
{
    std::vector<CheatEntry> entries;
    // The ù takes two bytes in UTF-8 and one in the code page, so the file is shorter than the
    // text it is made from.
    std::string sentence = "Premi giù, su, ";
    for (int i = 0; entries.size() < 200000; ++i)
        entries.push_back(entry({"Gioco " + std::to_string(i), "caffè " + sentence + std::to_string(i), "", "fine"}));
    std::vector<std::string> huge;
    // Gives 174763 lines, the first count whose product with 60 reaches 10 MiB. With their line
    // ends they come to about 9.85 million bytes, more than the 8 MiB counted in below.
    while (huge.size() * 60 < 10 * 1024 * 1024)
        huge.push_back("una riga di un'enciclopedia di trucchi, città n. " + std::to_string(huge.size()));
    CheatEntry big;
    big.Title = "Enciclopedia";
    // The title is also the first of Lines, as entry() has it; without this the first body line
    // would be written as the title.
    big.Lines.push_back(big.Title);
    for (const std::string& line : huge)
        big.Lines.push_back(line);
    // Placed in the middle, so that small entries come both before and after the big one.
    entries.insert(entries.begin() + 100000, big);

    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    writeCheatFile(path, pointers(entries));
    const std::string expected = zindra::writtenForm(std::span<const CheatEntry>(entries));
    // Guards the test itself: a smaller collection would not show that several pieces join up
    // correctly.
    QVERIFY(expected.size() > 2 * 8 * 1024 * 1024);
    QVERIFY(fileBytes(path) == bytesOf(expected));

    // The bad entry is the last of 200002, so everything before it is good.
    entries.push_back(entry({"Rifiutata", "un -!- nel testo"}));
    const QByteArray old = fileBytes(path);
    QVERIFY_THROWS_EXCEPTION(InvalidEntryError, writeCheatFile(path, pointers(entries)));
    QVERIFY(fileBytes(path) == old);
    // There is no cheats.dat.1: the first write found no file to replace and the second was
    // refused.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cheats.dat"});
}

void TestWriter::cannotCreate_data()
{
    // cannotCreate() compares these words; one it does not know is handled as the read-only
    // folder.
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing folder") << "missing-folder";
    QTest::newRow("folder in the file's place") << "folder";
    QTest::newRow("folder not writable") << "read-only";
}

void TestWriter::cannotCreate()
{
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QString path = dir.filePath("cheats.dat");
    const QByteArray old("-!-\r\nVecchio\r\n");
    if (setup == "missing-folder") {
        path = dir.filePath("nessuna/cheats.dat");
    } else if (setup == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("cheats.dat"));
    } else {
        QVERIFY(writeBytes(path, old));
        // Read and execute for everyone, write for nobody: the file can be read, but no new one
        // can be made beside it.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x5555)));
    }
    const std::vector<CheatEntry> entries{entry({"Nuovo"})};
    // Built after the branches above, since the missing folder changes the path.
    const std::string message = "Cannot create file " + path.toStdString();

    // Root writes into any folder: the read-only folder is tried by a child
    // process that has given up its rights.
    const bool privileged = setup == "read-only" && geteuid() == 0;
    const int status = inChild([&] {
        if (privileged && !dropRights())
            return 20;
        return expectFailure<FileCreateError>(path, entries, message.c_str());
    }).code;
    // Must come before the checks, which leave the function when they fail: QTemporaryDir could
    // not empty a folder without write permission.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
    QCOMPARE(status, 0);
    if (setup == "read-only") {
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"cheats.dat"});
    }
}

// Writing stops short (the file size limit stands in for a full disk): the
// old collection is still there byte for byte and no partial file is left.
void TestWriter::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cheats.dat");
    QByteArray old;
    for (int i = 0; i < 1000; ++i)
        old += "-!-\r\nGioco " + QByteArray::number(i) + "\r\ntrucco\r\n";
    // About 24 KB, well below the limit set later, so only the new collection can run into it.
    QVERIFY(writeBytes(path, old));

    std::vector<CheatEntry> entries;
    for (int i = 0; i < 20000; ++i)
        entries.push_back(entry({"Gioco " + std::to_string(i), "premi su, giù, sinistra, destra"}));
    // Guards the test: the new form is more than four times the limit, so the write cannot finish.
    QVERIFY(zindra::writtenForm(std::span<const CheatEntry>(entries)).size() > 4 * 65536);

    // The limit is set in a child so that it does not hold for the test process and the tests that
    // follow.
    const int status = inChild([&] {
        if (!limitFileSize(65536))
            return 20;
        return expectFailure<StreamWriteError>(path, entries, "Stream write error");
    }).code;
    QCOMPARE(status, 0);
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"cheats.dat"});
}

QTEST_GUILESS_MAIN(TestWriter)
#include "tst_database_writer.moc"
