// The pane for texts of any size: it looks and wraps as the QTextEdit it
// replaces, and is edited as one.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include "collection/ShownText.h"
#include "database/Merge.h"
#include "platform/LargeTextEdit.h"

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

// The new pane's lines, its view at the top.
Lines newLines(LargeTextEdit& edit)
{
    Lines lines;
    qreal y = 4;
    for (std::size_t n = 0; n < edit.text().paragraphCount(); ++n) {
        const int count = edit.lineCount(n);
        for (int i = 0; i < count; ++i) {
            const QTextLine line = edit.layoutOf(n).lineAt(i);
            lines.append({line.textStart(), qRound(y + line.y()), qRound(line.height())});
        }
        y += edit.layoutOf(n).boundingRect().height();
    }
    return lines;
}

} // namespace

class TestLargeTextEdit : public QObject {
    Q_OBJECT
private slots:
    void wrapsAsAQTextEdit_data();
    void wrapsAsAQTextEdit();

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

QTEST_MAIN(TestLargeTextEdit)
#include "tst_platform_largetextedit.moc"
