// Printing an entry: the layout on the page, the job, and the printer choice.
#include <QAbstractPrintDialog>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "windows/RenderEntry.h"
#include "platform/LongLines.h"
#include "platform/PrintDocument.h"
#include "platform/PrinterChoice.h"
#include "support/ModalWindows.h"

namespace {

// PDF coordinates count 72 points to the inch, and an inch is 25.4 mm; a 10 mm margin is therefore
// about 28.35 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// The order is left, top, right, bottom. All four differ, so a margin applied to the wrong side
// shows up in the measured positions.
const QMarginsF kMarginsMm(10, 15, 12, 20); // the printable area of our PDF "printer"

// Returns what the tool wrote to standard output. A missing tool, a failed start, a run over 60
// seconds or a non-zero exit code ends the whole test program through qFatal, so callers need no
// error check.
QString run(const QString& tool, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        qFatal("%s is missing (poppler-utils)", qPrintable(tool));
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
    const auto match = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {pdf}));
    // -1 lies below any minimum page count the tests use, so output that cannot be read fails the
    // range check.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pageText(const QString& pdf, int page)
{
    const QString number = QString::number(page);
    // Giving the same first and last page limits the output to that page, and the final "-" sends
    // the text to standard output, where run() collects it.
    return run("pdftotext", {"-f", number, "-l", number, "-layout", pdf, "-"});
}

struct Word {
    QString text;
    QRectF box; // points, from the top-left corner of the page
};

// The words of page 1 with their boxes.
QList<Word> wordsOfFirstPage(const QString& pdf)
{
    const QString html = run("pdftotext", {"-f", "1", "-l", "1", "-bbox", pdf, "-"});
    // The four numbers are the left, top, right and bottom edges of a word. Its text is taken as
    // it stands in the markup, with entities left undecoded, so test words should avoid characters
    // such as &.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> words;
    for (const auto& m : word.globalMatch(html)) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words << Word{m.captured(5), QRectF(topLeft, bottomRight)};
    }
    return words;
}

// Prints into a file, so no real printer is needed. The margins leave a printable area smaller
// than the A4 sheet, which the layout tests measure against.
void makePdfPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
}

// The main window's entry pane, with an entry shown.
struct ViewerPane {
    QTextEdit pane;
    explicit ViewerPane(const QStringList& lines, QTextEdit::LineWrapMode wrap = QTextEdit::WidgetWidth)
    {
        QFont font("Arial");
        font.setPointSize(72);
        font.setBold(true);
        // Set before RenderEntry() runs: the entry's title takes its bold weight from the pane's
        // font.
        pane.setFont(font);
        pane.setLineWrapMode(wrap);
        pane.resize(300, 200);
        zindra::LineList list;
        for (const QString& line : lines)
            list.push_back(line.toStdString());
        RenderEntry(&pane, list, EntryStyle::viewer());
    }
};

// The numbers are not padded, so "cheat1" is also the beginning of "cheat10". Searches for a line
// must therefore match whole words.
QStringList numberedEntry(int bodyLines)
{
    QStringList lines{"Zelda"};
    for (int i = 1; i <= bodyLines; ++i)
        lines << QString("cheat%1 text").arg(i);
    return lines;
}

} // namespace

// The tests share one folder but write to different file names, with the row's count in the name
// where a test has several rows, so no result overwrites another.
class TestPrint : public QObject {
    Q_OBJECT
private slots:
    void everyPageUntilTheLastLine_data();
    void everyPageUntilTheLastLine();
    void oneJobNamedAsGiven();
    void wholePrintableAreaNoMarginsOfOurOwn();
    void formatsAndColoursKept();
    void longParagraphsPrintedOnceInOrder_data();
    void longParagraphsPrintedOnceInOrder();

    void noPrinterNoneChosen();
    void chosenPrinterKept();
    void cancelChoosesNothing();
    void dialogOffersNoRangeSelectionOrFile();

private:
    QTemporaryDir dir_;
};

void TestPrint::everyPageUntilTheLastLine_data()
{
    QTest::addColumn<int>("bodyLines");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("maxPages");
    // 12 pt lines on A4 less our margins: somewhat over 50 lines a page.
    QTest::newRow("title only") << 0 << 1 << 1;
    QTest::newRow("one page") << 20 << 1 << 1;
    QTest::newRow("three pages") << 130 << 3 << 3;
    // The range allows for font metrics: 601 lines on 10 to 13 pages means roughly 47 to 66 lines
    // a page.
    QTest::newRow("many pages") << 600 << 10 << 13;
}

void TestPrint::everyPageUntilTheLastLine()
{
    QFETCH(int, bodyLines);
    QFETCH(int, minPages);
    QFETCH(int, maxPages);

    ViewerPane viewer(numberedEntry(bodyLines));
    const QString pdf = dir_.filePath(QString("pages%1.pdf").arg(bodyLines));
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, pdf);

    printDocument(*viewer.pane.document(), printer, "Zindralia");

    const int pages = pageCount(pdf);
    QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    QString all;
    for (int page = 1; page <= pages; ++page)
        all += pageText(pdf, page);
    QVERIFY(pageText(pdf, 1).contains("Zelda"));
    // No line lost or doubled at a page break, the last one on the last page.
    for (int i = 1; i <= bodyLines; ++i)
        QVERIFY2(all.count(QRegularExpression(QString(R"(\bcheat%1\b)").arg(i))) == 1, qPrintable(QString::number(i)));
    if (bodyLines > 0)
        QVERIFY(pageText(pdf, pages).contains(QString("cheat%1 text").arg(bodyLines)));
}

void TestPrint::oneJobNamedAsGiven()
{
    ViewerPane viewer(numberedEntry(3));
    const QString pdf = dir_.filePath("job.pdf");
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, pdf);
    printDocument(*viewer.pane.document(), printer, "Zindralia");
    // A job printed to a file has no queue to ask, so its name is read back from the title stored
    // in the PDF.
    QVERIFY(run("pdfinfo", {pdf}).contains(QRegularExpression(R"(Title:\s+Zindralia\n)")));
}

// The text starts at the printable area's corner and wraps at its right
// edge, though the pane on screen does not wrap at all.
void TestPrint::wholePrintableAreaNoMarginsOfOurOwn()
{
    QStringList words;
    for (int i = 0; i < 150; ++i)
        words << QString("w%1").arg(i, 3, 10, QChar('0'));
    ViewerPane viewer({"Title", words.join(' ')}, QTextEdit::NoWrap);
    const QString pdf = dir_.filePath("area.pdf");
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, pdf);

    printDocument(*viewer.pane.document(), printer, "Zindralia");

    const QList<Word> printed = wordsOfFirstPage(pdf);
    // The title and all 150 words must be on page 1, each in one piece; otherwise the measurements
    // below would cover only part of the text.
    QCOMPARE(printed.size(), 1 + words.size());
    const double left = kMarginsMm.left() * kPointsPerMm;
    const double top = kMarginsMm.top() * kPointsPerMm;
    // A4 is 210 mm wide, so with a 12 mm margin the right edge lies at 198 mm, about 561 points.
    const double right = (210 - kMarginsMm.right()) * kPointsPerMm;
    QCOMPARE(printed.first().text, QString("Title"));
    QVERIFY2(printed.first().box.left() >= left - 0.5 && printed.first().box.left() < left + 2,
             qPrintable(QString::number(printed.first().box.left())));
    QVERIFY2(printed.first().box.top() >= top - 0.5 && printed.first().box.top() < top + 6,
             qPrintable(QString::number(printed.first().box.top())));
    double widest = 0;
    QSet<int> lineTops;
    for (const Word& word : printed.sliced(1)) {
        widest = std::max(widest, word.box.right());
        lineTops.insert(qRound(word.box.top()));
    }
    // Two limits in one: no word may pass the printable edge, and at least one line must end
    // within 40 points of it. Text wrapped to a narrower width would fail the second.
    QVERIFY2(widest <= right + 0.5 && widest > right - 40, qPrintable(QString::number(widest)));
    // The tops are rounded so that tiny differences within a line do not count as new lines. More
    // than three distinct tops prove that the long paragraph was wrapped.
    QVERIFY(lineTops.size() > 3);
}

void TestPrint::formatsAndColoursKept()
{
    ViewerPane viewer({"Title", "body text"});
    const QString pdf = dir_.filePath("formats.pdf");
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, pdf);

    printDocument(*viewer.pane.document(), printer, "Zindralia");

    // Faces and weights: the title bold (from the pane's bold font), the body regular.
    const QString fonts = run("pdffonts", {pdf});
    QVERIFY2(fonts.contains("LiberationSerif-Bold"), qPrintable(fonts));
    // The white space after the name singles out the regular face, since the bold one continues
    // with a hyphen.
    QVERIFY2(fonts.contains(QRegularExpression(R"(LiberationSerif\s)")), qPrintable(fonts));
    QVERIFY2(!fonts.contains("Arial") && !fonts.contains("LiberationSans"), qPrintable(fonts));
    // Sizes: 20 pt against 12 pt.
    const QList<Word> printed = wordsOfFirstPage(pdf);
    // One word of title and two of body, so index 0 is the title and index 1 the first body word
    // in the checks below.
    QCOMPARE(printed.size(), 3);
    // A word's box grows with its font size, so the heights compare as 20 / 12, about 1.67,
    // whatever the face's exact metrics.
    const double ratio = printed[0].box.height() / printed[1].box.height();
    QVERIFY2(qAbs(ratio - 20.0 / 12.0) < 0.1, qPrintable(QString::number(ratio)));
    // Colours: olive title, aqua body.
    run("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, dir_.filePath("formats")});
    const QImage picture(dir_.filePath("formats.png"));
    QVERIFY(!picture.isNull());
    auto pixelsOf = [&](QColor color, const QRectF& box) {
        // The extra pixel makes up for the fractions cut off by int(), which could otherwise trim
        // the right and bottom edges of a word.
        const QRect r(int(box.left() * 100 / 72), int(box.top() * 100 / 72),
                      int(box.width() * 100 / 72) + 1, int(box.height() * 100 / 72) + 1);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Each channel may be off by up to 7, which takes in nearly pure pixels but leaves
                // out the strongly blended ones at the edges of the glyphs.
                n += qAbs(c.red() - color.red()) < 8 && qAbs(c.green() - color.green()) < 8
                    && qAbs(c.blue() - color.blue()) < 8;
            }
        return n;
    };
    QVERIFY(pixelsOf(QColor(128, 128, 0), printed[0].box) > 10);
    QVERIFY(pixelsOf(QColor(0, 255, 255), printed[0].box) == 0);
    QVERIFY(pixelsOf(QColor(0, 255, 255), printed[1].box) > 5);
}

void TestPrint::longParagraphsPrintedOnceInOrder_data()
{
    QTest::addColumn<int>("words");
    // Each line of a paragraph that runs over pages is printed on one page,
    // and only there: a search in the printed file finds it once.
    QTest::newRow("a body line over several pages") << 2000;
    // The pane shows the title cut; the print has all of it.
    QTest::newRow("a title longer than is shown") << 10000;
}

void TestPrint::longParagraphsPrintedOnceInOrder()
{
    QFETCH(int, words);
    QStringList numbered;
    for (int i = 1; i <= words; ++i)
        numbered << QString("t%1").arg(i, 5, 10, QChar('0'));
    // The word count also picks the case: with 10000 words the long paragraph is the title itself,
    // with 2000 it is a body line under a short title.
    const QStringList lines = words > 5000 ? QStringList{numbered.join(' '), "fine"}
                                           : QStringList{"Zelda", numbered.join(' '), "fine"};
    ViewerPane viewer(lines);
    const QString pdf = dir_.filePath(QString("long%1.pdf").arg(words));
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, pdf);

    // The document goes through WholeText because the pane holds a long title only in its cut
    // form. The temporary lives until the end of this statement, so its document stays valid for
    // the whole print call.
    printDocument(WholeText(*viewer.pane.document(), WholeText::Use::Printing).document(), printer, "Zindralia");

    QVERIFY(pageCount(pdf) > 2);
    QStringList printed;
    for (const auto& m : QRegularExpression(R"(\S+)").globalMatch(run("pdftotext", {pdf, "-"})))
        printed << m.captured();
    // Comparing the complete word lists catches a lost word, a doubled one and a wrong order
    // alike, including those at page breaks.
    QCOMPARE(printed, lines.join(' ').split(' '));
}

void TestPrint::noPrinterNoneChosen()
{
    int dialogs = 0;
    // The first function stands for the dialog and says whether it was confirmed; the second says
    // whether the system has printers. Both are replaced so that the test depends on neither.
    PrinterChoice choice([&](QPrinter&, QWidget*) { ++dialogs; return true; }, [] { return false; });
    try {
        choice.choose(nullptr);
        QFAIL("no error");
    } catch (const PrinterError& error) {
        QCOMPARE(QString(error.what()), QString("There is no default printer currently selected"));
    }
    // The check for printers comes before the dialog, so the user is not shown one that offers
    // nothing.
    QCOMPARE(dialogs, 0);
}

// The printer and its settings chosen once stay for the run, even if the
// system's printers go away meanwhile.
void TestPrint::chosenPrinterKept()
{
    bool printersPresent = true;
    QList<QPrinter*> shown;
    QList<int> copiesShown;
    // One answer per call: confirm, cancel, confirm.
    QList<bool> answers{true, false, true};
    PrinterChoice choice(
        [&](QPrinter& printer, QWidget*) {
            shown << &printer;
            copiesShown << printer.copyCount();
            // Only the first call changes the copies. The later ones see 3 only if they are handed
            // the same printer with its settings intact.
            if (shown.size() == 1)
                printer.setCopyCount(3);
            return answers.takeFirst();
        },
        [&] { return printersPresent; });

    QPrinter* first = choice.choose(nullptr);
    QVERIFY(first);
    QCOMPARE(first->copyCount(), 3);
    // Cancelling gives no printer for this call but does not discard the earlier choice, as the
    // next call shows.
    QCOMPARE(choice.choose(nullptr), nullptr);
    printersPresent = false;
    QCOMPARE(choice.choose(nullptr), first);
    QCOMPARE(shown, QList<QPrinter*>({first, first, first}));
    QCOMPARE(copiesShown, QList<int>({1, 3, 3}));
}

void TestPrint::cancelChoosesNothing()
{
    bool printersPresent = true;
    PrinterChoice choice([](QPrinter&, QWidget*) { return false; }, [&] { return printersPresent; });
    QCOMPARE(choice.choose(nullptr), nullptr);
    printersPresent = false;
    // The cancelled call left nothing chosen, so the printers are looked for again, and their
    // absence is an error. In chosenPrinterKept() the same absence does no harm.
    QVERIFY_THROWS_EXCEPTION(PrinterError, choice.choose(nullptr));
}

void TestPrint::dialogOffersNoRangeSelectionOrFile()
{
    QPrinter printer(QPrinter::HighResolution);
    QAbstractPrintDialog::PrintDialogOptions options;
    bool seen = false;
    // Registered beforehand because execPrintDialog() does not return until the dialog is closed;
    // the reject() in here is what ends it.
    whenPrintDialogOpens([&](QPrintDialog* dialog) {
        seen = true;
        options = dialog->options();
        dialog->reject();
    });
    const int copies = printer.copyCount();
    QVERIFY(!PrinterChoice::execPrintDialog(printer, nullptr));
    // Needed for the checks below to mean anything: options starts with no flag set, so they would
    // all pass if the dialog had never opened.
    QVERIFY(seen);
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintToFile));
    QCOMPARE(printer.copyCount(), copies);
}

QTEST_MAIN(TestPrint)
#include "tst_windows_cheats_print.moc"
