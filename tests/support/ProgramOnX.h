#pragma once
// The real program on a private X server, driven as its user drives it.
#include <QString>
#include <optional>

class XvfbSession;

// A copy of the built program in folder, so that it takes the collection
// there as its own. Empty when it could not be made.
QString programCopyIn(const QString& folder);

// The first visible window whose name matches the pattern, once one shows.
std::optional<QString> windowNamed(const XvfbSession& x, const QString& pattern);

// In the main window: the hidden gesture on the exit button, Aggiorna, and
// Ok in the update window. True once the update window has closed.
bool saveFromTheUpdateWindow(const XvfbSession& x, const QString& mainWindow);

// A left click on the exit button, which ends the program.
bool pressExitButton(const XvfbSession& x, const QString& mainWindow);
