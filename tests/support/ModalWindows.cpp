/*
 * Lets a test act on a window whose exec() would block it: a repeating timer, started beforehand,
 * fires inside the window's own event loop and runs the test's action there. The three public
 * watchers share one template and differ in the window type and in how a window left open is
 * closed. Each must be called before the code that opens the window.
 */
#include "support/ModalWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "windows/cheatpan.h"

namespace {

constexpr int kPollMs = 20;
constexpr qint64 kNoneCameMs = 30000;

// The test function and data row running now.
QByteArray currentTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// Closes a modal window, whatever it is.
void closeModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// The timer has no parent and deletes itself, either when its window has come or when the test has
// changed. The action must not destroy the window, which is looked at again afterwards.
template <typename Window>
void whenModalOpens(std::function<void(Window*)> action, const char* what, std::function<void(Window*)> close)
{
    auto* poll = new QTimer;
    poll->setInterval(kPollMs);
    QElapsedTimer waited;
    waited.start();
    // The lambda's own copies are const, so the flag it changes lives behind a shared pointer.
    auto late = std::make_shared<bool>(false);
    QObject::connect(poll, &QTimer::timeout, poll, [=, test = currentTest()] {
        if (currentTest() != test) { // its test is over: the window is no longer awaited
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (*late) {
            // The test has failed; nothing may hold it for ever.
            if (modal)
                closeModal(modal);
            return;
        }
        auto* window = qobject_cast<Window*>(modal);
        if (!window) {
            // No window, or a modal one of another type, just means another look 20 ms later until
            // the 30 s are up.
            if (waited.elapsed() < kNoneCameMs)
                return;
            *late = true;
            const QString none = QStringLiteral("no %1 opened within %2 s").arg(QLatin1String(what)).arg(kNoneCameMs / 1000);
            QTest::qFail(qPrintable(none), __FILE__, __LINE__);
            if (modal)
                closeModal(modal);
            return;
        }
        // Stopped before the action, which may run an event loop itself and would otherwise be
        // entered a second time.
        poll->stop();
        poll->deleteLater();
        action(window);
        if (window->isVisible()) {
            QTest::qFail(qPrintable(QStringLiteral("the %1 stayed open").arg(QLatin1String(what))), __FILE__, __LINE__);
            close(window);
        }
    });
    poll->start();
}

} // namespace

void whenFileDialogOpens(std::function<void(QFileDialog*)> action)
{
    whenModalOpens<QFileDialog>(std::move(action), "file dialog", [](QFileDialog* dialog) { dialog->reject(); });
}

void whenUpdateWindowOpens(std::function<void(TCheatUpdate*)> action)
{
    whenModalOpens<TCheatUpdate>(std::move(action), "update window",
                                 [](TCheatUpdate* window) { window->done(kModalCancel); });
}

void whenPrintDialogOpens(std::function<void(QPrintDialog*)> action)
{
    whenModalOpens<QPrintDialog>(std::move(action), "print dialog", [](QPrintDialog* dialog) { dialog->reject(); });
}

bool showActive(QWidget& window, QSize size)
{
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}
