// The entry pane's zoom: Ctrl and the wheel go a step per notch, also when a
// fine wheel sends a notch in pieces; the wheel alone scrolls; the view keeps
// its place in the text; the document never changes.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

#include "platform/ZoomableTextEdit.h"

namespace {

void turnWheel(ZoomableTextEdit& pane, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(10, 10);
    QWheelEvent wheel(at, pane.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(pane.viewport(), &wheel);
}

// A read-only pane on screen with 300 short lines.
struct Pane {
    ZoomableTextEdit edit;
    Pane()
    {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QString("riga %1\n").arg(i);
        edit.setReadOnly(true);
        edit.resize(400, 300);
        edit.setPlainText(text);
        edit.show();
    }
};

} // namespace

class TestZoom : public QObject {
    Q_OBJECT
private slots:
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void viewKeepsItsPlace();
    void cursorInTextIsTheHitTest_data();
    void cursorInTextIsTheHitTest();
    void wholeTextLaidOutAgain();
};

void TestZoom::ctrlWheelZooms_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("one notch up") << QList<int>{120} << true << 1.1;
    QTest::newRow("two notches down") << QList<int>{-120, -120} << true << 0.8;
    QTest::newRow("a notch in four pieces") << QList<int>{30, 30, 30, 30} << true << 1.1;
    QTest::newRow("less than a notch") << QList<int>{60, 50} << true << 1.0;
    QTest::newRow("up and down") << QList<int>{120, 120, -120} << true << 1.1;
    QTest::newRow("past the largest step") << QList<int>(20, 120) << true << 4.0;
    QTest::newRow("without Ctrl") << QList<int>{120, 120} << false << 1.0;
}

void TestZoom::ctrlWheelZooms()
{
    QFETCH(QList<int>, deltas);
    QFETCH(bool, ctrl);
    QFETCH(qreal, zoom);
    Pane shown;
    ZoomableTextEdit& pane = shown.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() / 2);
    const int scrolled = pane.verticalScrollBar()->value();
    const QFont font = pane.document()->defaultFont();

    for (const int delta : deltas)
        turnWheel(pane, delta, ctrl ? Qt::ControlModifier : Qt::NoModifier);

    QCOMPARE(pane.zoom(), zoom);
    QCOMPARE(pane.document()->defaultFont(), font); // a QTextEdit's own zoom would change it
    QCOMPARE(pane.font(), font);
    if (!ctrl)
        QVERIFY(pane.verticalScrollBar()->value() < scrolled); // the wheel scrolls
}

// The line at the top of the view stays there, whatever the zoom.
void TestZoom::viewKeepsItsPlace()
{
    Pane shown;
    ZoomableTextEdit& pane = shown.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    const QTextCursor line100 = pane.document()->find("riga 100");
    QVERIFY(!line100.isNull());
    pane.verticalScrollBar()->setValue(pane.cursorRect(line100).top());
    QCOMPARE(pane.cursorRect(line100).top(), 0);
    const int lineHeight = pane.cursorRect(line100).height();

    for (int step = 0; step < 3; ++step) {
        pane.zoomViewIn();
        QVERIFY2(std::abs(pane.cursorRect(line100).top()) <= 1, qPrintable(QString::number(pane.cursorRect(line100).top())));
    }
    QVERIFY(pane.cursorRect(line100).height() > lineHeight);
    pane.resetZoom();
    QVERIFY(std::abs(pane.cursorRect(line100).top()) <= 1);
    QCOMPARE(pane.cursorRect(line100).height(), lineHeight);
    for (int step = 0; step < 2; ++step) {
        pane.zoomViewOut();
        QVERIFY(std::abs(pane.cursorRect(line100).top()) <= 1);
    }
    QVERIFY(pane.cursorRect(line100).height() < lineHeight);
}

// The paragraph at a height of the view, walking them all: above the text
// the first one, below it the last.
int paragraphAt(const ZoomableTextEdit& pane, int y)
{
    const qreal inDocument = y + pane.verticalScrollBar()->value();
    QTextBlock block = pane.document()->firstBlock();
    while (block.next().isValid() && inDocument > pane.document()->documentLayout()->blockBoundingRect(block).bottom())
        block = block.next();
    return block.blockNumber();
}

// The place at a point of the view is in the paragraph there, also in the
// margins around the text (where the pane's own hit test is lost), at any
// zoom and scroll; inside the text it is the pane's own.
void TestZoom::cursorInTextIsTheHitTest_data()
{
    QTest::addColumn<int>("steps"); // zoom steps in (positive) or out
    QTest::addColumn<int>("scrolledTo"); // in quarters of the scroll bar's range
    QTest::addRow("as is, at the top") << 0 << 0;
    QTest::addRow("as is, in the middle") << 0 << 2;
    QTest::addRow("as is, at the end") << 0 << 4;
    QTest::addRow("larger, at the top") << 3 << 0;
    QTest::addRow("larger, a quarter down") << 3 << 1;
    QTest::addRow("larger, at the end") << 3 << 4;
    QTest::addRow("smaller, at the top") << -2 << 0;
    QTest::addRow("smaller, three quarters down") << -2 << 3;
}

void TestZoom::cursorInTextIsTheHitTest()
{
    QFETCH(int, steps);
    QFETCH(int, scrolledTo);
    Pane shown;
    ZoomableTextEdit& pane = shown.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int step = 0; step < std::abs(steps); ++step)
        steps > 0 ? pane.zoomViewIn() : pane.zoomViewOut();
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum() * scrolledTo / 4);

    const QRect view = pane.viewport()->rect();
    for (const QPoint point : {view.topLeft(), QPoint(0, 1), view.topRight(), QPoint(0, view.height() / 2),
                               view.bottomLeft(), view.bottomRight()})
        QCOMPARE(pane.cursorInText(point).blockNumber(), paragraphAt(pane, point.y()));
    for (const QPoint point : {view.center(), QPoint(view.width() / 3, view.height() / 4)})
        QCOMPARE(pane.cursorInText(point).position(), pane.cursorForPosition(point).position());
}

// A zoom step lays the whole text out again at the new size, to its last
// line, after the step rather than in it; the scroll bar follows the new
// height.
void TestZoom::wholeTextLaidOutAgain()
{
    ZoomableTextEdit pane;
    pane.setReadOnly(true);
    pane.resize(400, 300);
    QString text;
    for (int i = 0; i < 20'000; ++i)
        text += QString("riga %1\n").arg(i);
    pane.setPlainText(text);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QAbstractTextDocumentLayout* layout = pane.document()->documentLayout();
    const QTextBlock last = pane.document()->lastBlock().previous();
    const qreal height = layout->blockBoundingRect(last).height(); // all laid out
    QTRY_COMPARE(pane.verticalScrollBar()->maximum(),
                 qRound(layout->documentSize().height()) - pane.viewport()->height());

    for (int step = 0; step < 3; ++step)
        pane.zoomViewIn();
    QVERIFY(last.layout()->boundingRect().height() < height * 1.4); // not yet: laid out after the step

    // Asking the layout would lay it out; the paragraph's own lines tell.
    QTRY_VERIFY(last.layout()->boundingRect().height() > height * 1.4);
    QTRY_COMPARE(pane.verticalScrollBar()->maximum(),
                 qRound(layout->documentSize().height()) - pane.viewport()->height());
}

QTEST_MAIN(TestZoom)
#include "tst_platform_zoom.moc"
