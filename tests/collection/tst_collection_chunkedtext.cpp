// The text of a big pane outside the widget: paragraphs in chunks, formats as
// runs, edits, and the undo history that merges typing as a text document does.
#include <QtTest>
#include <random>
#include <string>

#include "collection/ChunkedText.h"
#include "collection/EditHistory.h"

using zindra::ChunkedText;
using zindra::EditHistory;
using zindra::FormatRun;
using zindra::FormattedText;
using zindra::TextPosition;

Q_DECLARE_METATYPE(std::string)

namespace {

QStringList paragraphsOf(const ChunkedText& text)
{
    QStringList out;
    for (std::size_t n = 0; n < text.paragraphCount(); ++n)
        out << QString::fromStdString(std::string(text.paragraph(n)));
    return out;
}

FormattedText plain(const std::string& text, std::uint32_t format = 0)
{
    return {text, {{text.size(), format}}};
}

// The format of every byte of text(), one letter each ('a' for 0, 'b' for 1...).
std::string formatLetters(const ChunkedText& text)
{
    std::string letters;
    const FormattedText all = text.copy(0, text.size());
    for (const FormatRun& run : all.runs)
        letters.append(run.length, char('a' + run.format));
    return letters;
}

// A text of many paragraphs of varied length, some empty, one of 100 KB.
std::string manyParagraphs()
{
    std::string text;
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        if (i)
            text += '\n';
        const int length = i == 1234 ? 100'000 : int(random() % 60);
        for (int k = 0; k < length; ++k)
            text += char('a' + (k + i) % 26);
    }
    return text;
}

} // namespace

class TestChunkedText : public QObject {
    Q_OBJECT
private slots:
    void paragraphsAndOffsets_data();
    void paragraphsAndOffsets();
    void builderKeepsParagraphsAndTheirBreaksFormats();
    void chunksStayBoundedThroughEdits();
    void editsMatchAPlainString();
    void formatsFollowEdits();
    void copyTakesTextAndFormats();

    void typingMergesAsATextDocument();
    void deletingMergesInOneDirection();
    void undoRedoPutBackTextAndFormats();
    void anEditAfterUndoDropsWhatCouldBeRedone();
};

void TestChunkedText::paragraphsAndOffsets_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("empty") << std::string() << QStringList{""};
    QTest::newRow("one line") << std::string("-!-") << QStringList{"-!-"};
    QTest::newRow("final break: an empty last paragraph") << std::string("a\nb\n") << QStringList{"a", "b", ""};
    QTest::newRow("empty paragraphs") << std::string("\n\n") << QStringList{"", "", ""};
    QTest::newRow("a CR and a line break stay in their paragraph")
        << std::string("a\rb\xE2\x80\xA8" "c") << QStringList{QString::fromUtf8("a\rb\u2028c")};
}

void TestChunkedText::paragraphsAndOffsets()
{
    QFETCH(std::string, text);
    QFETCH(QStringList, paragraphs);
    const ChunkedText chunked = ChunkedText::fromText(text);
    QCOMPARE(paragraphsOf(chunked), paragraphs);
    QCOMPARE(chunked.text(), text);
    QCOMPARE(chunked.size(), text.size());
    // Every offset is a place, and back.
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        const TextPosition position = chunked.positionOf(offset);
        QCOMPARE(chunked.offsetOf(position), offset);
        QVERIFY(position.offset <= chunked.paragraph(position.paragraph).size());
    }
}

void TestChunkedText::builderKeepsParagraphsAndTheirBreaksFormats()
{
    // As a rich-text file is read: the break takes the format of the text
    // before it, also across empty paragraphs.
    ChunkedText::Builder builder;
    builder.endParagraph(); // an empty first paragraph: the default format
    builder.append("ab", 1);
    builder.append("c", 2);
    builder.endParagraph();
    builder.endParagraph();
    builder.append("d", 1);
    const ChunkedText text = builder.finish();
    QCOMPARE(paragraphsOf(text), (QStringList{"", "abc", "", "d"}));
    QCOMPARE(formatLetters(text), std::string("abbcccb"));
    QCOMPARE(text.paragraphFormats(1), (std::vector<FormatRun>{{2, 1}, {1, 2}}));
    QCOMPARE(text.paragraphFormats(2), (std::vector<FormatRun>{{0, 0}}));
    QCOMPARE(text.formatAt(text.size()), 1u); // the end of the text
    QVERIFY(text.hasFormats());
    QVERIFY(!ChunkedText::fromText("x\ny").hasFormats());
}

void TestChunkedText::chunksStayBoundedThroughEdits()
{
    const std::string original = manyParagraphs();
    ChunkedText text = ChunkedText::fromText(original);
    // Only a chunk that holds a single paragraph longer than the bound is bigger.
    const auto bounded = [&] {
        const std::string stored = text.text() + '\n';
        std::size_t at = 0;
        for (const std::size_t size : text.chunkSizes()) {
            const auto breaks = std::count(stored.begin() + std::ptrdiff_t(at),
                                           stored.begin() + std::ptrdiff_t(at + size), '\n');
            if (size == 0 || stored[at + size - 1] != '\n' || (size > 64 * 1024 && breaks != 1))
                return false;
            at += size;
        }
        return at == stored.size();
    };
    QVERIFY(bounded());
    QVERIFY(text.chunkSizes().size() > 4);
    // A paste of a megabyte into one chunk splits it; a removal of most of the
    // text joins what is left.
    const std::string pasted = manyParagraphs().substr(0, 1 << 20);
    text.replace(5000, 5000, plain(pasted));
    QVERIFY(bounded());
    QCOMPARE(text.text(), original.substr(0, 5000) + pasted + original.substr(5000));
    const std::string ends = original.substr(0, 10) + original.substr(original.size() - 10);
    text.replace(10, text.size() - 10, plain(""));
    QCOMPARE(text.text(), ends);
    QCOMPARE(text.chunkSizes().size(), std::size_t(1));
}

// Random replacements, compared with the same edits on a std::string.
void TestChunkedText::editsMatchAPlainString()
{
    std::string reference = manyParagraphs();
    ChunkedText text = ChunkedText::fromText(reference);
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t from = random() % (reference.size() + 1);
        const std::size_t length = std::min<std::size_t>(reference.size() - from,
                                                         step % 50 == 0 ? random() % 200000 : random() % 40);
        std::string with;
        for (std::size_t k = random() % (step % 40 == 0 ? 100000 : 8); k > 0; --k)
            with += random() % 5 == 0 ? '\n' : char('A' + random() % 26);
        reference.replace(from, length, with);
        text.replace(from, from + length, plain(with));
        QCOMPARE(text.size(), reference.size());
    }
    QCOMPARE(text.text(), reference);
    QCOMPARE(text.paragraphCount(), std::size_t(std::count(reference.begin(), reference.end(), '\n') + 1));
    std::size_t start = 0;
    for (std::size_t n = 0; n < text.paragraphCount(); ++n) {
        const std::size_t end = std::min(reference.find('\n', start), reference.size());
        QCOMPARE(text.paragraph(n), std::string_view(reference).substr(start, end - start));
        QCOMPARE(text.offsetOf({n, 0}), start);
        start = end + 1;
    }
}

void TestChunkedText::formatsFollowEdits()
{
    ChunkedText text = ChunkedText::fromText("aaaa\nbbbb", 0);
    text.replace(2, 2, plain("XY", 3));
    QCOMPARE(text.text(), std::string("aaXYaa\nbbbb"));
    QCOMPARE(formatLetters(text), std::string("aaddaaaaaaa"));
    // A replacement across the paragraph break keeps each side's formats.
    text.replace(3, 9, {"1\n2", {{1, 1}, {1, 0}, {1, 2}}});
    QCOMPARE(text.text(), std::string("aaX1\n2bb"));
    QCOMPARE(formatLetters(text), std::string("aadbacaa"));
    QCOMPARE(text.paragraphFormats(0), (std::vector<FormatRun>{{2, 0}, {1, 3}, {1, 1}}));
}

void TestChunkedText::copyTakesTextAndFormats()
{
    ChunkedText text = ChunkedText::fromText(manyParagraphs());
    text.replace(70000, 70010, plain("0123456789", 5));
    const FormattedText copied = text.copy(69990, 70020);
    QCOMPARE(copied.text, text.text().substr(69990, 30));
    QCOMPARE(copied.runs, (std::vector<FormatRun>{{10, 0}, {10, 5}, {10, 0}}));
    // What is copied goes back in as it was.
    ChunkedText other = ChunkedText::fromText("");
    other.replace(0, 0, copied);
    QCOMPARE(other.copy(0, other.size()), copied);
}

void TestChunkedText::typingMergesAsATextDocument()
{
    ChunkedText text = ChunkedText::fromText("xy");
    EditHistory history;
    std::size_t caret = 1;
    for (const char* typed : {"a", "b", "c"})
        caret = history.replace(text, caret, caret, plain(typed), EditHistory::Kind::Typing);
    QCOMPARE(text.text(), std::string("xabcy"));
    // A paragraph break is a step of its own, and so is typing elsewhere or in
    // another format.
    caret = history.replace(text, caret, caret, plain("\n"));
    caret = history.replace(text, caret, caret, plain("d"), EditHistory::Kind::Typing);
    history.replace(text, 0, 0, plain("e"), EditHistory::Kind::Typing);
    history.replace(text, 1, 1, plain("f", 2), EditHistory::Kind::Typing);
    QCOMPARE(text.text(), std::string("efxabc\ndy"));

    const QStringList states{"exabc\ndy", "xabc\ndy", "xabc\ny", "xabcy", "xy"};
    for (const QString& state : states) {
        QVERIFY(history.canUndo());
        history.undo(text);
        QCOMPARE(QString::fromStdString(text.text()), state);
    }
    QVERIFY(!history.canUndo());
}

void TestChunkedText::deletingMergesInOneDirection()
{
    ChunkedText text = ChunkedText::fromText("0123456789");
    EditHistory history;
    // Delete three times at 2, then Backspace three times from 7 (now 4).
    for (int i = 0; i < 3; ++i)
        history.replace(text, 2, 3, {}, EditHistory::Kind::Deleting);
    for (std::size_t at = 4; at > 1; --at)
        history.replace(text, at, at + 1, {}, EditHistory::Kind::Deleting);
    QCOMPARE(text.text(), std::string("0189"));
    // The backspaces began where the deletes ended: still one direction each.
    history.undo(text);
    QCOMPARE(text.text(), std::string("0156789"));
    history.undo(text);
    QCOMPARE(text.text(), std::string("0123456789"));
    QVERIFY(!history.canUndo());
}

void TestChunkedText::undoRedoPutBackTextAndFormats()
{
    ChunkedText text = ChunkedText::fromText(manyParagraphs());
    const std::string original = text.text();
    const std::string originalFormats = formatLetters(text);
    EditHistory history;
    // A replacement across many chunks, in a format of its own.
    const std::size_t end = history.replace(text, 1000, 150000, {"nuovo\ntesto", {{5, 1}, {1, 0}, {5, 2}}});
    QCOMPARE(end, std::size_t(1011));
    const std::string edited = text.text();
    const std::string editedFormats = formatLetters(text);
    QCOMPARE(history.undo(text), std::size_t(150000)); // after the text put back
    QCOMPARE(text.text(), original);
    QCOMPARE(formatLetters(text), originalFormats);
    QCOMPARE(history.redo(text), std::size_t(1011));
    QCOMPARE(text.text(), edited);
    QCOMPARE(formatLetters(text), editedFormats);
    QVERIFY(!history.canRedo());
}

void TestChunkedText::anEditAfterUndoDropsWhatCouldBeRedone()
{
    ChunkedText text = ChunkedText::fromText("abc");
    EditHistory history;
    std::size_t caret = history.replace(text, 3, 3, plain("d"), EditHistory::Kind::Typing);
    history.undo(text);
    QVERIFY(history.canRedo());
    // Typing right after an undo starts a step of its own, even where the
    // undone typing was.
    caret = history.replace(text, 3, 3, plain("e"), EditHistory::Kind::Typing);
    QVERIFY(!history.canRedo());
    history.replace(text, caret, caret, plain("f"), EditHistory::Kind::Typing);
    QCOMPARE(text.text(), std::string("abcef"));
    history.undo(text);
    QCOMPARE(text.text(), std::string("abc"));
    history.clear();
    QVERIFY(!history.canUndo() && !history.canRedo());
}

QTEST_APPLESS_MAIN(TestChunkedText)
#include "tst_collection_chunkedtext.moc"
