#include "support/ModalWindows.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QTimer>
#include <QtTest>

#include "windows/cheatpan.h"

namespace {

template <typename Window>
void whenModalOpens(std::function<void(Window*)> action, const char* what, std::function<void(Window*)> close)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, what, close] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window)
            return;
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
