// The update window itself: its build and layout, showing an entry, starting
// an edit with "Modifica" and committing it with Ctrl+Enter.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <optional>

#include "collection/Collection.h"
#include "collection/EntryListModel.h"
#include "database/Errors.h"
#include "collection/ShownText.h"
#include "platform/PaneText.h"
#include "windows/cheatpan.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/SplitterBar.h"
#include "support/CheatsFolder.h"
#include "support/MessageBoxCatcher.h"
#include "support/Entries.h"
#include "support/ModalWindows.h"
#include "support/Mouse.h"
#include "platform/LargeTextEdit.h"

namespace {

// ZINDRA_FIXTURES has to be a string literal supplied by the build, because it is joined to the
// path at compile time. The tests count on the list this file gives: abc at row 0, ABC at 1,
// Baldur at 2 and Zelda at 3. Baldur has a title line and no body, which keeps the expected text
// short where it is edited.
const QString kGames = QStringLiteral(ZINDRA_FIXTURES "/update/games.dat");

// Selects through the list's own selectRow, without mouse or keyboard, so it works on a window
// that was never shown. The row is looked up by title at the moment of the call, because a commit
// that renames an entry can move the rows.
void select(TCheatUpdate& form, const QString& title)
{
    form.ElencoNuoviCheats->selectRow(rowOf(*form.ElencoNuoviCheats->entries(), title));
}

// Replaces the text of the pane's first paragraph, as typing over it would.
void retypeTitle(QTextEdit* pane, const QString& title)
{
    // A new cursor starts at position 0. Moving to the end of the block with the anchor kept
    // selects the title but not the paragraph break after it, so the body lines stay where they
    // are. The cursor is a copy: without setTextCursor the pane would not know of the selection.
    // The first typed key then replaces it, which needs a pane that is already editable.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    QTest::keyClicks(pane, title);
}

// Sends Ctrl+Return to the pane as a real key event, so the window's own key handling decides what
// happens. It works on a read-only pane too, and some tests use it that way.
void commit(QTextEdit* pane)
{
    QTest::keyClick(pane, Qt::Key_Return, Qt::ControlModifier);
}

// Builds the bytes of a cheats file: for each record a "-!-" line, the title line, then the body
// lines. {"Doom", {"IDDQD"}} gives the lines -!-, Doom and IDDQD. It takes plain bytes and not
// QString, so a test can put single code page characters such as \xe8 into the file.
QByteArray recordsOf(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> records)
{
    QByteArray bytes;
    for (const auto& [title, body] : records) {
        bytes += crlfLines({"-!-", title});
        for (const char* line : body)
            bytes += crlfLines({line});
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests, in the order of declaration, and a slot named with
// _data fills the rows for the test of the same name. The tests that need a window or a collection
// build their own on a folder of their own, so none relies on what an earlier one left behind.
class TestUpdateWindow : public QObject {
    Q_OBJECT
private slots:
    void infoPanelWidthRule_data();
    void infoPanelWidthRule();
    void commitKey_data();
    void commitKey();
    void paneLinesAreParagraphs_data();
    void paneLinesAreParagraphs();

    void buildsItsOwnListWithCheckBoxesOff();
    void theNextWindowReadsTheFileAgain();
    void aFailedBuildOpensAnEmptyWindow();
    void toolBarAndPanes();
    void splitterDragFitsTheColumn();
    void listHasNoHoverSelection();

    void showsTheSelectedEntryInTheUpdateStyle();
    void aTickShowsTheSelectedEntryAgain();
    void clickWhileEditingDiscardsTheTypedText();

    void onlyCtrlEnterCommits_data();
    void onlyCtrlEnterCommits();
    void aRenamingCommitResortsAndKeepsTheSelection();
    void anUnchangedCommitKeepsTheLines_data();
    void anUnchangedCommitKeepsTheLines();
    void aCommitOfAnEmptyPaneKeepsATitleLine();
    void aCommitWithAMarkerInTheBodyIsRefused();
    void aCommitKeepsLinesShownCutWhole_data();
    void aCommitKeepsLinesShownCutWhole();
    void ctrlEnterWithoutASelectionStoresNothing();

    void modifica_data();
    void modifica();
};

void TestUpdateWindow::infoPanelWidthRule_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("width");
    // The width is what the window leaves after five buttons of 80 and 16 more pixels: 887 - 400 -
    // 16 = 471 and 1280 - 416 = 864. At 416 nothing is left, and at 300 the sum would be -116, so
    // the rule has to stop at 0 and not return a negative width.
    QTest::newRow("designed") << 887 << 471;
    QTest::newRow("maximised on 1280") << 1280 << 864;
    QTest::newRow("just room for the buttons") << 416 << 0;
    QTest::newRow("narrower than the buttons") << 300 << 0;
}

void TestUpdateWindow::infoPanelWidthRule()
{
    QFETCH(int, window);
    QFETCH(int, width);
    QCOMPARE(infoPanelWidth(window, {80, 80, 80, 80, 80}), width);
}

void TestUpdateWindow::commitKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("commits");
    // A column accepts values of exactly its declared type, so a single modifier is wrapped in
    // Qt::KeyboardModifiers. Two modifiers joined with | already have that type.
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    // Qt reports the keypad's Enter as another key and adds KeypadModifier to it. The rule has to
    // overlook that modifier, while Shift, Alt or Meta next to Ctrl turn the commit off.
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter)
                                       << (Qt::ControlModifier | Qt::KeypadModifier) << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Shift+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Meta+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::MetaModifier) << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    // The right modifier with another key: Ctrl alone must not be enough.
    QTest::newRow("Ctrl+J") << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestUpdateWindow::commitKey()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, commits);
    QCOMPARE(isCommitKey(key, modifiers), commits);
}

void TestUpdateWindow::paneLinesAreParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("refused");
    // The shown text ends with a break, so the document has a last, empty paragraph that is no
    // line of the entry. Exactly one such paragraph is dropped: "T\n\nb\n\n" makes T, blank, b,
    // blank, blank, and four lines come back. Dropping more would lose the blank lines at the end
    // of an entry.
    QTest::newRow("as an entry is shown") << "T\nb1\nb2\n" << QStringList{"T", "b1", "b2"} << false;
    QTest::newRow("no final break") << "T\nb1" << QStringList{"T", "b1"} << false;
    QTest::newRow("blank lines stay") << "T\n\nb\n\n" << QStringList{"T", "", "b", ""} << false;
    // U+2028 is Qt's line separator, the break that Shift+Enter types inside a paragraph. The file
    // knows lines and nothing finer, so it has to split the text in two as a paragraph break does.
    QTest::newRow("a break inside a paragraph") << QString("T\u2028b\n") << QStringList{"T", "b"} << false;
    QTest::newRow("spaces stay") << "  T \n  \n" << QStringList{"  T ", "  "} << false;
    QTest::newRow("no-break space and tab stay") << QString("T\u00a0x\ty\n") << QStringList{"T\u00a0x\ty"} << false;
    // An empty document still has one paragraph, and that one is kept: an entry needs a title
    // line, even an empty one. The next row has two empty paragraphs, loses the last and ends the
    // same way.
    QTest::newRow("empty pane") << "" << QStringList{""} << false;
    QTest::newRow("only a break") << "\n" << QStringList{""} << false;
    // The first paragraph is the title, and a marker there is accepted. From the second paragraph
    // on a marker is refused, in the middle of a line as well as on its own.
    QTest::newRow("a marker in the title") << "-!- T\nb\n" << QStringList{"-!- T", "b"} << false;
    QTest::newRow("a marker in the body") << "T\nb -!- x\n" << QStringList{"T", "b -!- x"} << true;
    QTest::newRow("a bare marker as last line") << "T\nb\n-!-" << QStringList{"T", "b", "-!-"} << true;
}

void TestUpdateWindow::paneLinesAreParagraphs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, refused);
    QTextDocument document;
    document.setPlainText(text);
    // The split is compared first, without a collection, so a failure here points to the
    // paragraphs and not to the commit.
    QCOMPARE(lines(paneParagraphs(document)), expected);

    // The commit takes the pane's paragraphs, or refuses them and changes nothing.
    CheatsFolder folder;
    QVERIFY(folder.write(crlfLines({"-!-", "Vecchio", "riga"})));
    Collection collection(folder.path());
    collection.load();
    const EntryListModel& list = *collection.entries();
    if (refused) {
        // Stays empty when nothing is thrown, which tells a commit that went through from one
        // refused with an empty message. An exception of another type is not caught here and fails
        // the test.
        std::optional<QString> message;
        try {
            collection.commit(0, paneEntryLines(document));
        } catch (const zindra::InvalidEntryError& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message, "the commit was not refused");
        QVERIFY2(message->contains(QStringLiteral("\"-!-\"")) && message->contains(QStringLiteral("nuovo gioco")),
                 qPrintable(*message));
        // Lines and title are both compared with the old entry, so a refusal that came after half
        // of the change was stored would show up.
        QCOMPARE(lines(list.entry(0).Lines), (QStringList{"Vecchio", "riga"}));
        QCOMPARE(titles(list), QStringList{"Vecchio"});
    } else {
        QCOMPARE(collection.commit(0, paneEntryLines(document)), 0);
        QCOMPARE(lines(list.entry(0).Lines), expected);
        QCOMPARE(titles(list), QStringList{expected.front()});
    }
}

// The state right after construction, without showing the window: the list is loaded and sorted,
// nothing is selected, the upper pane is empty and read-only, and the lower one can be typed into.
// The column is 4 pixels narrower than the 161 pixel list, that is 157.
void TestUpdateWindow::buildsItsOwnListWithCheckBoxesOff()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    const EntryListModel& list = *form.ElencoNuoviCheats->entries();
    QCOMPARE(titles(list), (QStringList{"abc", "ABC", "Baldur", "Zelda"}));
    // This entry checks two things about reading: accented letters arrive decoded, and the blank
    // line at its end is kept as a line of its own.
    QCOMPARE(lines(list.entry(1).Lines), (QStringList{"ABC", "Caffè è pronto", ""}));
    QVERIFY(!list.checkBoxes());
    QVERIFY(!(list.flags(list.index(0)) & Qt::ItemIsUserCheckable));
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), -1);
    QCOMPARE(form.ElencoNuoviCheats->columnWidth(), 161 - 4);
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Cheats"));
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    QVERIFY(form.TestoGabolaAttuale->isReadOnly());
    QVERIFY(form.TestoGabolaAttuale->document()->isEmpty());
    QVERIFY(!form.TestoNuovoFile->isReadOnly());
    QVERIFY(form.InfoPanel->text().isEmpty());
}

// Changes live in the window only: once it is closed with Cancel, the next
// window reads the file again.
void TestUpdateWindow::theNextWindowReadsTheFileAgain()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    {
        // The inner block destroys the first window before the second is built. The rename is
        // checked inside it first; otherwise the test would also pass if the commit had never
        // changed the list.
        TCheatUpdate form(folder.path(), nullptr);
        select(form, "Zelda");
        form.SpeedButton4->click();
        retypeTitle(form.TestoGabolaAttuale, "Aladdin");
        commit(form.TestoGabolaAttuale);
        QCOMPARE(titles(*form.ElencoNuoviCheats->entries()), (QStringList{"abc", "ABC", "Aladdin", "Baldur"}));
        form.SpeedButton2->click();
    }
    TCheatUpdate second(folder.path(), nullptr);
    QCOMPARE(titles(*second.ElencoNuoviCheats->entries()), (QStringList{"abc", "ABC", "Baldur", "Zelda"}));
}

void TestUpdateWindow::aFailedBuildOpensAnEmptyWindow()
{
    CheatsFolder folder; // no cheats.dat
    MessageBoxCatcher box;
    // The message comes up inside the constructor, so the catcher has to be armed before the
    // window is built. Armed afterwards, it would be too late to answer the modal box.
    box.arm();
    TCheatUpdate form(folder.path(), nullptr);
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Cannot open file ") + QFileInfo(folder.databasePath()).absoluteFilePath()
                           + QLatin1Char('.'));
    QCOMPARE(form.ElencoNuoviCheats->entries()->rowCount(), 0);
    // The rest of the creation did not run: the column keeps its stored width.
    QCOMPARE(form.ElencoNuoviCheats->columnWidth(), 200);
    QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Cheats"));
}

void TestUpdateWindow::toolBarAndPanes()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form, {887, 564}));
    // The window is created maximised and the window system may apply a new size later, so the
    // size is polled. The exact coordinates below hold only once it is reached.
    QTRY_COMPARE(form.size(), QSize(887, 564));

    QCOMPARE(form.ToolBar1->geometry(), QRect(0, 0, 887, 28));
    const std::pair<FlatSpeedButton*, const char*> buttons[] = {{form.SpeedButton1, "Apri"}, {form.Unisci, "Unisci"},
                                                                {form.SpeedButton4, "Modifica"}};
    // The first button starts at x = 3 and the others follow without a gap, so after three of them
    // x is 3 + 3 * 80 = 243. That is where the panel begins, and the same 243 returns in the check
    // after the resize.
    int x = 3;
    for (const auto& [button, caption] : buttons) {
        QCOMPARE(button->text(), QString::fromUtf8(caption));
        QCOMPARE(button->geometry(), QRect(x, 2, 80, 23));
        QVERIFY(button->isVisible() && button->isEnabled());
        x += 80;
    }
    // The panel takes what the five buttons and 16 pixels leave; Cancel and Ok follow it.
    const int panel = form.frameGeometry().width() - 5 * 80 - 16;
    QCOMPARE(form.InfoPanel->geometry(), QRect(x, 2, panel, 23));
    QCOMPARE(form.SpeedButton2->text(), QStringLiteral("Cancel"));
    QCOMPARE(form.SpeedButton2->geometry(), QRect(x + panel, 2, 80, 23));
    QCOMPARE(form.SpeedButton3->text(), QStringLiteral("Ok"));
    QCOMPARE(form.SpeedButton3->geometry(), QRect(x + panel + 80, 2, 80, 23));

    // From left to right the list takes 161 pixels, the bar 3 and the panel the rest from 164 on.
    // They start at 28, right below the tool bar.
    QCOMPARE(form.ElencoNuoviCheats->geometry(), QRect(0, 28, 161, 564 - 28));
    QCOMPARE(form.Splitter1->geometry(), QRect(161, 28, 3, 564 - 28));
    QCOMPARE(form.Panel1->geometry(), QRect(164, 28, 887 - 164, 564 - 28));
    QCOMPARE(form.TestoGabolaAttuale->height(), 257);
    // A 3-pixel bar between the panes (its grab area overlaps them a little).
    QCOMPARE(form.TestoNuovoFile->y() - form.TestoGabolaAttuale->height(), 3);
    QVERIFY(form.Splitter2->geometry().contains(QPoint(10, 258)));

    // Resizing moves the buttons after the panel and leaves the upper pane's height.
    form.resize(1000, 700);
    QTRY_COMPARE(form.size(), QSize(1000, 700));
    // 416 is again the five buttons and 16 pixels. In height the lower pane takes the whole
    // change: 700 - 28 - 257 - 3 = 412.
    QCOMPARE(form.InfoPanel->width(), form.frameGeometry().width() - 416);
    QCOMPARE(form.SpeedButton3->x(), 243 + form.InfoPanel->width() + 80);
    QCOMPARE(form.TestoGabolaAttuale->height(), 257);
    QCOMPARE(form.TestoNuovoFile->height(), 700 - 28 - 257 - 3);
}

void TestUpdateWindow::splitterDragFitsTheColumn()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    // The bar starts at x = 161, so this grabs it at 162 in the window. Dropping at 301 moves it
    // by 139 pixels to 300: the list becomes 300 wide, its column 300 - 4 = 296, and the panel
    // begins after the bar at 303.
    const QPoint grab(1, 100);
    sendMouse(form.Splitter1, QEvent::MouseButtonPress, grab);
    // Mouse events carry positions relative to the widget that gets them, so the target is
    // converted from window to bar coordinates. This is done before the first move, while the bar
    // still stands where it was grabbed.
    const QPoint drop = form.Splitter1->mapFrom(&form, QPoint(301, 100));
    sendMouse(form.Splitter1, QEvent::MouseMove, drop);
    sendMouse(form.Splitter1, QEvent::MouseButtonRelease, drop);
    QCOMPARE(form.ElencoNuoviCheats->width(), 300);
    QCOMPARE(form.ElencoNuoviCheats->columnWidth(), 296);
    QCOMPARE(form.Panel1->x(), 303);
}

void TestUpdateWindow::listHasNoHoverSelection()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    EntryListView* view = form.ElencoNuoviCheats;
    const QPoint onItem = view->visualRect(view->entries()->index(1)).center();
    // A move with no button held, sent straight to the viewport, which is the widget that receives
    // an item view's mouse events. The real pointer does not have to be there.
    QMouseEvent move(QEvent::MouseMove, onItem, view->viewport()->mapToGlobal(onItem), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    // Waits three times the hover time, so a selection started by a timer would have happened by
    // now. Checking at once would pass even with hovering switched on.
    QTest::qWait(kHoverTimeMs * 3);
    QCOMPARE(view->selectedRow(), -1);
    QVERIFY(form.TestoGabolaAttuale->document()->isEmpty());
}

void TestUpdateWindow::showsTheSelectedEntryInTheUpdateStyle()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    EntryListView* view = form.ElencoNuoviCheats;

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->entries()->index(3)).center());
    QTextDocument* shown = form.TestoGabolaAttuale->document();
    // The break after the last line belongs to the way an entry is shown. It leaves an empty
    // paragraph at the end, the one that a commit drops again.
    QCOMPARE(shown->toPlainText(), QStringLiteral("Zelda\nZelda: premi A\nCuori infiniti\n"));
    const QTextCharFormat title = QTextCursor(shown->findBlockByNumber(0)).charFormat();
    QTextCursor inBody(shown->findBlockByNumber(1));
    // charFormat() describes the character before the cursor. One step into the paragraph that
    // character is certainly a body letter, so the title's format cannot be read by mistake.
    inBody.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat body = inBody.charFormat();
    QCOMPARE(title.fontPointSize(), 24.0);
    QCOMPARE(body.fontPointSize(), 14.0);
    QCOMPARE(title.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QVERIFY(title.fontWeight() != QFont::Bold && body.fontWeight() != QFont::Bold);
    // Automatic colour: the pane's own text colour, not a fixed one.
    QVERIFY(!title.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!body.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(form.TestoGabolaAttuale->isReadOnly());

    // The keyboard shows an entry as a click does.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(shown->firstBlock().text(), QStringLiteral("Baldur"));
    // With nothing selected the pane keeps what it shows.
    view->selectRow(-1);
    QCOMPARE(shown->firstBlock().text(), QStringLiteral("Baldur"));
}

void TestUpdateWindow::aTickShowsTheSelectedEntryAgain()
{
    // The merge extends entries and ticks them; the tick shows the entry as it now stands.
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    select(form, "Baldur");
    // Puts text into the pane that no entry has. The last check can then pass only if the pane was
    // really filled again.
    form.TestoGabolaAttuale->setPlainText("scratch");
    EntryListModel& list = *form.ElencoNuoviCheats->entries();
    zindra::LineList extended = list.entry(rowOf(list, "Baldur")).Lines;
    extended.push_back("Nuova riga");
    // The lines are stored before the tick, because the tick makes the pane read the entry. In the
    // other order it could show the entry without the new line. The check boxes are off in this
    // window, yet ticking has this effect all the same.
    list.setLines(rowOf(list, "Baldur"), std::move(extended));
    list.setChecked(rowOf(list, "Baldur"), true);
    QCOMPARE(form.TestoGabolaAttuale->toPlainText(), QStringLiteral("Baldur\nNuova riga\n"));
}

void TestUpdateWindow::clickWhileEditingDiscardsTheTypedText()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    select(form, "abc");
    form.SpeedButton4->click();
    QTest::keyClicks(form.TestoGabolaAttuale, "typed");
    QVERIFY(form.TestoGabolaAttuale->toPlainText().contains("typed"));

    EntryListView* view = form.ElencoNuoviCheats;
    // Row 0 is selected already, so this click changes no selection, and the pane must still go
    // back to the stored text. The edit itself is not ended: the pane stays editable, and the
    // typed letters never reach the entry.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->entries()->index(0)).center());
    QCOMPARE(form.TestoGabolaAttuale->toPlainText(), QStringLiteral("abc\nTrucco minuscolo\n"));
    QVERIFY(!form.TestoGabolaAttuale->isReadOnly());
    QCOMPARE(lines(view->entries()->entry(0).Lines), (QStringList{"abc", "Trucco minuscolo"}));
}

void TestUpdateWindow::onlyCtrlEnterCommits_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("commits");
    // Needed because not committing does not tell what became of the key. Return and Shift+Return
    // go on to the pane and add a break, whereas Ctrl+Shift, Ctrl+Alt and Alt with Return neither
    // commit nor alter the text.
    QTest::addColumn<bool>("typesABreak"); // what the pane does with a key that it gets
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true
                                 << false;
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier) << true
                                       << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << true;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
    QTest::newRow("Ctrl+Shift+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::ShiftModifier) << false
                                       << false;
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << (Qt::ControlModifier | Qt::AltModifier) << false
                                     << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
}

void TestUpdateWindow::onlyCtrlEnterCommits()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, commits);
    QFETCH(bool, typesABreak);

    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    select(form, "Baldur");
    form.SpeedButton4->click();
    QTextEdit* pane = form.TestoGabolaAttuale;
    QCOMPARE(QApplication::focusWidget(), pane);
    // "Baldur" becomes "Baldurs Gate" without moving the caret first, so this also checks where
    // "Modifica" places it.
    QTest::keyClicks(pane, "s Gate"); // the caret waits at the end of the title
    const QString typed = pane->toPlainText();
    QCOMPARE(typed, QStringLiteral("Baldurs Gate\n"));

    QTest::keyClick(pane, Qt::Key(key), modifiers);
    const EntryListModel& list = *form.ElencoNuoviCheats->entries();
    // Read after the key, since a commit may sort the entry to another row while the selection
    // goes along with it.
    const int row = form.ElencoNuoviCheats->selectedRow();
    if (commits) {
        QCOMPARE(QString::fromStdString(list.entry(row).Title), QStringLiteral("Baldurs Gate"));
        QCOMPARE(lines(list.entry(row).Lines), QStringList{"Baldurs Gate"});
        QCOMPARE(pane->toPlainText(), typed); // the Enter is not typed
        QVERIFY(pane->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), form.ElencoNuoviCheats);
    } else {
        QCOMPARE(QString::fromStdString(list.entry(row).Title), QStringLiteral("Baldur"));
        QCOMPARE(lines(list.entry(row).Lines), QStringList{"Baldur"});
        QVERIFY(!pane->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), pane);
        // toPlainText() gives a line separator as a newline too, so the softer break of
        // Shift+Return counts as a change just like a new paragraph.
        QCOMPARE(pane->toPlainText() != typed, typesABreak);
    }
}

void TestUpdateWindow::aRenamingCommitResortsAndKeepsTheSelection()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    EntryListModel& list = *form.ElencoNuoviCheats->entries();
    select(form, "Zelda");
    form.SpeedButton4->click();
    retypeTitle(form.TestoGabolaAttuale, "Aladdin");
    commit(form.TestoGabolaAttuale);

    // Aladdin sorts between ABC and Baldur, so the entry moves from row 3 to row 2 and the
    // selection has to move with it. Had it stayed at row 3, the next commit would overwrite
    // Baldur.
    QCOMPARE(titles(list), (QStringList{"abc", "ABC", "Aladdin", "Baldur"}));
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), 2);
    QCOMPARE(lines(list.entry(2).Lines), (QStringList{"Aladdin", "Zelda: premi A", "Cuori infiniti"}));
    QCOMPARE(list.data(list.index(2), Qt::DisplayRole).toString(), QStringLiteral("Aladdin"));

    // A title that another entry has already: both stay, side by side.
    select(form, "Baldur");
    form.SpeedButton4->click();
    retypeTitle(form.TestoGabolaAttuale, "abc");
    commit(form.TestoGabolaAttuale);
    // The renamed entry lands after the abc that was there and before ABC. Its lines tell the two
    // apart: this one has the title alone, while the older one also has a body line.
    QCOMPARE(titles(list), (QStringList{"abc", "abc", "ABC", "Aladdin"}));
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), 1);
    QCOMPARE(lines(list.entry(1).Lines), QStringList{"abc"});
}

void TestUpdateWindow::anUnchangedCommitKeepsTheLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("paneWidth");
    QTest::addColumn<QStringList>("expected");
    // 34 characters, then 40 times 6, then 5: 279 in all. That passes the limit of 100 in the test
    // below, which then checks that the pane really wraps the title.
    const QByteArray longTitle = "Il titolo lunghissimo di un gioco " + QByteArray("molto ").repeated(40) + "lungo";
    QTest::newRow("title and body")
        << recordsOf({{"Doom", {"IDDQD: invulnerabile", "IDKFA: tutte le armi"}}}) << 600
        << QStringList{"Doom", "IDDQD: invulnerabile", "IDKFA: tutte le armi"};
    QTest::newRow("blank lines inside and at the end")
        << recordsOf({{"Doom", {"", "IDDQD", "", "", "IDKFA", ""}}}) << 600
        << QStringList{"Doom", "", "IDDQD", "", "", "IDKFA", ""};
    QTest::newRow("empty title") << recordsOf({{"", {"corpo"}}}) << 600 << QStringList{"", "corpo"};
    // The bytes \xe8, \xa0 and \xec have to come back as è, a no-break space and ì. A hex escape
    // in C++ takes in as many hex digits as follow it, so what comes after these bytes matters: a
    // space and an s end them, a letter from a to f would not.
    QTest::newRow("spaces, tabs and the code page")
        << recordsOf({{" Doom ", {"\tTab", "   ", "Perch\xe8 \xa0s\xec"}}}) << 600
        << QStringList{" Doom ", "\tTab", "   ", QString::fromUtf8("Perchè \u00a0sì")};
    // Wider than the pane: the pane wraps it, yet it stays one line and the title.
    QTest::newRow("title wider than the pane")
        << recordsOf({{longTitle.constData(), {"corpo"}}}) << 200 << QStringList{QString::fromLatin1(longTitle), "corpo"};
}

void TestUpdateWindow::anUnchangedCommitKeepsTheLines()
{
    QFETCH(QByteArray, file);
    QFETCH(int, paneWidth);
    QFETCH(QStringList, expected);
    CheatsFolder folder;
    QVERIFY(folder.write(file));
    TCheatUpdate form(folder.path(), nullptr);
    // The list and the bar take 161 + 3 = 164 pixels of the width, so a pane of 200 needs a window
    // of 364.
    QVERIFY(showActive(form, {paneWidth + 164, 500}));
    form.ElencoNuoviCheats->selectRow(0);
    QTextEdit* pane = form.TestoGabolaAttuale;
    if (expected.first().size() > 100) // really wrapped
        QVERIFY(pane->document()->firstBlock().layout()->lineCount() > 1);

    // Commits without "Modifica" and without typing. Whatever differs afterwards was lost or added
    // on the way from the entry to the pane and back.
    commit(pane);
    const zindra::CheatEntry& entry = form.ElencoNuoviCheats->entries()->entry(0);
    QCOMPARE(lines(entry.Lines), expected);
    QCOMPARE(QString::fromStdString(entry.Title), expected.first());
}

void TestUpdateWindow::aCommitOfAnEmptyPaneKeepsATitleLine()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    select(form, "Baldur");
    form.SpeedButton4->click();
    // Select all and Delete empty the pane as a user would, through key events, after "Modifica"
    // has made it editable.
    QTest::keyClick(form.TestoGabolaAttuale, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.TestoGabolaAttuale, Qt::Key_Delete);
    QVERIFY(form.TestoGabolaAttuale->document()->isEmpty());
    commit(form.TestoGabolaAttuale);

    // An empty title sorts first; the entry keeps one (empty) title line.
    const EntryListModel& list = *form.ElencoNuoviCheats->entries();
    QCOMPARE(titles(list), (QStringList{"", "abc", "ABC", "Zelda"}));
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), 0);
    QCOMPARE(lines(list.entry(0).Lines), QStringList{""});
}

void TestUpdateWindow::aCommitWithAMarkerInTheBodyIsRefused()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    select(form, "Zelda");
    form.SpeedButton4->click();
    QTextEdit* pane = form.TestoGabolaAttuale;
    // The shown entry ends with a break, so the caret lands in an empty fourth paragraph. The
    // marker is typed there, which is why the message has to name "riga 4".
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "-!- Link");
    const QString typed = pane->toPlainText();

    MessageBoxCatcher box;
    box.arm();
    commit(pane);
    QCOMPARE(box.seen, 1);
    QCOMPARE(box.title, QStringLiteral("Zindra"));
    QVERIFY2(box.text.contains(QStringLiteral("riga 4")) && box.text.contains(QStringLiteral("nuovo gioco")),
             qPrintable(box.text));
    // Nothing stored; the maintainer goes on editing the same text.
    const EntryListModel& list = *form.ElencoNuoviCheats->entries();
    QCOMPARE(lines(list.entry(rowOf(list, "Zelda")).Lines), (QStringList{"Zelda", "Zelda: premi A", "Cuori infiniti"}));
    QCOMPARE(pane->toPlainText(), typed);
    QVERIFY(!pane->isReadOnly());

    // Mended, the commit goes through.
    pane->moveCursor(QTextCursor::End);
    // "-!- Link" has 8 characters, so this empties the fourth paragraph and keeps the break before
    // it. Link then becomes a fourth line and does not run on from "Cuori infiniti".
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(pane, Qt::Key_Backspace);
    QTest::keyClicks(pane, "Link");
    commit(pane);
    QCOMPARE(lines(list.entry(rowOf(list, "Zelda")).Lines),
             (QStringList{"Zelda", "Zelda: premi A", "Cuori infiniti", "Link"}));
    QVERIFY(pane->isReadOnly());
}

void TestUpdateWindow::aCommitKeepsLinesShownCutWhole_data()
{
    // A keyword that the test compares with its branches. "none" matches no branch, so that row
    // commits the text exactly as shown.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing changed") << "none" << false;
    QTest::newRow("a line shown whole changed") << "short line" << false;
    QTest::newRow("a line shown cut deleted whole") << "delete long line" << false;
    QTest::newRow("the title shown cut changed") << "type in title" << true;
    QTest::newRow("the title shown cut split in two") << "split title" << true;
}

// Title and a body line each longer than the pane shows: they go back whole,
// or, when changed where the pane shows them cut, the commit is refused.
void TestUpdateWindow::aCommitKeepsLinesShownCutWhole()
{
    QFETCH(QString, edit);
    QFETCH(bool, refused);
    // 7 * 10000 + 4 = 70004 characters for the title and 70006 for the body line. The different
    // last words make an end that was cut off, or swapped between the two, visible in the
    // comparison.
    const QByteArray title = QByteArray("Titolo ").repeated(10000) + "fine";
    const QByteArray body = QByteArray("parola ").repeated(10000) + "ultima";
    CheatsFolder folder;
    QVERIFY(folder.write(recordsOf({{title.constData(), {"IDDQD", body.constData(), "IDKFA"}}})));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    form.ElencoNuoviCheats->selectRow(0);
    form.SpeedButton4->click();
    QTextEdit* pane = form.TestoGabolaAttuale;
    QTextDocument& document = *pane->document();
    // Makes sure that the title really is shown cut, to one character more than
    // kShownLineCharacters. If it were shown whole, the rows below would prove nothing about cut
    // lines.
    QCOMPARE(document.firstBlock().text().size(), qsizetype(kShownLineCharacters + 1));

    QStringList expected{title, "IDDQD", body, "IDKFA"};
    QTextCursor cursor(&document);
    if (edit == "short line") {
        cursor.setPosition(document.findBlockByNumber(1).position());
        cursor.insertText("Codice ");
        expected[1] = "Codice IDDQD";
    } else if (edit == "delete long line") {
        cursor.setPosition(document.findBlockByNumber(2).position());
        // Selecting up to the start of the next paragraph takes the break along, so the line
        // disappears. Up to its own end it would leave an empty paragraph, and the entry would get
        // a blank line.
        cursor.setPosition(document.findBlockByNumber(3).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        expected.removeAt(2);
    } else if (edit == "type in title") {
        // The cursor has not been moved since it was made, so it still stands at position 0 and
        // the word goes in front of the title.
        cursor.insertText("Nuovo ");
    } else if (edit == "split title") {
        // Position 70 lies inside the shown title. Neither half is the cut title any more, so
        // there is no whole line that could be put back for them.
        cursor.setPosition(70);
        cursor.insertBlock();
    }
    const QString shown = pane->toPlainText();

    MessageBoxCatcher box;
    if (refused)
        box.arm();
    commit(pane);
    const zindra::CheatEntry& entry = form.ElencoNuoviCheats->entries()->entry(0);
    if (!refused) {
        QCOMPARE(box.seen, 0);
        QCOMPARE(lines(entry.Lines), expected);
        QCOMPARE(entry.Title, title.toStdString());
        QVERIFY(pane->isReadOnly());
        return;
    }
    QCOMPARE(box.seen, 1);
    QVERIFY2(box.text.startsWith("La riga 1 è troppo lunga per essere mostrata intera"), qPrintable(box.text));
    // The entry still has the full long lines and the pane still has the edited text, so neither
    // side loses anything by the refusal.
    QCOMPARE(lines(entry.Lines), (QStringList{title, "IDDQD", body, "IDKFA"}));
    QCOMPARE(pane->toPlainText(), shown);
    QVERIFY(!pane->isReadOnly());
}

void TestUpdateWindow::ctrlEnterWithoutASelectionStoresNothing()
{
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    QTextEdit* pane = form.TestoGabolaAttuale;
    // Made editable by hand, because "Modifica" would select an entry when the pane is empty, and
    // this test needs none selected.
    pane->setReadOnly(false);
    pane->setFocus();
    // The text begins like the title at row 3 on purpose: a commit that looked for its entry by
    // title would change Zelda, and the comparison with the earlier lines would show it.
    QTest::keyClicks(pane, "Zelda nuova");
    const QStringList before = lines(form.ElencoNuoviCheats->entries()->entry(3).Lines);

    commit(pane);
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), -1);
    QCOMPARE(titles(*form.ElencoNuoviCheats->entries()), (QStringList{"abc", "ABC", "Baldur", "Zelda"}));
    QCOMPARE(lines(form.ElencoNuoviCheats->entries()->entry(3).Lines), before);
    QCOMPARE(pane->toPlainText(), QStringLiteral("Zelda nuova"));
    // With nothing to store the key still ends the edit: the pane is read-only again and the list
    // has the focus. The typed text stays in the pane.
    QVERIFY(pane->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), form.ElencoNuoviCheats);

    // Read-only, without "Modifica", the pane still commits into a selected entry.
    select(form, "abc");
    pane->setPlainText(QStringLiteral("abc\nIncollato"));
    commit(pane);
    QCOMPARE(lines(form.ElencoNuoviCheats->entries()->entry(0).Lines), (QStringList{"abc", "Incollato"}));
}

void TestUpdateWindow::modifica_data()
{
    QTest::addColumn<QString>("selected"); // "" for none
    QTest::addColumn<QString>("paneText"); // what the pane shows before, when nothing is selected
    QTest::addColumn<QString>("expected"); // the entry selected after; "" for none
    QTest::newRow("with a selection") << "Baldur" << "" << "Baldur";
    // With nothing selected, the first line of the pane decides which entry is opened. When it is
    // empty, the first entry of the list is taken, here abc.
    QTest::newRow("right after opening") << "" << "" << "abc";
    QTest::newRow("prefix of a title, case aside") << "" << "bal\nresto" << "Baldur";
    QTest::newRow("no title begins so") << "" << "Qbert\nresto" << "";
    // The match goes one way: the pane's line has to be the beginning of a title. "bal" finds
    // Baldur, but "Zelda: la leggenda" is longer than Zelda and finds nothing.
    QTest::newRow("the title begins with it, not it with the title") << "" << "Zelda: la leggenda" << "";
}

void TestUpdateWindow::modifica()
{
    QFETCH(QString, selected);
    QFETCH(QString, paneText);
    QFETCH(QString, expected);
    CheatsFolder folder;
    QVERIFY(folder.copyFrom(kGames));
    TCheatUpdate form(folder.path(), nullptr);
    QVERIFY(showActive(form));
    QTextEdit* pane = form.TestoGabolaAttuale;
    if (!selected.isEmpty())
        select(form, selected);
    else
        pane->setPlainText(paneText);
    const QString before = pane->toPlainText();

    form.SpeedButton4->click();
    QVERIFY(!pane->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), pane);
    const EntryListModel& list = *form.ElencoNuoviCheats->entries();
    // -1 is the row for no selection. Even then the click makes the pane editable and gives it the
    // focus, as checked above, and the text in it is left alone.
    QCOMPARE(form.ElencoNuoviCheats->selectedRow(), expected.isEmpty() ? -1 : rowOf(list, expected));
    if (expected.isEmpty()) {
        QCOMPARE(pane->toPlainText(), before);
    } else {
        QCOMPARE(pane->document()->firstBlock().text(), expected);
        // Typing goes into the shown entry, at the end of its title.
        QTest::keyClicks(pane, "!");
        QCOMPARE(pane->document()->firstBlock().text(), expected + QLatin1Char('!'));
    }
}

// QTEST_MAIN supplies main() with the application object that the widgets need. The .moc file has
// to be included after the class, because a class with Q_OBJECT declared in a .cpp file gets its
// generated code from there.
QTEST_MAIN(TestUpdateWindow)
#include "tst_windows_cheatpan_window.moc"
