#pragma once
// Freezes the drawing of a whole top-level window for the life of the guard,
// so that only the final state of a bulk change is painted. There is one such
// freeze at a time: a guard made while another holds it proceeds without one.
#include <QPointer>
#include <QWidget>

class WindowFreeze {
public:
    // Freezes the window that holds widget.
    explicit WindowFreeze(QWidget* widget);
    ~WindowFreeze();
    WindowFreeze(const WindowFreeze&) = delete;
    WindowFreeze& operator=(const WindowFreeze&) = delete;

    // Whether this guard holds the freeze (false when another one did already).
    bool holds() const { return !frozen_.isNull(); }
    // The window frozen at the moment, if any.
    static QWidget* frozenWindow();

private:
    QPointer<QWidget> frozen_;
};
