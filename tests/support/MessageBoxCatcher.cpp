/*
 * Looks for a message box every 20 ms through single-shot timers, which still fire while the box
 * blocks its caller in its own event loop.
 */
#include "support/MessageBoxCatcher.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

void MessageBoxCatcher::arm()
{
    armed_ = true;
    QTimer::singleShot(20, this, &MessageBoxCatcher::poll);
}

void MessageBoxCatcher::poll()
{
    if (!armed_)
        return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        QTimer::singleShot(20, this, &MessageBoxCatcher::poll);
        return;
    }
    armed_ = false;
    ++seen;
    // Copied before the box is answered, since its owner may destroy it once it closes.
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    if (QPushButton* button = box->defaultButton())
        button->click();
    else
        box->done(0);
}
