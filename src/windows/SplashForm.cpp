#include "windows/SplashForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/PictureBox.h"

namespace {
// How long showing waits for the window to reach the screen, at most.
constexpr int kMapWaitMs = 1000;
constexpr int kMapWaitStepMs = 10;
// How many positions pass between two looks at the clock during a build.
constexpr int kPositionsPerClockRead = 64;
} // namespace

TSplash::TSplash(const PictureBox* background, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , CheatTrovati(new QProgressBar(this))
    , background_(background)
{
    setWindowTitle(QStringLiteral("Un attimo di pazienza..."));
    setFixedSize(404, 385);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAttribute(Qt::WA_QuitOnClose, false);

    CheatTrovati->setGeometry(2, 367, 401, 17);
    CheatTrovati->setRange(0, 200);
    CheatTrovati->setTextVisible(false);
    CheatTrovati->installEventFilter(this);
}

void TSplash::showInFront()
{
    if (!placed_) {
        // Centred the first time, then left where it is.
        const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
        move(std::max(screen.left(), screen.left() + (screen.width() - width()) / 2),
             std::max(screen.top(), screen.top() + (screen.height() - height()) / 2));
        placed_ = true;
    }
    show();
    raise();
    // A window manager maps the window a little later; until then nothing
    // drawn would reach the screen. Wait for it, a bounded time, letting no
    // input reach any window meanwhile.
    auto onScreen = [this] { return windowHandle() && windowHandle()->isExposed(); };
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (onScreen())
        return;
    QEventLoop waiting;
    QTimer check;
    connect(&check, &QTimer::timeout, &waiting, [&] {
        if (onScreen())
            waiting.quit();
    });
    check.start(kMapWaitStepMs);
    QTimer::singleShot(kMapWaitMs, &waiting, &QEventLoop::quit);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
}

void TSplash::repaintNow()
{
    repaint();
    shownAt_.restart();
}

void TSplash::setProgressMaximum(int maximum)
{
    CheatTrovati->setRange(0, std::max(0, maximum));
}

void TSplash::setProgressPosition(int position)
{
    position_ = position;
    // A build reports positions far faster than a screen can show them:
    // reading the clock for each would cost more than the drawing. A few
    // dozen positions pass in no time, so the bar is no later for it.
    if (shownAt_.isValid() && ++positionsSinceClock_ < kPositionsPerClockRead)
        return;
    positionsSinceClock_ = 0;
    if (!shownAt_.isValid() || shownAt_.hasExpired(kProgressRepaintIntervalMs))
        showProgress();
}

void TSplash::showProgress()
{
    // The bar may draw itself at once when its value changes; if it did not,
    // it is made to, since no event loop will do it during the build.
    barPainted_ = false;
    CheatTrovati->setValue(position_);
    if (isVisible() && !barPainted_)
        CheatTrovati->repaint();
    shownAt_.restart();
}

bool TSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CheatTrovati && event->type() == QEvent::Paint)
        barPainted_ = true;
    return QWidget::eventFilter(watched, event);
}

void TSplash::FormPaint()
{
    if (!background_ || background_->picture().isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), background_->picture());
}

void TSplash::paintEvent(QPaintEvent*)
{
    FormPaint();
}

void TSplash::hideEvent(QHideEvent* event)
{
    showProgress();
    QWidget::hideEvent(event);
}
