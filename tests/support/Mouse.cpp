/*
 * Builds mouse events by hand and delivers them with sendEvent(), so the widget has handled each
 * one when the call returns.
 */
#include "support/Mouse.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers)
{
    // Qt reports the buttons as they are after the event: a left release names LeftButton as its
    // button but none as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

void sendMouseMove(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
