// The text our RTF reader gets out of each construct: line ends, special
// characters, escapes, skipped destinations, tables, Unicode and code pages.
#include <QtTest>
#include <cstring>

#include "database/RtfDocument.h"

using namespace zindra;

namespace {

// Bytes of a literal, NULs included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N]) { return QByteArray(literal, N - 1); }

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// A document around body, with the tables a word processor writes.
QByteArray document(const QByteArray& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
           "{\\colortbl;\\red255\\green0\\blue0;}\r\n"
           + body + "}";
}

// Reads the bytes of `rtf` again, what is asked being always up to its end,
// if `again`; `askedFrom` gets where each reading again began.
rtf::ReadAgain readAgainFrom(const QByteArray& rtf, bool again = true, std::vector<std::size_t>* askedFrom = nullptr) {
    return [&rtf, again, askedFrom](std::size_t offset, char* into, std::size_t length) {
        if (askedFrom) askedFrom->push_back(offset);
        if (!again || offset + length != std::size_t(rtf.size())) return false;
        std::memcpy(into, rtf.constData() + offset, length);
        return true;
    };
}

// The text read over the document's own bytes, as readAgainFrom reads them again.
std::optional<std::string> readInPlace(const QByteArray& rtf, rtf::RawBytes raw = rtf::RawBytes::CodePage,
                                       bool again = true, std::vector<std::size_t>* askedFrom = nullptr) {
    const auto text
        = rtf::readDocumentTextInPlace(TextBytes(rtf.begin(), rtf.end()), raw, readAgainFrom(rtf, again, askedFrom));
    if (!text) return std::nullopt;
    return std::string(text->begin(), text->end());
}

// Lines as a plain-text reader cuts them: at '\n', the empty piece after a
// final '\n' not counting.
QStringList lines(const QString& text) {
    QStringList result = text.split(u'\n');
    if (result.last().isEmpty()) result.removeLast();
    return result;
}

} // namespace

class RtfText : public QObject {
    Q_OBJECT

private:
    // readText gives the expected text, and readFormatted the same lines.
    static void checkRead(const QByteArray& rtf, const QString& expected) {
        const auto text = rtf::readText(view(rtf));
        QVERIFY2(text, "rejected");
        QCOMPARE(QString::fromStdString(*text), expected);
        QCOMPARE(QString::fromStdString(readInPlace(rtf).value_or("rejected")), expected);

        const auto paragraphs = rtf::readFormatted(view(rtf));
        QVERIFY2(paragraphs, "readFormatted rejected what readText read");
        QStringList formattedLines;
        for (const auto& paragraph : *paragraphs) {
            QString line;
            for (const auto& run : paragraph.runs) line += QString::fromStdString(run.text);
            formattedLines << line;
        }
        QCOMPARE(formattedLines, lines(expected));
    }

private slots:
    void constructs_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");

        QTest::newRow("paragraphs") << document("one\\par two\\par ") << u"one\ntwo\n"_qs;
        QTest::newRow("last line without \\par") << document("one\\par two") << u"one\ntwo"_qs;
        QTest::newRow("empty paragraphs") << document("\\par one\\par\\par ") << u"\none\n\n"_qs;
        QTest::newRow("line break") << document("one\\line two\\par ") << u"one\ntwo\n"_qs;
        QTest::newRow("CR and LF ignored") << document("on\r\ne\rtw\no\\par\r\n") << u"onetwo\n"_qs;
        QTest::newRow("backslash before LF is \\par") << document("one\\\ntwo\\\r\n") << u"one\ntwo\n"_qs;
        QTest::newRow("delimiting space is eaten, the next is text")
            << document("\\b  two spaces\\b0\\i x\\fs20-y\\par") << u" two spacesx-y\n"_qs;
        QTest::newRow("escapes") << document("a\\\\b\\{c\\}d") << u"a\\b{c}d"_qs;
        QTest::newRow("tab and spaces")
            << document("a\\tab b\\~c\\emspace d\\enspace e") << u"a\tb\u00A0c\u2003d\u2002e"_qs;
        QTest::newRow("hyphens") << document("non\\_breaking op\\-tional") << u"non\u2011breaking optional"_qs;
        QTest::newRow("dashes and bullet") << document("\\emdash\\endash\\bullet ") << u"\u2014\u2013\u2022"_qs;
        QTest::newRow("quotes")
            << document("\\lquote a\\rquote \\ldblquote b\\rdblquote ") << u"\u2018a\u2019\u201Cb\u201D"_qs;
        QTest::newRow("unknown words ignored") << document("a\\foo\\bar12 b\\zz-3 c") << u"abc"_qs;
        QTest::newRow("character formats are no text") << document("{\\b\\i\\ul\\f1\\fs40\\cf1 x}y") << u"xy"_qs;
        QTest::newRow("control characters dropped")
            << document(bytes("a\x01\x00\x1b" "b\x7f" "c\\'00\\'07\\'7fd\\u0?\\u127?e")) << u"abcde"_qs;
        QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}b\\par c") << u"a"_qs;
        QTest::newRow("empty document") << QByteArray("{\\rtf1}") << QString();

        // Destinations without text.
        QTest::newRow("stylesheet and info")
            << document("{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}text") << u"text"_qs;
        QTest::newRow("picture in hex")
            << document("a{\\pict\\pngblip\\picw8 89504e47{\\*\\blipuid 0a}0d0a}b") << u"ab"_qs;
        QTest::newRow("object with its result")
            << document("a{\\object\\objemb{\\*\\objdata 0105}{\\result{\\pict 00}}}b") << u"ab"_qs;
        QTest::newRow("headers, footers, footnotes")
            << document("{\\header H\\par}{\\footer F\\par}a{\\footnote\\ftnalt N\\par}b\\par") << u"ab\n"_qs;
        QTest::newRow("ignorable destinations")
            << document("a{\\*\\generator G;}{\\*\\unknown {nested {deep}} x\\par}b") << u"ab"_qs;
        QTest::newRow("escaped braces inside a skipped group")
            << document("a{\\*\\x \\} \\{ \\\\}b") << u"ab"_qs;
        QTest::newRow("field: result kept, instruction dropped")
            << document("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} end") << u"link end"_qs;
        QTest::newRow("unstarred field instruction")
            << document("{\\field{\\fldinst PAGE}{\\fldrslt 3}}") << u"3"_qs;
        QTest::newRow("list text kept") << document("{\\listtext\\f0 \\'b7\\tab}item\\par") << u"\u00B7\titem\n"_qs;

        // Binary data: its bytes are never read as RTF.
        QTest::newRow("\\bin in the text") << document("a\\bin5 {}\\\\{b") << u"ab"_qs;
        QTest::newRow("\\bin in a picture")
            << document("a{\\pict\\wmetafile8\\bin4 }}}{}b") << u"ab"_qs;
        QTest::newRow("\\bin without data") << document("a\\bin b") << u"ab"_qs;

        // Tables: a row is a line, cells are separated by tabs.
        QTest::newRow("table")
            << document("\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row "
                        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par")
            << u"a\tb\nc\td\nafter\n"_qs;
        QTest::newRow("table with empty cells")
            << document("\\intbl a\\cell\\cell c\\cell\\cell\\row ") << u"a\t\tc\n"_qs;
        QTest::newRow("paragraphs in a cell")
            << document("\\intbl a\\cell b\\par c\\cell d\\cell\\row ") << u"a\tb\nc\td\n"_qs;

        // Unicode.
        QTest::newRow("\\u with its fallback") << document("caf\\u233?!") << u"café!"_qs;
        QTest::newRow("\\u with a hex fallback") << document("\\u8364\\'80 x") << u"€ x"_qs;
        QTest::newRow("\\uc0") << document("\\uc0\\u8364 x") << u"€x"_qs;
        QTest::newRow("\\uc2") << document("\\uc2\\u8364\\'80\\'80x\\u945 abc") << u"€xαc"_qs;
        QTest::newRow("\\uc2 counts a control word as one")
            << document("\\uc2\\u8364\\emdash\\bullet x") << u"€x"_qs;
        QTest::newRow("\\uc is kept by the group") << document("{\\uc0\\u8364}\\u8364?") << u"€€"_qs;
        QTest::newRow("fallback ends at a group") << document("\\uc3\\u8364{x}y") << u"€xy"_qs;
        QTest::newRow("negative \\u") << document("\\u-1280?\\u-257?") << u"\uFB00\uFEFF"_qs;
        QTest::newRow("surrogate pair") << document("\\u-10179?\\u-8704?") << u"😀"_qs;
        QTest::newRow("surrogate pair, \\uc0") << document("\\uc0\\u55357\\u56832 x") << u"😀x"_qs;
        QTest::newRow("lone surrogates")
            << document("a\\u-10179?b\\u-8704?c\\u55357?") << u"a\uFFFDb\uFFFDc\uFFFD"_qs;
    }

    void constructs() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        checkRead(rtf, expected);
    }

    // Runs of text and skipped groups are scanned several bytes at a time: a
    // byte that means something must be seen at any offset in a run, and so
    // must the document's closing brace at any distance after it.
    void markAtEveryOffset_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("marksText");
        QTest::newRow("control word") << QByteArray("\\par ") << u"\n"_qs;
        QTest::newRow("group") << QByteArray("{\\b x}") << u"x"_qs;
        QTest::newRow("escaped brace") << QByteArray("\\}") << u"}"_qs;
        QTest::newRow("8-bit byte") << QByteArray("\xe9") << u"é"_qs;
        QTest::newRow("tab") << QByteArray("\t") << u"\t"_qs;
        QTest::newRow("control character") << QByteArray("\x01") << QString();
        QTest::newRow("DEL") << QByteArray("\x7f") << QString();
        QTest::newRow("skipped group") << QByteArray("{\\*\\x 0123456789abcdef{}\\}0123456789}") << QString();
    }

    void markAtEveryOffset() {
        QFETCH(QByteArray, mark);
        QFETCH(QString, marksText);
        const QByteArray filler = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
        for (int before = 0; before <= 34; ++before) {
            for (int after = 0; after <= 34; ++after) {
                const QByteArray rtf = "{\\rtf1 " + filler.left(before) + mark + filler.left(after) + "}";
                const QString expected
                    = QString::fromLatin1(filler.left(before)) + marksText + QString::fromLatin1(filler.left(after));
                const auto text = rtf::readText(view(rtf));
                QVERIFY(text);
                QCOMPARE(QString::fromStdString(*text), expected);
            }
        }
    }

    // Written over its own source, the text must not overtake the reading:
    // letters that take more bytes as text than in the document bring the
    // text closer to it, and then each construct must still read the same,
    // wherever the two meet.
    void textCatchingUpWithItsSource_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("letter"); // longer as text
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("utf8");
        const QByteArray head = "{\\rtf1 ";
        const QByteArray marks[] = {"\\cell \\cell abc", "\\u8364?x", "\\'e9\\'e8", "a\\tab b", "{\\b bold}",
                                    "\\_\\~", "\\emdash ", "\\par plain text run", "\\\\\\{"};
        for (const QByteArray& mark : marks) {
            QTest::addRow("8-bit letters, then %s", mark.constData()) << head << QByteArray("\xe0") << mark << false;
            QTest::addRow("8-bit letters in code page 1251, then %s", mark.constData())
                << QByteArray("{\\rtf1\\ansi\\ansicpg1251 ") << QByteArray("\xe0") << mark << false;
            QTest::addRow("bytes that are no UTF-8, then %s", mark.constData()) << head << QByteArray("\xff") << mark << true;
        }
    }

    void textCatchingUpWithItsSource() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, letter);
        QFETCH(QByteArray, mark);
        QFETCH(bool, utf8);
        const auto raw = utf8 ? rtf::RawBytes::Utf8 : rtf::RawBytes::CodePage;
        for (int letters = 0; letters <= 24; ++letters) {
            QByteArray rtf = head + letter.repeated(letters) + mark;
            for (int i = 0; i < 3; ++i) rtf += letter + mark;
            rtf += "}";
            const auto text = rtf::readText(view(rtf), raw);
            QVERIFY(text);
            QCOMPARE(QString::fromStdString(readInPlace(rtf, raw).value_or("rejected")), QString::fromStdString(*text));
        }
    }

    // However a document is divided between the two readers (a token, a
    // group or binary data cut where the first stops), the text is the one
    // read in one go.
    void dividedAnywhere_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("utf8");
        const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0 x\\par\r\n";
        QTest::newRow("control words, escapes, Unicode")
            << head + "{\\b Caff\\'e8}\\par \\u8364? e\\u-4064?x\\par\r\n\\tab a\\cell b\\row \\uc2\\u8364??y\\par}" << false;
        QTest::newRow("skipped groups and binary data")
            << head + "a{\\*\\x {b}\\}c\\bin2 }}d}e\\bin3 {}}f{\\pict 0123{\\*\\y z}}g\\par}" << false;
        QTest::newRow("another code page, 8-bit letters and a surrogate pair")
            << head + "\\f1 \xe0\xe1 \\'e2\\par\\f0 \xe8\\u-10179?\\u-8704?\\par}" << false;
        QTest::newRow("UTF-8 as it is") << head + "Citt\xc3\xa0 \xe2\x82\xac \\'e8\xf0\x9f\x8e\xae\\par}" << true;
    }

    void dividedAnywhere() {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, utf8);
        const auto raw = utf8 ? rtf::RawBytes::Utf8 : rtf::RawBytes::CodePage;
        const auto whole = rtf::readText(view(rtf), raw);
        QVERIFY(whole);
        for (qsizetype split = 1; split < rtf.size(); ++split) {
            const auto text = rtf::detail::readDocumentTextInPlaceSplitAt(TextBytes(rtf.begin(), rtf.end()), raw,
                                                                           readAgainFrom(rtf), std::size_t(split));
            QVERIFY2(text, qPrintable(QString::number(split)));
            QCOMPARE(QString::fromStdString(std::string(text->begin(), text->end())), QString::fromStdString(*whole));
        }
    }

    // A big document is read in two halves at once when the second half can
    // begin in the state the first half leaves there; the text is the same
    // either way, whatever happens at the middle.
    void bigDocuments_data() {
        QTest::addColumn<QByteArray>("middle"); // what comes between the halves
        QTest::addColumn<QByteArray>("closing"); // just before the document's end
        // Whether the halves' texts join, no byte being needed again.
        QTest::addColumn<bool>("halvesJoin");
        // Paragraphs that look like the body's, inside data that is no text.
        QByteArray paragraphs;
        while (paragraphs.size() < 3 * 1024 * 1024) paragraphs += "x\\par\r\n";
        QTest::newRow("paragraphs in the same state") << QByteArray("-!-\\par\r\nMezzo\\par\r\n") << QByteArray() << true;
        QTest::newRow("another font's code page from the middle on") << QByteArray("\\f1 ") << QByteArray() << false;
        QTest::newRow("\\uc2 from the middle on") << QByteArray("\\uc2 ") << QByteArray() << false;
        QTest::newRow("a group open across the middle") << QByteArray("{\\b ") << QByteArray("}") << false;
        QTest::newRow("a skipped group across the middle")
            << "{\\*\\skipped " + paragraphs + "}" << QByteArray() << false;
        QTest::newRow("binary data across the middle")
            << "\\bin" + QByteArray::number(paragraphs.size()) + " " + paragraphs << QByteArray() << false;
        QTest::newRow("binary data in a skipped group across the middle")
            << "{\\*\\skipped x\\bin" + QByteArray::number(paragraphs.size()) + " " + paragraphs + "}}{y}"
            << QByteArray() << false;
        QTest::newRow("groups and escaped braces in a skipped group across the middle")
            << "{\\*\\skipped {{\\b " + paragraphs + "\\}}\\{}{\\i z}}" << QByteArray() << false;
        // Read over its source, the first half's text outgrows it.
        QTest::newRow("8-bit letters before the middle") << QByteArray(3 * 1024 * 1024, '\xe0') << QByteArray() << true;
    }

    void bigDocuments() {
        QFETCH(QByteArray, middle);
        QFETCH(QByteArray, closing);
        const auto body = [](int megabytes) {
            const QByteArray record = "-!-\\par\r\n{\\b Gioco %1}\\par\r\nPremi \\'e8 \\u8364? \\'c4\\par\r\n";
            QByteArray out;
            for (int i = 0; out.size() < megabytes * 1024 * 1024; ++i) out += QByteArray(record).replace("%1", QByteArray::number(i));
            return out;
        };
        // The same for every row, made once: under the sanitizers making them is slow.
        static const QByteArray before = body(4), after = body(6);
        // The second half would begin past the middle of the whole: after the
        // middle's change, or inside it when it is big.
        const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0\\fs20 "
                               + before + middle + after + closing + "}";
        const auto text = rtf::readText(view(rtf));
        QVERIFY(text);
        const auto paragraphs = rtf::readFormatted(view(rtf));
        QVERIFY(paragraphs);
        std::string joined;
        for (const auto& paragraph : *paragraphs) {
            for (const auto& run : paragraph.runs) joined += run.text;
            joined += '\n';
        }
        QVERIFY(*text == joined);
        QVERIFY(text->size() > 2 * 1024 * 1024);
        QFETCH(bool, halvesJoin);
        std::vector<std::size_t> askedFrom;
        QVERIFY(readInPlace(rtf, rtf::RawBytes::CodePage, true, &askedFrom) == *text);
        // What is read again is only ever bytes past the middle.
        QCOMPARE(askedFrom.size(), std::size_t(halvesJoin ? 0 : 1));
        QVERIFY(askedFrom.empty() || askedFrom.front() > std::size_t(rtf.size()) / 2);
        // Without its bytes to read again, reading over them fails where the
        // halves do not join, and never gives another text.
        const auto once = readInPlace(rtf, rtf::RawBytes::CodePage, false);
        QCOMPARE(once.has_value(), halvesJoin);
        QVERIFY(!once || *once == *text);
    }

    void codePages_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");

        QTest::newRow("1252 by default") << QByteArray("{\\rtf1 caf\\'e9 \\'80\\'96\\'9c}") << u"café €–œ"_qs;
        QTest::newRow("1252 unassigned bytes")
            << QByteArray("{\\rtf1 \\'81\\'8d\\'8f\\'90\\'9d}") << u"\u0081\u008D\u008F\u0090\u009D"_qs;
        QTest::newRow("hex digits in capitals") << QByteArray("{\\rtf1\\ansi \\'E8\\'c0}") << u"èÀ"_qs;
        QTest::newRow("8-bit text") << QByteArray("{\\rtf1\\ansi caf\xe9 \x80}") << u"café €"_qs;
        QTest::newRow("1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                              << u"Привет"_qs;
        QTest::newRow("1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8\\'f8}") << u"ščř"_qs;
        QTest::newRow("1253") << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2\\'e3}") << u"αβγ"_qs;
        QTest::newRow("double-byte 932")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2x}") << u"あいx"_qs;
        QTest::newRow("unknown code page reads as 1252")
            << QByteArray("{\\rtf1\\ansi\\ansicpg4242 \\'e9}") << u"é"_qs;
        QTest::newRow("font character set")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
                          "\\'e9{\\f1 \\'c4\\'e0}\\'e9\\f1\\'c4}")
            << u"éДаéД"_qs;
        QTest::newRow("default font's character set")
            << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 A;}{\\f1\\fcharset161 G;}}\\'e1{\\plain\\'e1}\\f0\\'e1}")
            << u"ααá"_qs;
        QTest::newRow("\\mac") << QByteArray("{\\rtf1\\mac \\'8e}") << u"é"_qs;
        QTest::newRow("\\pc") << QByteArray("{\\rtf1\\pc \\'82}") << u"é"_qs;
    }

    void codePages() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        checkRead(rtf, expected);
    }
};

QTEST_GUILESS_MAIN(RtfText)
#include "tst_database_rtf_text.moc"
