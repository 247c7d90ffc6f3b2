// Documents saved by real word processors: our reader gets their text, line
// by line, and the formats of their runs.
#include <QtTest>

#include "database/RtfDocument.h"

using namespace zindra;

namespace {

// Reads the whole file as bytes, without QIODevice::Text, so its line ends reach the reader as
// they were saved. ZINDRA_FIXTURES must be a string literal, since it is joined to "/rtf/" at
// compile time. A file that cannot be opened ends the whole run through qFatal instead of failing
// one row.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ZINDRA_FIXTURES "/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Borrows the bytes, so the array must outlive every use of the view.
std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// Matches a run's whole text, so it also tests where runs are cut: were "Grassetto" read as one
// run with the words after it, nothing would match and the caller's QVERIFY would fail. The first
// match in document order wins.
std::optional<rtf::CharFormat> formatOf(const std::vector<rtf::Paragraph>& paragraphs, std::string_view text) {
    for (const auto& paragraph : paragraphs)
        for (const auto& run : paragraph.runs)
            if (run.text == text) return run.format;
    return std::nullopt;
}

// Western European, Greek, Cyrillic and Japanese letters together, more than any one Windows code
// page holds.
const QString kAccents = u"Perché è così? Città, più, però — “virgolette” ‘singole’ 10 €\n"
                         u"Ελληνικά и русский текст, 日本語\n"_qs;
// The formats change inside the second and third lines, so the joins between runs must add no
// space or line end.
const QString kFormats = u"Titolo del gioco\nGrassetto e corsivo e sottolineato e barrato.\nRosso piccolo blu grande\n"_qs;
// Three lines from two paragraphs: a line break inside a paragraph gives '\n' just as a
// paragraph's end does.
const QString kLineBreak = u"Prima riga\nseconda riga nello stesso paragrafo\nAltro paragrafo\n"_qs;

} // namespace

class RtfWordProcessor : public QObject {
    Q_OBJECT

private slots:
    void text_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // AbiWord ends every document with two empty paragraphs of its own.
        QTest::newRow("AbiWord accents") << "abiword/accents.rtf" << kAccents + "\n\n";
        QTest::newRow("AbiWord formats") << "abiword/formats.rtf" << kFormats + "\n\n";
        QTest::newRow("AbiWord line break") << "abiword/linebreak.rtf" << kLineBreak + "\n\n";
        // The picture itself adds no characters. The three '\n' at the end are the last line's own
        // and the two empty paragraphs.
        QTest::newRow("AbiWord picture") << "abiword/picture.rtf" << u"Sopra l'immagine\naccanto\nSotto l'immagine\n\n\n"_qs;
        // Cells are joined by a tab, with none after a row's last cell. Here an empty line follows
        // the table, which the LibreOffice row below does not expect.
        QTest::newRow("AbiWord table")
            << "abiword/table.rtf" << u"Prima della tabella\nLivello\tCodice\n1\tABCD\n2\tEFGH\n\nDopo la tabella\n\n\n"_qs;
        QTest::newRow("LibreOffice accents") << "libreoffice/accents.rtf" << kAccents;
        QTest::newRow("LibreOffice formats") << "libreoffice/formats.rtf" << kFormats;
        QTest::newRow("LibreOffice line break") << "libreoffice/linebreak.rtf" << kLineBreak;
        QTest::newRow("LibreOffice picture")
            << "libreoffice/picture.rtf" << u"Sopra l'immagine\n accanto\nSotto l'immagine\n"_qs;
        QTest::newRow("LibreOffice table")
            << "libreoffice/table.rtf" << u"Prima della tabella\nLivello\tCodice\n1\tABCD\n2\tEFGH\nDopo la tabella\n"_qs;
        // Header, footer and footnote dropped; the link's text kept; list
        // bullets as LibreOffice writes them for older readers.
        QTest::newRow("LibreOffice page furniture")
            << "libreoffice/furniture.rtf"
            << u"Testo con nota e un collegamento.\n \uF095\tPrimo punto\n \uF095\tSecondo punto\n"
               u"Prima\tdopo la tabulazione\nDopo il salto di pagina\n"_qs;
    }

    // Checks both readers against one expected text: readText directly, then readFormatted with
    // its runs joined again.
    void text() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const QByteArray content = fixture(file);
        QVERIFY(rtf::isRtf(view(content)));
        const auto text = rtf::readText(view(content));
        QVERIFY(text);
        QCOMPARE(QString::fromStdString(*text), expected);

        const auto paragraphs = rtf::readFormatted(view(content));
        QVERIFY(paragraphs);
        QStringList lines;
        for (const auto& paragraph : *paragraphs) {
            QString line;
            for (const auto& run : paragraph.runs) line += QString::fromStdString(run.text);
            lines << line;
        }
        // join puts '\n' only between lines, so the last one is added here. Lines "x", "" and ""
        // give "x\n\n\n", which is how the empty paragraphs at the end are counted too.
        QCOMPARE(lines.join(u'\n') + u'\n', expected);
    }

    // Only the file varies: both must satisfy the same values in formats(), so a new fixture needs
    // the same words in the same formats.
    void formats_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("AbiWord") << "abiword/formats.rtf";
        QTest::newRow("LibreOffice") << "libreoffice/formats.rtf";
    }

    void formats() {
        QFETCH(QString, file);
        // The temporary array lives until readFormatted has returned, which is as long as the view
        // needs it.
        const auto paragraphs = rtf::readFormatted(view(fixture(file)));
        QVERIFY(paragraphs);

        const auto title = formatOf(*paragraphs, "Titolo del gioco");
        QVERIFY(title);
        // Sizes are in half points: 40 is 20 points, and the 24 expected below is 12.
        QCOMPARE(title->halfPoints, 40);
        // Colours are 0xRRGGBB, here red 128, green 128, blue 0.
        QCOMPARE(title->color, std::optional<std::uint32_t>(0x808000));
        QVERIFY(!title->bold);

        const auto bold = formatOf(*paragraphs, "Grassetto");
        const auto italic = formatOf(*paragraphs, "corsivo");
        const auto underline = formatOf(*paragraphs, "sottolineato");
        const auto strikeOut = formatOf(*paragraphs, "barrato");
        // All four are dereferenced next; QVERIFY leaves the function if one was not found.
        QVERIFY(bold && italic && underline && strikeOut);
        // Each run must also lack the other three styles, so one that stays on past its own run is
        // caught.
        QVERIFY(bold->bold && !bold->italic && !bold->underline && !bold->strikeOut);
        QVERIFY(!italic->bold && italic->italic && !italic->underline && !italic->strikeOut);
        QVERIFY(!underline->bold && !underline->italic && underline->underline && !underline->strikeOut);
        QVERIFY(!strikeOut->bold && !strikeOut->italic && !strikeOut->underline && strikeOut->strikeOut);
        QCOMPARE(bold->halfPoints, 24);
        // No colour of its own, which also shows that the title's colour did not carry over.
        QVERIFY(!bold->color);

        const auto red = formatOf(*paragraphs, "Rosso piccolo");
        QVERIFY(red);
        QCOMPARE(red->face, std::string("Times New Roman"));
        QCOMPARE(red->halfPoints, 20);
        QCOMPARE(red->color, std::optional<std::uint32_t>(0xFF0000));
        // Follows the red run on the same line, so size and colour must both change between the
        // two.
        const auto blue = formatOf(*paragraphs, "blu grande");
        QVERIFY(blue);
        QCOMPARE(blue->halfPoints, 32);
        QCOMPARE(blue->color, std::optional<std::uint32_t>(0x0000FF));
    }
};

QTEST_GUILESS_MAIN(RtfWordProcessor)
#include "tst_database_rtf_wordprocessor.moc"
