// The pane for texts of any size: it looks and wraps as the QTextEdit it
// replaces, and is edited as one.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>
#include <QInputMethodEvent>
#include <QTimer>


#include "collection/ShownText.h"
#include "database/CodePage.h"
#include "database/Merge.h"
#include "database/RtfDocument.h"
#include "platform/LargeTextEdit.h"
#include "support/Files.h"
#include "support/PaneLines.h"

namespace {

const QFont kPaneFont(QStringLiteral("MS Sans Serif"), 8);

// The old pane: a QTextEdit as the update window made it.
struct OldPane {
    QTextEdit edit;
    explicit OldPane(QSize size)
    {
        edit.setFont(kPaneFont);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit.setLineWrapMode(QTextEdit::WidgetWidth);
        edit.resize(size);
    }
};

struct NewPane {
    LargeTextEdit edit;
    explicit NewPane(QSize size)
    {
        edit.setFont(kPaneFont);
        edit.resize(size);
    }
};

// Each paragraph's lines as (start, y, height), as the pane lays them out.
using Lines = QList<std::tuple<int, int, int>>;

Lines oldLines(QTextEdit& edit)
{
    Lines lines;
    QTextDocument& document = *edit.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append({line.textStart(), qRound(rect.y() + line.y()), qRound(line.height())});
        }
    }
    return lines;
}

// The new pane's lines, its view at the top: each paragraph under the one before.
Lines newLines(LargeTextEdit& edit)
{
    Lines lines;
    qreal y = 4;
    for (std::size_t n = 0; n < edit.text().paragraphCount(); ++n) {
        const QTextLayout& layout = edit.layoutOf(n);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            lines.append({line.textStart(), qRound(y + line.y()), qRound(line.height())});
        }
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        y += last.y() + last.height();
    }
    return lines;
}

QString paragraph(const LargeTextEdit& pane, std::size_t n)
{
    return QString::fromUtf8(pane.text().paragraph(n));
}

// A pane shown and focused, with text.
struct FocusedPane {
    LargeTextEdit edit;
    explicit FocusedPane(const QString& text, QSize size = {400, 300})
    {
        edit.setFont(kPaneFont);
        edit.resize(size);
        edit.setPlainText(text);
        edit.show();
        edit.activateWindow();
        edit.setFocus();
    }
};

void key(LargeTextEdit& pane, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&pane, Qt::Key(key), modifiers);
}

// "normale " in the default format, then "grassetto" bold and red, then a
// plain paragraph.
zindra::LoadedPane twoFormats()
{
    zindra::rtf::CharFormat loud;
    loud.bold = true;
    loud.color = 0xFF0000;
    zindra::ChunkedText::Builder builder;
    builder.append("normale ", 0);
    builder.append("grassetto", 1);
    builder.endParagraph();
    builder.append("altro", 0);
    return {builder.finish(), {loud}};
}

bool isLoud(const QTextCharFormat& format)
{
    return format.fontWeight() == QFont::Bold && format.foreground().color() == QColor(255, 0, 0);
}

} // namespace

class TestLargeTextEdit : public QObject {
    Q_OBJECT
private slots:
    void wrapsAsAQTextEdit_data();
    void wrapsAsAQTextEdit();
    void richTextLooksAsInAQTextEdit();

    void typingAndUndo();
    void keysMoveAndSelect();
    void pastePlainTakesTheCaretsFormat();
    void copyAndPasteKeepRichFormats();
    void theMergeReadsTheEditedParagraphs();
    void aLongLineIsShownCutAndKeptWhole();
    void theEndOfABigTextIsReachedAndShown();
    void mouseSetsCaretAndSelects();
    void theContextMenuHasTheEditActions();
    void textDroppedGoesWhereItIsDropped();
    void anInputMethodsTextShowsAsItIsComposed();
    void aHundredMegabytePaneGivesTheMergeTheFilesLines();

};

void TestLargeTextEdit::wrapsAsAQTextEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString words = QStringLiteral("Durante il gioco premi SU, GIÙ, SINISTRA, DESTRA, A, B per avere vite infinite. ");
    QTest::newRow("paragraphs that wrap at spaces") << words.repeated(6) + "\n-!-\n\nZelda\n" << 300;
    QTest::newRow("a word wider than the pane breaks anywhere")
        << QString(u'x').repeated(400) + " fine\n" + QString("ab\tcd\t\tef ").repeated(20) << 200;
    QTest::newRow("accents, symbols and a line break inside a paragraph")
        << QString::fromUtf8("Caffè “Racer” 5€ – Œuvre ÿ\u2028riga due ") .repeated(10) << 250;
    QTest::newRow("narrow") << words.repeated(3) << 60;
}

// The same text in the old pane and the new one, the same size: the same
// lines, at the same heights.
void TestLargeTextEdit::wrapsAsAQTextEdit()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    OldPane old({width, 400});
    NewPane pane({width, 400});
    old.edit.setPlainText(text);
    pane.edit.setPlainText(text);
    old.edit.show();
    pane.edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&old.edit) && QTest::qWaitForWindowExposed(&pane.edit));
    QCOMPARE(pane.edit.viewport()->width(), old.edit.viewport()->width());
    QCOMPARE(newLines(pane.edit), oldLines(old.edit));
}

// A rich-text file as the old pane showed it (each paragraph's runs in their
// formats, then a paragraph break) and as the new one does: the same lines at
// the same heights, empty paragraphs as high as the format before them.
void TestLargeTextEdit::richTextLooksAsInAQTextEdit()
{
    const QByteArray rtf = fileBytes(QStringLiteral(ZINDRA_FIXTURES "/update/nuovi.rtf"))
                           + "{\\rtf1 {\\fs40 Grande}\\par\\par {\\i piccolo}\\par\\par}";
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("nuovi.rtf"), fileBytes(QStringLiteral(ZINDRA_FIXTURES "/update/nuovi.rtf"))));
    const std::optional<std::vector<zindra::rtf::Paragraph>> paragraphs =
        zindra::rtf::readFormatted(std::string_view(rtf.data(), std::size_t(rtf.size())));
    QVERIFY(paragraphs);

    OldPane old({260, 400});
    QTextCursor cursor(old.edit.document());
    for (const zindra::rtf::Paragraph& p : *paragraphs) {
        for (const zindra::rtf::Run& run : p.runs)
            cursor.insertText(QString::fromStdString(run.text), charFormat(run.format));
        cursor.insertBlock();
    }
    NewPane pane({260, 400});
    zindra::ChunkedText::Builder builder;
    std::vector<zindra::rtf::CharFormat> formats;
    for (const zindra::rtf::Paragraph& p : *paragraphs) {
        for (const zindra::rtf::Run& run : p.runs) {
            formats.push_back(run.format);
            builder.append(run.text, std::uint32_t(formats.size()));
        }
        builder.endParagraph();
    }
    pane.edit.setContent({builder.finish(), formats});
    old.edit.show();
    pane.edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&old.edit) && QTest::qWaitForWindowExposed(&pane.edit));
    QCOMPARE(pane.edit.toPlainText(), old.edit.toPlainText());
    QCOMPARE(newLines(pane.edit), oldLines(old.edit));
}

void TestLargeTextEdit::typingAndUndo()
{
    FocusedPane pane("abc\nxyz");
    LargeTextEdit& edit = pane.edit;
    edit.setCaret(3);
    QTest::keyClicks(&edit, "def");
    key(edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "gh");
    key(edit, Qt::Key_Backspace);
    key(edit, Qt::Key_Backspace);
    key(edit, Qt::Key_Backspace); // back over the paragraph break: a step of its own
    QCOMPARE(edit.paneText(), std::string("abcdef\nxyz"));
    QVERIFY(edit.isUndoAvailable());

    // Each step back: the break taken away, the two letters, the new
    // paragraph, then the word typed, whole.
    const QStringList steps{"abcdef\n\nxyz", "abcdef\ngh\nxyz", "abcdef\n\nxyz", "abcdef\nxyz", "abc\nxyz"};
    for (const QString& step : steps) {
        key(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(edit.paneText()), step);
    }
    QVERIFY(!edit.isUndoAvailable());
    key(edit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(edit.paneText(), std::string("abcdef\nxyz"));
    key(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(edit.paneText(), std::string("abcdef\n\nxyz"));
    // A new edit after an undo: nothing left to redo.
    key(edit, Qt::Key_Z, Qt::ControlModifier);
    key(edit, Qt::Key_Delete);
    QCOMPARE(edit.paneText(), std::string("abcdefxyz"));
    QVERIFY(!edit.isRedoAvailable());
    // Typing over a selection replaces it; Shift+Enter breaks the line inside
    // the paragraph.
    key(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "uno");
    key(edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&edit, "due");
    QTest::keyClick(&edit, Qt::Key_Tab);
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Egrave, Qt::NoModifier, QStringLiteral("è"));
    QApplication::sendEvent(&edit, &accented);
    QCOMPARE(QString::fromStdString(edit.paneText()), QStringLiteral("uno\u2028due\tè"));
    QCOMPARE(edit.text().paragraphCount(), std::size_t(1));
}

void TestLargeTextEdit::keysMoveAndSelect()
{
    FocusedPane pane(QStringLiteral("uno due tre\nquattro\ncinque sei"));
    LargeTextEdit& edit = pane.edit;
    edit.setCaret(0);
    key(edit, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(edit.caret(), std::size_t(4)); // the start of the next word
    key(edit, Qt::Key_End);
    QCOMPARE(edit.caret(), std::size_t(11));
    key(edit, Qt::Key_Right);
    QCOMPARE(edit.caret(), std::size_t(12)); // over the break, to the next paragraph
    key(edit, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(edit.anchor(), std::size_t(12));
    QCOMPARE(edit.caret(), std::size_t(20));
    key(edit, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(edit.caret(), std::size_t(30));
    key(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("quattro\ncinque sei"));
    key(edit, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(edit.caret(), std::size_t(0));
    QVERIFY(!edit.hasSelection());
    key(edit, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(edit.caret(), edit.text().size());
    QCOMPARE(edit.anchor(), std::size_t(0));
    key(edit, Qt::Key_Left);
    key(edit, Qt::Key_Up);
    QCOMPARE(edit.caret(), std::size_t(12 + 7)); // the end of the shorter line above
    key(edit, Qt::Key_Up);
    QCOMPARE(edit.caret(), std::size_t(9)); // the x kept from where Up began
}

void TestLargeTextEdit::pastePlainTakesTheCaretsFormat()
{
    FocusedPane pane("");
    LargeTextEdit& edit = pane.edit;
    edit.setContent(twoFormats());
    QGuiApplication::clipboard()->setText(QStringLiteral("X\r\nY"));
    edit.setCaret(10); // inside "grassetto"
    key(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QString::fromStdString(edit.paneText()), QStringLiteral("normale grX\nYassetto\naltro"));
    QVERIFY(isLoud(edit.formatAt(10)));
    QVERIFY(isLoud(edit.formatAt(12)));
    // At a paragraph's start the first character's format; typed text too.
    edit.setCaret(0);
    QTest::keyClicks(&edit, "Z");
    QVERIFY(!isLoud(edit.formatAt(0)));
    edit.setCaret(edit.text().offsetOf({1, 0}));
    QTest::keyClicks(&edit, "W");
    QVERIFY(isLoud(edit.formatAt(edit.text().offsetOf({1, 0}))));
}

void TestLargeTextEdit::copyAndPasteKeepRichFormats()
{
    FocusedPane pane("");
    LargeTextEdit& edit = pane.edit;
    edit.setContent(twoFormats());
    edit.setCaret(8);
    edit.setCaret(17, true); // "grassetto"
    key(edit, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->hasText() && copied->hasHtml());
    QCOMPARE(copied->text(), QStringLiteral("grassetto"));
    // Pasted after "altro", in the default format, it keeps its own.
    edit.setCaret(edit.text().size());
    key(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(paragraph(edit, 1), QStringLiteral("altrograssetto"));
    const std::size_t start = edit.text().offsetOf({1, 5});
    QVERIFY(!isLoud(edit.formatAt(start - 1)));
    QVERIFY(isLoud(edit.formatAt(start)));
    QVERIFY(isLoud(edit.formatAt(start + 8)));

    // Rich text from elsewhere, in paragraphs.
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<p><i>corsivo</i></p><p>poi</p>"));
    QGuiApplication::clipboard()->setMimeData(html);
    edit.setCaret(0);
    key(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(mergedLines(edit).mid(0, 2), (QStringList{"corsivo", "poinormale grassetto"}));
    QVERIFY(edit.formatAt(0).fontItalic());
    QVERIFY(!edit.formatAt(edit.text().offsetOf({1, 0})).fontItalic());
    // Cut takes it away, and the clipboard has it.
    edit.setCaret(0);
    edit.setCaret(7, true);
    key(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("corsivo"));
    QCOMPARE(paragraph(edit, 0), QString());
}

void TestLargeTextEdit::theMergeReadsTheEditedParagraphs()
{
    FocusedPane pane(QStringLiteral("-!-\nDoom\nIDDQD\n"), {120, 300});
    LargeTextEdit& edit = pane.edit;
    key(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&edit, "-!-");
    key(edit, Qt::Key_Return);
    // A title far wider than the pane: one line for the merge, whatever the wrapping.
    const QString title = QStringLiteral("Quake ") + QString(u'q').repeated(200) + QChar::Nbsp + "III";
    edit.insertPlainText(title);
    QVERIFY(edit.lineCount(4) > 2);
    key(edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "IDKFA");
    QCOMPARE(mergedLines(edit), (QStringList{"-!-", "Doom", "IDDQD", "-!-", title, "IDKFA"}));
}

// A line longer than a pane lays out is shown cut and kept whole; what is
// hidden behind the mark changes only with the whole line or a selection
// that covers the mark.
void TestLargeTextEdit::aLongLineIsShownCutAndKeptWhole()
{
    const QString longLine = QString(u'a').repeated(int(kShownLineCharacters) + 5000) + QStringLiteral("fine");
    FocusedPane pane(QStringLiteral("-!-\n") + longLine + QStringLiteral("\nIDDQD"));
    LargeTextEdit& edit = pane.edit;
    QCOMPARE(edit.layoutOf(1).text(), longLine.left(int(kShownLineCharacters)) + QStringLiteral("…"));
    const std::size_t lineStart = edit.text().offsetOf({1, 0});
    const std::size_t lineEnd = lineStart + std::size_t(longLine.size());

    // In the part shown: edited, and the rest stays.
    edit.setCaret(lineStart);
    QTest::keyClicks(&edit, "X");
    QCOMPARE(paragraph(edit, 1), "X" + longLine);
    // Just before the mark, after it, or Delete on it: refused.
    const std::string before = edit.paneText();
    edit.setCaret(lineStart + kShownLineCharacters);
    QCOMPARE(edit.caret(), lineStart + kShownLineCharacters);
    QTest::keyClicks(&edit, "Y");
    key(edit, Qt::Key_Delete);
    edit.setCaret(lineEnd + 1);
    QTest::keyClicks(&edit, "Y");
    key(edit, Qt::Key_Backspace);
    edit.setCaret(lineEnd + 2); // the start of the next line: joining it would hide it
    key(edit, Qt::Key_Backspace);
    QCOMPARE(edit.paneText(), before);
    // A new paragraph after the line.
    edit.setCaret(lineEnd + 1);
    key(edit, Qt::Key_Return);
    QCOMPARE(mergedLines(edit), (QStringList{"-!-", "X" + longLine, "", "IDDQD"}));
    // A selection over the mark takes the rest with it; undo brings it back.
    edit.setCaret(lineStart + 10);
    edit.setCaret(lineEnd + 1, true);
    key(edit, Qt::Key_Delete);
    QCOMPARE(paragraph(edit, 1), "X" + longLine.left(9));
    key(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(paragraph(edit, 1), "X" + longLine);
}

void TestLargeTextEdit::theEndOfABigTextIsReachedAndShown()
{
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("riga %1\n").arg(i);
    text += QStringLiteral("ultima");
    FocusedPane pane(text, {300, 200});
    LargeTextEdit& edit = pane.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    key(edit, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(edit.caret(), edit.text().size());
    // The last lines fill the pane, the last one at its foot.
    const std::size_t last = edit.text().paragraphCount() - 1;
    QVERIFY(edit.topParagraph() > last - 20 && edit.topParagraph() < last);
    const int lineHeight = qRound(edit.layoutOf(last).boundingRect().height());
    QVERIFY(int(last - edit.topParagraph() + 1) * lineHeight <= edit.viewport()->height());
    QCOMPARE(edit.verticalScrollBar()->value(), edit.verticalScrollBar()->maximum());

    // A page down and up moves the caret and the view by a page.
    key(edit, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(edit.topParagraph(), std::size_t(0));
    key(edit, Qt::Key_PageDown);
    const zindra::TextPosition paged = edit.text().positionOf(edit.caret());
    QVERIFY(paged.paragraph > 5);
    QVERIFY(edit.topParagraph() > 5);
    key(edit, Qt::Key_PageUp);
    QCOMPARE(edit.text().positionOf(edit.caret()).paragraph, std::size_t(0));
    // The wheel scrolls lines; the bar, paragraphs.
    QWheelEvent wheel(QPointF(50, 50), edit.mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit.viewport(), &wheel);
    QCOMPARE(edit.topParagraph(), std::size_t(QApplication::wheelScrollLines()));
    edit.verticalScrollBar()->setValue(50000);
    QCOMPARE(edit.topParagraph(), std::size_t(50000));
}

void TestLargeTextEdit::mouseSetsCaretAndSelects()
{
    FocusedPane pane(QStringLiteral("primo secondo terzo\nquarto"));
    LargeTextEdit& edit = pane.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const QTextLine line = edit.layoutOf(0).lineAt(0);
    const auto xOf = [&](int offset) { return 4 + qRound(line.cursorToX(offset)); };
    const int y = 4 + qRound(line.height() / 2);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(xOf(6) + 1, y));
    QCOMPARE(edit.caret(), std::size_t(6));
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(xOf(13) + 1, y));
    QCOMPARE(edit.anchor(), std::size_t(6));
    QCOMPARE(edit.caret(), std::size_t(13));
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, QPoint(xOf(15), y));
    QCOMPARE(std::minmax(edit.anchor(), edit.caret()), std::minmax(std::size_t(14), std::size_t(19)));
    // A third click there: the paragraph, with its break.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(xOf(15), y));
    QCOMPARE(std::minmax(edit.anchor(), edit.caret()), std::minmax(std::size_t(0), std::size_t(20)));
    // A click on the selection, without dragging, puts the caret there.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(xOf(6) + 1, y), 500);
    QCOMPARE(edit.anchor(), std::size_t(6));
    QCOMPARE(edit.caret(), std::size_t(6));
    // Below the text: its end.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(10, edit.viewport()->height() - 5));
    QCOMPARE(edit.caret(), edit.text().size());
}

// Text dragged from elsewhere (a browser, a word processor) goes in where it
// is let go, as a paste there does; a read-only pane takes none.
void TestLargeTextEdit::textDroppedGoesWhereItIsDropped()
{
    FocusedPane pane(QStringLiteral("primo secondo"));
    LargeTextEdit& edit = pane.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const QTextLine line = edit.layoutOf(0).lineAt(0);
    const QPoint at(4 + qRound(line.cursorToX(6)) + 1, 4 + qRound(line.height() / 2));
    QMimeData data;
    data.setText(QStringLiteral("nuovo\naltro "));
    const auto dropText = [&] {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    QVERIFY(dropText());
    QCOMPARE(edit.toPlainText(), QStringLiteral("primo nuovo\naltro secondo"));
    edit.undo();
    QCOMPARE(edit.toPlainText(), QStringLiteral("primo secondo"));

    edit.setReadOnly(true);
    QVERIFY(!dropText());
    QCOMPARE(edit.toPlainText(), QStringLiteral("primo secondo"));
}

// What an input method composes shows at the caret without being text yet;
// what it commits is typed.
void TestLargeTextEdit::anInputMethodsTextShowsAsItIsComposed()
{
    FocusedPane pane(QStringLiteral("ab"));
    LargeTextEdit& edit = pane.edit;
    edit.setCaret(1);
    QInputMethodEvent composing(QStringLiteral("にほ"), {});
    QApplication::sendEvent(&edit, &composing);
    QCOMPARE(edit.toPlainText(), QStringLiteral("ab"));
    QCOMPARE(edit.layoutOf(0).preeditAreaText(), QStringLiteral("にほ"));
    QCOMPARE(edit.layoutOf(0).preeditAreaPosition(), 1);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&edit, &committed);
    QCOMPARE(edit.toPlainText(), QStringLiteral("a日本b"));
    QVERIFY(edit.layoutOf(0).preeditAreaText().isEmpty());
}

void TestLargeTextEdit::theContextMenuHasTheEditActions()
{
    FocusedPane pane(QStringLiteral("uno due"));
    LargeTextEdit& edit = pane.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QGuiApplication::clipboard()->setText(QStringLiteral("appunti"));
    edit.setCaret(0);
    edit.setCaret(3, true);
    QStringList actions;
    QStringList enabled;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            actions << action->objectName();
            if (action->isEnabled())
                enabled << action->objectName();
        }
        menu->findChild<QAction*>(QStringLiteral("edit-cut"))->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), edit.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(edit.viewport(), &event);
    QCOMPARE(actions, (QStringList{"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste", "edit-delete",
                                   "select-all"}));
    QCOMPARE(enabled, (QStringList{"edit-cut", "edit-copy", "edit-paste", "edit-delete", "select-all"}));
    QCOMPARE(edit.paneText(), std::string(" due"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("uno"));
    QVERIFY(edit.isUndoAvailable());
}

// A pane of 100 MB gives the merge exactly the file's lines, as they are
// split in its decoded text.
void TestLargeTextEdit::aHundredMegabytePaneGivesTheMergeTheFilesLines()
{
    std::string bytes;
    bytes.reserve(std::size_t(101) << 20);
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
    for (std::size_t i = 0; bytes.size() < (std::size_t(100) << 20); ++i) {
        if (i % 9 == 0)
            bytes += "-!-";
        else
            bytes += "Caff\xE8 \x93" + std::to_string(i) + "\x94 \xA0 \x80" + std::string(i % 97, 'x');
        if (i % 50000 == 7)
            bytes += std::string(200000, 'L'); // longer than a pane shows
        bytes += i % 13 == 0 ? "\r\n\r\n" : ends[i % 4];
    }
    bytes += "ultima senza a capo";
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("grande.txt"), QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))));
    std::string decoded = bytes;
    zindra::cp1252::decodeInPlace(decoded);
    bytes = std::string();
    const std::vector<std::string_view> expected = zindra::paneLines(decoded);

    LargeTextEdit pane;
    pane.setContent(zindra::loadPane({{dir.filePath("grande.txt"), {}}}));
    const std::string text = pane.paneText();
    const std::vector<std::string_view> lines = zindra::paneLines(text);
    QCOMPARE(lines.size(), expected.size());
    QVERIFY(lines == expected);
}

QTEST_MAIN(TestLargeTextEdit)
#include "tst_platform_largetextedit.moc"
