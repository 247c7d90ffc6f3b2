// Putting an entry into a rich-text pane with a title style and a body style.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "collection/ShownText.h"
#include "platform/LongLines.h"
#include "windows/RenderEntry.h"
#include "support/EntryLooks.h"

namespace {

// Lines go in as UTF-8 bytes, so a limit counted in characters has to be applied after decoding:
// each "è" is two bytes here and one character on the screen.
zindra::LineList toLines(const QStringList& lines)
{
    zindra::LineList list;
    for (const QString& line : lines)
        list.push_back(line.toStdString());
    return list;
}

// How a character is drawn: its format resolved against the pane's font and palette.
struct Look {
    QString face;
    qreal points;
    int weight;
    bool italic, underline, strikeOut;
    QColor color;
};

// The tests compare this resolved look and not raw formats, because a format that leaves a
// property unset and one that sets it to the pane's own value draw the same.
Look lookOf(const QTextEdit& pane, const QTextCharFormat& format)
{
    // resolve() fills in what the format leaves unset from the document's default font, so a title
    // format with just a face and a size still reports the pane's bold or italic.
    const QFont font = format.font().resolve(pane.document()->defaultFont());
    // Without a brush of its own the text takes the palette's colour at the moment of the call, so
    // the same format gives another answer after setPalette().
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush)
        ? format.foreground().color()
        : pane.palette().color(QPalette::Text);
    return {font.family(), font.pointSizeF(), font.weight(), font.italic(), font.underline(), font.strikeOut(), color};
}

// The format of the character at pos (not the one before it, as QTextCursor gives).
QTextCharFormat formatAt(const QTextDocument& document, int pos)
{
    const QTextBlock block = document.findBlock(pos);
    // A fragment is a run of characters with one format. The upper bound is exclusive, so a
    // position where two runs meet belongs to the run that starts there.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (pos >= fragment.position() && pos < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    // block.length() counts the paragraph's separator, which is in no fragment. For "Zelda" at
    // position 0 the length is 6, and position 5 is the break.
    if (pos == block.position() + block.length() - 1) // the paragraph's own line break
        return block.charFormat();
    qFatal("no character at %d", pos);
}

// QVERIFY2 returns from this function alone, so after a failed comparison the caller carries on. A
// test that must stop there has to ask QTest::currentTestFailed() itself.
void compareLook(const Look& actual, const Look& expected, const char* where)
{
    // A QByteArray, so that + joins text; two plain C strings could not be added.
    const QByteArray w(where);
    QVERIFY2(actual.face == expected.face, w + ": face " + actual.face.toUtf8());
    QVERIFY2(qFuzzyCompare(actual.points, expected.points), w + ": size " + QByteArray::number(actual.points));
    QVERIFY2(actual.weight == expected.weight, w + ": weight " + QByteArray::number(actual.weight));
    QVERIFY2(actual.italic == expected.italic, w + ": italic");
    QVERIFY2(actual.underline == expected.underline, w + ": underline");
    QVERIFY2(actual.strikeOut == expected.strikeOut, w + ": strike-out");
    QVERIFY2(actual.color == expected.color, w + ": colour " + actual.color.name().toUtf8());
}

// A pane in a top-level window, as in both windows of the program.
struct PaneWindow {
    // Declared before the pane, which takes its address as parent while the members are being
    // initialised. As the parent it also deletes the pane, so nothing else may.
    QWidget window;
    QTextEdit* pane = new QTextEdit(&window);
    PaneWindow(int width = 600, int height = 400)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane);
        window.resize(width, height);
        window.show();
        // Until the window is exposed, sizes, layout and caret positions are not dependable, so no
        // test goes on without it.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }
};

// An uncommon colour, so that text following the palette cannot be mistaken for text that was
// given plain black.
const QColor kWindowText(20, 30, 140);

void makeViewerPane(QTextEdit* pane)
{
    QFont font("Arial");
    font.setPointSize(72);
    font.setBold(true);
    pane->setFont(font);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    pane->setPalette(palette);
    pane->setReadOnly(true);
}

void makeUpdatePane(QTextEdit* pane, const QFont& font)
{
    pane->setFont(font);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Text, kWindowText);
    pane->setPalette(palette);
}

// Leaves formats behind that a render must not carry over.
void dirty(QTextEdit* pane)
{
    pane->setHtml("<p><u><i><s><b><span style='color:#ff0000;font-size:40pt'>left over</span></b></s></i></u></p>");
    QTextCharFormat insertion;
    insertion.setFontItalic(true);
    insertion.setFontUnderline(true);
    insertion.setForeground(Qt::red);
    // This is the format of the next text typed at the caret. A render that inserts text without a
    // format of its own would pick up the italic, the underline and the red.
    pane->setCurrentCharFormat(insertion);
}

// The last line gets a line break too, so an entry of four lines makes five paragraphs, the fifth
// one empty.
QString joined(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + '\n';
    return text;
}

} // namespace

// The tests share no state: each builds its own pane window. Qt Test runs a function ending in
// _data first and then calls its namesake once for each row.
class TestRenderEntry : public QObject {
    Q_OBJECT
private slots:
    void styles_data();
    void styles();
    void caretAtEndOfTitleInView_data();
    void caretAtEndOfTitleInView();
    void windowFrozenWhileRebuilt();
    void longEntryLaidOutToItsLastLine();
    void longLinesShownCut_data();
    void longLinesShownCut();
    void inPartsAsAtOnce_data();
    void inPartsAsAtOnce();
    void fillStopsWhenThePaneIsGivenOtherText();
};

void TestRenderEntry::styles_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QFont>("base");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("paneWidth");

    // Must stay equal to the font in makeViewerPane(). Viewer rows do not hand this font to the
    // pane, yet the expected weight, italic, underline and strike-out of the title are read from
    // it.
    QFont viewerBase("Arial");
    viewerBase.setPointSize(72);
    viewerBase.setBold(true);
    QFont sansSerif("MS Sans Serif");
    sansSerif.setPointSize(8);
    // With all three set in the pane's font, the title has to keep them and the body has to lose
    // them, which the upright fonts cannot show.
    QFont slanted = sansSerif;
    slanted.setItalic(true);
    slanted.setUnderline(true);
    slanted.setStrikeOut(true);

    const QStringList entry{"Zelda", "Up, up, down, down", "", "Left, right: 99 lives"};
    // Twelve times 18 characters less the trimmed space makes 215, far more than fits across the
    // 300-pixel pane of its row.
    const QString longTitle = QString("A very long title ").repeated(12).trimmed();

    QTest::newRow("viewer") << true << viewerBase << entry << 600;
    QTest::newRow("viewer, title only") << true << viewerBase << QStringList{"Zelda"} << 600;
    QTest::newRow("viewer, empty title") << true << viewerBase << QStringList{"", "body"} << 600;
    QTest::newRow("viewer, title wrapped by the pane") << true << viewerBase << QStringList{longTitle, "body"} << 300;
    QTest::newRow("update window") << false << sansSerif << entry << 600;
    QTest::newRow("update window, empty title") << false << sansSerif << QStringList{"", "body", "more"} << 600;
    QTest::newRow("update window, slanted base font") << false << slanted << entry << 600;
}

// Title paragraph in the title style over the pane's font, all the rest in
// the body style, whatever the pane held before.
void TestRenderEntry::styles()
{
    QFETCH(bool, viewer);
    QFETCH(QFont, base);
    QFETCH(QStringList, lines);
    QFETCH(int, paneWidth);

    PaneWindow w(paneWidth);
    if (viewer)
        makeViewerPane(w.pane);
    else
        makeUpdatePane(w.pane, base);
    // Comes after the pane's font and palette are set and before the render, so the leftovers are
    // what the render really meets.
    dirty(w.pane);
    const EntryStyle& look = viewer ? kViewerLook : kUpdateWindowLook;

    RenderEntry(w.pane, toLines(lines), viewer ? EntryStyle::viewer() : EntryStyle::updateWindow());

    const QTextDocument& document = *w.pane->document();
    QCOMPARE(w.pane->toPlainText(), joined(lines));
    QCOMPARE(document.blockCount(), lines.size() + 1);

    // The title takes face and size from its style and keeps the weight, italic, underline and
    // strike-out of the pane's font. The body takes face and size too, but is of normal weight
    // with none of the three, even over a bold font.
    auto expectedLook = [&](const EntryStyle::Part& part, bool title) {
        const bool keepBase = title;
        return Look{part.face, part.pointSize,
                    keepBase ? base.weight() : int(QFont::Normal),
                    keepBase && base.italic(), keepBase && base.underline(), keepBase && base.strikeOut(),
                    part.color.value_or(w.pane->palette().color(QPalette::Text))};
    };
    // The expected looks are worked out anew at each call, because a part without a colour of its
    // own uses the palette, which changes between the two calls below.
    auto check = [&] {
        const Look title = expectedLook(look.title, true);
        const Look body = expectedLook(look.body, false);
        const QTextBlock titleBlock = document.firstBlock();
        const int titleLength = titleBlock.length() - 1;
        // An empty title has no character to look at; just its line break is compared then.
        if (titleLength > 0) {
            compareLook(lookOf(*w.pane, formatAt(document, 0)), title, "first character of the title");
            compareLook(lookOf(*w.pane, formatAt(document, titleLength - 1)), title, "last character of the title");
        }
        compareLook(lookOf(*w.pane, titleBlock.charFormat()), title, "title line");
        const QTextBlock last = document.lastBlock();
        // With "Zelda" alone the last paragraph starts at 6, and 5 > 6 fails, so the body is
        // skipped. With an empty title and "body" it starts at 6 as well, but 5 > 1 holds: the
        // body runs from 1 to 4, and 6 - 2 is its "y".
        if (last.position() - 1 > titleLength + 1) { // the body has characters
            compareLook(lookOf(*w.pane, formatAt(document, titleLength + 1)), body, "first character of the body");
            compareLook(lookOf(*w.pane, formatAt(document, last.position() - 2)), body, "last character of the body");
        }
        // The empty paragraph has no characters, so its look is in the block's character format,
        // which is what text typed there would start from.
        compareLook(lookOf(*w.pane, last.charFormat()), body, "final empty line");
    };
    check();
    if (QTest::currentTestFailed())
        return;

    if (paneWidth < 600) // the fixture must really wrap the title
        QVERIFY(document.firstBlock().layout()->lineCount() > 1);
    if (viewer) {
        // Stated outright as well, so that the row does not rest on the expected look alone: the
        // viewer's title is bold because the pane's font is.
        QCOMPARE(lookOf(*w.pane, formatAt(document, 0)).weight, int(QFont::Bold));
    } else {
        // Automatic colour follows the palette.
        QPalette palette = w.pane->palette();
        palette.setColor(QPalette::Text, QColor(200, 10, 90));
        // Nothing is rendered again here. A colour written into the formats would stay as it was
        // and fail the second check.
        w.pane->setPalette(palette);
        check();
    }
}

void TestRenderEntry::caretAtEndOfTitleInView_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("readOnly");

    // With the title this makes 401 lines, much taller than the 400-pixel window, so the view
    // could easily end up away from the title.
    QStringList longEntry{"Long game"};
    for (int i = 0; i < 400; ++i)
        longEntry << QString("cheat line %1").arg(i);
    QTest::newRow("short, read-only") << QStringList{"Zelda", "x"} << true;
    QTest::newRow("long, read-only") << longEntry << true;
    QTest::newRow("long, writable") << longEntry << false;
    QTest::newRow("empty title") << QStringList{"", "x"} << true;
}

void TestRenderEntry::caretAtEndOfTitleInView()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, readOnly);

    PaneWindow w;
    makeViewerPane(w.pane);
    // Overrides the read-only state set by makeViewerPane(), so that the render is tried on a pane
    // that can be edited too.
    w.pane->setReadOnly(readOnly);
    // A long entry shown before, scrolled to its end, with a selection.
    QStringList previous{"Before"};
    for (int i = 0; i < 600; ++i)
        previous << QString("old line %1").arg(i);
    RenderEntry(w.pane, toLines(previous), EntryStyle::viewer());
    // The selection and the scroll position at the bottom are both left for the second render to
    // undo; on a fresh pane the checks below could pass by themselves.
    w.pane->selectAll();
    w.pane->verticalScrollBar()->setValue(w.pane->verticalScrollBar()->maximum());

    RenderEntry(w.pane, toLines(lines), EntryStyle::viewer());

    const QTextCursor cursor = w.pane->textCursor();
    QVERIFY(!cursor.hasSelection());
    // The caret stands behind the title's last character: 5 for "Zelda", 0 for an empty title.
    QCOMPARE(cursor.position(), lines.first().size());
    // The whole caret rectangle has to be inside the viewport; one cut by the edge does not pass.
    QVERIFY(w.pane->viewport()->rect().contains(w.pane->cursorRect()));
    QCOMPARE(w.pane->isReadOnly(), readOnly);
    QVERIFY(!w.pane->document()->isUndoAvailable()); // Ctrl+Z while editing must not unstyle it
}

// No state between the emptied pane and the styled entry may be painted.
void TestRenderEntry::windowFrozenWhileRebuilt()
{
    PaneWindow w;
    makeViewerPane(w.pane);
    QList<bool> paintableAtChange;
    // contentsChange is emitted during the edit itself, so each entry in the list tells whether
    // the window could have painted at that very step.
    connect(w.pane->document(), &QTextDocument::contentsChange, this,
            [&] { paintableAtChange << w.window.updatesEnabled(); });

    RenderEntry(w.pane, toLines({"Zelda", "body"}), EntryStyle::viewer());

    // Without a recorded change the next check would pass on an empty list and prove nothing.
    QVERIFY(!paintableAtChange.isEmpty());
    QVERIFY(!paintableAtChange.contains(true));
    QVERIFY(w.window.updatesEnabled());
}

// The pane lays a long entry out a piece at a time; every line gets its
// place, down to the last, and the pane scrolls that far.
void TestRenderEntry::longEntryLaidOutToItsLastLine()
{
    PaneWindow w;
    makeViewerPane(w.pane);
    QStringList lines{"Long game"};
    for (int i = 0; i < 400; ++i)
        lines << QString("cheat line %1").arg(i);
    RenderEntry(w.pane, toLines(lines), EntryStyle::viewer());

    QTextDocument* document = w.pane->document();
    // Of the 401 lines this is number 400, counted from 0. The empty paragraph behind it would be
    // number 401.
    const QTextBlock last = document->findBlockByNumber(int(lines.size()) - 1);
    QCOMPARE(last.text(), QString("cheat line 399"));
    // Turns the event loop until the line has a height, since the layout may still be under way
    // when RenderEntry returns.
    QTRY_VERIFY(document->documentLayout()->blockBoundingRect(last).height() > 0);
    const QRectF lastLine = document->documentLayout()->blockBoundingRect(last);
    // A line not yet placed could have a height and still sit at the top; it has to lie below the
    // one before it.
    QVERIFY(lastLine.top() > document->documentLayout()->blockBoundingRect(last.previous()).top());
    w.pane->verticalScrollBar()->setValue(w.pane->verticalScrollBar()->maximum());
    QVERIFY(w.pane->verticalScrollBar()->value() + w.pane->viewport()->height() >= lastLine.bottom());
}

void TestRenderEntry::longLinesShownCut_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("cutLine"); // -1: none

    // Rows come in pairs around the limit: exactly this many characters stay whole, and one more
    // is cut.
    const int limit = int(kShownLineCharacters);
    const QString longest(limit, u'x');
    QTest::newRow("a title as long as is shown") << QStringList{longest, "IDDQD"} << -1;
    QTest::newRow("a title one character longer") << QStringList{longest + "y", "IDDQD"} << 0;
    QTest::newRow("a body line one character longer") << QStringList{"Doom", "IDDQD", longest + "y", "IDKFA"} << 2;
    // Characters, not bytes: two bytes each in UTF-8.
    QTest::newRow("accented letters, as many as are shown") << QStringList{QString(limit, u'è')} << -1;
    QTest::newRow("accented letters, one more") << QStringList{"Doom", QString(limit + 1, u'è')} << 1;
}

// A line longer than is laid out shows its first characters and the mark,
// in its own style; its paragraph keeps it whole. Other lines are as ever.
void TestRenderEntry::longLinesShownCut()
{
    QFETCH(QStringList, lines);
    QFETCH(int, cutLine);
    PaneWindow w;
    makeUpdatePane(w.pane, QFont("MS Sans Serif", 8));

    RenderEntry(w.pane, toLines(lines), EntryStyle::updateWindow());

    const QTextDocument& document = *w.pane->document();
    QCOMPARE(document.blockCount(), lines.size() + 1);
    for (int i = 0; i < lines.size(); ++i) {
        const QTextBlock block = document.findBlockByNumber(i);
        const std::optional<std::string_view> whole = wholeLineOf(block);
        // A line shown in full has no separate whole text, so wholeLineOf() must give nothing,
        // also for the neighbours of a cut line.
        if (i != cutLine) {
            QCOMPARE(block.text(), lines[i]);
            QVERIFY(!whole);
            continue;
        }
        // A line one character over the limit shows as many characters as it has, the mark
        // standing in for the last one. Comparing lengths would therefore miss the cut.
        QCOMPARE(block.text(), lines[i].left(int(kShownLineCharacters)) + u"…"_qs);
        QVERIFY(whole);
        QCOMPARE(QString::fromUtf8(whole->data(), qsizetype(whole->size())), lines[i]);
    }
    const EntryStyle::Part& titleStyle = EntryStyle::updateWindow().title;
    const QTextBlock title = document.firstBlock();
    // length() includes the line break, so -1 is the break and -2 the last character shown.
    QCOMPARE(formatAt(document, title.length() - 2).fontPointSize(), titleStyle.pointSize); // the mark, when cut
    // This is the first position after the title's break. In the row with a single line it falls
    // on the final empty paragraph, where formatAt() gives the block's format.
    QCOMPARE(formatAt(document, title.length()).fontPointSize(), EntryStyle::updateWindow().body.pointSize);
}

namespace {

// Every character's and paragraph's format, each paragraph's line kept
// whole, and the state of the document: what an entry in a pane is.
struct Filled {
    QString html;
    // Kept apart from the HTML, which holds just the shown part of a cut line; two panes could
    // match there and differ in the text behind the mark.
    QStringList wholeLines;
    int blocks = 0;
    bool modified = false;
    bool undo = false;
    int caret = -1;
    bool operator==(const Filled&) const = default;
};
Filled filled(const QTextEdit& pane)
{
    // The values go in by position, so they must follow the order of the fields above. The empty
    // braces are the whole lines, gathered below.
    Filled out{pane.document()->toHtml(), {}, pane.document()->blockCount(), pane.document()->isModified(),
               pane.document()->isUndoAvailable(), pane.textCursor().position()};
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        const std::optional<std::string_view> whole = wholeLineOf(block);
        out.wholeLines << (whole ? QString::fromUtf8(whole->data(), qsizetype(whole->size())) : QString());
    }
    return out;
}

// The count includes the title. Each ninth line is empty, and the others hold markup characters,
// quotes, an accented letter and a tab, which would come out changed if they were read as HTML or
// as single bytes.
QStringList manyLines(int count, const QString& title)
{
    QStringList lines{title};
    for (int i = 1; i < count; ++i)
        lines << (i % 9 == 0 ? QString() : QStringLiteral("riga %1 <&> \"à\"\t").arg(i));
    return lines;
}

} // namespace

void TestRenderEntry::inPartsAsAtOnce_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("inBackground"); // else at once, when asked
    const QString tooLong(int(kShownLineCharacters) + 10, u'y');
    QTest::newRow("one screen") << manyLines(30, "Breve") << true << true;
    QTest::newRow("thousands of lines") << manyLines(3000, "Lungo") << true << true;
    QTest::newRow("asked for at once") << manyLines(3000, "Lungo") << true << false;
    QTest::newRow("in the update window's style") << manyLines(1500, "Lungo") << false << true;
    QStringList cut = manyLines(2000, "");
    cut[1] = tooLong;
    cut[1700] = tooLong + "z";
    // Qt takes U+2029 as a paragraph separator and U+2028 as a line break, so line numbers and
    // paragraph numbers may part ways from here on.
    cut[1800] = QStringLiteral("a\u2029b\u2028c");
    QTest::newRow("lines cut, no title, paragraphs within a line") << cut << true << true;
}

// An entry put in a part at a time leaves the pane as RenderEntry does.
void TestRenderEntry::inPartsAsAtOnce()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, viewer);
    QFETCH(bool, inBackground);
    PaneWindow atOnce, inParts;
    for (QTextEdit* pane : {atOnce.pane, inParts.pane}) {
        viewer ? makeViewerPane(pane) : makeUpdatePane(pane, QFont("MS Sans Serif", 8));
        // Both panes start from the same leftovers, so a format carried over by just one of the
        // two ways shows as a difference.
        dirty(pane);
    }
    const EntryStyle style = viewer ? EntryStyle::viewer() : EntryStyle::updateWindow();
    RenderEntry(atOnce.pane, toLines(lines), style);

    // The constructor already puts in the title and at most 500 lines, which the checks below see
    // before the event loop has turned.
    EntryFill fill(inParts.pane, toLines(lines), style, EntryFill::Start::FirstPart);
    QSignalSpy grew(&fill, &EntryFill::grew);
    QVERIFY(inParts.pane->document()->blockCount() <= std::min<int>(int(lines.size()), 500) + 1);
    QCOMPARE(inParts.pane->document()->firstBlock().text(), atOnce.pane->document()->firstBlock().text());
    if (inBackground) {
        fill.fillInBackground();
        // The background filling needs the event loop, which this macro turns while it waits.
        QTRY_VERIFY(fill.done());
        // grew tells of lines added after the first part: none for the 30-line entry, at least one
        // for 3000 lines.
        QCOMPARE(grew.isEmpty(), lines.size() <= 500);
    } else {
        // Puts in all that is left before it returns, with no turn of the event loop.
        fill.finish();
        QVERIFY(fill.done());
    }
    QCOMPARE(filled(*inParts.pane), filled(*atOnce.pane));
}

// Other text given to the pane (another entry) ends the filling: the rest
// of the lines never go into it.
void TestRenderEntry::fillStopsWhenThePaneIsGivenOtherText()
{
    PaneWindow w;
    makeViewerPane(w.pane);
    // At most 500 of the 3000 lines are in the pane now, so plenty remain that could land in the
    // wrong entry.
    EntryFill fill(w.pane, toLines(manyLines(3000, "Lungo")), EntryStyle::viewer(), EntryFill::Start::FirstPart);
    fill.fillInBackground();
    RenderEntry(w.pane, toLines({"Breve", "vite"}), EntryStyle::viewer());
    // Time for the event loop to run any step of the old filling that is still waiting.
    QTest::qWait(200);
    // Asking for the rest outright must not bring the old lines back either, and done() stays
    // false because they were never all put in.
    fill.finish();
    QVERIFY(!fill.done());
    QCOMPARE(w.pane->toPlainText(), QString("Breve\nvite\n"));
}

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestRenderEntry)
#include "tst_windows_renderentry.moc"
