// Copying the shown entry: what goes to the clipboard and how the pane is left.
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "windows/RenderEntry.h"
#include "database/RtfDocument.h"
#include "platform/DocumentHtml.h"
#include "platform/EntryClipboard.h"
#include "support/EntryLooks.h"
#include "platform/LongLines.h"
#include "collection/ShownText.h"

using zindra::rtf::CharFormat;
using zindra::rtf::Paragraph;

namespace {

// Shows an entry in a real window, copies it, and reads the clipboard back. The constructor has
// RenderEntry() fill the pane; copyWholeText() is then given the pane and the document to copy,
// either the pane's own or the one a WholeText offers with cut lines whole. The RTF is read into
// paragraphs that describe() turns into comparable text, and the HTML is loaded into a second
// QTextDocument. Other tests watch the pane's selection, scroll bars and painting, or compare
// documentHtml() with Qt's own HTML without using the clipboard.
struct PaneWindow {
    QWidget window;
    QTextEdit* pane = new QTextEdit(&window);
    PaneWindow(bool viewer, const QStringList& lines)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        if (viewer) {
            // The pane's own font differs from the Times New Roman the title is expected in, so a
            // copy that took the widget's font would be noticed.
            QFont font("Arial");
            font.setPointSize(72);
            font.setBold(true);
            pane->setFont(font);
            pane->setReadOnly(true);
        } else {
            QFont font("MS Sans Serif");
            font.setPointSize(8);
            pane->setFont(font);
        }
        window.resize(500, 300);
        window.show();
        // QVERIFY would only return from the constructor and let the test go on with a window that
        // is not there; qFatal ends the run.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
        zindra::LineList list;
        for (const QString& line : lines)
            list.push_back(line.toStdString());
        RenderEntry(pane, list, viewer ? EntryStyle::viewer() : EntryStyle::updateWindow());
    }
};

CharFormat rtfFormatOf(const EntryStyle::Part& part, bool bold)
{
    CharFormat format;
    format.face = part.face.toStdString();
    // RTF counts sizes in half points: 13.5 points become 27.
    format.halfPoints = int(part.pointSize * 2);
    format.bold = bold;
    // The mask drops the alpha, so opaque red 0xFFFF0000 becomes 0xFF0000. A part without a colour
    // leaves the format's unset, which describe() writes as "auto".
    if (part.color)
        format.color = part.color->rgb() & 0xFFFFFFu;
    return format;
}

// One line for each paragraph, so that QCOMPARE can print a difference. A bold run Zelda of 24
// points in a face F without colour gives [Zelda|F 48 b auto;], and a paragraph without runs gives
// [].
QByteArray describe(const std::vector<Paragraph>& paragraphs)
{
    QByteArray out;
    for (const Paragraph& p : paragraphs) {
        out += '[';
        for (const auto& run : p.runs) {
            out += QByteArray::fromStdString(run.text) + '|' + QByteArray::fromStdString(run.format.face) + ' '
                + QByteArray::number(run.format.halfPoints) + (run.format.bold ? " b" : "")
                + (run.format.italic ? " i" : "") + (run.format.underline ? " u" : "")
                + (run.format.strikeOut ? " s" : "")
                + (run.format.color ? " #" + QByteArray::number(*run.format.color, 16) : " auto") + ';';
        }
        out += "]\n";
    }
    return out;
}

} // namespace

class TestClipboard : public QObject {
    Q_OBJECT
private slots:
    void wholeEntryInEveryFormat_data();
    void wholeEntryInEveryFormat();
    void paneLeftAtItsTopWithNothingSelected();
    void windowFrozenWhileCopying();
    void htmlAsQtWritesIt_data();
    void htmlAsQtWritesIt();
};

void TestClipboard::wholeEntryInEveryFormat_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QStringList>("lines");

    // The braces and the backslash are RTF's own control characters and must come back as text;
    // the empty line must stay a paragraph.
    QTest::newRow("viewer") << true << QStringList{"Zelda", "Up, up", "", "{Left} \\ right"};
    QTest::newRow("viewer, title only") << true << QStringList{"Zelda"};
    // An empty title gives a first paragraph without runs, and there is no title text whose format
    // could be checked in the HTML.
    QTest::newRow("viewer, empty title") << true << QStringList{"", "body"};
    QTest::newRow("viewer, beyond ASCII") << true << QStringList{"Città € 日本", "perché ½"};
    QTest::newRow("update window") << false << QStringList{"Zelda", "Up, up", "Down"};
    // Lines the pane shows cut are copied whole.
    QTest::newRow("viewer, a title longer than is shown")
        << true << QStringList{QString("Titolo ").repeated(10000) + "fine", "body"};
    QTest::newRow("update window, body lines longer than are shown")
        << false << QStringList{"Zelda", QString(70000, u'è'), "mezzo", QString("parola ").repeated(10000)};
}

// RTF (read back with our reader), HTML (read back by Qt) and plain text,
// each with the title line, every body line and the final line break.
void TestClipboard::wholeEntryInEveryFormat()
{
    QFETCH(bool, viewer);
    QFETCH(QStringList, lines);
    PaneWindow w(viewer, lines);
    const EntryStyle& style = viewer ? kViewerLook : kUpdateWindowLook;
    // Whatever an earlier row left must not pass for this row's copy.
    QGuiApplication::clipboard()->clear();

    // The temporary WholeText lasts until the end of this statement, so its document is there for
    // the whole copy, but what is read from the clipboard below must no longer depend on it.
    copyWholeText(w.pane, WholeText(*w.pane->document(), WholeText::Use::Copying).document());

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The title alone gives "Zelda" and a line break.
    const QString text = lines.join('\n') + '\n';
    QCOMPARE(data->text(), text);

    std::vector<Paragraph> expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Paragraph paragraph;
        // An empty line still adds its paragraph, only without a run, so the paragraphs stay as
        // many as the lines.
        if (!lines[i].isEmpty())
            paragraph.runs.push_back({lines[i].toStdString(),
                                      i == 0 ? rtfFormatOf(style.title, viewer) : rtfFormatOf(style.body, false)});
        expected.push_back(paragraph);
    }
    QVERIFY(data->hasFormat("text/rtf"));
    const QByteArray rtf = data->data("text/rtf");
    const auto readBack = zindra::rtf::readFormatted(std::string_view(rtf.constData(), std::size_t(rtf.size())));
    QVERIFY2(readBack, rtf.constData());
    QCOMPARE(describe(*readBack), describe(expected));
    QCOMPARE(zindra::rtf::readText(std::string_view(rtf.constData(), std::size_t(rtf.size()))),
             std::optional<std::string>(text.toStdString()));

    QVERIFY(data->hasHtml());
    QTextDocument html;
    html.setHtml(data->html());
    // The final line break shows here as an empty last block, since toPlainText() puts breaks only
    // between blocks.
    QCOMPARE(html.toPlainText(), text);
    if (!lines.first().isEmpty()) {
        const QTextCharFormat title = html.firstBlock().begin().fragment().charFormat();
        // The fragment's font knows only what the HTML set; the rest is filled in from the
        // document's default font.
        const QFont titleFont = title.font().resolve(html.defaultFont());
        QCOMPARE(titleFont.family(), QString("Times New Roman"));
        QCOMPARE(titleFont.pointSizeF(), style.title.pointSize);
        QCOMPARE(titleFont.bold(), viewer);
        // A title of automatic colour must carry no colour at all; an explicit black would not do.
        QCOMPARE(title.hasProperty(QTextFormat::ForegroundBrush), bool(style.title.color));
        if (style.title.color)
            QCOMPARE(title.foreground().color(), *style.title.color);
    }
}

void TestClipboard::paneLeftAtItsTopWithNothingSelected()
{
    QStringList lines{"A long game title that runs on beyond the pane's right edge, so that it scrolls sideways"};
    for (int i = 0; i < 200; ++i)
        lines << QString("line %1").arg(i);
    PaneWindow w(true, lines);
    // With wrapping on, the long title would be folded and the horizontal bar would have nowhere
    // to go.
    w.pane->setLineWrapMode(QTextEdit::NoWrap);
    w.pane->selectAll();
    w.pane->verticalScrollBar()->setValue(w.pane->verticalScrollBar()->maximum());
    w.pane->horizontalScrollBar()->setValue(w.pane->horizontalScrollBar()->maximum());
    // Both bars must really have moved, or finding them at 0 after the copy would prove nothing.
    QVERIFY(w.pane->verticalScrollBar()->value() > 0);
    QVERIFY(w.pane->horizontalScrollBar()->value() > 0);

    copyWholeText(w.pane, *w.pane->document());

    QVERIFY(!w.pane->textCursor().hasSelection());
    QCOMPARE(w.pane->textCursor().position(), 0);
    QCOMPARE(w.pane->verticalScrollBar()->value(), 0);
    QCOMPARE(w.pane->horizontalScrollBar()->value(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join('\n') + '\n');
}

void TestClipboard::windowFrozenWhileCopying()
{
    PaneWindow w(true, {"Zelda", "body"});
    QList<bool> paintable;
    // Looks at the window at the very moment the clipboard changes, while copyWholeText() is still
    // running.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [&] { paintable << w.window.updatesEnabled(); });
    copyWholeText(w.pane, *w.pane->document());
    // Exactly one entry: the clipboard was set once, with the window's updates off.
    QCOMPARE(paintable, QList<bool>{false});
    QVERIFY(w.window.updatesEnabled());
}

void TestClipboard::htmlAsQtWritesIt_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("whole"); // the copy with the lines shown cut whole
    QStringList many{"Molte righe"};
    for (int i = 1; i < 2000; ++i)
        many << (i % 5 == 0 ? QString() : QString("riga %1").arg(i));
    // Eight characters over the limit, with those that HTML escapes at the very end, so they are
    // right only if the whole line was copied.
    const QString tooLong = QString(int(kShownLineCharacters) + 5, u'x') + "<&>";
    QTest::newRow("the viewer's entry") << true << many << false;
    QTest::newRow("the update window's, of automatic colours") << false << many << false;
    QTest::newRow("characters HTML escapes, tabs, spaces")
        << true << QStringList{"<Tit&le> \"q\" 'a'", "  \tdue  ", "\u00a0nbsp", "é€ 🎮", ""} << false;
    QTest::newRow("no title") << true << QStringList{"", "", "corpo"} << false;
    QTest::newRow("breaks within a line") << true << QStringList{"a\u2028b", "c\u2029d", "e\vf"} << false;
    QTest::newRow("a line right to left") << true << QStringList{"Titolo", "שלום עולם", "fine"} << false;
    QTest::newRow("an object character") << true << QStringList{"Titolo", "a\ufffcb"} << false;
    QTest::newRow("a line cut, copied whole") << true << QStringList{"Titolo", tooLong, "fine"} << true;
}

// The HTML Copia offers is the document's as Qt writes it, byte for byte.
void TestClipboard::htmlAsQtWritesIt()
{
    QFETCH(bool, viewer);
    QFETCH(QStringList, lines);
    QFETCH(bool, whole);
    PaneWindow w(viewer, lines);
    const WholeText copy(*w.pane->document(), WholeText::Use::Copying);
    const QTextDocument& document = whole ? copy.document() : *w.pane->document();
    // For the cut line this shows that WholeText made a document of its own and did not hand back
    // the pane's.
    QCOMPARE(&document != w.pane->document(), whole);
    // Qt's toHtml() is the measure, so the expected bytes follow the Qt in use and are not written
    // down here.
    QCOMPARE(documentHtml(document), document.toHtml().toUtf8());
}

QTEST_MAIN(TestClipboard)
#include "tst_platform_clipboard.moc"
