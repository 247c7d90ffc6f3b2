#include "platform/WindowFreeze.h"

namespace {
QPointer<QWidget> heldBy;
}

WindowFreeze::WindowFreeze(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    // A window whose drawing is off already is left alone: releasing would
    // switch on what someone else switched off.
    if (!window || heldBy || !window->updatesEnabled())
        return;
    window->setUpdatesEnabled(false);
    heldBy = window;
    frozen_ = window;
}

WindowFreeze::~WindowFreeze()
{
    if (!frozen_)
        return;
    frozen_->setUpdatesEnabled(true); // repaints the whole window once
    heldBy = nullptr;
}

QWidget* WindowFreeze::frozenWindow()
{
    return heldBy;
}
