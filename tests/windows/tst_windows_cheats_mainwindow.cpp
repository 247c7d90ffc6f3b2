// The main window's frame: its components, the handlers that keep the layout
// in shape, the banner strip and the exit button with its hidden gesture.
#include <QFrame>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTemporaryDir>

#include "windows/cheats.h"
#include "platform/EntryListView.h"
#include "platform/FlatSpeedButton.h"
#include "platform/PictureBox.h"
#include "platform/SplitterBar.h"
#include "support/Mouse.h"

namespace {

// The table is built anew on each call because it holds the pointers of the form passed in. An
// unknown name gives nullptr, which designedLayout() turns into a test failure.
QWidget* component(TCheatsForm& form, const QString& name)
{
    const std::pair<const char*, QWidget*> all[] = {
        {"Panel3", form.Panel3},         {"Image1", form.Image1},        {"SpeedButton1", form.SpeedButton1},
        {"ClipCopy", form.ClipCopy},     {"Aggiorna", form.Aggiorna},    {"SpeedButton2", form.SpeedButton2},
        {"ElencoCheats", form.ElencoCheats}, {"Splitter1", form.Splitter1}, {"Image7", form.Image7},
        {"TestoCheat", form.TestoCheat}, {"Image2", form.Image2},
    };
    for (const auto& [n, w] : all)
        if (name == QLatin1String(n))
            return w;
    return nullptr;
}

// Gives false when the window is not exposed before Qt's timeout, so callers wrap the call in
// QVERIFY.
bool showAndWait(QWidget& w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// The size the window gets on screen; the offscreen platform resizes later.
void resizeShown(QWidget& w, QSize size)
{
    w.resize(size);
    // By default a failed comparison returns from this helper only; the calling test runs on to
    // its own checks.
    QTRY_COMPARE(w.size(), size);
}

// toX is where the bar's left edge should land, in form coordinates. The bar is gripped one pixel
// in from that edge, so the drop point is toX + 1: with the bar at 161 and toX 300 the pointer
// goes from 162 to 301, a move of 139, and 161 + 139 = 300.
void dragSplitter(TCheatsForm& form, int toX, bool cancel = false)
{
    const QPoint grab(1, 100);
    sendMouse(form.Splitter1, QEvent::MouseButtonPress, grab);
    // Mapped while the bar still stands at its starting place; the same local point then serves
    // for both the move and the release.
    const QPoint drop = form.Splitter1->mapFrom(&form, QPoint(toX + 1, 100));
    sendMouse(form.Splitter1, QEvent::MouseMove, drop);
    // Escape arrives with the button still down. The release below is sent all the same, so a
    // cancelled drag must also ignore that release.
    if (cancel) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(form.Splitter1, &escape);
    }
    sendMouse(form.Splitter1, QEvent::MouseButtonRelease, drop);
}

} // namespace

// Tests that need a window build a TCheatsForm of their own, so no widget state passes from one
// data row to the next; they have only the folder in common.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void designedLayout_data();
    void designedLayout();
    void startsWithItsTextsColoursAndFonts();
    void listFontFollowsTheListHeightAtCreation_data();
    void listFontFollowsTheListHeightAtCreation();
    void resizeMovesTheExitButtonButNotTheColumn();
    void splitterDragFitsTheColumn_data();
    void splitterDragFitsTheColumn();
    void bannerTilePositions_data();
    void bannerTilePositions();
    void bannerIsTiledOntoTheStrip();
    void exitButton_data();
    void exitButton();

private:
    QTemporaryDir dir_; // no cheats.dat: these tests build nothing
};

void TestMainWindow::designedLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Panel3") << "Panel3" << QRect(0, 0, 779, 39) << true << true;
    // Geometry is relative to the parent widget: one pixel of bevel on each side of the 779 x 39
    // strip leaves 777 x 37.
    QTest::newRow("Image1") << "Image1" << QRect(1, 1, 777, 37) << true << true;
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(6, 9, 80, 22) << true << false;
    QTest::newRow("ClipCopy") << "ClipCopy" << QRect(86, 9, 80, 22) << true << false;
    QTest::newRow("Aggiorna") << "Aggiorna" << QRect(166, 9, 80, 22) << false << true;
    QTest::newRow("SpeedButton2") << "SpeedButton2" << QRect(697, 3, 78, 33) << true << true;
    // The figures have to add up to the 779 x 512 form: 39 + 473 = 512 down, and 161 + 3 + 615 =
    // 779 across the list, the bar and the content area.
    QTest::newRow("ElencoCheats") << "ElencoCheats" << QRect(0, 39, 161, 473) << true << true;
    QTest::newRow("Splitter1") << "Splitter1" << QRect(161, 39, 3, 473) << true << true;
    QTest::newRow("Image7") << "Image7" << QRect(164, 39, 615, 473) << true << true;
    // Takes the same rectangle as Image7. Just one of the two is visible at the start.
    QTest::newRow("TestoCheat") << "TestoCheat" << QRect(164, 39, 615, 473) << false << true;
    QTest::newRow("Image2") << "Image2" << QRect(544, 96, 198, 36) << false << true;
}

void TestMainWindow::designedLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    TCheatsForm form(dir_.path());
    // Compared before the window is shown, since the platform may resize it afterwards.
    QCOMPARE(form.size(), QSize(779, 512));
    // isVisible() is true only once the parents are shown too, so the visible column means nothing
    // before this.
    QVERIFY(showAndWait(form));
    QWidget* w = component(form, name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->isVisible(), visible);
    QCOMPARE(w->isEnabled(), enabled);
}

void TestMainWindow::startsWithItsTextsColoursAndFonts()
{
    TCheatsForm form(dir_.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("Zindra"));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(form.autoFillBackground());

    QCOMPARE(form.SpeedButton1->text(), QStringLiteral("Stampa"));
    QCOMPARE(form.SpeedButton1->toolTip(), QStringLiteral("Stampa la gabola"));
    QCOMPARE(form.ClipCopy->text(), QStringLiteral("Copia"));
    QCOMPARE(form.ClipCopy->toolTip(), QStringLiteral("Copia la gabola negli Appunti"));
    QCOMPARE(form.Aggiorna->text(), QStringLiteral("Aggiorna"));
    QVERIFY(form.Aggiorna->toolTip().isEmpty());
    QVERIFY(form.SpeedButton2->text().isEmpty());
    QCOMPARE(form.SpeedButton2->toolTip(), QStringLiteral("Esci dal programma"));

    const QPalette list = form.ElencoCheats->palette();
    QCOMPARE(list.color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(list.color(QPalette::Text), QColor(128, 255, 0));
    QCOMPARE(form.ElencoCheats->font().family(), QStringLiteral("Arial"));
    // Four pixels less than the list's width of 161, the same allowance that
    // splitterDragFitsTheColumn() expects after a drag.
    QCOMPARE(form.ElencoCheats->columnWidth(), 157);

    QVERIFY(form.TestoCheat->isReadOnly());
    QCOMPARE(form.TestoCheat->font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.TestoCheat->font().pointSize(), 72);
    QVERIFY(form.TestoCheat->font().bold());
    QCOMPARE(form.TestoCheat->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(form.TestoCheat->palette().color(QPalette::Text), QColor(0, 255, 255));
    // With equal colours in both groups, a selection in the pane looks the same when its window is
    // not the active one.
    QCOMPARE(form.TestoCheat->palette().color(QPalette::Inactive, QPalette::Highlight),
             form.TestoCheat->palette().color(QPalette::Active, QPalette::Highlight));
    QVERIFY(form.Image7->stretch());

    // The focus waits on the strip; keys never rest on the exit button.
    form.show();
    // Exposure is not enough here: QApplication::focusWidget() stays null until a window of the
    // application is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Panel3);
    QCOMPARE(form.SpeedButton2->focusPolicy(), Qt::NoFocus);
}

// The expected sizes agree with a twentieth of the height, rounded down: 473 gives 23.65 and 479
// gives 23.95, both 23, while 480 is the first height to give 24.
void TestMainWindow::listFontFollowsTheListHeightAtCreation_data()
{
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<int>("points");
    QTest::newRow("473") << 473 << 23;
    QTest::newRow("479") << 479 << 23;
    QTest::newRow("480") << 480 << 24;
}

void TestMainWindow::listFontFollowsTheListHeightAtCreation()
{
    QFETCH(int, listHeight);
    QFETCH(int, points);
    // The calculation is checked by itself first, then through the form, so a failure shows which
    // of the two is wrong.
    QCOMPARE(listFontPointSize(listHeight), points);

    TCheatsForm form(dir_.path());
    QCOMPARE(form.ElencoCheats->font().pointSize(), 23); // the designed height, 473
    QVERIFY(showAndWait(form));
    // The strip above the list takes 39 pixels, so a list 480 high needs a form 519 high.
    resizeShown(form, QSize(779, 39 + listHeight));
    QCOMPARE(form.ElencoCheats->height(), listHeight);
    // Only creation sets it: resizing alone did not.
    QCOMPARE(form.ElencoCheats->font().pointSize(), 23);
    // Called directly to run the creation step again, now with the list at its new height.
    form.FormCreate();
    QCOMPARE(form.ElencoCheats->font().pointSize(), points);
}

void TestMainWindow::resizeMovesTheExitButtonButNotTheColumn()
{
    TCheatsForm form(dir_.path());
    QVERIFY(showAndWait(form));
    resizeShown(form, QSize(1000, 600));
    QCOMPARE(form.Panel3->width(), 1000);
    // The button keeps its 4 pixel gap from the right edge: 1000 - 78 - 4 = 918, just as 779 - 78
    // - 4 = 697 in the designed layout.
    QCOMPARE(form.SpeedButton2->geometry(), QRect(1000 - 78 - 4, 3, 78, 33));
    QCOMPARE(form.ElencoCheats->geometry(), QRect(0, 39, 161, 561));
    // The list and the bar keep their widths, so the content area takes up the whole gain: 1000 -
    // 164 = 836 wide and 600 - 39 = 561 high.
    QCOMPARE(form.Image7->geometry(), QRect(164, 39, 836, 561));
    QCOMPARE(form.ElencoCheats->columnWidth(), 157);
    QCOMPARE(form.ElencoCheats->font().pointSize(), 23);
}

void TestMainWindow::splitterDragFitsTheColumn_data()
{
    QTest::addColumn<int>("dropAt");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("listWidth");
    // The window is 779 wide; the bar 3.
    QTest::newRow("wider") << 300 << false << 300;
    QTest::newRow("no narrower than 30") << 4 << false << 30;
    // A bar at 770 would leave 779 - 770 - 3 = 6 pixels, so it stops at 746, where exactly 30
    // remain.
    QTest::newRow("leaves 30 to the content area") << 770 << false << 779 - 3 - 30;
    // The list goes back to its designed width, although the pointer had already reached 300.
    QTest::newRow("cancelled") << 300 << true << 161;
}

void TestMainWindow::splitterDragFitsTheColumn()
{
    QFETCH(int, dropAt);
    QFETCH(bool, cancel);
    QFETCH(int, listWidth);
    TCheatsForm form(dir_.path());
    QVERIFY(showAndWait(form));
    // Without this the cancelled row would prove nothing about the column: it expects 161 - 4 =
    // 157, which is also the value the form starts with.
    form.ElencoCheats->setColumnWidth(10); // whatever it was, the end of a drag fits it

    dragSplitter(form, dropAt, cancel);
    QCOMPARE(form.ElencoCheats->width(), listWidth);
    QCOMPARE(form.Splitter1->x(), listWidth);
    // The content area begins right after the 3 pixel bar and reaches the form's edge: for a drop
    // at 300, x is 303 and the width 476.
    QCOMPARE(form.Image7->geometry(), QRect(listWidth + 3, 39, 779 - listWidth - 3, 473));
    QCOMPARE(form.TestoCheat->geometry(), form.Image7->geometry());
    QCOMPARE(form.ElencoCheats->columnWidth(), listWidth - 4);

    // A later resize keeps the list's new width.
    resizeShown(form, QSize(900, 512));
    QCOMPARE(form.ElencoCheats->width(), listWidth);
}

// A copy is placed at every multiple of 198 up to and including the strip's width. So 197 yields
// the first copy only, 198 already adds a second, and 792 = 4 * 198 adds a fifth that begins just
// past the last pixel.
void TestMainWindow::bannerTilePositions_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("narrower than a tile") << 100 << QList<int>{0};
    QTest::newRow("one short of two tiles") << 197 << QList<int>{0};
    QTest::newRow("exactly one tile") << 198 << QList<int>{0, 198};
    QTest::newRow("designed strip, 779") << 779 << QList<int>{0, 198, 396, 594};
    QTest::newRow("a multiple, 792") << 792 << QList<int>{0, 198, 396, 594, 792};
}

void TestMainWindow::bannerTilePositions()
{
    QFETCH(int, stripWidth);
    QFETCH(QList<int>, positions);
    // The leading :: is needed: inside this class the plain name means the test slot, which hides
    // the free function.
    const std::vector<int> got = ::bannerTilePositions(stripWidth);
    QCOMPARE(QList<int>(got.begin(), got.end()), positions);
}

void TestMainWindow::bannerIsTiledOntoTheStrip()
{
    // A tile whose first column is red and the rest blue shows where each
    // copy begins.
    QImage tile(198, 36, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    for (int y = 0; y < 36; ++y)
        tile.setPixelColor(0, y, Qt::red);

    TCheatsForm form(dir_.path());
    form.Image2->setPicture(tile);
    form.resize(792, 512);
    QVERIFY(showAndWait(form));
    // Polled, because the surface may be filled only some time after the window is exposed.
    QTRY_VERIFY(!form.Image1->picture().isNull());

    // Drawn inside the strip's bevel: the surface is 790 wide, the tile at
    // 792 falls wholly outside it.
    const QImage surface = form.Image1->picture();
    // The bevel takes one pixel on each side: 792 - 2 = 790 wide and 39 - 2 = 37 high. The tile is
    // 36 high, so the last row lies below it; the colours are read at row 10, well inside.
    QCOMPARE(surface.size(), QSize(790, 37));
    for (int x = 0; x < surface.width(); ++x) {
        // Copies begin at 0, 198, 396 and 594, so these are the only red columns. A gap, an
        // overlap or a shift by one pixel would break the pattern.
        const bool seam = x % 198 == 0;
        QCOMPARE(surface.pixelColor(x, 10), QColor(seam ? Qt::red : Qt::blue));
    }
    // What the strip shows on screen is that surface.
    const QImage shown = form.Image1->grab().toImage();
    QCOMPARE(shown.pixelColor(396, 20), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(397, 20), QColor(Qt::blue));
}

// The gesture needs the middle button with both Shift and Alt held. Further modifiers do not spoil
// it, as the Ctrl row shows; with any other combination listed here the press closes the window.
void TestMainWindow::exitButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("reveals");
    const Qt::KeyboardModifiers shiftAlt = Qt::ShiftModifier | Qt::AltModifier;
    QTest::newRow("middle, Shift+Alt: reveals") << Qt::MiddleButton << shiftAlt << true;
    QTest::newRow("middle, Shift+Alt+Ctrl: reveals") << Qt::MiddleButton << (shiftAlt | Qt::ControlModifier) << true;
    // A test row accepts only the column's exact type. A lone Qt::ShiftModifier is an enumerator,
    // not a KeyboardModifiers value, and has to be wrapped.
    QTest::newRow("middle, Shift only: closes") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("middle, Alt only: closes") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("middle, Ctrl+Alt: closes")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("middle alone: closes") << Qt::MiddleButton << Qt::KeyboardModifiers() << false;
    QTest::newRow("left: closes") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
    QTest::newRow("left, Shift+Alt: closes") << Qt::LeftButton << shiftAlt << false;
    QTest::newRow("right, Shift+Alt: closes") << Qt::RightButton << shiftAlt << false;
}

void TestMainWindow::exitButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, reveals);
    QCOMPARE(exitGestureRevealsUpdate(button, modifiers), reveals);

    TCheatsForm form(dir_.path());
    QVERIFY(showAndWait(form));
    // On the press itself, before any release.
    QTest::mousePress(form.SpeedButton2, button, modifiers, QPoint(39, 16));
    // One flag serves both checks: a press that closes hides the form and, with it, its child
    // Aggiorna; a press that reveals leaves both visible.
    QCOMPARE(form.isVisible(), reveals);
    QCOMPARE(form.Aggiorna->isVisible(), reveals);
    if (reveals) {
        // The first press is completed before the click below, so that the click counts as a
        // second, separate gesture.
        QTest::mouseRelease(form.SpeedButton2, button, modifiers, QPoint(39, 16));
        // Again: nothing more happens.
        QTest::mouseClick(form.SpeedButton2, button, modifiers, QPoint(39, 16));
        QVERIFY(form.isVisible());
        QVERIFY(form.Aggiorna->isVisible());
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_windows_cheats_mainwindow.moc"
