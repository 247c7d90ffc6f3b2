/*
 * Catches exceptions from event handlers before they can unwind into Qt's event loop, and sets the
 * tooltip colour.
 */
#include "platform/Application.h"

#include <QPalette>
#include <QToolTip>

#include "platform/ErrorReport.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEventLoopFailure(std::current_exception());
        return false;
    }
}

void setHintColor(const QColor& color)
{
    // Starting from the current palette keeps every role but ToolTipBase as it was.
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    QToolTip::setPalette(palette);
}
