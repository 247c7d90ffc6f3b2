// The main window showing a chosen game's cheats: choosing a title, the
// buttons Stampa and Copia, the banner, the focus, printing and copying.
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "windows/cheats.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PictureBox.h"
#include "platform/PrinterChoice.h"
#include "support/CheatsFolder.h"
#include "support/MessageBoxCatcher.h"
#include "support/Mouse.h"

namespace {

// In title order: row 0 Arkanoid, row 1 Pong (title only), row 2 Zelda (long).
QByteArray collection()
{
    // Written in another order than the list's, so a row number is right only if the titles were
    // sorted. Zelda is long enough that the pane has to scroll.
    QByteArray bytes = crlfLines({"-!-", "Zelda", "Up, up, down, down"});
    for (int i = 1; i <= 150; ++i)
        bytes += "Zelda line " + QByteArray::number(i) + "\r\n";
    bytes += crlfLines({"-!-", "Arkanoid", "Press P to pause", "", "Level skip: hold fire", "-!-", "Pong"});
    return bytes;
}

// As the pane gives it back: the blank line is kept and the last line ends with a line break too.
const QString kArkanoid = "Arkanoid\nPress P to pause\n\nLevel skip: hold fire\n";

// The form is made in the constructor's body because the file has to be written first. The folder
// is declared before it and so outlives it.
struct Viewer {
    CheatsFolder folder;
    std::unique_ptr<TCheatsForm> form;
    Viewer()
    {
        // qFatal ends the run. QVERIFY would only return from this constructor, and the test would
        // go on with a half-made Viewer.
        if (!folder.write(collection()))
            qFatal("cannot write cheats.dat");
        form = std::make_unique<TCheatsForm>(folder.path());
        form->InitCheats();
        // A fixed size keeps the points the tests click at, such as the one on the banner, where
        // they are expected.
        form->resize(900, 600);
        form->show();
        // Focus moves as the tests expect only in an active window, so none starts before that.
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("window not active");
    }
    // In the viewport's coordinates, which is why mouse events for an item are sent to the
    // viewport and not to the list.
    QPoint itemCentre(int row) const
    {
        return form->ElencoCheats->visualRect(form->ElencoCheats->entries()->index(row)).center();
    }
    void click(int row) const { QTest::mouseClick(form->ElencoCheats->viewport(), Qt::LeftButton, {}, itemCentre(row)); }
    // Three short rows leave the bottom of the list empty, so five pixels above its edge there is
    // no item.
    QPoint belowTheItems() const { return QPoint(20, form->ElencoCheats->viewport()->height() - 5); }
    // The two buttons must be on or off together. Checking that here lets each test ask for one
    // value and still cover both.
    bool printAndCopy() const
    {
        const bool print = form->SpeedButton1->isEnabled();
        if (print != form->ClipCopy->isEnabled())
            qFatal("Stampa and Copia disagree");
        return print;
    }
    QString shown() const { return form->TestoCheat->toPlainText(); }
};

// The title in the viewer's title style: Times New Roman 20 pt bold olive.
bool titleStyled(const QTextEdit& pane)
{
    const QTextCharFormat format = pane.document()->firstBlock().begin().fragment().charFormat();
    // A fragment's format holds only what was set on it; resolve() fills in the rest from the
    // document's default font, giving the font in which the title is really drawn.
    const QFont font = format.font().resolve(pane.document()->defaultFont());
    return font.family() == "Times New Roman" && font.pointSizeF() == 20 && font.bold()
        && format.foreground().color() == QColor(128, 128, 0);
}

QString pdfText(const QString& pdf)
{
    QProcess process;
    // The "-" sends the text to standard output. If the tool is missing or fails to start, the
    // result is empty and the caller's comparison fails.
    process.start(QStandardPaths::findExecutable("pdftotext"), {pdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestDisplayWindow : public QObject {
    Q_OBJECT
private slots:
    void choosingATitleShowsIt_data();
    void choosingATitleShowsIt();
    void printAndCopyEnabledExactlyWithASelection();
    void bannerClosesTheShownEntry();
    void rebuildLeavesNothingSelected();
    void paneNeverKeepsTheFocus();
    void copyPutsTheWholeEntryOnTheClipboard();
    void printPrintsTheWholeEntry_data();
    void printPrintsTheWholeEntry();
    void printWithoutAnyPrinterShowsTheError_data();
    void printWithoutAnyPrinterShowsTheError();
};

void TestDisplayWindow::choosingATitleShowsIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("keyboard") << "keyboard";
    QTest::newRow("pointer resting on it") << "hover";
    QTest::newRow("the title already shown") << "again";
}

void TestDisplayWindow::choosingATitleShowsIt()
{
    QFETCH(QString, how);
    Viewer v;
    QVERIFY(v.form->TestoCheat->isHidden());
    QVERIFY(!v.printAndCopy());

    if (how == "click") {
        v.click(0);
    } else if (how == "keyboard") {
        v.form->ElencoCheats->setFocus();
        // Up follows Down so that the keyboard ends on row 0, the row the checks below expect in
        // every case.
        QTest::keyClick(v.form->ElencoCheats, Qt::Key_Down);
        QTest::keyClick(v.form->ElencoCheats, Qt::Key_Up);
    } else if (how == "hover") {
        sendMouseMove(v.form->ElencoCheats->viewport(), v.itemCentre(0));
        QVERIFY(v.form->TestoCheat->isHidden()); // not before the hover time
        // Up to five times the hover time, so a slow machine does not fail the test. The check
        // above still catches a pane shown at once.
        QTRY_VERIFY_WITH_TIMEOUT(v.form->TestoCheat->isVisible(), kHoverTimeMs * 5);
    } else {
        v.click(0);
        // Moves the pane away from its start, so that the second click on the same title meets a
        // pane already in use.
        v.form->TestoCheat->verticalScrollBar()->setValue(v.form->TestoCheat->verticalScrollBar()->maximum());
        v.click(0);
    }

    QCOMPARE(v.form->ElencoCheats->selectedRow(), 0);
    QVERIFY(v.form->TestoCheat->isVisible());
    QCOMPARE(v.shown(), kArkanoid);
    QVERIFY(titleStyled(*v.form->TestoCheat));
    QVERIFY(v.printAndCopy());
    QCOMPARE(v.form->ElencoCheats->toolTip(), QString("Arkanoid"));
    QVERIFY(!v.form->TestoCheat->textCursor().hasSelection());
    // The cursor stands at the end of the title: "Arkanoid" has 8 characters.
    QCOMPARE(v.form->TestoCheat->textCursor().position(), 8);

    // Another title replaces it.
    v.click(2);
    QVERIFY(v.shown().startsWith("Zelda\nUp, up, down, down\nZelda line 1\n"));
    QCOMPARE(v.form->ElencoCheats->toolTip(), QString("Zelda"));
}

void TestDisplayWindow::printAndCopyEnabledExactlyWithASelection()
{
    Viewer v;
    v.click(1);
    QVERIFY(v.printAndCopy());
    // An entry with a title and nothing else is shown and can be printed and copied like the
    // others.
    QCOMPARE(v.shown(), QString("Pong\n"));

    // A click below the items loses the selection but keeps the entry shown.
    QTest::mouseClick(v.form->ElencoCheats->viewport(), Qt::LeftButton, {}, v.belowTheItems());
    QCOMPARE(v.form->ElencoCheats->selectedRow(), -1);
    // The buttons follow the selection, not the pane, which is still showing an entry here.
    QVERIFY(!v.printAndCopy());
    QVERIFY(v.form->TestoCheat->isVisible());
    QCOMPARE(v.shown(), QString("Pong\n"));

    // Losing the focus sets them by the selection again.
    v.click(0);
    // The list must have the focus first, otherwise giving it to Panel3 would take nothing from
    // the list.
    v.form->ElencoCheats->setFocus();
    // Both are set by hand to contradict the selection. Only a fresh look at the selection can
    // turn them on again.
    v.form->SpeedButton1->setEnabled(false);
    v.form->ClipCopy->setEnabled(false);
    v.form->Panel3->setFocus();
    QVERIFY(!v.form->ElencoCheats->hasFocus());
    QVERIFY(v.printAndCopy());
}

void TestDisplayWindow::bannerClosesTheShownEntry()
{
    Viewer v;
    const QPoint onBanner(400, 18); // right of the buttons, left of the exit button
    // Makes sure the click meets the banner itself. Should a button ever cover this point, the
    // test fails here and not in a puzzling way further on.
    QVERIFY(v.form->Image1->childAt(onBanner) == nullptr);

    // Hidden already: nothing happens.
    QTest::mouseClick(v.form->Image1, Qt::LeftButton, {}, onBanner);
    QVERIFY(v.form->TestoCheat->isHidden());

    v.click(2);
    QVERIFY(v.form->TestoCheat->isVisible());
    QTest::mouseClick(v.form->Image1, Qt::LeftButton, {}, onBanner);
    QVERIFY(v.form->TestoCheat->isHidden());
    // Closing the pane also drops the selection, and with it the two buttons.
    QCOMPARE(v.form->ElencoCheats->selectedRow(), -1);
    QVERIFY(!v.printAndCopy());

    // Choosing a title shows the pane again.
    v.click(0);
    QVERIFY(v.form->TestoCheat->isVisible());
    QCOMPARE(v.shown(), kArkanoid);
}

void TestDisplayWindow::rebuildLeavesNothingSelected()
{
    Viewer v;
    v.click(0);
    v.form->InitCheats();
    QCOMPARE(v.form->ElencoCheats->selectedRow(), -1);
    QVERIFY(!v.printAndCopy());
    // The rebuild clears the selection but leaves the pane alone: the entry chosen before stays
    // readable.
    QCOMPARE(v.shown(), kArkanoid);
}

void TestDisplayWindow::paneNeverKeepsTheFocus()
{
    Viewer v;
    v.click(2);
    QTest::mouseClick(v.form->TestoCheat->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    // Waits, because the focus may come back to the list only once pending events are handled.
    QTRY_COMPARE(QApplication::focusWidget(), v.form->ElencoCheats);
    // Takes the focus off the list first. Otherwise the check after the next line could pass
    // without the pane having given anything back.
    v.form->Panel3->setFocus();
    v.form->TestoCheat->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), v.form->ElencoCheats);
    // Keys go to the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    // Row 2 was selected, so arriving at row 0 proves that Home reached the list and did not just
    // scroll the text.
    QCOMPARE(v.form->ElencoCheats->selectedRow(), 0);
    QCOMPARE(v.shown(), kArkanoid);
}

void TestDisplayWindow::copyPutsTheWholeEntryOnTheClipboard()
{
    Viewer v;
    v.click(2);
    // Taken before the pane is disturbed, as the measure for what the clipboard must hold.
    const QString zelda = v.shown();
    v.form->TestoCheat->selectAll();
    v.form->TestoCheat->verticalScrollBar()->setValue(v.form->TestoCheat->verticalScrollBar()->maximum());
    // Without real scrolling the final check for 0 would prove nothing.
    QVERIFY(v.form->TestoCheat->verticalScrollBar()->value() > 0);
    // Emptied so that the text found afterwards can only come from this click.
    QGuiApplication::clipboard()->clear();

    QTest::mouseClick(v.form->ClipCopy, Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->text(), zelda);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
    // Copying leaves the pane with no selection and back at the top, although both were changed
    // above.
    QVERIFY(!v.form->TestoCheat->textCursor().hasSelection());
    QCOMPARE(v.form->TestoCheat->verticalScrollBar()->value(), 0);
}

void TestDisplayWindow::printPrintsTheWholeEntry_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// Whatever part of the entry the pane shows and whatever is selected in it.
void TestDisplayWindow::printPrintsTheWholeEntry()
{
    QFETCH(bool, confirm);
    QTemporaryDir out;
    const QString pdf = out.filePath("print.pdf");
    Viewer v;
    int dialogs = 0;
    // The first function takes the place of the print dialog and returns whether the user
    // confirmed; the second answers whether there is a printer at all.
    v.form->PrintDialog1 = std::make_unique<PrinterChoice>(
        [&](QPrinter& printer, QWidget* parent) {
            ++dialogs;
            if (parent != v.form.get())
                qFatal("the dialog belongs to the main window");
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The file name is already set when a cancel is returned, so a missing file shows that
            // nothing was printed, not that there was nowhere to print to.
            return confirm;
        },
        [] { return true; });
    v.click(2);
    QTextCursor some = v.form->TestoCheat->textCursor();
    // Ten characters selected near the start and the pane scrolled halfway: printing only the
    // selection or the visible part would lose the first or last line looked for below.
    some.setPosition(30);
    some.setPosition(40, QTextCursor::KeepAnchor);
    v.form->TestoCheat->setTextCursor(some);
    v.form->TestoCheat->verticalScrollBar()->setValue(v.form->TestoCheat->verticalScrollBar()->maximum() / 2);

    QTest::mouseClick(v.form->SpeedButton1, Qt::LeftButton);

    QCOMPARE(dialogs, 1);
    QCOMPARE(QFile::exists(pdf), confirm);
    // After a cancel there is no file to read.
    if (!confirm)
        return;
    const QString text = pdfText(pdf);
    QVERIFY(text.startsWith("Zelda\nUp, up, down, down\nZelda line 1\n"));
    // The last line of the entry; together with the start checked above it shows that neither end
    // was cut off.
    QVERIFY(text.contains("Zelda line 150\n"));
    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    // The title is the one stored in the PDF itself, which is not the same word as in the window's
    // caption.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(R"(Title:\s+Zindralia\n)")));
}

void TestDisplayWindow::printWithoutAnyPrinterShowsTheError_data()
{
    QTest::addColumn<bool>("standIn");
    QTest::newRow("a print system without printers") << true;
    QTest::newRow("this machine's print system") << false;
}

void TestDisplayWindow::printWithoutAnyPrinterShowsTheError()
{
    QFETCH(bool, standIn);
    // With a printer present the error cannot arise, so the row on the machine's own print system
    // is skipped.
    if (!standIn && PrinterChoice::systemHasPrinters())
        QSKIP("this machine has printers");
    Viewer v;
    int dialogs = 0;
    // In the other row the form keeps the PrinterChoice it was made with.
    if (standIn)
        v.form->PrintDialog1 = std::make_unique<PrinterChoice>(
            [&](QPrinter&, QWidget*) {
                ++dialogs;
                return false;
            },
            [] { return false; });
    v.click(0);
    MessageBoxCatcher box;
    // Before the click, since a modal message box can hold up the click's own call until somebody
    // closes it.
    box.arm();
    QTest::mouseClick(v.form->SpeedButton1, Qt::LeftButton);
    QTRY_COMPARE(box.seen, 1);
    QCOMPARE(box.title, QString("Zindra"));
    QCOMPARE(box.text, QString("There is no default printer currently selected."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The error takes the place of the dialog: with no printer the user is not asked to choose
    // one.
    QCOMPARE(dialogs, 0);
}

QTEST_MAIN(TestDisplayWindow)
#include "tst_windows_cheats_display.moc"
