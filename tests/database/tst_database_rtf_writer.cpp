// Our RTF writer: what it writes for fonts, sizes, colours and characters,
// and that our reader reads it back to the same paragraphs.
#include <QtTest>

#include "database/RtfDocument.h"
#include "database/RtfParagraphs.h"

using namespace zindra;
using rtf::CharFormat;
using rtf::Paragraph;
using rtf::Run;

namespace {

std::string_view view(const std::string& s) { return s; }

// Leaves the four style flags at CharFormat's defaults. Without a color the run has none of its
// own, which is not the same as black, 0x000000.
CharFormat format(std::string face, int halfPoints, std::optional<std::uint32_t> color = std::nullopt) {
    CharFormat f;
    f.face = std::move(face);
    f.halfPoints = halfPoints;
    f.color = color;
    return f;
}

// Works on its own copy, so one base format can serve many runs. It sets all four flags: false
// clears a style rather than leaving it as it was.
CharFormat with(CharFormat f, bool bold, bool italic, bool underline, bool strikeOut) {
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strikeOut;
    return f;
}

// An entry as the viewer shows it: an olive title, an aqua body, and the
// empty line after the last line.
Paragraphs viewerEntry() {
    const CharFormat title = with(format("Arial", 40, 0x808000), true, false, false, false);
    const CharFormat body = format("Arial", 24, 0x00FFFF);
    // The last {} is a paragraph without runs.
    return {{{Run{"Zelda", title}}}, {{Run{"Vite infinite: ABCD", body}}}, {{Run{"Più livelli", body}}}, {}};
}

} // namespace

class RtfWriter : public QObject {
    Q_OBJECT

private slots:
    // The paragraphs must come back equal, run by run. Neighbouring runs in a paragraph always
    // differ in format here, so no row depends on what happens to equal neighbours.
    void roundTrip_data() {
        QTest::addColumn<Paragraphs>("paragraphs");
        const CharFormat arial = format("Arial", 24);

        QTest::newRow("nothing") << Paragraphs{};
        // Three paragraphs without runs, read as "\n\n\n"; the row above must give an empty text
        // instead.
        QTest::newRow("empty lines") << Paragraphs{{}, {}, {}};
        QTest::newRow("viewer entry") << viewerEntry();
        QTest::newRow("bold, italic, underline, strike-out")
            << Paragraphs{{{Run{"b", with(arial, true, false, false, false)}, Run{"i", with(arial, false, true, false, false)},
                            Run{"u", with(arial, false, false, true, false)}, Run{"s", with(arial, false, false, false, true)},
                            Run{"all", with(arial, true, true, true, true)}, Run{"none", arial}}}};
        // An empty face must come back empty, and letters beyond ASCII, braces and a backslash
        // must survive the font table, where they could otherwise break its groups.
        QTest::newRow("faces")
            << Paragraphs{{{Run{"a", format("Times New Roman", 24)}, Run{"b", format("", 24)},
                            Run{"c", format("Caf\u00e9 \u0391", 24)}, Run{"d", format("A{b}\\c", 24)},
                            Run{"e", format("Times New Roman", 30)}}}};
        // 17 half points are 8.5 points, so a size must not be rounded to whole points.
        QTest::newRow("sizes") << Paragraphs{{{Run{"a", format("A", 2)}, Run{"b", format("A", 17)},
                                               Run{"c", format("A", 3276)}}}};
        // Black is a colour whose value is zero: testing the value instead of the optional would
        // turn it into "auto".
        QTest::newRow("colours")
            << Paragraphs{{{Run{"black", format("A", 24, 0x000000)}, Run{"auto", format("A", 24)},
                            Run{"white", format("A", 24, 0xFFFFFF)}}},
                          {{Run{"black again", format("A", 24, 0x000000)}, Run{"red", format("A", 24, 0xFF0000)}}}};
        // Covers characters with a meaning in RTF, a byte unassigned in code page 1252, and one
        // beyond 16 bits. A leading space needs care because the reader eats one space after a
        // control word, so the text's own must be a second.
        QTest::newRow("characters")
            << Paragraphs{{{Run{"\\ { } ; \t tab, è € “q” \u0081, \u03b1 \u65e5\u672c \U0001F600 !", arial}}},
                          {{Run{"digits after a format: 123", with(arial, true, false, false, false)}}},
                          {{Run{" leading and trailing spaces ", arial}}}};
    }

    void roundTrip() {
        QFETCH(Paragraphs, paragraphs);
        const std::string rtf = rtf::write(paragraphs);

        // The cast matters where char is signed: a byte such as 0xE8 would be negative there and
        // pass as below 0x80.
        QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        const auto read = rtf::readFormatted(view(rtf));
        QVERIFY(read);
        QCOMPARE(*read, paragraphs);

        // Every paragraph ends in '\n', the last included, so no paragraphs give an empty text.
        std::string expectedText;
        for (const auto& paragraph : paragraphs) {
            for (const auto& run : paragraph.runs) expectedText += run.text;
            expectedText += '\n';
        }
        QCOMPARE(rtf::readText(view(rtf)), std::optional(expectedText));
    }

    // What word processors need to paste the formats: each face once in the
    // font table, each colour once in the colour table, and every run with
    // its face, size and colour.
    void tablesAndRuns() {
        const std::string rtf = rtf::write(viewerEntry());
        QVERIFY(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"));
        // The empty entry before the first ';' is colour 0, the automatic one, so the olive
        // 0x808000 becomes \cf1 and the aqua 0x00FFFF \cf2.
        QVERIFY(rtf.find("{\\colortbl;\\red128\\green128\\blue0;\\red0\\green255\\blue255;}") != std::string::npos);
        // The paragraph's end is in a group of its own that repeats the run's format, so the mark
        // carries that format too.
        const auto title = rtf.find("{\\f0\\fs40\\b\\cf1 Zelda}{\\f0\\fs40\\b\\cf1\\par}");
        const auto body = rtf.find("{\\f0\\fs24\\cf2 Vite infinite: ABCD}{\\f0\\fs24\\cf2\\par}");
        QVERIFY(title != std::string::npos);
        QVERIFY(body != std::string::npos && body > title);
        // The empty last line keeps the body's format.
        QVERIFY(rtf.find("Pi\\'f9 livelli}{\\f0\\fs24\\cf2\\par}\r\n{\\f0\\fs24\\cf2\\par}\r\n}") != std::string::npos);
        QVERIFY(rtf.ends_with("}\r\n"));

        // Faces and colours are numbered by first use: Courier New is \f0 and Arial \f1. x and y
        // share 0x123456, written once as 18, 52, 86; z takes \f0 again but the second colour,
        // 101, 67, 33.
        Paragraphs two{{{Run{"x", format("Courier New", 20, 0x123456)}, Run{"y", format("Arial", 20, 0x123456)}}},
                       {{Run{"z", format("Courier New", 20, 0x654321)}}}};
        const std::string more = rtf::write(two);
        QVERIFY(more.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}{\\f1\\fnil\\fcharset0 Arial;}}")
                != std::string::npos);
        QVERIFY(more.find("{\\colortbl;\\red18\\green52\\blue86;\\red101\\green67\\blue33;}") != std::string::npos);
        QVERIFY(more.find("{\\f1\\fs20\\cf1 y}") != std::string::npos);
        QVERIFY(more.find("{\\f0\\fs20\\cf2 z}") != std::string::npos);
    }

    void characters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("backslash and braces") << u"a\\b{c}"_qs << QByteArray("a\\\\b\\{c\\}");
        // The space ends the control word and is no text; without it the word would read as \tabb.
        QTest::newRow("tab") << u"a\tb"_qs << QByteArray("a\\tab b");
        QTest::newRow("code page 1252") << u"è€“"_qs << QByteArray("\\'e8\\'80\\'93");
        QTest::newRow("beyond 1252") << u"α日"_qs << QByteArray("\\u945?\\u26085?");
        QTest::newRow("above 32767") << u"\uFB00"_qs << QByteArray("\\u-1280?");
        // U+1F600 is the surrogate pair 55357 and 56832, each less 65536, with a fallback for each
        // half.
        QTest::newRow("beyond 16 bits") << u"😀"_qs << QByteArray("\\u-10179?\\u-8704?");
    }

    void characters() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        const std::string rtf = rtf::write({{{Run{text.toStdString(), format("A", 24)}}}});
        // Searches from the format words to the closing brace, so anything extra written in the
        // run fails as well.
        QVERIFY2(rtf.find("{\\f0\\fs24 " + written.toStdString() + "}") != std::string::npos, rtf.c_str());
    }

    void invalidUtf8() {
        // 0xFF never occurs in UTF-8. It must become one U+FFFD with the text around it kept. The
        // literal is split because "\xffb" would take the b as another hex digit.
        const std::string rtf = rtf::write({{{Run{"a\xff" "b", format("A", 24)}}}});
        QCOMPARE(rtf::readText(view(rtf)), std::optional<std::string>("a\uFFFDb\n"));
    }
};

QTEST_GUILESS_MAIN(RtfWriter)
#include "tst_database_rtf_writer.moc"
