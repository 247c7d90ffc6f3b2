#pragma once
// The two ways a failure reaches the user.
//
// Last chance: a failure that escapes start-up, outside the event loop. One
// "Application Error" box naming the failure's kind, the program, the code
// address and the message; the program then ends with status 1.
//
// Event loop: a failure inside a handler. A box titled with the application's
// title shows the message; the handler stops there and the program goes on.
// Exceptions must not unwind through Qt's own frames, so every handler runs
// its body through guarded(), which reports whatever it throws.
#include <QString>
#include <exception>
#include <utility>

class QWidget;

// What a report tells of a failure.
struct FailureReport {
    QString kind;    // "FileOpenError", or the C++ type of a foreign exception
    QString message; // the failure's own text
    const void* address = nullptr; // where it was raised, when known
};
FailureReport describeFailure(std::exception_ptr failure);

// "Exception <kind> in module <module> at <address>.\n<message>" plus a full
// stop when the message does not end with one.
QString formatLastChanceMessage(const QString& kind, const QString& module, const void* address,
                                const QString& message);
// The message with a full stop added when its last character comes after '.'.
QString eventLoopMessage(const QString& message);

// Shows the last-chance box (and writes its text to standard error). Returns
// the exit status the program must end with.
int reportLastChanceFailure(std::exception_ptr failure);
// Shows the event-loop box, modal to the active window.
void reportEventLoopFailure(std::exception_ptr failure);

// Runs one handler's body; a failure is reported by the event-loop box and
// goes no further.
template <typename Body>
void guarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        reportEventLoopFailure(std::current_exception());
    }
}
