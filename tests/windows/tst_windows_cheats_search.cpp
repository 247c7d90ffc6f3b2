// The search in the main window: the field in the strip and its shortcuts,
// the list of the games that match with their count, the keys that lead from
// the field to the list and back, the occurrences highlighted in the shown
// entry with F3 and Shift+F3, the pane's zoom, which like the highlights
// never reaches Copia and Stampa, and searches in the text whose older
// results never show.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTemporaryDir>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PrinterChoice.h"
#include "platform/SearchBar.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/ModalWindows.h"
#include "support/Mouse.h"
#include "support/SearchSteps.h"
#include "support/UpdateWindowSteps.h"
#include "windows/cheatpan.h"
#include "windows/cheats.h"

namespace {

// Eight games in the code page, "vite" in the lines of four; the Zelda of
// the title has a long entry with "vite" far down.
QByteArray collection()
{
    // The bytes are Windows-1252, not UTF-8: C7 is Ç, C9 É, DF ß, 8C Œ, E0 à. The literals are
    // split after the escape because a hex escape takes in every hex digit that follows: unsplit,
    // the "a" of "a Va" and the "e" of "e Fighter" would become part of the number.
    QByteArray bytes = crlfLines({
        "-!-", "\xC7" "a Va Bomber", "Premi SU, SU per le vite infinite.",
        "-!-", "\xC9" "lite Racers", "Nessun trucco.",
        "-!-", "Mario Kart 64", "Alla schermata del titolo premi L, R.",
        "-!-", "Stra\xDF" "e Fighter", "Vite: 99", "", "Codice: 0F3A",
        "-!-", "Super Mario Bros", "Nel mondo 1-2 premi GIU.", "Vite infinite: premi A, B, A.",
        "-!-", "\x8C" "uvre",
        "-!-", "Zelda II", "Per avere vite infinite premi START.",
        "-!-", "The Legend of Zelda", "Scrivi come nome ZELDA.",
    });
    // These lines follow the last title, so they belong to The Legend of Zelda and push its last
    // line far below what the pane shows at first.
    for (int i = 1; i <= 120; ++i)
        bytes += "Riga " + QByteArray::number(i) + " del diario\r\n";
    // The only "volontà" of the collection. Finding it needs both the folding of the accent and a
    // scroll of the pane.
    bytes += crlfLines({"Alla fine, vite a volont\xE0."});
    return bytes;
}
// Must equal the number of "-!-" blocks in collection(). Some tests also write the 8 out in the
// caption and in the count, so a game added there has to be followed in those strings too.
constexpr int kGames = 8;

// The main window on a collection of its own, with short ways to read its state and press its
// keys. The tests call it through const methods, for what they change is the form behind the
// pointer, not the Viewer.
struct Viewer {
    // Declared before form, so it is built first and destroyed last: the form has its folder for
    // its whole life.
    CheatsFolder folder;
    std::unique_ptr<TCheatsForm> form;
    // Failures here end the program with qFatal. QVERIFY would only return from the constructor,
    // and the test would go on with a window half built.
    explicit Viewer(const QByteArray& bytes = collection())
    {
        if (!folder.write(bytes))
            qFatal("cannot write cheats.dat");
        // The order matters: the file is written before the form gets its folder, the list is
        // filled before the window is shown, and the window must be active before any key, or no
        // widget has the focus that key() relies on.
        form = std::make_unique<TCheatsForm>(folder.path());
        form->InitCheats();
        if (!showActive(*form))
            qFatal("window not active");
    }
    EntryListView* list() const { return form->ElencoCheats; }
    SearchBar* bar() const { return form->Ricerca; }
    // A hidden label counts as no text, whatever it still holds, so comparing with an empty
    // QString checks that no count is shown.
    QString count() const { return bar()->count()->isVisible() ? bar()->count()->text() : QString(); }
    QString selected() const
    {
        // The row is one of entries(), the whole collection, and not of the rows the filter lets
        // through. A negative row means that nothing is selected.
        const int row = list()->selectedRow();
        return row < 0 ? QString() : QString::fromStdString(list()->entries()->entry(row).Title);
    }
    void select(const QString& title) const { list()->selectRow(rowOf(*list()->entries(), title)); }
    // One answer for two buttons, which must be enabled together. A disagreement cannot be told by
    // the bool, so it stops the run.
    bool printAndCopy() const
    {
        const bool print = form->SpeedButton1->isEnabled();
        if (print != form->ClipCopy->isEnabled())
            qFatal("Stampa and Copia disagree");
        return print;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const
    {
        // The key goes to whatever widget has the focus, as from a real keyboard, so each test has
        // to bring the focus where it wants the key to start. The key is an int because the data
        // tables hold it so.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
};

// Every occurrence yellow, the current one orange.
const QColor kMark(255, 230, 0);
// marksOf() tells the current occurrence from the others by these exact colours alone, so a change
// of shade in the pane must be made here too.
const QColor kCurrentMark(255, 140, 0);

// The stretches of the pane that the highlights cover, in their order, and
// the one marked as current.
struct Marks {
    // texts and starts run in parallel: the same index is the same stretch.
    QStringList texts;
    // Positions in the pane's document, fit for inView() and for comparing with the text cursor.
    QList<int> starts;
    // Stays -1 when no stretch has the current colour, which is what an entry without occurrences
    // gives.
    int current = -1; // index in texts
};
Marks marksOf(const QTextEdit& pane)
{
    Marks marks;
    // The pane may hold its selections in an order other than that of the text, for instance with
    // the current one last. Sorting by start makes an index mean the place in reading order.
    QList<QTextEdit::ExtraSelection> all = pane.extraSelections();
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.cursor.selectionStart() < b.cursor.selectionStart();
    });
    for (const QTextEdit::ExtraSelection& s : all) {
        const QColor colour = s.format.background().color();
        // The stretch is appended only further down, so the size now is the index it will get:
        // with two already taken in, a third one in orange sets current to 2.
        if (colour == kCurrentMark)
            marks.current = int(marks.texts.size());
        else if (colour != kMark)
            marks.current = -2; // neither: fails any comparison
        marks.texts << s.cursor.selectedText();
        marks.starts << s.cursor.selectionStart();
    }
    return marks;
}

// Whether the character at position lies in the pane's view.
bool inView(const QTextEdit& pane, int position)
{
    // A cursor of its own on the same document: the pane's cursor stays where it is, and asking
    // does not scroll the view.
    QTextCursor at(pane.document());
    at.setPosition(position);
    // cursorRect() answers in the viewport's coordinates, scrolling included, so it is compared
    // with the viewport's own rectangle. The whole caret has to fit: one cut by the edge is not in
    // view.
    return pane.viewport()->rect().contains(pane.cursorRect(at));
}

// What Copia puts on the clipboard, every format.
QMap<QString, QByteArray> copied(const Viewer& v)
{
    // Cleared first, or a click that copies nothing would pass with what an earlier copy left.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(v.form->ClipCopy, Qt::LeftButton);
    QMap<QString, QByteArray> out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return out; // nothing copied: compares as nothing
    // The map sorts by format name, so two copies compare equal whatever the order in which the
    // clipboard lists the formats.
    for (const QString& format : data->formats())
        out[format] = data->data(format);
    return out;
}

// What Stampa prints, as the pictures of its pages.
QByteArray printed(Viewer& v, const QString& folder)
{
    const QString pdf = folder + "/print.pdf";
    // The same name serves every call. Without the removal a print that wrote nothing would be
    // read as the one before.
    QFile::remove(pdf);
    // Takes the place of the window's printer choice: no dialog opens, the printer is turned to a
    // PDF file, and the answer true lets the print go on.
    v.form->PrintDialog1 = std::make_unique<PrinterChoice>(
        [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        },
        [] { return true; });
    QTest::mouseClick(v.form->SpeedButton1, Qt::LeftButton);
    QProcess pictures;
    // Pages are compared as pixels because the bytes of two PDF files can differ, by their
    // creation date for one, though the pages look the same. With no output name pdftoppm writes
    // the pictures to standard output; 40 dots per inch keep them small.
    pictures.start(QStandardPaths::findExecutable("pdftoppm"), {"-r", "40", pdf});
    pictures.waitForFinished(60000);
    // Empty if pdftoppm is not installed or there was no PDF to read, so a caller must check that
    // its first print is not empty before comparing.
    return pictures.readAllStandardOutput();
}

// The rows of the pane's pixels in which the title's olive colour appears.
int titleHeightOnScreen(QTextEdit& pane)
{
    const QImage shot = pane.viewport()->grab().toImage();
    int rows = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A plain olive such as (128, 128, 0) passes. So does the yellow of the highlights,
            // (255, 230, 0), whose red and green differ by only 25: measure with no query typed,
            // or the marks are counted as title.
            if (c.red() > 90 && c.green() > 90 && c.blue() < 40 && std::abs(c.red() - c.green()) < 30) {
                ++rows;
                // One such pixel is enough: each row counts once, so the sum is a height and not
                // an area.
                break;
            }
        }
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order declared, each once for every row of the _data slot
// that bears its name. Every test builds its own Viewer, so the window's state does not pass from
// one to the next; the clipboard is shared, which is why copied() clears it.
class TestMainWindowSearch : public QObject {
    Q_OBJECT
private slots:
    void fieldInTheStrip_data();
    void fieldInTheStrip();
    void shortcutsFocusTheField_data();
    void shortcutsFocusTheField();
    void listShowsTheGamesThatMatch_data();
    void listShowsTheGamesThatMatch();
    void keysFromTheField_data();
    void keysFromTheField();
    void theListStillJumpsAndHovers();
    void printAndCopyFollowTheSelection();
    void occurrencesHighlightedAndVisited_data();
    void occurrencesHighlightedAndVisited();
    void occurrencesInALineShownCut();
    void highlightsAndZoomNeverReachCopyOrPrint();
    void zoomScalesTheView();
    void ctrlPPrintsWhenStampaIsEnabled();
    void olderResultsNeverShow();
    void queryKeptThroughARebuild_data();
    void queryKeptThroughARebuild();
    void hostileQueries_data();
    void hostileQueries();
};

void TestMainWindowSearch::fieldInTheStrip_data()
{
    // The name and type of a column must be those of the QFETCH that reads it, here and in the
    // other tables; a mismatch shows only when the test runs.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("aggiorna");
    QTest::newRow("designed width") << 779 << false;
    QTest::newRow("designed width, Aggiorna shown") << 779 << true;
    QTest::newRow("wide") << 1280 << true;
    // At this width the test asks only that the field keeps its place between the buttons, not
    // that it has its 150 pixels.
    QTest::newRow("narrower than the field") << 520 << false;
}

void TestMainWindowSearch::fieldInTheStrip()
{
    QFETCH(int, width);
    QFETCH(bool, aggiorna);
    Viewer v;
    QCOMPARE(QApplication::focusWidget(), v.form->Panel3); // the initial focus, as before
    // The geometry is compared in both cases: hidden or shown, Aggiorna keeps its place and the
    // field does not slide into it.
    v.form->Aggiorna->setVisible(aggiorna);
    v.form->resize(width, 600);
    // The window system may apply a new size later, so the test waits for it before reading any
    // geometry.
    QTRY_COMPARE(v.form->width(), width);

    // The buttons where they always were; the field right of Aggiorna's
    // place and left of the exit button.
    QCOMPARE(v.form->SpeedButton1->geometry(), QRect(6, 9, 80, 22));
    // The three buttons touch: 6 + 80 = 86 and 86 + 80 = 166.
    QCOMPARE(v.form->ClipCopy->geometry(), QRect(86, 9, 80, 22));
    QCOMPARE(v.form->Aggiorna->geometry(), QRect(166, 9, 80, 22));
    const QRect bar = v.bar()->geometry();
    QCOMPARE(v.bar()->parentWidget(), v.form->Panel3);
    // right() is the last pixel inside, 166 + 80 - 1 = 245, so the field may begin at 246 and no
    // earlier.
    QVERIFY(bar.left() > v.form->Aggiorna->geometry().right());
    QVERIFY(bar.right() < v.form->SpeedButton2->x());
    QVERIFY(v.bar()->isVisible());
    if (width >= 779)
        QVERIFY(v.bar()->field()->width() >= 150);
    QCOMPARE(v.bar()->field()->placeholderText(), QString("Cerca…"));
    QCOMPARE(v.bar()->inText()->text(), QString("Anche nel testo"));
    QVERIFY(!v.bar()->inText()->isChecked());
    QCOMPARE(v.count(), QString()); // no query, no count
}

void TestMainWindowSearch::shortcutsFocusTheField_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("toggleBefore");
    QTest::newRow("Ctrl+F") << false << false;
    // The toggle after the shortcut depends on Shift alone, never on how it stood before; the four
    // rows are all the combinations.
    QTest::newRow("Ctrl+F switches the toggle off") << false << true;
    QTest::newRow("Ctrl+Shift+F") << true << false;
    QTest::newRow("Ctrl+Shift+F with the toggle on") << true << true;
}

void TestMainWindowSearch::shortcutsFocusTheField()
{
    QFETCH(bool, shift);
    QFETCH(bool, toggleBefore);
    Viewer v;
    v.bar()->inText()->setChecked(toggleBefore);
    v.bar()->field()->setText("zelda");
    // The focus is moved away from the field first, so only the shortcut can bring it back.
    v.list()->setFocus();

    v.key(Qt::Key_F, shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);

    QCOMPARE(QApplication::focusWidget(), v.bar()->field());
    QCOMPARE(v.bar()->inText()->isChecked(), shift);
    // The checkbox alone is not enough: the filter behind the list must have changed its way of
    // searching too.
    QCOMPARE(v.list()->filter()->inText(), shift);
    QCOMPARE(v.bar()->field()->selectedText(), QString("zelda")); // typing replaces it
    v.key(Qt::Key_M);
    QCOMPARE(v.bar()->field()->text(), QString("m"));
}

void TestMainWindowSearch::listShowsTheGamesThatMatch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("accents") << "elite" << false << QStringList{"Élite Racers"};
    QTest::newRow("cedilla, two words") << "ca va" << false << QStringList{"Ça Va Bomber"};
    // ß is compared as "ss", so the query is longer than the letters it finds.
    QTest::newRow("ß") << "strasse" << false << QStringList{"Straße Fighter"};
    QTest::newRow("œ typed, Œ in the title") << "œu" << false << QStringList{"Œuvre"};
    QTest::newRow("words in any order") << "64 MARIO" << false << QStringList{"Mario Kart 64"};
    // The file has Zelda II before The Legend of Zelda. The list shows them the other way round,
    // and a filtered list must keep that order.
    QTest::newRow("in the list's order") << "zelda" << false << QStringList{"The Legend of Zelda", "Zelda II"};
    QTest::newRow("only in the lines, by title") << "vite" << false << QStringList{};
    QTest::newRow("only in the lines, in the text") << "vite" << true
                                                   << QStringList{"Ça Va Bomber", "Straße Fighter", "Super Mario Bros",
                                                                  "The Legend of Zelda", "Zelda II"};
    // Each word may be found in a different place: "zelda" in the title, "vite" in the lines.
    // Super Mario Bros has only the second, so it stays out.
    QTest::newRow("title and text together") << "zelda vite" << true
                                             << QStringList{"The Legend of Zelda", "Zelda II"};
    QTest::newRow("nothing matches") << "xyzzy" << true << QStringList{};
}

void TestMainWindowSearch::listShowsTheGamesThatMatch()
{
    QFETCH(QString, query);
    QFETCH(bool, inText);
    QFETCH(QStringList, shown);
    Viewer v;
    const QString caption = v.form->windowTitle();
    QCOMPARE(caption, QString("Zindra (8 Gabole trovate)"));
    v.key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    typeQuery(*v.bar(), query);
    QVERIFY(searchDone(*v.list()));

    QCOMPARE(shownTitles(*v.list()), shown);
    // The lists written by hand also check expectedTitles(), which other tests use alone where no
    // such list is given.
    QCOMPARE(shownTitles(*v.list()), expectedTitles(*v.list(), query, inText));
    // With "vite" in the text this is "5 di 8". A query that finds nothing still has its count, "0
    // di 8"; only an empty field has none.
    QCOMPARE(v.count(), QString("%1 di %2").arg(shown.size()).arg(kGames));
    QCOMPARE(v.form->windowTitle(), caption); // the caption counts the whole collection

    // Emptied, every game again and no count.
    v.bar()->field()->clear();
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(shownTitles(*v.list()), titles(*v.list()->entries()));
    QCOMPARE(v.count(), QString());
}

void TestMainWindowSearch::keysFromTheField_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("selectedBefore"); // "" for none
    QTest::addColumn<bool>("inText");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("Enter selects the first") << "zelda" << int(Qt::Key_Return) << "" << false << "The Legend of Zelda";
    QTest::newRow("Enter on the keypad") << "zelda" << int(Qt::Key_Enter) << "" << false << "The Legend of Zelda";
    QTest::newRow("Enter keeps the selected one") << "zelda" << int(Qt::Key_Return) << "Zelda II" << false << "Zelda II";
    // In this row the key is pressed without waiting for the search, so Enter may come before the
    // rows it has to choose from.
    QTest::newRow("Enter, searching the text") << "zelda" << int(Qt::Key_Return) << "" << true << "The Legend of Zelda";
    QTest::newRow("Enter brings the selected one into view")
        << "gioco" << int(Qt::Key_Return) << "Gioco 280" << false << "Gioco 280";
    // Down only moves the focus to the list, while Enter also selects the first game when none is
    // selected.
    QTest::newRow("Down selects nothing") << "zelda" << int(Qt::Key_Down) << "" << false << "";
    QTest::newRow("Down brings the selected one into view")
        << "gioco" << int(Qt::Key_Down) << "Gioco 280" << true << "Gioco 280";
    QTest::newRow("Escape: every game") << "zelda" << int(Qt::Key_Escape) << "Zelda II" << false << "Zelda II";
    QTest::newRow("Escape, nothing selected") << "zelda" << int(Qt::Key_Escape) << "" << true << "";
}

void TestMainWindowSearch::keysFromTheField()
{
    QFETCH(QString, query);
    QFETCH(int, key);
    QFETCH(QString, selectedBefore);
    QFETCH(bool, inText);
    QFETCH(QString, selectedAfter);
    // Enough games that the list scrolls: a selected one may be out of view.
    QByteArray bytes = collection();
    // Padded to three digits, "Gioco 001" to "Gioco 300", so that sorting by title follows the
    // numbers and "Gioco 280" lies far from the top.
    for (int i = 1; i <= 300; ++i)
        bytes += crlfLines({"-!-", qPrintable(QString("Gioco %1").arg(i, 3, 10, QChar('0')))});
    Viewer v(bytes);
    v.key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    typeQuery(*v.bar(), query);
    if (!inText) // else Enter comes while the search may still run
        QVERIFY(searchDone(*v.list()));
    // Here the search must be over before the selection, so that the game is chosen among the rows
    // of this query. The focus then goes back to the field, where the key under test has to start.
    if (!selectedBefore.isEmpty()) {
        QVERIFY(searchDone(*v.list()));
        v.select(selectedBefore);
        v.bar()->field()->setFocus();
    }
    // Puts a game such as "Gioco 280" out of view again, so that only the key can bring it back.
    v.list()->scrollToTop();

    v.key(key);

    QCOMPARE(QApplication::focusWidget(), v.list());
    QVERIFY(searchDone(*v.list()));
    // When the search was still running at the key, the selection can come with its results, so it
    // is waited for.
    QTRY_COMPARE(v.selected(), selectedAfter);
    if (key == Qt::Key_Escape) {
        QCOMPARE(v.bar()->field()->text(), QString());
        QCOMPARE(shownTitles(*v.list()), titles(*v.list()->entries()));
    } else {
        QCOMPARE(v.bar()->field()->text(), query);
        QCOMPARE(shownTitles(*v.list()), expectedTitles(*v.list(), query, inText));
    }
    // A game selected is shown, and in view in the list.
    if (!selectedAfter.isEmpty()) {
        QVERIFY(v.form->TestoCheat->isVisible());
        // The title is followed by a line break, so an entry whose title merely begins the same
        // way does not pass.
        QVERIFY(v.form->TestoCheat->toPlainText().startsWith(selectedAfter + "\n"));
        QVERIFY(v.printAndCopy());
        const QRect item = v.list()->visualRect(v.list()->entries()->index(v.list()->selectedRow()));
        QVERIFY(item.top() >= 0 && item.bottom() < v.list()->viewport()->height());
    } else {
        QVERIFY(!v.printAndCopy());
    }
}

void TestMainWindowSearch::theListStillJumpsAndHovers()
{
    Viewer v;
    v.key(Qt::Key_F, Qt::ControlModifier);
    typeQuery(*v.bar(), "r"); // every game with an r
    const QStringList shown = shownTitles(*v.list());
    // Checks the ground for what follows: the query must hide some games and keep the ones the
    // keys and the pointer will look for. By title "r" leaves out both Zeldas.
    QVERIFY(shown.contains("Super Mario Bros") && !shown.contains("Zelda II"));

    // Typing in the list jumps to the first title shown that begins so.
    v.key(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), v.list());
    // Two shown titles begin with S; Straße Fighter comes first in the list.
    v.key(Qt::Key_S);
    QCOMPARE(v.selected(), QString("Straße Fighter"));
    // Taken together with the S just typed, as "su". No shown title begins with U alone.
    v.key(Qt::Key_U);
    QCOMPARE(v.selected(), QString("Super Mario Bros"));
    QVERIFY(v.form->TestoCheat->toPlainText().startsWith("Super Mario Bros\n"));

    // The pointer resting on a row selects the game of that row.
    const int row = int(shown.indexOf("Mario Kart 64"));
    // Here row counts the rows shown, so the index comes from model() and not from entries(),
    // whose rows are those of the whole collection.
    sendMouseMove(v.list()->viewport(), v.list()->visualRect(v.list()->model()->index(row, 0)).center());
    // The selection comes only after the pointer has rested for the hover time; five times as long
    // leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(v.selected(), QString("Mario Kart 64"), kHoverTimeMs * 5);
    QVERIFY(v.form->TestoCheat->toPlainText().startsWith("Mario Kart 64\n"));
    QCOMPARE(v.list()->toolTip(), QString("Mario Kart 64"));
    // Highlighted as soon as it is shown: Mario, Kart, schermata, premi, R.
    QCOMPARE(marksOf(*v.form->TestoCheat).texts, (QStringList{"r", "r", "r", "r", "R"}));
}

void TestMainWindowSearch::printAndCopyFollowTheSelection()
{
    Viewer v;
    v.select("Zelda II");
    QVERIFY(v.printAndCopy());
    v.key(Qt::Key_F, Qt::ControlModifier);

    // Still shown: still selected.
    typeQuery(*v.bar(), "zel");
    QCOMPARE(v.selected(), QString("Zelda II"));
    QVERIFY(v.printAndCopy());

    // Hidden: no longer selected, the entry still in the pane, as after a
    // click below the list's items.
    typeQuery(*v.bar(), "x");
    // No title of the collection has an x.
    QCOMPARE(shownTitles(*v.list()), QStringList{});
    QCOMPARE(v.count(), QString("0 di 8"));
    QCOMPARE(v.selected(), QString());
    // The buttons follow the selection and not the pane: they are off although an entry is still
    // shown.
    QVERIFY(!v.printAndCopy());
    QVERIFY(v.form->TestoCheat->isVisible());
    QVERIFY(v.form->TestoCheat->toPlainText().startsWith("Zelda II\n"));

    // Enter on an empty list selects nothing.
    v.key(Qt::Key_Return);
    QCOMPARE(v.selected(), QString());
    QVERIFY(!v.printAndCopy());
}

void TestMainWindowSearch::occurrencesHighlightedAndVisited_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("marks");    // in reading order
    QTest::addColumn<QList<int>>("visits");    // the current one after each key
    // A negative number means the same key with Shift, so one list of numbers describes a whole
    // walk.
    QTest::addColumn<QList<int>>("keys");      // F3 or Shift+F3
    // The first occurrence is current before any key, so the first F3 leads to 1, and the next one
    // goes round from the last to 0.
    QTest::newRow("one word, F3 round the entry")
        << "Super Mario Bros" << "premi" << QStringList{"premi", "premi"} << QList<int>{1, 0, 1}
        << QList<int>{Qt::Key_F3, Qt::Key_F3, Qt::Key_F3};
    QTest::newRow("Shift+F3 back round the entry")
        << "Super Mario Bros" << "premi" << QStringList{"premi", "premi"} << QList<int>{1, 0}
        << QList<int>{-Qt::Key_F3, -Qt::Key_F3};
    // In reading order: the "a" of Mario, GIU, and the two A of "premi A, B, A". From 0 the keys
    // lead to 1, 2, back to 1 and 0, and the last Shift+F3 goes round from 0 to 3.
    QTest::newRow("words of the query, cases and accents aside")
        << "Super Mario Bros" << "a giu" << QStringList{"a", "GIU", "A", "A"} << QList<int>{1, 2, 1, 0, 3}
        << QList<int>{Qt::Key_F3, Qt::Key_F3, -Qt::Key_F3, -Qt::Key_F3, -Qt::Key_F3};
    // With a single occurrence both keys go round to the same one.
    QTest::newRow("in the title too") << "Zelda II" << "zelda" << QStringList{"Zelda"} << QList<int>{0, 0}
                                      << QList<int>{Qt::Key_F3, -Qt::Key_F3};
    QTest::newRow("far down, brought into view")
        << "The Legend of Zelda" << "volonta" << QStringList{"volontà"} << QList<int>{0} << QList<int>{Qt::Key_F3};
    // The query hides the game: it is no longer selected, but still shown.
    QTest::newRow("none") << "Œuvre" << "premi" << QStringList{} << QList<int>{-1} << QList<int>{Qt::Key_F3};
}

void TestMainWindowSearch::occurrencesHighlightedAndVisited()
{
    QFETCH(QString, game);
    QFETCH(QString, query);
    QFETCH(QStringList, marks);
    QFETCH(QList<int>, visits);
    QFETCH(QList<int>, keys);
    Viewer v;
    // Selected before the query is typed, so the marks must appear in an entry already shown.
    v.select(game);
    QVERIFY(v.form->TestoCheat->extraSelections().isEmpty()); // no query, no marks
    v.key(Qt::Key_F, Qt::ControlModifier);
    // Several of the queries are not in their game's title; searching the text keeps those games
    // in the list.
    v.bar()->inText()->setChecked(true);
    typeQuery(*v.bar(), query);
    QVERIFY(searchDone(*v.list()));
    QVERIFY(v.form->TestoCheat->toPlainText().startsWith(game + "\n"));

    Marks seen = marksOf(*v.form->TestoCheat);
    QCOMPARE(seen.texts, marks);
    // The first occurrence is current, and in view, without any key.
    QCOMPARE(seen.current, marks.isEmpty() ? -1 : 0);
    if (!marks.isEmpty())
        QVERIFY(inView(*v.form->TestoCheat, seen.starts[0]));

    for (qsizetype i = 0; i < keys.size(); ++i) {
        v.key(std::abs(keys[i]), keys[i] < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        seen = marksOf(*v.form->TestoCheat);
        QCOMPARE(seen.current, visits[i]);
        if (visits[i] >= 0) {
            QVERIFY(inView(*v.form->TestoCheat, seen.starts[visits[i]]));
            // The caret follows the current occurrence and stands at its start, with nothing
            // selected.
            QCOMPARE(v.form->TestoCheat->textCursor().position(), seen.starts[visits[i]]);
            QVERIFY(!v.form->TestoCheat->textCursor().hasSelection());
        }
    }

    // The query emptied, no marks.
    v.bar()->clear();
    // Checked without waiting: the marks go together with the query.
    QVERIFY(v.form->TestoCheat->extraSelections().isEmpty());
}

// A line too long to lay out is shown cut: what it shows is highlighted.
void TestMainWindowSearch::occurrencesInALineShownCut()
{
    // 100,010 characters with a "vite" at each end: the first is in the part shown, the last in
    // the part cut off.
    const QByteArray line = "vite " + QByteArray(100000, 'x') + " vite";
    Viewer v(crlfLines({"-!-", "Lungo", line.constData(), "Vite infinite"}));
    v.select("Lungo");
    v.key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    typeQuery(*v.bar(), "vite");
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(v.selected(), QString("Lungo"));

    const Marks marks = marksOf(*v.form->TestoCheat);
    // The entry holds the word three times and only two are marked. The "Vite" of the next line
    // also proves that positions after the cut are counted in the text shown, not in the file's
    // line.
    QCOMPARE(marks.texts, (QStringList{"vite", "Vite"}));
    QCOMPARE(marks.current, 0);
    v.key(Qt::Key_F3);
    // F3 goes from the first to the one in the next line and round again, with no stop for the
    // occurrence that is cut off.
    QCOMPARE(marksOf(*v.form->TestoCheat).current, 1);
    v.key(Qt::Key_F3);
    QCOMPARE(marksOf(*v.form->TestoCheat).current, 0);
}

void TestMainWindowSearch::highlightsAndZoomNeverReachCopyOrPrint()
{
    QTemporaryDir out;
    Viewer v;
    v.select("Super Mario Bros");
    // Taken before any query or zoom: the measure for everything compared below.
    const QString html = v.form->TestoCheat->toHtml();
    const QMap<QString, QByteArray> plainCopy = copied(v);
    const QByteArray plainPrint = printed(v, out.path());
    // Without these two checks a copy or a print that gives nothing both times would compare equal
    // and prove nothing.
    QVERIFY(plainCopy.contains("text/rtf") && plainCopy.contains("text/html"));
    QVERIFY(!plainPrint.isEmpty());

    v.key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    typeQuery(*v.bar(), "premi");
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(v.selected(), QString("Super Mario Bros"));
    QVERIFY(!v.form->TestoCheat->extraSelections().isEmpty());
    v.list()->setFocus();
    v.key(Qt::Key_Plus, Qt::ControlModifier);
    v.key(Qt::Key_Plus, Qt::ControlModifier);
    // One notch of the wheel with Ctrl held, sent to the viewport, which is the widget that gets
    // wheel events over the text.
    QWheelEvent wheel(QPointF(20, 20), v.form->TestoCheat->viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, 120},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.form->TestoCheat->viewport(), &wheel);
    // Makes sure that the view is really zoomed; otherwise the comparisons below would hold for no
    // reason.
    QVERIFY(v.form->TestoCheat->zoom() > 1.2);

    // The document itself must be untouched: marks or sizes written into its formats would appear
    // in this HTML.
    QCOMPARE(v.form->TestoCheat->toHtml(), html);
    QCOMPARE(copied(v), plainCopy);
    QCOMPARE(printed(v, out.path()), plainPrint);
    QVERIFY(v.form->TestoCheat->zoom() > 1.2); // Copia and Stampa leave the view as it is
}

void TestMainWindowSearch::zoomScalesTheView()
{
    Viewer v;
    v.select("Zelda II");
    v.list()->setFocus();
    const QImage normal = v.form->TestoCheat->viewport()->grab().toImage();
    const int title = titleHeightOnScreen(*v.form->TestoCheat);
    // Too few rows would leave the tolerance below finer than a pixel, and none at all would mean
    // that the title was not found.
    QVERIFY(title > 10);
    const QFont font = v.form->TestoCheat->document()->defaultFont();
    // Letters do not scale to the exact pixel, so 15% is allowed: a title of 20 rows must have 34
    // to 46 at twice the size.
    const auto near = [](int height, double wanted) { return std::abs(height - wanted) <= wanted * 0.15; };

    for (int i = 0; i < 5; ++i)
        v.key(Qt::Key_Equal, Qt::ControlModifier); // Ctrl+= as Ctrl++
    QCOMPARE(v.form->TestoCheat->zoom(), 2.0);
    QVERIFY2(near(titleHeightOnScreen(*v.form->TestoCheat), 2.0 * title),
             qPrintable(QString::number(titleHeightOnScreen(*v.form->TestoCheat))));
    v.key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(v.form->TestoCheat->zoom(), 1.75);

    // Back to the view as it was, pixel for pixel.
    v.key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(v.form->TestoCheat->zoom(), 1.0);
    QCOMPARE(v.form->TestoCheat->viewport()->grab().toImage(), normal);

    // Smaller, down to the smallest step and no further; the wheel without Ctrl scrolls.
    for (int i = 0; i < 10; ++i)
        v.key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(v.form->TestoCheat->zoom(), 0.5);
    QVERIFY2(near(titleHeightOnScreen(*v.form->TestoCheat), 0.5 * title),
             qPrintable(QString::number(titleHeightOnScreen(*v.form->TestoCheat))));
    // The formats of the text are those of the entry whatever the view.
    const QTextCharFormat format = v.form->TestoCheat->document()->firstBlock().begin().fragment().charFormat();
    // Read while the zoom is still 0.5: a zoom that worked by changing the formats would not leave
    // the title's 20 points here.
    QCOMPARE(format.fontPointSize(), 20.0);
    QCOMPARE(v.form->TestoCheat->document()->defaultFont(), font);
}

void TestMainWindowSearch::ctrlPPrintsWhenStampaIsEnabled()
{
    Viewer v;
    int dialogs = 0;
    // Counts how often the choice of a printer is asked for and answers false each time, so
    // nothing is printed.
    v.form->PrintDialog1 = std::make_unique<PrinterChoice>(
        [&](QPrinter&, QWidget*) {
            ++dialogs;
            return false;
        },
        [] { return true; });
    v.list()->setFocus();
    v.key(Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(dialogs, 0); // nothing selected: Stampa disabled
    v.select("Zelda II");
    v.key(Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    // No query is typed, so the game stays selected and Stampa enabled while the focus is in the
    // field.
    v.key(Qt::Key_F, Qt::ControlModifier);
    v.key(Qt::Key_P, Qt::ControlModifier); // from the field too
    QCOMPARE(dialogs, 2);
}

// Queries typed quickly with the toggle on: whenever the rows shown change,
// they are those of the query typed at that moment, never of an older one.
void TestMainWindowSearch::olderResultsNeverShow()
{
    Viewer v;
    v.key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // Wrong queries are gathered here and compared at the end, because a failing QCOMPARE inside
    // the lambda would only leave the lambda and not the test.
    QStringList wrong;
    int changes = 0;
    // Connected after the shortcut, so the changes counted are those of the typing.
    connect(v.list()->filter(), &EntryFilterModel::shownRowsChanged, this, [&] {
        ++changes;
        const QString query = v.bar()->field()->text();
        if (shownTitles(*v.list()) != expectedTitles(*v.list(), query, true))
            wrong << query;
    });
    for (const char* query : {"vite", "vite zelda", "premi", "a", "xyzzy", "giu"}) {
        // The next query replaces the one before, and nothing waits in between, so a search can
        // still be running when the next begins. The partial words of each query are searched too.
        v.bar()->field()->selectAll();
        typeQuery(*v.bar(), query);
    }
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(wrong, QStringList{});
    // If no change had ever been signalled, the list of wrong ones would be empty as well.
    QVERIFY(changes > 0);
    // The last query, "giu", is found only in "premi GIU.".
    QCOMPARE(shownTitles(*v.list()), QStringList{"Super Mario Bros"});
    QCOMPARE(v.count(), QString("1 di 8"));
}

void TestMainWindowSearch::queryKeptThroughARebuild_data()
{
    QTest::addColumn<bool>("inText");
    QTest::newRow("by title") << false;
    QTest::newRow("in the text") << true;
}

// After the update window's Ok the list is rebuilt from the new file: the
// query typed shows its games of the new list.
void TestMainWindowSearch::queryKeptThroughARebuild()
{
    QFETCH(bool, inText);
    // The first game has "Zelda" in its lines as well as in its title. Renamed to Aladdin it no
    // longer matches by title but still does in the text, which is what tells the two rows of data
    // apart.
    Viewer v(crlfLines({"-!-", "Zelda", "Zelda: premi A", "-!-", "Baldur", "-!-", "Zelda II", "vite"}));
    v.form->Aggiorna->show();
    v.key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    typeQuery(*v.bar(), "zelda");
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(shownTitles(*v.list()), (QStringList{"Zelda", "Zelda II"}));

    // Set up before the click on Aggiorna, which opens the window. Once that click returns the
    // entries are the new ones: they are compared without waiting.
    whenUpdateWindowOpens([](TCheatUpdate* window) {
        renameZeldaToAladdin(*window);
        window->SpeedButton3->click();
    });
    QTest::mouseClick(v.form->Aggiorna, Qt::LeftButton);

    QCOMPARE(titles(*v.list()->entries()), (QStringList{"Aladdin", "Baldur", "Zelda II"}));
    // In the text, the new list is searched once the rebuild is over.
    QTRY_COMPARE(shownTitles(*v.list()), inText ? (QStringList{"Aladdin", "Zelda II"}) : (QStringList{"Zelda II"}));
    QVERIFY(searchDone(*v.list()));
    QCOMPARE(v.count(), QString("%1 di 3").arg(inText ? 2 : 1));
    QCOMPARE(v.form->windowTitle(), QString("Zindra (3 Gabole trovate)"));
    QCOMPARE(v.bar()->field()->text(), QString("zelda"));
}

void TestMainWindowSearch::hostileQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("inText");
    QTest::addColumn<int>("shown");
    // The phrase has 17 characters: 100000 / 17 + 1 = 5883 repeats make 100,011, cut to 100,000.
    // The cut leaves "vite z" at the end, and that "z" is found in Zelda too. Only Zelda II has
    // all the words, for the other Zelda lacks "premi".
    const QString longWords = QString("vite zelda premi ").repeated(100000 / 17 + 1).left(100000);
    QTest::newRow("100,000 letters") << QString(100000, 'e') << false << 0;
    QTest::newRow("100,000 letters, in the text") << QString(100000, 'e') << true << 0;
    QTest::newRow("100,000 characters of words, in the text") << longWords << true << 1;
    // Spaces alone hold no word to look for, so nothing is filtered out.
    QTest::newRow("only spaces") << QString(50, ' ') << true << kGames;
    QTest::newRow("control characters") << QString("\t\x01\x1f") << false << kGames;
    // The control character parts the words as a space would: "zelda" and "ii", both in the title
    // Zelda II.
    QTest::newRow("control characters between words") << QString("zelda\x07ii") << false << 1;
    QTest::newRow("emoji") << QString("🎮") << true << 0;
    // Every word must be found. An emoji is not dropped as a control character is, so it hides the
    // games that "zelda" alone would show.
    QTest::newRow("emoji and a word") << QString("zelda 🎮") << false << 0;
    // The first half of a pair, with no second half to make a character.
    QTest::newRow("a lone surrogate") << QString(QChar(0xD83C)) << true << 0;
}

void TestMainWindowSearch::hostileQueries()
{
    QFETCH(QString, query);
    QFETCH(bool, inText);
    QFETCH(int, shown);
    Viewer v;
    v.select("Zelda II");
    v.key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    // Inserted in one go: typed key by key, 100,000 letters would start as many searches.
    v.bar()->field()->insert(query); // pasted

    QVERIFY(searchDone(*v.list()));
    // A QLineEdit holds 32,767 characters unless told otherwise and drops the rest without a word,
    // so the field must allow more.
    QCOMPARE(v.bar()->field()->text().size(), query.size()); // nothing cut off
    QCOMPARE(v.list()->model()->rowCount(), shown);
    QCOMPARE(shownTitles(*v.list()), expectedTitles(*v.list(), query, inText));
    // For spaces alone this is "8 di 8": the count is hidden for an empty field, not for a query
    // without words.
    QCOMPARE(v.count(), QString("%1 di %2").arg(shown).arg(kGames));
    // The window goes on: a key still reaches the field and the list.
    v.key(Qt::Key_Escape);
    QCOMPARE(shownTitles(*v.list()), titles(*v.list()->entries()));
    QCOMPARE(QApplication::focusWidget(), v.list());
}

// Makes the QApplication that the widgets need and runs the tests. The .moc file below is included
// because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TestMainWindowSearch)
#include "tst_windows_cheats_search.moc"
