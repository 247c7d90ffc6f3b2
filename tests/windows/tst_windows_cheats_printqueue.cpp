// Printing an entry from the main window through a real print queue: a CUPS
// scheduler of the test's own, with a queue that prints into a PDF file.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "windows/cheats.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "support/CheatsFolder.h"
#include "support/CupsScheduler.h"
#include "support/ExternalTool.h"
#include "support/ModalWindows.h"

namespace {

// Long enough for a second page; no line is a part of another, nor of the title.
QStringList entryLines()
{
    QStringList lines{QStringLiteral("Zelda: il risveglio")};
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Gabola %1: più vite, premi Giù e Fuoco").arg(i, 3, 10, QLatin1Char('0'));
    return lines;
}

QByteArray collection(const QStringList& lines)
{
    QByteArray bytes = "-!-\r\n";
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n"; // the code page, for these characters
    return bytes;
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT
public:
    explicit TestPrintQueue(CupsScheduler& cups) : cups_(cups) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsTheEntryAsOneJobThroughTheQueue();

private:
    CupsScheduler& cups_;
};

void TestPrintQueue::initTestCase()
{
    if (!CupsScheduler::available())
        QSKIP("cups or its PDF printer driver is not installed");
    QString why;
    QVERIFY2(cups_.start(&why), qPrintable(why));
}

void TestPrintQueue::cleanupTestCase()
{
    cups_.stop();
}

void TestPrintQueue::printsTheEntryAsOneJobThroughTheQueue()
{
    const QStringList lines = entryLines();
    CheatsFolder folder;
    QVERIFY(folder.write(collection(lines)));
    TCheatsForm form(folder.path());
    form.InitCheats();
    QVERIFY(showActive(form));
    const QModelIndex entry = form.ElencoCheats->entries()->index(0);
    QTest::mouseClick(form.ElencoCheats->viewport(), Qt::LeftButton, {},
                      form.ElencoCheats->visualRect(entry).center());
    QVERIFY(form.SpeedButton1->isEnabled());

    // The dialog offers the queue; it is chosen there and confirmed.
    QString offered;
    QString chosen;
    whenPrintDialogOpens([&](QPrintDialog* dialog) {
        if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            for (int i = 0; i < printers->count(); ++i)
                offered += printers->itemText(i) + QLatin1Char(' ');
            printers->setCurrentIndex(printers->findText(cups_.queue()));
        }
        dialog->accept();
        chosen = dialog->printer()->printerName();
    });
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QCOMPARE(chosen, cups_.queue());
    QVERIFY2(offered.contains(cups_.queue()), qPrintable(offered));

    // One job, which the queue finishes.
    QList<CupsJob> jobs;
    QDeadlineTimer deadline(60000);
    do {
        QTest::qWait(100);
        jobs = cups_.jobs();
    } while (!(jobs.size() == 1 && jobs.first().ended) && !deadline.hasExpired());
    QVERIFY2(jobs.size() == 1 && jobs.first().completed, qPrintable(cups_.log()));
    const QList<CupsJob> completed = cups_.jobs(true);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.first().title, QStringLiteral("Zindralia"));

    // The printed file holds the title and every line, once each and in order.
    const ToolResult pdf = runTool(QStringLiteral("pdftotext"), {cups_.outputPdf(), QStringLiteral("-")});
    QVERIFY2(pdf.succeeded(), qPrintable(pdf.report()));
    qsizetype at = 0;
    for (const QString& line : lines) {
        QVERIFY2(pdf.out.count(line) == 1, qPrintable(line));
        const qsizetype found = pdf.out.indexOf(line, at);
        QVERIFY2(found >= at, qPrintable(line + QStringLiteral(" is out of order")));
        at = found + line.size();
    }
}

// CUPS_SERVER must be set before Qt's printing first asks CUPS for printers.
int main(int argc, char** argv)
{
    CupsScheduler cups;
    QApplication app(argc, argv);
    TestPrintQueue test(cups);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_cheats_printqueue.moc"
