#pragma once
// The windows as the reader left them, kept in the user's settings between
// runs: the width of each window's list, the update window's pane sizes, the
// main pane's zoom, "Anche nel testo", and the game last shown. Never what
// was typed in a search field.
//
// Restored once a window is built and laid out; each value on its own, and
// only when it is one the window could have had: a value out of range (a
// list wider than the screen, a zoom of no step) or of the wrong kind leaves
// that setting as the window starts without settings, and a settings file
// that cannot be read leaves them all so. Never a message.
class QSettings;
class TCheatUpdate;
class TCheatsForm;

void restoreMainWindow(TCheatsForm& form, const QSettings& settings);
void keepMainWindow(const TCheatsForm& form, QSettings& settings);
void restoreUpdateWindow(TCheatUpdate& window, const QSettings& settings);
void keepUpdateWindow(const TCheatUpdate& window, QSettings& settings);
