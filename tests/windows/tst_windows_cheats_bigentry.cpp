// A big entry in the main window, with a query typed: the occurrences
// highlighted (which, in what colours, the current one in view), the order
// in which F3 and Shift+F3 visit them, and what Copia and Stampa produce,
// also when they come before the whole entry is in the pane. Copia's bytes
// are those the program produced before a big entry was put into the pane
// a part at a time (their digests, taken then).
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "collection/EntryFilterModel.h"
#include "collection/EntryListModel.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PrinterChoice.h"
#include "platform/SearchBar.h"
#include "support/CheatsFolder.h"
#include "support/Entries.h"
#include "support/ModalWindows.h"
#include "support/SearchSteps.h"
#include "windows/RenderEntry.h"
#include "windows/cheats.h"

namespace {

const QString kWord = QStringLiteral("guerriero");
constexpr int kMostHighlights = 10'000;

// The lines of a big entry: more lines with the word than are highlighted,
// blank lines, characters that HTML and RTF escape, and a line too long to
// show whole, far beyond the first screen, with the word at both ends.
QStringList bigEntry(const QString& title, int lines)
{
    QStringList out{title};
    for (int i = 1; i < lines; ++i) {
        if (i % 7 == 0)
            out << QString();
        else if (i % 11 == 0)
            out << QStringLiteral("Codice <A&B> \"guerriero\"\t%1").arg(i);
        else if (i == 3000)
            out << kWord + QChar(' ') + QString(70'000, QChar('x')) + QChar(' ') + kWord;
        else
            out << QStringLiteral("Guerriero %1: vita infinita, premi à e è").arg(i);
    }
    return out;
}

QByteArray collection(const QList<QStringList>& entries)
{
    QByteArray bytes;
    for (const QStringList& entry : entries) {
        bytes += "-!-\r\n";
        for (const QString& line : entry)
            bytes += line.toLatin1() + "\r\n";
    }
    return bytes;
}

const QStringList kBig = bigEntry(QStringLiteral("Guerriero Antico"), 12'000);
const QStringList kSmallerBig = bigEntry(QStringLiteral("Guerriero Antico II"), 1'200);

struct Viewer {
    CheatsFolder folder;
    std::unique_ptr<TCheatsForm> form;
    Viewer()
    {
        if (!folder.write(collection({{"Armi Segrete", "Premi A."}, kBig, kSmallerBig, {"Zeta", "guerriero"}})))
            qFatal("cannot write cheats.dat");
        form = std::make_unique<TCheatsForm>(folder.path());
        form->InitCheats();
        if (!showActive(*form, {1000, 800}))
            qFatal("window not active");
    }
    QTextEdit* pane() const { return form->TestoCheat; }
    void select(const QString& title) const
    {
        form->ElencoCheats->selectRow(rowOf(*form->ElencoCheats->entries(), title));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    void typeWord(bool inText) const
    {
        key(Qt::Key_F, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        typeQuery(*form->Ricerca, kWord);
        searchDone(*form->ElencoCheats);
        form->ElencoCheats->setFocus();
    }
    // Whether the pane holds every line of the entry.
    bool allIn(const QStringList& entry) const { return pane()->document()->blockCount() == entry.size() + 1; }
};

// Where the word occurs in the entry as the pane shows it, in reading order,
// the first kMostHighlights: found here in the lines, placed by the pane's
// paragraphs. The long line shows its first 65,536 characters.
QList<int> occurrences(const QTextDocument& document, const QStringList& entry)
{
    QList<int> at;
    for (int line = 0; line < entry.size() && at.size() < kMostHighlights; ++line) {
        const QString shown = entry[line].left(65'536);
        const int start = document.findBlockByNumber(line).position();
        for (qsizetype i = shown.indexOf(kWord, 0, Qt::CaseInsensitive); i >= 0 && at.size() < kMostHighlights;
             i = shown.indexOf(kWord, i + 1, Qt::CaseInsensitive))
            at << start + int(i);
    }
    return at;
}

const QColor kMark(255, 230, 0);
const QColor kCurrentMark(255, 140, 0);

// The marks over the pane: where each starts, by colour.
struct Marks {
    QSet<int> marked;
    int current = -1;
    bool wrong = false; // a mark not a word long, or of another colour
};
Marks marksOf(const QTextEdit& pane)
{
    Marks marks;
    for (const QTextEdit::ExtraSelection& s : pane.extraSelections()) {
        const QColor colour = s.format.background().color();
        if (s.cursor.selectedText().compare(kWord, Qt::CaseInsensitive) != 0
            || (colour != kMark && colour != kCurrentMark))
            marks.wrong = true;
        if (colour == kCurrentMark)
            marks.current = s.cursor.selectionStart();
        marks.marked << s.cursor.selectionStart();
    }
    return marks;
}

bool inView(const QTextEdit& pane, int position)
{
    QTextCursor at(pane.document());
    at.setPosition(position);
    return pane.viewport()->rect().contains(pane.cursorRect(at));
}

// Whether every occurrence in the paragraphs on screen is marked, the
// current one as such, and nothing else.
bool viewMarked(const QTextEdit& pane, const QList<int>& occurrences, int current)
{
    const Marks marks = marksOf(pane);
    if (marks.wrong || marks.current != occurrences[current] || !inView(pane, occurrences[current]))
        return false;
    const QRect view = pane.viewport()->rect();
    const int first = pane.cursorForPosition(view.topLeft()).block().position();
    const QTextBlock last = pane.cursorForPosition(view.bottomRight()).block();
    bool any = false;
    for (const int at : occurrences) {
        if (at >= first && at < last.position() + last.length()) {
            any = true;
            if (!marks.marked.contains(at))
                return false;
        }
    }
    const QSet<int> all(occurrences.begin(), occurrences.end());
    for (const int at : marks.marked) {
        if (!all.contains(at))
            return false;
    }
    return any;
}

// What Copia puts on the clipboard: each format's size and SHA-256.
QMap<QString, QString> copied(const Viewer& v)
{
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(v.form->ClipCopy, Qt::LeftButton);
    QMap<QString, QString> out;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        for (const QString& format : data->formats()) {
            const QByteArray bytes = data->data(format);
            out[format] = QString::number(bytes.size()) + " "
                          + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        }
    }
    return out;
}

// What Stampa prints, as the pictures of its pages.
QByteArray printed(Viewer& v)
{
    const QString pdf = v.folder.path() + "/print.pdf";
    QFile::remove(pdf);
    v.form->PrintDialog1 = std::make_unique<PrinterChoice>(
        [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        },
        [] { return true; });
    QTest::mouseClick(v.form->SpeedButton1, Qt::LeftButton);
    QProcess pictures;
    pictures.start(QStandardPaths::findExecutable("pdftoppm"), {"-r", "20", pdf});
    pictures.waitForFinished(120'000);
    return pictures.readAllStandardOutput();
}

} // namespace

class TestBigEntry : public QObject {
    Q_OBJECT
private slots:
    void highlightsAndTheirOrder_data();
    void highlightsAndTheirOrder();
    void findBeforeTheEntryIsAllIn();
    void copiaAsBefore_data();
    void copiaAsBefore();
    void stampaOfTheWholeEntry();
};

void TestBigEntry::highlightsAndTheirOrder_data()
{
    QTest::addColumn<bool>("inText");
    QTest::newRow("by title") << false;
    QTest::newRow("in the text") << true;
}

void TestBigEntry::highlightsAndTheirOrder()
{
    QFETCH(bool, inText);
    Viewer v;
    v.typeWord(inText);
    v.select(kBig[0]);
    QVERIFY(v.pane()->toPlainText().startsWith(kBig[0] + "\n"));
    // The occurrences on screen highlighted at once, the first one current.
    QList<int> at = occurrences(*v.pane()->document(), kBig.mid(0, v.pane()->document()->blockCount() - 1));
    QVERIFY(viewMarked(*v.pane(), at, 0));
    // The rest of the entry comes in meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(v.allIn(kBig), 20'000);
    at = occurrences(*v.pane()->document(), kBig);
    QCOMPARE(at.size(), kMostHighlights);

    // F3 from one to the next in reading order, each brought into view.
    for (int i = 1; i <= 40; ++i) {
        v.key(Qt::Key_F3);
        QVERIFY2(viewMarked(*v.pane(), at, i), qPrintable(QString::number(i)));
        QCOMPARE(v.pane()->textCursor().position(), at[i]);
        QVERIFY(!v.pane()->textCursor().hasSelection());
    }
    // Back, then round from the first to the last, which is the last one
    // highlighted, not the last in the entry.
    for (int i = 39; i >= 0; --i) {
        v.key(Qt::Key_F3, Qt::ShiftModifier);
        QVERIFY2(viewMarked(*v.pane(), at, i), qPrintable(QString::number(i)));
    }
    v.key(Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(viewMarked(*v.pane(), at, kMostHighlights - 1));
    v.key(Qt::Key_F3);
    QVERIFY(viewMarked(*v.pane(), at, 0));

    // Scrolled by hand anywhere, the occurrences there are highlighted.
    v.pane()->verticalScrollBar()->setValue(v.pane()->verticalScrollBar()->maximum() / 3);
    const QRect view = v.pane()->viewport()->rect();
    const int first = v.pane()->cursorForPosition(view.topLeft()).position();
    const auto next = std::lower_bound(at.begin(), at.end(), first);
    QVERIFY(next != at.end());
    QVERIFY(marksOf(*v.pane()).marked.contains(*next));
}

// F3 and Shift+F3 right after the entry was chosen lead where they lead
// once it is all in.
void TestBigEntry::findBeforeTheEntryIsAllIn()
{
    Viewer v;
    v.typeWord(true);
    v.select(kBig[0]);
    QVERIFY(!v.allIn(kBig));
    v.key(Qt::Key_F3, Qt::ShiftModifier);
    const QList<int> at = occurrences(*v.pane()->document(), kBig);
    QVERIFY(viewMarked(*v.pane(), at, kMostHighlights - 1));
    v.key(Qt::Key_F3);
    QVERIFY(viewMarked(*v.pane(), at, 0));
}

void TestBigEntry::copiaAsBefore_data()
{
    QTest::addColumn<bool>("allIn");
    QTest::newRow("right after the choice") << false;
    QTest::newRow("once all is in") << true;
}

// Every format, byte for byte, as the program copied this entry before.
void TestBigEntry::copiaAsBefore()
{
    QFETCH(bool, allIn);
    Viewer v;
    v.typeWord(true);
    v.select(kBig[0]);
    if (allIn)
        QTRY_VERIFY_WITH_TIMEOUT(v.allIn(kBig), 20'000);
    // Size and SHA-256 of each, taken from the program as it copied before.
    const QMap<QString, QString> expected{
        {"text/rtf", "944859 241e9374dfed89e0c46b3703d4bb35f3580822a4e4efec5a1f9cb3914ceba46c"},
        {"text/html", "3244077 f538874952801096e5e5b1919b12af170b06a019f35a314467bae38e26fd85e0"},
        {"text/plain", "521271 797e68b30f27c646628d54a6f0848e66beec770500abe4c80d843ddff19b8754"},
    };
    QCOMPARE(copied(v), expected);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(),
             (QStringList{"text/rtf", "text/html", "text/plain"}));
}

// Stampa right after the choice prints the whole entry, as it prints the
// entry put into the pane all at once.
void TestBigEntry::stampaOfTheWholeEntry()
{
    Viewer v;
    v.select(kSmallerBig[0]);
    QVERIFY(!v.allIn(kSmallerBig));
    const QByteArray early = printed(v);
    QVERIFY(v.allIn(kSmallerBig));
    QVERIFY(!early.isEmpty());
    RenderEntry(v.pane(), v.form->ElencoCheats->entries()->entry(v.form->ElencoCheats->selectedRow()).Lines,
                EntryStyle::viewer());
    QCOMPARE(printed(v), early);
}

QTEST_MAIN(TestBigEntry)
#include "tst_windows_cheats_bigentry.moc"
