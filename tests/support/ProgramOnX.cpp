/*
 * Drives the program from outside with xdotool: windows are found by title, and buttons are
 * clicked at positions worked out from the layout, since no widget can be reached from here.
 * Buttons at the right are measured from the window's current width.
 */
#include "support/ProgramOnX.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPoint>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "support/XvfbSession.h"

namespace {

int windowWidth(const XvfbSession& x, const QString& window)
{
    // The --shell form prints lines such as WIDTH=900, which gives 900; -1 means the width could
    // not be read.
    const std::optional<QString> shape = x.xdotool({"getwindowgeometry", "--shell", window});
    const QRegularExpressionMatch width =
        QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shape.value_or(QString()));
    return width.hasMatch() ? width.captured(1).toInt() : -1;
}

// The exit button: 78 x 33 at top 3, 4 pixels from the strip's right end.
QPoint exitButtonCentre(const XvfbSession& x, const QString& mainWindow)
{
    // In a window 900 wide, x is 900 - 4 - 39 = 857; y is 3 plus half of 33, rounded to 20.
    return {windowWidth(x, mainWindow) - 4 - 39, 20};
}

bool clickAt(const XvfbSession& x, const QString& window, QPoint at, const QStringList& click = {"click", "1"})
{
    // One xdotool run does the move and the click, so they happen in that order.
    return x.xdotool(QStringList{"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y())}
                     + click)
        .has_value();
}

} // namespace

QString programCopyIn(const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("zindra"));
    if (!QFile::copy(QStringLiteral(ZINDRA_EXECUTABLE), target))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
    return target;
}

std::optional<QString> windowNamed(const XvfbSession& x, const QString& pattern)
{
    // With --sync the search waits until a window matches.
    const std::optional<QString> found = x.xdotool({"search", "--sync", "--onlyvisible", "--name", pattern});
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->split('\n').first();
}

bool saveFromTheUpdateWindow(const XvfbSession& x, const QString& mainWindow)
{
    // A middle click with Shift and Alt down; both are let go in the same run, or the next clicks
    // would carry them.
    if (!clickAt(x, mainWindow, exitButtonCentre(x, mainWindow),
                 {"keydown", "shift", "keydown", "alt", "click", "2", "keyup", "alt", "keyup", "shift"}))
        return false;
    // Aggiorna, 80 x 22 at (166, 9), shows at once.
    if (!clickAt(x, mainWindow, {206, 20}))
        return false;
    const std::optional<QString> update = windowNamed(x, QStringLiteral("^Aggiornamento Cheats$"));
    if (!update)
        return false;
    // Ok, the last of the tool bar's buttons: 80 x 23 at top 2, ending 13
    // pixels from the window's right edge.
    if (!clickAt(x, *update, {windowWidth(x, *update) - 53, 13}))
        return false;
    // Searches without --sync, so a failed search means the window has gone; gives up after 20 s.
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(50)) {
        if (!x.xdotool({"search", "--onlyvisible", "--name", "^Aggiornamento Cheats$"}))
            return true;
    }
    return false;
}

bool pressExitButton(const XvfbSession& x, const QString& mainWindow)
{
    return clickAt(x, mainWindow, exitButtonCentre(x, mainWindow));
}
