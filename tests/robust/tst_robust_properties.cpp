// Properties that must hold for every collection, not just for the ones we
// thought of: checked over many generated collections, files and maintenance
// sessions.
//   - What was written reads back as the same entries, and any file's entries
//     saved and read again are the same entries.
//   - Any sequence of merges, commits and saves either saves a file that reads
//     back to exactly the list, or refuses and leaves the old file byte for
//     byte; with the disk full part way, the old file stays too.
#include <QTextDocument>
#include <QtTest>

#include <csignal>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/CodePage.h"
#include "database/Errors.h"
#include "database/Merge.h"
#include "database/RecordScan.h"
#include "database/TitleOrder.h"
#include "platform/PaneText.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Entries.h"
#include "windows/cheatpan.h"

using namespace zindra;

namespace {

// Characters the code page cannot hold. Generated text gets such characters
// from this list only, so whether a line can be saved is known without asking
// the code that is under test.
const std::vector<std::string> kForeign{"Ł", "ファ", "☃", "\u0085", "😀"};

// Every character of the code page but the line ends, and pieces that make
// markers and near-markers.
const std::vector<std::string>& codePagePieces()
{
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> out;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                out.push_back(cp1252::decode(std::string(1, char(b))));
        }
        return out;
    }();
    return pieces;
}

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : random_() % n; }
    bool chance(int percent) { return int(random_() % 100) < percent; }

    // A line: words, marker pieces, spaces, any character of the code page,
    // now and then one the code page cannot hold.
    std::string line(int foreignPercent = 0)
    {
        static const std::vector<std::string> words{"", " ", "  ", "Zelda", "zelda", "IDDQD", "-!-", "-", "!",
                                                    "-!", "!-", "su", "giù", "è", "\t", std::string(1, '\0')};
        std::string text;
        for (std::size_t n = below(6); n > 0; --n) {
            if (chance(foreignPercent))
                text += kForeign[below(kForeign.size())];
            else if (chance(30))
                text += codePagePieces()[below(codePagePieces().size())];
            else
                text += words[below(words.size())];
        }
        if (chance(2))
            text += std::string(5000 + below(5000), 'x'); // longer than any line limit
        return text;
    }

    std::string bodyLine(int foreignPercent = 0)
    {
        std::string text = line(foreignPercent);
        for (std::size_t at; (at = text.find("-!-")) != std::string::npos;)
            text[at + 1] = '?';
        return text;
    }

    // A collection that reads back unchanged when written: titles may hold
    // the marker, body lines may not.
    std::vector<CheatEntry> collection(std::size_t maxEntries)
    {
        std::vector<CheatEntry> entries(below(maxEntries + 1));
        for (CheatEntry& entry : entries) {
            entry.Title = line();
            entry.Lines.push_back(entry.Title);
            for (std::size_t n = below(6); n > 0; --n)
                entry.Lines.push_back(bodyLine());
        }
        return entries;
    }

    // A plain-text file of any bytes, with markers and line ends made common.
    std::string anyFile()
    {
        static const std::vector<std::string> pieces{"-!-", "\r\n", "\r", "\n", "-", "!", " "};
        std::string bytes;
        for (std::size_t n = below(200); n > 0; --n) {
            if (chance(50))
                bytes += pieces[below(pieces.size())];
            else
                bytes += char(random_());
        }
        return bytes;
    }

    std::string lineEnd()
    {
        static const std::vector<std::string> ends{"\n", "\n", "\r\n", "\r", "\u2028", "\u2029"};
        return ends[below(ends.size())];
    }

    std::mt19937& engine() { return random_; }

private:
    std::mt19937 random_;
};

QString visible(std::string_view text)
{
    QString out;
    for (const QChar c : QString::fromUtf8(text.data(), qsizetype(text.size())).left(60))
        out += c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)
                   ? QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0')) : QString(c);
    return out;
}

QString describe(const std::vector<CheatEntry>& entries)
{
    QStringList out;
    for (const CheatEntry& e : entries) {
        QStringList lines;
        for (std::string_view line : e.Lines)
            lines << visible(line);
        out << visible(e.Title) + ": [" + lines.join(" | ") + "]";
    }
    return out.join("\n");
}

bool foreignFree(std::string_view line)
{
    for (const std::string& foreign : kForeign) {
        if (line.find(foreign) != std::string_view::npos)
            return false;
    }
    return true;
}

// Whether an entry reads back as it is once written: no line after the first
// holds "-!-". A character the code page cannot hold is saved too, the whole
// file then in UTF-8.
bool savable(const CheatEntry& entry)
{
    for (std::size_t i = 1; i < entry.Lines.size(); ++i) {
        if (entry.Lines[i].find("-!-") != std::string_view::npos)
            return false;
    }
    return true;
}

bool holdsForeign(const std::vector<CheatEntry>& list)
{
    for (const CheatEntry& entry : list) {
        for (std::string_view line : entry.Lines) {
            if (!foreignFree(line))
                return true;
        }
    }
    return false;
}

// What a list reads back as once saved: an entry with no lines at all is
// written with an empty title line, and so reads back with that one line.
std::vector<CheatEntry> asReadBack(const std::vector<CheatEntry>& list)
{
    std::vector<CheatEntry> out = list;
    for (CheatEntry& entry : out) {
        if (entry.Lines.empty())
            entry.Lines.push_back("");
    }
    return out;
}

// The list keeps title order, equal titles in the order they came.
bool inTitleOrder(const std::vector<CheatEntry>& list)
{
    const TitleOrder& order = TitleOrder::instance();
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (order.compare(list[i - 1].Title, list[i].Title) > 0)
            return false;
    }
    return true;
}

// The lower pane's text: records whose titles often match the list's (in
// another letter case), exact markers, near-markers as text lines, runs of
// blank lines, every kind of line end.
std::string paneText(Generator& g, const std::vector<CheatEntry>& list)
{
    static const std::vector<std::string> nearMarkers{" -!-", "-!- ", "-!-x", "x -!- y"};
    std::string text;
    if (g.chance(30))
        text += g.line() + g.lineEnd(); // before the first marker: ignored
    for (std::size_t records = g.below(6); records > 0; --records) {
        text += "-!-" + g.lineEnd();
        if (g.chance(10))
            text += "-!-" + g.lineEnd(); // two markers in a row
        std::string title;
        if (!list.empty() && g.chance(50)) {
            title = list[g.below(list.size())].Title;
            for (char& c : title) {
                if (g.chance(50) && std::isalpha(static_cast<unsigned char>(c)))
                    c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
            }
        } else {
            title = g.bodyLine(3);
        }
        text += title + g.lineEnd();
        for (std::size_t n = g.below(6); n > 0; --n) {
            if (g.chance(8))
                text += nearMarkers[g.below(nearMarkers.size())];
            else if (!g.chance(25))
                text += g.bodyLine(3);
            text += g.lineEnd();
        }
    }
    if (g.chance(20))
        text += "-!-"; // a marker as the last line
    return text;
}

// The upper pane's text after editing: the entry's lines changed here and
// there, or a fresh text, now and then empty; sometimes with a line that
// cannot be saved.
std::string editedText(Generator& g, const CheatEntry& entry, bool clean)
{
    std::vector<std::string> lines(entry.Lines.begin(), entry.Lines.end());
    if (g.chance(10))
        lines.clear();
    for (std::size_t n = g.below(3); n > 0; --n) {
        const std::size_t at = g.below(lines.size() + 1);
        switch (g.below(3)) {
        case 0: lines.insert(lines.begin() + std::ptrdiff_t(at), g.bodyLine()); break;
        case 1: if (at < lines.size()) lines.erase(lines.begin() + std::ptrdiff_t(at)); break;
        default: if (at < lines.size()) lines[at] = g.line(); break;
        }
    }
    if (clean) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0 && lines[i].find("-!-") != std::string::npos)
                lines[i] = g.bodyLine();
        }
    } else if (g.chance(20)) {
        lines.push_back(g.chance(50) ? "-!- " + g.line() : kForeign[g.below(kForeign.size())]);
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || g.chance(50) ? g.lineEnd() : "");
    return text;
}

// The entries of the collection, in list order.
std::vector<CheatEntry> entriesOf(const Collection& collection)
{
    std::vector<CheatEntry> out;
    for (const CheatEntry* entry : collection.entries()->entriesInOrder())
        out.push_back(*entry);
    return out;
}

// The update window's commit of the upper pane holding text: the pane's
// paragraphs go to the collection, which takes them or refuses them whole.
void commit(Collection& collection, int row, const std::string& text)
{
    QTextDocument pane;
    pane.setPlainText(QString::fromStdString(text));
    const std::vector<CheatEntry> before = entriesOf(collection);
    const LineList lines = paneEntryLines(pane);
    try {
        collection.commit(row, lines);
    } catch (const InvalidEntryError&) {
        bool markerInBody = false;
        for (std::size_t i = 1; i < lines.size(); ++i)
            markerInBody = markerInBody || lines[i].find("-!-") != std::string_view::npos;
        QVERIFY2(markerInBody, "a commit was refused without a marker in the body");
        QVERIFY2(entriesOf(collection) == before, "a refused commit changed the entries");
        return;
    }
    const CheatEntry* committed = nullptr;
    for (const CheatEntry* entry : collection.entries()->entriesInOrder())
        committed = entry->Lines == lines ? entry : committed;
    QVERIFY2(committed && committed->Title == lines.front(), "the commit did not store the pane's lines");
}

struct SessionTally {
    int saved = 0;
    int refused = 0;
    int diskFull = 0;
    int rows = 0;
};
SessionTally tally;
constexpr int kSessions = 100;

} // namespace

class TestProperties : public QObject {
    Q_OBJECT
private slots:
    void writtenCollectionsReadBack();
    void anyFileSurvivesASave();
    void sessionsSaveTheListOrNothing_data();
    void sessionsSaveTheListOrNothing();
    void cleanupTestCase();
};

void TestProperties::writtenCollectionsReadBack()
{
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    for (unsigned seed = 0; seed < 500; ++seed) {
        Generator g(seed);
        const std::vector<CheatEntry> entries = g.collection(30);
        const std::string written = writtenForm(std::span<const CheatEntry>(entries));
        const std::vector<CheatEntry> back = scanRecords(linesFromContent(written));
        QVERIFY2(back == entries, qPrintable(QString("seed %1:\n%2\nread back as\n%3")
                                                 .arg(seed).arg(describe(entries), describe(back))));
        QCOMPARE(writtenForm(std::span<const CheatEntry>(back)), written);
        if (seed % 20 == 0) {
            writeCheatFile(path, pointers(entries));
            QVERIFY2(scanRecords(readCheatFile(path)) == entries, qPrintable(QString("seed %1 through the file").arg(seed)));
        }
    }
}

// Whatever a plain-text file holds, the entries read from it are saved and
// read again as the same entries: reading never yields what cannot be written
// back.
void TestProperties::anyFileSurvivesASave()
{
    for (unsigned seed = 0; seed < 2000; ++seed) {
        Generator g(seed);
        const std::string bytes = g.anyFile();
        const std::vector<CheatEntry> entries = scanRecords(linesFromContent(bytes));
        std::string written;
        try {
            written = writtenForm(std::span<const CheatEntry>(entries));
        } catch (const InvalidEntryError& e) {
            QFAIL(qPrintable(QString("seed %1: %2").arg(seed).arg(QString::fromUtf8(e.what()))));
        }
        QVERIFY2(scanRecords(linesFromContent(written)) == entries, qPrintable(QString("seed %1").arg(seed)));
    }
}

void TestProperties::sessionsSaveTheListOrNothing_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 0; seed < kSessions; ++seed)
        QTest::newRow(qPrintable(QString("session %1").arg(seed))) << seed;
}

// A maintenance session: the update window reads the file, then merges,
// commits, saves, saves on a full disk and reopens in a random order. After
// every step cheats.dat is exactly what the last successful save wrote, with
// nothing beside it. Each session ends by mending every entry and saving.
void TestProperties::sessionsSaveTheListOrNothing()
{
    QFETCH(unsigned, seed);
    Generator g(seed * 7919 + 1);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());

    const std::vector<CheatEntry> initial = g.collection(20);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::string bytes = writtenForm(std::span<const CheatEntry>(initial));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    QByteArray onDisk = fileBytes(path);
    QList<QByteArray> kept; // the collections that saves replaced, the latest first
    // The update window's collection: the same acts its handlers hand it,
    // under the update's lock, each save checked against the file read or
    // saved last.
    Collection collection(dir.path());
    collection.holdForUpdate();
    collection.load();

    QStringList steps;
    const auto where = [&] { return "session " + QString::number(seed) + " after " + steps.join(", "); };
    const auto allSavable = [&] {
        bool all = true;
        for (const CheatEntry& entry : entriesOf(collection))
            all = all && savable(entry);
        return all;
    };

    const auto save = [&](const char* step) {
        steps << step;
        const std::vector<CheatEntry> list = entriesOf(collection);
        const bool savableList = allSavable();
        try {
            collection.save();
        } catch (const InvalidEntryError&) {
            QVERIFY2(!savableList, qPrintable(where() + ": refused a list that can be saved\n" + describe(list)));
            QVERIFY2(fileBytes(path) == onDisk, qPrintable(where() + ": refused, but the file changed"));
            ++tally.refused;
            return;
        }
        QVERIFY2(savableList, qPrintable(where() + ": saved a list that cannot read back\n" + describe(list)));
        kept.prepend(onDisk);
        if (kept.size() > 3)
            kept.removeLast();
        onDisk = fileBytes(path);
        QVERIFY2(onDisk.startsWith("\xEF\xBB\xBF") == holdsForeign(list),
                 qPrintable(where() + ": saved in the wrong encoding\n" + describe(list)));
        const std::vector<CheatEntry> back = scanRecords(readCheatFile(path));
        QVERIFY2(back == asReadBack(list),
                 qPrintable(where() + ": saved\n" + describe(list) + "\nread back as\n" + describe(back)));
        ++tally.saved;
    };

    for (int step = 0; step < 30; ++step) {
        const std::size_t count = collection.count();
        switch (g.below(6)) {
        case 0:
        case 1:
            steps << "merge";
            collection.merge(paneText(g, entriesOf(collection)), TCheatUpdate::AggiungiLinea);
            break;
        case 2:
            if (count > 0) {
                steps << "commit";
                const int row = int(g.below(count));
                commit(collection, row, editedText(g, collection.entries()->entry(row), g.chance(60)));
            }
            break;
        case 3:
            save("save");
            break;
        case 4: {
            steps << "save on a full disk";
            const std::size_t size = allSavable() ? writtenForm(collection.entries()->entriesInOrder()).size() : 0;
            if (size == 0)
                break;
            const rlim_t room = g.below(size);
            const ChildEnd end = inChild([&] {
                if (!limitFileSize(room))
                    return 20;
                try {
                    collection.save();
                    return 0;
                } catch (const StreamWriteError&) {
                    return 1;
                } catch (...) {
                    return 2;
                }
            });
            QVERIFY2(end.exited && end.code == 1,
                     qPrintable(where() + QString(": with room for %1 of %2 bytes, status %3 signal %4")
                                              .arg(room).arg(size).arg(end.code).arg(end.signal)));
            QVERIFY2(fileBytes(path) == onDisk, qPrintable(where() + ": the disk filled up and the file changed"));
            ++tally.diskFull;
            break;
        }
        default:
            steps << "reopen";
            collection.load();
            break;
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(inTitleOrder(entriesOf(collection)), qPrintable(where() + ": the list left title order"));
        QVERIFY2(fileBytes(path) == onDisk, qPrintable(where() + ": the file changed without a save"));
        QStringList names{"cheats.dat"};
        for (int n = 1; n <= kept.size(); ++n) {
            names << QString("cheats.dat.%1").arg(n);
            QVERIFY2(fileBytes(path + "." + QString::number(n)) == kept[n - 1],
                     qPrintable(where() + QString(": backup %1 is not the collection %1 saves ago").arg(n)));
        }
        names << "cheats.dat.lock"; // held for the whole session
        QCOMPARE(folderEntries(dir.path()), names);
    }

    for (int row = 0; row < int(collection.count()); ++row) {
        if (!savable(collection.entries()->entry(row))) {
            steps << "mend";
            commit(collection, row, editedText(g, collection.entries()->entry(row), true));
            if (QTest::currentTestFailed())
                return;
            row = -1; // the list has moved: look again from the start
        }
    }
    save("final save");
    if (QTest::currentTestFailed())
        return;
    ++tally.rows;
}

void TestProperties::cleanupTestCase()
{
    // Over all sessions, each way a save can end came up.
    if (tally.rows == kSessions) {
        QVERIFY2(tally.saved > kSessions && tally.refused > 0 && tally.diskFull > 0,
                 qPrintable(QString("%1 saved, %2 refused, %3 on a full disk").arg(tally.saved).arg(tally.refused).arg(tally.diskFull)));
        qInfo("%d saves, %d refused, %d on a full disk", tally.saved, tally.refused, tally.diskFull);
    }
}

QTEST_MAIN(TestProperties)
#include "tst_robust_properties.moc"
