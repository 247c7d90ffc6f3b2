// The entry pane's zoom: Ctrl and the wheel go a step per notch, also when a
// fine wheel sends a notch in pieces; the wheel alone scrolls; the view keeps
// its place in the text; the document never changes.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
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

QTEST_MAIN(TestZoom)
#include "tst_platform_zoom.moc"
