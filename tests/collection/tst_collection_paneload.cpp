// New cheats files read into a pane's text on a worker: one or more sources
// as one content, plain text in the code page or by its byte-order mark,
// rich text with its formats, a source turned into text by a function of its
// own, the progress, and the errors.
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include "collection/PaneLoad.h"
#include "database/Errors.h"
#include "support/Files.h"

using zindra::LoadedPane;
using zindra::PaneSource;

namespace {

// One string per paragraph, without its break, so text that ends with a break gives a final empty
// string.
QStringList paragraphsOf(const zindra::ChunkedText& text)
{
    QStringList out;
    for (std::size_t n = 0; n < text.paragraphCount(); ++n)
        out << QString::fromUtf8(text.paragraph(n));
    return out;
}

// The test's source files, in a temporary folder that is deleted with this object. It has to
// outlive the load that reads them.
class Files {
public:
    QString add(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        // QVERIFY can't be used in a function that returns a value, so a failed write ends the
        // whole run.
        if (!writeBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private:
    QTemporaryDir dir_;
};

QByteArray utf16WithMark(const QString& text)
{
    return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
}

} // namespace

// Tests of the text and formats go through loadPane; those of progress, the worker and errors use
// a PaneLoad and its take().
class TestPaneLoad : public QObject {
    Q_OBJECT
private slots:
    void oneSource_data();
    void oneSource();
    void richTextKeepsItsFormats();
    void sourcesFollowOneAnother();
    void progressReachesItsTotal();
    void sourcesListedOnTheWorker();
    void theFirstFailingSourceIsReported_data();
    void theFirstFailingSourceIsReported();
};

void TestPaneLoad::oneSource_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paragraphs");
    // CR LF, a lone CR and a lone LF each end one paragraph, and the second LF in a row makes the
    // empty one. Bytes E8, 80 and A0 are è, € and a no-break space in Windows-1252. The final line
    // end leaves an empty last paragraph.
    QTest::newRow("code page, every kind of line end")
        << QByteArray("uno\r\ndue\rtre\n\nCaff\xE8 \x80\xA0x\r\n") << QStringList{"uno", "due", "tre", "", "Caffè €\u00a0x", ""};
    QTest::newRow("no final line end") << QByteArray("-!-\r\nZelda") << QStringList{"-!-", "Zelda"};
    QTest::newRow("empty") << QByteArray() << QStringList{""};
    QTest::newRow("Unicode by its mark: U+2029 ends a paragraph, U+2028 stays in it")
        << utf16WithMark(u"日本\u2029riga\u2028due\r\nfine"_qs) << QStringList{"日本", "riga\u2028due", "fine"};
    // C3 opens a two-byte sequence that never ends, and becomes a single U+FFFD.
    QTest::newRow("UTF-8 by its mark, a sequence cut short")
        << QByteArray("\xEF\xBB\xBF" "Pok\xC3\xA9mon\n\xC3") << QStringList{"Pokémon", "\uFFFD"};
    // 8233 is U+2029 in decimal, and the question mark after it is the fallback character, which
    // is skipped. Tre has no \par of its own and still gets its break, hence the empty paragraph
    // at the end.
    QTest::newRow("rich text: a paragraph break after every paragraph, U+2029 inside a run too")
        << QByteArray("{\\rtf1 -!-\\par Uno\\u8233?Due\\line Tre}") << QStringList{"-!-", "Uno", "Due", "Tre", ""};
}

void TestPaneLoad::oneSource()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paragraphs);
    Files files;
    // The name has no extension, so only the bytes can tell rich text from plain. The empty braces
    // mean no function of its own.
    const LoadedPane pane = zindra::loadPane({{files.add("nuovi", bytes), {}}});
    QCOMPARE(paragraphsOf(pane.text), paragraphs);
}

void TestPaneLoad::richTextKeepsItsFormats()
{
    const LoadedPane pane = zindra::loadPane({{QStringLiteral(ZINDRA_FIXTURES "/update/nuovi.rtf"), {}}});
    QCOMPARE(paragraphsOf(pane.text), (QStringList{"-!-", "Pac-Man", "Fantasmi blu: mangiali", "Pezzo è lungo", ""}));
    // Each distinct format once; the runs name them.
    const auto formatOf = [&](std::size_t paragraph, std::size_t offset) {
        // Numbers count from 1, with 0 for the default format, so number n is formats[n - 1].
        const std::uint32_t number = pane.text.formatAt(pane.text.offsetOf({paragraph, offset}));
        return number == 0 ? zindra::rtf::CharFormat() : pane.formats.at(number - 1);
    };
    QCOMPARE(formatOf(0, 0).face, std::string("Times New Roman"));
    QVERIFY(!formatOf(0, 0).bold);
    QVERIFY(formatOf(1, 0).bold);
    const zindra::rtf::CharFormat fantasmi = formatOf(2, 0);
    QCOMPARE(fantasmi.face, std::string("Arial"));
    QCOMPARE(fantasmi.halfPoints, 32);
    QCOMPARE(fantasmi.color, std::optional<std::uint32_t>(0xFF0000));
    // Offsets count UTF-8 bytes within the paragraph: this one is 9, the next 14.
    QVERIFY(formatOf(2, std::strlen("Fantasmi ")).italic);
    QVERIFY(formatOf(2, std::strlen("Fantasmi blu: ")).underline);
    QCOMPARE(formatOf(3, 0), formatOf(0, 0));
    for (std::size_t i = 0; i < pane.formats.size(); ++i)
        for (std::size_t j = i + 1; j < pane.formats.size(); ++j)
            QVERIFY(!(pane.formats[i] == pane.formats[j]));
    // A paragraph's break has the format of the text before it.
    QCOMPARE(pane.text.formatAt(pane.text.offsetOf({1, 7})), pane.text.formatAt(pane.text.offsetOf({1, 6})));
}

// Files one after another are one content: each begins a paragraph of its
// own; a source with a function of its own is read through it.
void TestPaneLoad::sourcesFollowOneAnother()
{
    Files files;
    // Without a break added after IDDQD, the next file's first line would join it. b.txt ends its
    // last line itself, and no empty paragraph may appear after Quake.
    const QString a = files.add("a.txt", "-!-\r\nDoom\r\nIDDQD"); // no final line end
    const QString b = files.add("b.txt", "-!-\r\nQuake\r\n");
    const QString c = files.add("c.cht", "[Zelda]\nvite");
    const QString d = files.add("d.rtf", "{\\rtf1 {\\b Heretic}\\par}");
    const auto cht = [](std::string_view bytes) {
        std::string text(bytes);
        // The 7 characters of "[Zelda]" give way to a separator line and the title.
        text.replace(0, 7, "-!-\nZelda");
        return text + "\xFF"; // not UTF-8: the pane keeps well-formed text only
    };
    const LoadedPane pane = zindra::loadPane({{a, {}}, {b, {}}, {c, cht}, {d, {}}});
    QCOMPARE(paragraphsOf(pane.text),
             (QStringList{"-!-", "Doom", "IDDQD", "-!-", "Quake", "-!-", "Zelda", "vite\uFFFD", "Heretic", ""}));
    // Heretic's bold is the one format in the list; plain text has number 0 and adds none.
    QCOMPARE(pane.formats.size(), std::size_t(1));
    QVERIFY(pane.formats[0].bold);
    QCOMPARE(pane.text.formatAt(pane.text.offsetOf({8, 0})), 1u);
    QCOMPARE(pane.text.formatAt(pane.text.offsetOf({7, 0})), 0u);
}

void TestPaneLoad::progressReachesItsTotal()
{
    Files files;
    std::vector<PaneSource> sources;
    std::uint64_t bytes = 0;
    for (int i = 0; i < 3; ++i) {
        // 12 bytes and two paragraphs per repeat, with 200000, 400000 and 600000 repeats: 14400000
        // bytes in all, so a total of 28800000.
        const QByteArray content = QByteArray("-!-\r\nGioco\r\n").repeated(200000 * (i + 1));
        bytes += std::uint64_t(content.size());
        sources.push_back({files.add(QString("f%1.txt").arg(i), content), {}});
    }
    QCOMPARE(zindra::progressTotal(sources), 2 * bytes);
    zindra::PaneLoad load(sources);
    const LoadedPane pane = load.take();
    QVERIFY(load.finished());
    QCOMPARE(load.total(), 2 * bytes);
    QCOMPARE(load.done(), load.total());
    // 1200000 repeats of two paragraphs, plus the empty one after the last line end.
    QCOMPARE(pane.text.paragraphCount(), std::size_t(2 * 200000 * 6 + 1));
}

// The sources are found on the worker, as a folder of thousands of files
// takes a while to list; what listing throws, taking throws.
void TestPaneLoad::sourcesListedOnTheWorker()
{
    Files files;
    const QString doom = files.add("doom.txt", "-!-\r\nDoom\r\n");
    // Starts as this thread's id, so the check below also fails if the listing never runs.
    std::thread::id listedOn = std::this_thread::get_id();
    zindra::PaneLoad load(zindra::SourceList([&] {
        listedOn = std::this_thread::get_id();
        return std::vector<PaneSource>{{doom, {}}};
    }));
    // The worker writes listedOn, so it is read only after take() has returned.
    const LoadedPane pane = load.take();
    QVERIFY(listedOn != std::this_thread::get_id());
    QCOMPARE(paragraphsOf(pane.text), (QStringList{"-!-", "Doom", ""}));
    // The file is 11 bytes long, and each byte counts twice.
    QCOMPARE(load.total(), std::uint64_t(2 * 11));

    zindra::PaneLoad failing(zindra::SourceList([]() -> std::vector<PaneSource> {
        throw zindra::Error("EmptyFolderError", "Nessun file di gabole .cht in /vuota");
    }));
    try {
        failing.take();
        QFAIL("loaded");
    } catch (const zindra::Error& e) {
        QCOMPARE(QString::fromUtf8(e.kind()), QStringLiteral("EmptyFolderError"));
    }
}

void TestPaneLoad::theFirstFailingSourceIsReported_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("no such file") << "mancante.txt";
    QTest::newRow("a folder") << "cartella";
}

void TestPaneLoad::theFirstFailingSourceIsReported()
{
    QFETCH(QString, failing);
    Files files;
    const QString good = files.add("buono.txt", "-!-\r\nDoom\r\n");
    const QString folder = QFileInfo(good).absolutePath();
    QVERIFY(QDir(folder).mkdir("cartella"));
    // The failing source stands between a good one and another that is missing too, so the message
    // must name this path and not the later one.
    const QString path = folder + "/" + failing;
    // On the worker, thrown where the text is taken.
    zindra::PaneLoad load({{good, {}}, {path, {}}, {folder + "/altro-mancante.txt", {}}});
    try {
        load.take();
        QFAIL("loaded");
    } catch (const zindra::FileOpenError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + path);
    }
}

// No application object is created, so loading and taking must work without an event loop.
QTEST_APPLESS_MAIN(TestPaneLoad)
#include "tst_collection_paneload.moc"
