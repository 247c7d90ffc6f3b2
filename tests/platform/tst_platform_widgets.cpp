// The small pieces the windows are made of: the window freeze, the splitter
// bar, the glyph button and the picture box.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include <QToolTip>

#include "platform/Application.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PictureBox.h"
#include "platform/SplitterBar.h"
#include "platform/WindowFreeze.h"
#include "support/Mouse.h"

namespace {

// A window with a control on the left, the bar, and the rest.
struct SplitWindow {
    // The window is declared first because the initialisers of the next two members take its
    // address as their parent. As the parent it also deletes them, so neither pointer is freed
    // here.
    QWidget window;
    QWidget* control = new QWidget(&window);
    SplitterBar* bar = new SplitterBar(control, &window);
    SplitWindow()
    {
        window.resize(400, 200);
        control->setGeometry(0, 0, 100, 200);
        bar->setGeometry(100, 0, 3, 200);
    }
    // Drags the bar from its middle to x in the window.
    void dragTo(int x, bool cancel = false)
    {
        // The grab point is one pixel inside the bar, so the pointer goes to x + 1 to bring the
        // bar's left edge to x. For dragTo(200) it moves from 101 to 201 in the window, and the
        // control's width of 100 should grow by the same 100.
        const QPoint grab(1, 100);
        sendMouse(bar, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, bar->mapFrom(&window, QPoint(x + 1, 100)), Qt::LeftButton);
        if (cancel) {
            // Escape goes straight to the bar, so the result does not depend on which widget has
            // the keyboard focus.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &escape);
        }
        // The point is mapped from the window once more, so the release lands at the same place
        // even if the bar has moved since the press.
        sendMouse(bar, QEvent::MouseButtonRelease, bar->mapFrom(&window, QPoint(x + 1, 100)), Qt::LeftButton);
    }
};

} // namespace

class TestPlatformWidgets : public QObject {
    Q_OBJECT
private slots:
    void freezeStopsTheWholeWindowAndRestoresIt();
    void aSecondFreezeProceedsWithoutOne();
    void freezeIsReleasedWhenTheWorkFails();
    void freezeLeavesAWindowFrozenByOthersAsItWas();

    void splitterBoundsTheControl_data();
    void splitterBoundsTheControl();
    void splitterDragCancelledByEscape();

    void glyphFramesGiveNormalAndDisabledLooks();
    void buttonReportsEveryPress_data();
    void buttonReportsEveryPress();

    void canvasIsMadeAtTheBoxSizeAndGrows();
    void hintColourIsTheTooltipBackgroundOnly();
};

// The guard is given a grandchild of the window, yet the top-level window must be the one that
// stops. Qt then reports updates as disabled for its children too, and they come back together
// with it.
void TestPlatformWidgets::freezeStopsTheWholeWindowAndRestoresIt()
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    {
        WindowFreeze freeze(inner);
        QVERIFY(freeze.holds());
        QCOMPARE(WindowFreeze::frozenWindow(), &window);
        QVERIFY(!window.updatesEnabled());
        QVERIFY(!panel->updatesEnabled());
    }
    QVERIFY(window.updatesEnabled());
    QVERIFY(panel->updatesEnabled());
    QVERIFY(inner->updatesEnabled());
    QCOMPARE(WindowFreeze::frozenWindow(), nullptr);
}

// One freeze holds at a time, whatever the window. While the outer guard has the first window, a
// later guard changes nothing at its start or its end, and holds() tells its owner so.
void TestPlatformWidgets::aSecondFreezeProceedsWithoutOne()
{
    QWidget first;
    QWidget second;
    WindowFreeze outer(&first);
    {
        WindowFreeze sameWindow(&first);
        WindowFreeze otherWindow(&second);
        QVERIFY(!sameWindow.holds());
        QVERIFY(!otherWindow.holds());
        QVERIFY(second.updatesEnabled());
    }
    // The inner guards ending did not release the outer one.
    QVERIFY(!first.updatesEnabled());
    QCOMPARE(WindowFreeze::frozenWindow(), &first);
}

void TestPlatformWidgets::freezeIsReleasedWhenTheWorkFails()
{
    QWidget window;
    try {
        WindowFreeze freeze(&window);
        // Unwinding destroys the guard before the handler is entered, so the release has to happen
        // in its destructor.
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(window.updatesEnabled());
    // And the freeze can be taken again.
    WindowFreeze again(&window);
    QVERIFY(again.holds());
}

void TestPlatformWidgets::freezeLeavesAWindowFrozenByOthersAsItWas()
{
    QWidget window;
    // Updates are already off before the guard exists. A guard that simply switched them on at its
    // end would undo the caller's own setting.
    window.setUpdatesEnabled(false);
    {
        WindowFreeze freeze(&window);
    }
    QVERIFY(!window.updatesEnabled());
}

void TestPlatformWidgets::splitterBoundsTheControl_data()
{
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<int>("width");
    // Window 400 wide, bar 3 wide: the control keeps 30 and leaves 30.
    QTest::newRow("inside the bounds") << 200 << 200;
    // A drop short of the least width is raised to it: 10 becomes 30, and so does -50 from outside
    // the window.
    QTest::newRow("too narrow") << 10 << 30;
    QTest::newRow("at the least width") << 30 << 30;
    QTest::newRow("beyond the left edge") << -50 << 30;
    QTest::newRow("leaving exactly 30") << 367 << 367;
    // The widest the control can be is 400 - 3 - 30 = 367, so a drop at 380 is brought back to
    // that.
    QTest::newRow("leaving less than 30") << 380 << 367;
}

void TestPlatformWidgets::splitterBoundsTheControl()
{
    QFETCH(int, dropAt);
    QFETCH(int, width);
    SplitWindow w;
    QSignalSpy resized(w.bar, &SplitterBar::resizeRequested);
    QSignalSpy finished(w.bar, &SplitterBar::dragFinished);
    w.dragTo(dropAt);
    QCOMPARE(resized.size(), 1);
    QCOMPARE(resized[0][0].toInt(), width);
    QCOMPARE(finished.size(), 1);
}

void TestPlatformWidgets::splitterDragCancelledByEscape()
{
    SplitWindow w;
    QSignalSpy resized(w.bar, &SplitterBar::resizeRequested);
    QSignalSpy finished(w.bar, &SplitterBar::dragFinished);
    w.dragTo(200, true);
    // The move to 200 was delivered before Escape, so this also shows that moving alone requests
    // no width; the request waits for the release.
    QCOMPARE(resized.size(), 0);
    // The cancel and the release after it report one end between them, not two.
    QCOMPARE(finished.size(), 1);
    // The release after the cancel starts nothing new; a later drag works.
    w.dragTo(150);
    QCOMPARE(resized.size(), 1);
    QCOMPARE(finished.size(), 2);
}

void TestPlatformWidgets::glyphFramesGiveNormalAndDisabledLooks()
{
    // Normal frame red, disabled frame blue, each with a white corner that
    // must come out transparent.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so it is finished before the
    // strip's pixels are set directly below.
    QPainter(&strip).fillRect(16, 0, 16, 16, Qt::blue);
    for (int x : {0, 16})
        strip.setPixelColor(x, 15, Qt::white);
    strip.setPixelColor(3, 3, Qt::white); // same colour inside the frame: transparent too

    FlatSpeedButton button;
    button.setGlyph(strip, 2);
    // Two frames across 32 pixels make each one 16 wide.
    QCOMPARE(button.iconSize(), QSize(16, 16));
    const QImage normal = button.icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = button.icon().pixmap(16, 16, QIcon::Disabled).toImage();
    QCOMPARE(normal.pixelColor(8, 8), QColor(Qt::red));
    // Without a disabled picture of its own, QIcon would derive a greyed one from the normal look.
    // Blue shows that the second frame is used.
    QCOMPARE(disabled.pixelColor(8, 8), QColor(Qt::blue));
    QCOMPARE(normal.pixelColor(0, 15).alpha(), 0);
    QCOMPARE(disabled.pixelColor(0, 15).alpha(), 0);
    QCOMPARE(normal.pixelColor(3, 3).alpha(), 0);
    QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    QVERIFY(button.autoRaise());

    // With a single frame the width is not divided, so the icon is the whole 65 by 30 picture.
    QImage exit(65, 30, QImage::Format_RGB32);
    exit.fill(Qt::green);
    FlatSpeedButton one;
    one.setGlyph(exit, 1);
    QCOMPARE(one.iconSize(), QSize(65, 30));
}

void TestPlatformWidgets::buttonReportsEveryPress_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers();
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("middle with Shift and Alt")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier);
}

void TestPlatformWidgets::buttonReportsEveryPress()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    FlatSpeedButton flat;
    flat.resize(78, 33);
    QSignalSpy down(&flat, &FlatSpeedButton::mouseDown);
    QSignalSpy clicked(&flat, &QAbstractButton::clicked);
    // Just a press is sent. Qt's own clicked() waits for the release of the left button, while
    // mouseDown must already carry the button and the modifiers.
    sendMouse(&flat, QEvent::MouseButtonPress, QPoint(10, 10), button, modifiers);
    QCOMPARE(down.size(), 1);
    QCOMPARE(down[0][0].value<Qt::MouseButton>(), button);
    QCOMPARE(down[0][1].value<Qt::KeyboardModifiers>(), modifiers);
    QCOMPARE(clicked.size(), 0); // on the press, before any release
}

void TestPlatformWidgets::canvasIsMadeAtTheBoxSizeAndGrows()
{
    PictureBox box;
    box.resize(120, 37);
    // Asking for the picture does not create the surface; the first call of canvas() does, at the
    // box's current size.
    QVERIFY(box.picture().isNull());
    QImage& canvas = box.canvas();
    QCOMPARE(canvas.size(), QSize(120, 37));
    canvas.fill(Qt::red);

    // Smaller box: the surface keeps its size.
    box.resize(60, 20);
    QCOMPARE(box.canvas().size(), QSize(120, 37));
    // Wider box: the surface grows and keeps what was drawn.
    box.resize(200, 37);
    QCOMPARE(box.canvas().size(), QSize(200, 37));
    // This is the last pixel of the old 120 by 37 surface, so red here means that growing copied
    // the drawing to its far corner.
    QCOMPARE(box.canvas().pixelColor(119, 36), QColor(Qt::red));
}

void TestPlatformWidgets::hintColourIsTheTooltipBackgroundOnly()
{
    // The tooltip palette is shared by the whole application, so the text colour has to be read
    // before the change to have something to compare with.
    const QColor text = QToolTip::palette().color(QPalette::ToolTipText);
    setHintColor(QColor(128, 255, 0));
    // A palette keeps a colour for each group, so the active and the inactive one are checked
    // separately.
    QCOMPARE(QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase), QColor(128, 255, 0));
    QCOMPARE(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase), QColor(128, 255, 0));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), text);
}

QTEST_MAIN(TestPlatformWidgets)
#include "tst_platform_widgets.moc"
