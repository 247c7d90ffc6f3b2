// The character formats our RTF reader keeps per run: face, size, bold,
// italic, underline, strike-out and colour, scoped by groups.
#include <QtTest>

#include "database/RtfDocument.h"
#include "database/RtfParagraphs.h"

using namespace zindra;
using rtf::CharFormat;
using rtf::Paragraph;
using rtf::Run;

namespace {

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// Wraps body in a document whose tables the rows count on: \f0 Arial, the default, \f1 Times New
// Roman, \f2 Courier New, \cf1 red and \cf2 0x0080FF. The empty first colour entry is \cf0, the
// automatic colour.
QByteArray document(const QByteArray& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\froman\\fcharset0{\\*\\panose 02020603050405020304} Times New Roman;}{\\f2 Courier New;}}\r\n"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\r\n"
           + body + "}";
}

// A format built up from the defaults: by default face Arial (the test
// document's \deff0), 12 pt.
struct Format {
    CharFormat f;
    explicit Format(std::string face = "Arial") { f.face = std::move(face); }
    Format& face(std::string name) { f.face = std::move(name); return *this; }
    Format& size(int halfPoints) { f.halfPoints = halfPoints; return *this; }
    Format& bold() { f.bold = true; return *this; }
    Format& italic() { f.italic = true; return *this; }
    Format& underline() { f.underline = true; return *this; }
    Format& strikeOut() { f.strikeOut = true; return *this; }
    Format& color(std::uint32_t rgb) { f.color = rgb; return *this; }
    // Lets a chain such as Format().bold().size(40) go straight in where run() takes a CharFormat;
    // 40 half-points are 20 pt.
    operator CharFormat() const { return f; }
};

Run run(std::string text, CharFormat format = Format()) { return Run{std::move(text), std::move(format)}; }

} // namespace

// Compares the paragraphs and runs that readFormatted makes with lists built by run() and Format.
// The comparison is exact, so a row also checks where runs end: neighbouring text of equal format
// has to come back as a single run. The space after a control word only ends the word and is not
// in the expected text.
class RtfFormatted : public QObject {
    Q_OBJECT

private slots:
    void formats_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<Paragraphs>("expected");

        QTest::newRow("defaults") << document("plain") << Paragraphs{{{run("plain")}}};
        // Underline goes off and on again between u and v with no text in between, so both are one
        // run.
        QTest::newRow("toggles on and off")
            << document("\\b b\\b0 \\i i\\i0 \\ul u\\ul0 \\ul v\\ulnone \\strike s\\strike0 x")
            << Paragraphs{{{run("b", Format().bold()), run("i", Format().italic()), run("uv", Format().underline()),
                            run("s", Format().strikeOut()), run("x")}}};
        QTest::newRow("other underlines and double strike-out")
            << document("\\uldb a\\ulnone\\ulwave b\\ulnone\\striked1 c\\striked0 d")
            << Paragraphs{{{run("ab", Format().underline()), run("c", Format().strikeOut()), run("d")}}};
        // The inner group turns bold off for its own text only; its closing brace brings back bold
        // and italic.
        QTest::newRow("groups restore the format")
            << document("{\\b\\i bi{\\b0 i}bi}x{\\fs40\\cf1 big}y")
            << Paragraphs{{{run("bi", Format().bold().italic()), run("i", Format().italic()),
                            run("bi", Format().bold().italic()), run("x"), run("big", Format().size(40).color(0xFF0000)),
                            run("y")}}};
        QTest::newRow("\\plain resets")
            << document("\\f1\\fs40\\b\\i\\ul\\strike\\cf2 a\\plain b")
            << Paragraphs{{{run("a", Format().face("Times New Roman").size(40).bold().italic().underline().strikeOut()
                                         .color(0x0080FF)),
                            run("b")}}};
        // \f7 is not in the table and gives an empty face, not the default Arial.
        QTest::newRow("faces from the font table")
            << document("\\f1 times\\f2 courier\\f0 arial\\f7 unknown")
            << Paragraphs{{{run("times", Format().face("Times New Roman")), run("courier", Format().face("Courier New")),
                            run("arial"), run("unknown", Format().face(""))}}};
        // Size 0 falls back to the default, and 99999 is held at 3276 half-points.
        QTest::newRow("sizes") << document("\\fs16 a\\fs0 b\\fs99999 c")
                               << Paragraphs{{{run("a", Format().size(16)), run("b"), run("c", Format().size(3276))}}};
        // \cf9 has no entry and counts as automatic, like \cf0, so the two texts merge.
        QTest::newRow("colours")
            << document("\\cf1 red\\cf2 blue\\cf0 auto\\cf9 missing")
            << Paragraphs{{{run("red", Format().color(0xFF0000)), run("blue", Format().color(0x0080FF)),
                            run("automissing")}}};
        QTest::newRow("same format merges")
            << document("\\b a\\b0\\b b{c}{\\i0 d}\\cf1\\cf0 e")
            << Paragraphs{{{run("abcde", Format().bold())}}};
        // Colours 1 and 2 differ in number but not in value, and the value decides whether runs
        // merge. With no font table the face is empty.
        QTest::newRow("equal colours merge")
            << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;\\red1\\green2\\blue3;}\\cf1 a\\cf2 b}")
            << Paragraphs{{{run("ab", Format("").color(0x010203))}}};
        // \line ends a paragraph just as \par does, and two \par in a row leave an empty one.
        QTest::newRow("format carries over paragraph ends")
            << document("\\b one\\par\\par two\\line three")
            << Paragraphs{{{run("one", Format().bold())}}, {}, {{run("two", Format().bold())}},
                          {{run("three", Format().bold())}}};
        // The tab takes the format of the cell after it, hence the italic; the last \cell before
        // \row adds none.
        QTest::newRow("tabs take the format")
            << document("\\intbl{\\b a\\cell}{\\i b\\cell}\\row x\\tab y")
            << Paragraphs{{{run("a", Format().bold()), run("\tb", Format().italic())}}, {{run("x\ty")}}};
        // Here the ';' alone separates the fonts, and \deff1 is read before the table that defines
        // font 1.
        QTest::newRow("font table without groups")
            << QByteArray("{\\rtf1\\deff1{\\fonttbl\\f0\\fnil Tahoma;\\f1\\fnil Verdana;}a\\f0 b}")
            << Paragraphs{{{run("a", Format("Verdana")), run("b", Format("Tahoma"))}}};
        // \fcharset204 makes the escaped bytes Cyrillic, and the spaces before ';' are dropped
        // from the name.
        QTest::newRow("face with code page and escapes")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb  ;}{\\f1 Caf\\'e9\\{\\};}}"
                          "\\f0 a\\f1 b}")
            << Paragraphs{{{run("a", Format("Ариал")), run("b", Format("Café{}"))}}};
        QTest::newRow("face without ';'")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Tahoma}{\\f1 Verdana}}\\f1 a}")
            << Paragraphs{{{run("a", Format("Verdana"))}}};
        // With neither \f nor \deff the text takes font 0, whose name keeps 256 of its 300 bytes.
        QTest::newRow("face cut at 256 bytes")
            << "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(300, 'F') + ";}}a}"
            << Paragraphs{{{run("a", Format(std::string(256, 'F')))}}};
        // Entry 0 is a real black and entry 1 is empty, so colour 0 and no colour must stay
        // distinct.
        QTest::newRow("colour table with an automatic entry inside")
            << QByteArray("{\\rtf1{\\colortbl\\red0\\green0\\blue0;;\\red0\\green0\\blue255;}\\cf0 a\\cf1 b\\cf2 c}")
            << Paragraphs{{{run("a", Format("").color(0)), run("b", Format("")),
                            run("c", Format("").color(0x0000FF))}}};
    }

    void formats() {
        QFETCH(QByteArray, rtf);
        QFETCH(Paragraphs, expected);
        const auto paragraphs = rtf::readFormatted(view(rtf));
        QVERIFY(paragraphs);
        QCOMPARE(*paragraphs, expected);
    }
};

QTEST_GUILESS_MAIN(RtfFormatted)
#include "tst_database_rtf_formatted.moc"
