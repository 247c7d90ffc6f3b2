#pragma once
// Stand-in for the platform layer's window freeze until it lands: stops a
// top-level window's painting for the guard's lifetime. A window that is
// already frozen stays as it is (the freeze is held by someone else).
#include <QWidget>

class WindowFreeze {
public:
    explicit WindowFreeze(QWidget* widget)
        : window_(widget ? widget->window() : nullptr)
    {
        if (window_ && window_->updatesEnabled())
            window_->setUpdatesEnabled(false);
        else
            window_ = nullptr;
    }
    ~WindowFreeze()
    {
        if (window_)
            window_->setUpdatesEnabled(true);
    }
    WindowFreeze(const WindowFreeze&) = delete;
    WindowFreeze& operator=(const WindowFreeze&) = delete;

private:
    QWidget* window_;
};
