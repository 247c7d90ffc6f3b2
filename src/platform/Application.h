#pragma once
// The application object: its title, its hint colour, and the last catch for
// a failure that a handler let through.
#include <QApplication>
#include <QColor>

// The application's title: task-bar text and the title of the error box.
inline constexpr char kApplicationTitle[] = "Zindra";

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Reports a failure that escaped an event's handler instead of letting it
    // unwind through the event loop.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The background colour of every tooltip; their text keeps its colour.
void setHintColor(const QColor& color);
