/*
 * Hands one type of event on a watched object to a function; each hook is a child of that object,
 * and its filter lets the event pass on.
 */
#include "platform/EventHook.h"

EventHook::EventHook(QObject* watched, QEvent::Type type, Handler handler)
    : QObject(watched)
    , type_(type)
    , handler_(std::move(handler))
{
    watched->installEventFilter(this);
}

void EventHook::install(QObject* watched, QEvent::Type type, Handler handler)
{
    new EventHook(watched, type, std::move(handler));
}

void EventHook::removeAll(QObject* watched)
{
    // Direct children only, so hooks on widgets inside watched stay.
    qDeleteAll(watched->findChildren<EventHook*>(Qt::FindDirectChildrenOnly));
}

bool EventHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == type_)
        handler_(event);
    return false;
}
