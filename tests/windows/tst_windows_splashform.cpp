// The splash window: its frame and bar, the squeezed background picture,
// where it appears, and a bar that moves while a build holds the thread.
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include "windows/SplashForm.h"
#include "platform/PictureBox.h"

namespace {

// Counts paint events that reach the object it is installed on. It sees them before the object
// does and changes nothing about them.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event carry on to the bar; true would swallow it and the bar would never
        // draw.
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a separate test, in declaration order. Each builds its own
// picture box and splash, so no state passes between them.
class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void windowAndBar();
    void paintsTheBackgroundSqueezed();
    void centredTheFirstTimeThenLeftInPlace();
    void rangeNeverEndsBelowZero();
    void barMovesWhileTheThreadIsHeld();
    void lastPositionStaysAfterHiding();
};

void TestSplash::windowAndBar()
{
    // Declared before the splash that receives its address, so it is destroyed after it.
    PictureBox background;
    TSplash splash(&background);
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    QCOMPARE(splash.size(), QSize(404, 385));
    QCOMPARE(splash.windowTitle(), QStringLiteral("Un attimo di pazienza..."));
    QVERIFY(!splash.isVisible());
    // The bar covers x 2 to 402 and y 367 to 383, leaving one pixel free at the right and bottom
    // of the 404 x 385 window.
    QCOMPARE(splash.CheatTrovati->geometry(), QRect(2, 367, 401, 17));
    QCOMPARE(splash.CheatTrovati->minimum(), 0);
    QCOMPARE(splash.CheatTrovati->maximum(), 200);
    QCOMPARE(splash.CheatTrovati->orientation(), Qt::Horizontal);
}

void TestSplash::paintsTheBackgroundSqueezed()
{
    // Four quadrants of the 512 x 512 picture land in the four quadrants of
    // the 404 x 385 window.
    QImage picture(512, 512, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 256, 256, Qt::red);
    painter.fillRect(256, 0, 256, 256, Qt::green);
    painter.fillRect(0, 256, 256, 256, Qt::blue);
    painter.fillRect(256, 256, 256, 256, Qt::yellow);
    painter.end();
    PictureBox background;
    background.setPicture(picture);

    TSplash splash(&background);
    const QImage shown = splash.grab().toImage();
    // The seams at 256 scale to x = 256 * 404 / 512 = 202 and y = 256 * 385 / 512 = 192.5. The
    // samples stay about four pixels clear of them, where smoothing could blend colours. An
    // unscaled picture would still be red at x = 206.
    QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(198, 5), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(206, 5), QColor(Qt::green));
    QCOMPARE(shown.pixelColor(398, 5), QColor(Qt::green));
    QCOMPARE(shown.pixelColor(5, 188), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(5, 197), QColor(Qt::blue));
    // Row 360 is the lowest sampled because the bar starts at 367.
    QCOMPARE(shown.pixelColor(398, 360), QColor(Qt::yellow));
}

void TestSplash::centredTheFirstTimeThenLeftInPlace()
{
    PictureBox background;
    TSplash splash(&background);
    splash.showInFront();
    QVERIFY(splash.isVisible());
    const QRect screen = splash.screen()->geometry();
    // One pixel of slack absorbs integer rounding in both centres.
    QVERIFY(qAbs(splash.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(splash.geometry().center().y() - screen.center().y()) <= 1);
    splash.hide();

    // Moved while hidden, to a spot far from the centre, so a second centring would show up.
    splash.move(7, 9);
    splash.showInFront();
    QCOMPARE(splash.pos(), QPoint(7, 9));
    splash.hide();
}

void TestSplash::rangeNeverEndsBelowZero()
{
    PictureBox background;
    TSplash splash(&background);
    // A negative maximum must become 0, not drag the minimum down with it.
    splash.setProgressMaximum(-1);
    QCOMPARE(splash.CheatTrovati->minimum(), 0);
    QCOMPARE(splash.CheatTrovati->maximum(), 0);
    splash.setProgressMaximum(15);
    QCOMPARE(splash.CheatTrovati->maximum(), 15);
}

void TestSplash::barMovesWhileTheThreadIsHeld()
{
    PictureBox background;
    TSplash splash(&background);
    splash.showInFront();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.setProgressMaximum(1000);
    splash.repaintNow();
    PaintCounter counter;
    // Installed after the first full repaint, so only drawing caused by the loop is counted.
    splash.CheatTrovati->installEventFilter(&counter);

    // Hold the thread as a build does, moving the bar all the time.
    QElapsedTimer held;
    held.start();
    int position = 0;
    // The loop never returns to the event loop, so any paint counted must happen inside
    // setProgressPosition.
    while (!held.hasExpired(300)) {
        position = int(held.elapsed() * 1000 / 300);
        // Time can pass 300 ms after the loop check: 303 ms gives 1010, which is capped at 1000.
        splash.setProgressPosition(std::min(position, 1000));
    }
    const qint64 elapsed = held.elapsed();
    // Drawn several times meanwhile, never more often than the interval allows.
    QVERIFY2(counter.paints >= 2, qPrintable(QString::number(counter.paints)));
    // Drawings spaced by the interval number at most the quotient plus one; the second extra is
    // slack.
    QVERIFY2(counter.paints <= elapsed / kProgressRepaintIntervalMs + 2, qPrintable(QString::number(counter.paints)));
    QVERIFY(splash.CheatTrovati->value() > 0);
    splash.hide();
}

void TestSplash::lastPositionStaysAfterHiding()
{
    PictureBox background;
    TSplash splash(&background);
    splash.showInFront();
    splash.setProgressMaximum(100);
    splash.setProgressPosition(10);
    splash.setProgressPosition(57); // too soon after the last drawing to be drawn
    splash.hide();
    // Read with no event loop run since the last call, so a value left waiting for a timer would
    // fail here.
    QCOMPARE(splash.CheatTrovati->value(), 57);
    QCOMPARE(splash.progressPosition(), 57);
}

// Supplies main with the application object that widgets need. The moc include has to follow the
// class, since Q_OBJECT is used in a source file.
QTEST_MAIN(TestSplash)
#include "tst_windows_splashform.moc"
