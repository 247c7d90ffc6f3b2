#pragma once
// Runs a function whenever a widget receives an event of one type, before
// the widget handles it, for events that have no signal of their own (a
// click on a picture, the focus coming or going). The event goes on to the
// widget as usual. The hook lives as long as the widget.
#include <QEvent>
#include <QObject>
#include <functional>

class EventHook : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QEvent* event)>;
    static void install(QObject* watched, QEvent::Type type, Handler handler);
    // Removes every hook of watched, for an owner that goes before it.
    static void removeAll(QObject* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventHook(QObject* watched, QEvent::Type type, Handler handler);
    QEvent::Type type_;
    Handler handler_;
};
