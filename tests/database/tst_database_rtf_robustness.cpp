// What our RTF reader rejects, and that no input makes it crash, hang or
// recurse: deep nesting, truncated documents, huge \binN and numbers, garbage.
// Groups nest as deep as memory holds, and read as the same text without them.
#include <QRandomGenerator>
#include <QtTest>

#include "RtfParagraphs.h"
#include "database/RtfDocument.h"

using namespace zindra;

namespace {

// The view borrows the bytes, so the array must outlive it. The size goes along, so a NUL in the
// random rows does not end the content.
std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// A document whose text "a", inside, "b" sits depth groups below the
// document's own group; the outermost of them starts with open.
QByteArray nested(int depth, const QByteArray& inside, const QByteArray& open = "{") {
    // open brings its own brace, so depth - 1 more follow and depth closing ones match them: depth
    // 3 gives {\rtf1 a{{{x}}}b}. The b shows that the reader found its way back to the document's
    // own group.
    return "{\\rtf1 a" + open + QByteArray("{").repeated(depth - 1) + inside
           + QByteArray("}").repeated(depth) + "b}";
}

// Text is valid UTF-8 made of lines, with no control character but the tab.
bool isCleanText(const std::string& text) {
    // Invalid bytes become replacement characters here and so encode back to something else. A
    // U+FFFD that the reader itself wrote survives and passes.
    const QString decoded = QString::fromStdString(text);
    if (decoded.toStdString() != text) return false; // invalid UTF-8 does not survive the round
    for (QChar c : decoded) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n') return false;
    }
    return true;
}

} // namespace

// Feeds the reader broken and oversized input and expects one of three outcomes: rejected, read
// with a known text, or, for random bytes, well formed if read at all. The 100,000 groups and
// million-character words matter for their size, since recursion per group or work growing with
// the square of the input would show there.
class RtfRobustness : public QObject {
    Q_OBJECT

private slots:
    void rejected_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("-!-\r\nGame\r\n");
        // A document must begin with {\rtf at its very first byte, in small letters; nothing
        // before it is skipped, not even a byte-order mark.
        QTest::newRow("space before") << QByteArray(" {\\rtf1 a}");
        QTest::newRow("byte-order mark before") << QByteArray("\xef\xbb\xbf{\\rtf1 a}");
        QTest::newRow("capitals") << QByteArray("{\\RTF1 a}");
        QTest::newRow("cut short") << QByteArray("{\\rt");
        QTest::newRow("other control word") << QByteArray("{\\ansi{\\rtf1 a}}");
    }

    void rejected() {
        QFETCH(QByteArray, content);
        QVERIFY(!rtf::isRtf(view(content)));
        QVERIFY(!rtf::readText(view(content)));
        QVERIFY(!rtf::readFormatted(view(content)));
    }

    // Hostile or damaged input that is still read, with the text it holds.
    void read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        QTest::newRow("100,000 nested groups, never closed") << "{\\rtf1 a" + QByteArray("{").repeated(100000) << u"a"_qs;
        // Braces inside a skipped group still have to be counted, or the b after it would be lost.
        QTest::newRow("deep nesting inside a skipped group") << nested(100000, "x", "{\\*\\skip ") << u"ab"_qs;
        QTest::newRow("deep nesting inside a picture") << nested(100000, "x", "{\\pict ") << u"ab"_qs;
        QTest::newRow("100,000 groups side by side")
            << "{\\rtf1 " + QByteArray("{x}").repeated(100000) + "}" << QString(100000, u'x');
        QTest::newRow("100,000 skipped groups side by side")
            << "{\\rtf1 " + QByteArray("{\\*\\x {y}}").repeated(100000) + "z}" << u"z"_qs;
        QTest::newRow("more closing braces than opening") << QByteArray("{\\rtf1 a}}}}b") << u"a"_qs;
        QTest::newRow("just the start") << QByteArray("{\\rtf") << QString();

        // Truncated documents: the text up to where they stop.
        QTest::newRow("cut after text") << QByteArray("{\\rtf1 one\\par two") << u"one\ntwo"_qs;
        QTest::newRow("cut inside a group") << QByteArray("{\\rtf1 one{\\b two\\par") << u"onetwo\n"_qs;
        QTest::newRow("cut after a backslash") << QByteArray("{\\rtf1 one\\") << u"one"_qs;
        // An unfinished control word is dropped, not shown as the text "pa".
        QTest::newRow("cut in a control word") << QByteArray("{\\rtf1 one\\pa") << u"one"_qs;
        QTest::newRow("cut in a parameter") << QByteArray("{\\rtf1 one\\fs2") << u"one"_qs;
        QTest::newRow("cut in \\'hh") << QByteArray("{\\rtf1 one\\'e") << u"one"_qs;
        QTest::newRow("cut after \\'") << QByteArray("{\\rtf1 one\\'") << u"one"_qs;
        QTest::newRow("cut in \\u fallback") << QByteArray("{\\rtf1\\uc3 one\\u8364 a") << u"one€"_qs;
        // -10179 + 65536 = 55357, or 0xD83D, the first half of a surrogate pair. Its second half
        // does not come, so a replacement character stands in.
        QTest::newRow("cut between surrogates") << QByteArray("{\\rtf1 one\\u-10179?") << u"one\uFFFD"_qs;
        QTest::newRow("cut in the font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << QString();
        QTest::newRow("cut in a skipped group") << QByteArray("{\\rtf1 one{\\pict 0a0b{") << u"one"_qs;
        // The two bytes left belong to the ten that \bin announced, so they are not text.
        QTest::newRow("cut in \\bin data") << QByteArray("{\\rtf1 one\\bin10 ab") << u"one"_qs;

        // Numbers out of any sensible range.
        QTest::newRow("huge \\bin") << QByteArray("{\\rtf1 a\\bin99999999999999999999 xyz}") << u"a"_qs;
        QTest::newRow("huge \\bin in a picture")
            << QByteArray("{\\rtf1 a{\\pict\\bin2147483647 xyz}}") << u"a"_qs;
        // A negative count takes no bytes, so xyz stays text.
        QTest::newRow("negative \\bin") << QByteArray("{\\rtf1 a\\bin-5 xyz}") << u"axyz"_qs;
        QTest::newRow("huge \\u") << QByteArray("{\\rtf1 \\u99999999999999999999?x}") << u"\uFFFFx"_qs;
        // The fallback skip stops at the end of its group, which is why e survives a count far
        // larger than bcd.
        QTest::newRow("huge \\uc")
            << QByteArray("{\\rtf1 {\\uc99999999999\\u65 bcd}e}") << u"Ae"_qs;
        QTest::newRow("negative \\uc") << QByteArray("{\\rtf1 \\uc-4\\u65 bc}") << u"Abc"_qs;
        QTest::newRow("huge \\ansicpg") << QByteArray("{\\rtf1\\ansicpg99999999999 \\'e9}") << u"é"_qs;
        QTest::newRow("huge font numbers")
            << QByteArray("{\\rtf1{\\fonttbl{\\f-99999999999 A;}{\\f99999999999\\fcharset999999999 B;}}"
                          "\\f99999999999\\fs-99999999999 x\\f-99999999999 y\\cf99999999999 z}")
            << u"xyz"_qs;
        QTest::newRow("a million digits")
            << "{\\rtf1 a\\fs" + QByteArray(1000000, '9') + " b}" << u"ab"_qs;
        QTest::newRow("a control word of a million letters")
            << "{\\rtf1 a\\" + QByteArray(1000000, 'q') + " b}" << u"ab"_qs;
    }

    void read() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QVERIFY(rtf::isRtf(view(content)));
        const auto text = rtf::readText(view(content));
        QVERIFY2(text, "rejected");
        QCOMPARE(QString::fromStdString(*text), expected);
        QVERIFY(rtf::readFormatted(view(content)));
    }

    // Records inside nested groups read as the same records without the
    // groups, at any depth. The format changes every few levels on the way in
    // and back on the way out, with text at every level: each comes back.
    void nestedGroupsReadAsTheFlatForm_data() {
        QTest::addColumn<int>("depth");
        for (int depth : {999, 1000, 1001, 100000}) QTest::addRow("%d nested groups", depth) << depth;
    }

    void nestedGroupsReadAsTheFlatForm() {
        QFETCH(int, depth);
        // Bold changes every seven levels: 0 to 6 plain, 7 to 13 bold, 14 to 20 plain.
        const auto boldAt = [](int level) { return (level / 7) % 2 == 1; };
        QByteArray nestedDocument = "{\\rtf1 -!-\\par Doom\\par ";
        QByteArray flatDocument = nestedDocument;
        Paragraphs expected{{{{"-!-", {}}}}, {{{"Doom", {}}}}, {}};
        // Puts one letter into the flat document, in a group of its own when bold, and into the
        // last expected paragraph. It must be called once for each letter the nested document
        // gets, in the same order.
        const auto add = [&](char letter, bool bold) {
            flatDocument += bold ? "{\\b " : "";
            flatDocument += letter;
            flatDocument += bold ? "}" : "";
            std::vector<rtf::Run>& runs = expected.back().runs;
            rtf::CharFormat format;
            format.bold = bold;
            // A run opens only when the format changes, as the reader merges neighbours of equal
            // format.
            if (runs.empty() || !(runs.back().format == format)) runs.push_back({{}, format});
            runs.back().text += letter;
        };
        for (int level = 1; level <= depth; ++level) {
            nestedDocument += '{';
            // A group inherits the format around it, so a control word is due only where bold
            // changes: \b at level 7, \b0 at level 14.
            if (boldAt(level) != boldAt(level - 1)) nestedDocument += boldAt(level) ? "\\b " : "\\b0 ";
            nestedDocument += char('a' + level % 26);
            add(char('a' + level % 26), boldAt(level));
        }
        for (int level = depth; level >= 1; --level) {
            nestedDocument += '}';
            nestedDocument += char('A' + level % 26);
            // The brace just written returned to the level outside, so that level's format
            // applies: the H after closing level 7 is plain like level 6.
            add(char('A' + level % 26), boldAt(level - 1));
        }
        nestedDocument += "\\par -!-\\par Zelda\\par}";
        flatDocument += "\\par -!-\\par Zelda\\par}";
        // The \par after Zelda ends that paragraph and opens no further one, so nothing follows
        // these two.
        expected.push_back({{{"-!-", {}}}});
        expected.push_back({{{"Zelda", {}}}});

        const auto nestedText = rtf::readText(view(nestedDocument));
        const auto flatText = rtf::readText(view(flatDocument));
        QVERIFY(nestedText && flatText);
        QCOMPARE(*nestedText, *flatText);
        QVERIFY(nestedText->starts_with("-!-\nDoom\n") && nestedText->ends_with("\n-!-\nZelda\n"));
        QCOMPARE(rtf::readFormatted(view(nestedDocument)), std::optional(expected));
        QCOMPARE(rtf::readFormatted(view(flatDocument)), std::optional(expected));
    }

    // Random bytes after "{\rtf", with and without the characters that mean
    // something to RTF weighted up: each is read or rejected, and what is read
    // is clean text.
    void garbage_data() {
        QTest::addColumn<QByteArray>("content");
        // The fixed seed gives the same rows on each run, so a failing row can be repeated by its
        // number.
        QRandomGenerator random(20240611);
        const QByteArray meaningful = "{}\\'*uc0123456789binpar;- \r\n";
        for (int k = 0; k < 40; ++k) {
            QByteArray content = "{\\rtf1 ";
            const int length = random.bounded(1, 20000);
            for (int i = 0; i < length; ++i) {
                // Even rows take any byte; odd ones only characters from meaningful, which form
                // braces and control words far more often.
                if (k % 2 == 0) content.append(static_cast<char>(random.bounded(256)));
                else content.append(meaningful.at(random.bounded(meaningful.size())));
            }
            QTest::addRow("garbage %d", k) << content;
        }
        QByteArray every;
        for (int b = 0; b < 256; ++b) every.append(static_cast<char>(b));
        QTest::newRow("every byte") << "{\\rtf1 " + every.repeated(4);
        QTest::newRow("every byte escaped") << [] {
            // Under code page 932 some bytes lead a two-byte character, so neighbouring escapes
            // may join or fail to. Padding keeps an escape at two digits, \'05 and not \'5.
            QByteArray content = "{\\rtf1\\ansicpg932 ";
            for (int b = 0; b < 256; ++b) content += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            return content;
        }();
    }

    void garbage() {
        QFETCH(QByteArray, content);
        const auto text = rtf::readText(view(content));
        const auto paragraphs = rtf::readFormatted(view(content));
        QCOMPARE(bool(text), bool(paragraphs));
        if (!text) return; // rejected, which is allowed
        QVERIFY(isCleanText(*text));
        std::size_t lineEnds = 0;
        for (char c : *text) lineEnds += c == '\n';
        const bool unfinishedLine = !text->empty() && text->back() != '\n';
        // A paragraph is due for each line end, plus one for a last line without it: "a\nb" gives
        // 2, "a\n" gives 1 and no text gives 0.
        QCOMPARE(paragraphs->size(), lineEnds + (unfinishedLine ? 1 : 0));
        for (const auto& paragraph : *paragraphs) {
            for (const auto& run : paragraph.runs) {
                // A format change without text must leave no empty run behind.
                QVERIFY(!run.text.empty());
                QVERIFY(isCleanText(run.text));
                QVERIFY(run.text.find('\n') == std::string::npos);
            }
        }
    }
};

QTEST_GUILESS_MAIN(RtfRobustness)
#include "tst_database_rtf_robustness.moc"
