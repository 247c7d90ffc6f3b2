#pragma once
// Mouse events sent straight to a widget: no window system in between, so a
// press, a move and a release reach it even where QTest's clicks would not
// (a drag, or a pointer resting on an item).
#include <QEvent>
#include <QPoint>

class QWidget;

// A press, move or release at pos, in the widget's coordinates. The button
// is held during a press and a move, and no longer held at its release.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {});

// The pointer moved to pos with no button held.
void sendMouseMove(QWidget* widget, QPoint pos);
