#pragma once
// Driving windows that run their own event loop, and windows that must be
// active for focus to move as it would for a user.
#include <QSize>
#include <functional>

class QFileDialog;
class QPrintDialog;
class QWidget;
class TCheatUpdate;

// Run action on the window once it is up in its own event loop. A window the
// action leaves open fails the test and is closed: it would otherwise hold the
// test for ever. So does a wait of 30 s in which none opens: the test fails,
// and from then on every modal window that would hold it is closed. The watch
// ends with the test function (and data row) that started it.
void whenFileDialogOpens(std::function<void(QFileDialog*)> action);
void whenUpdateWindowOpens(std::function<void(TCheatUpdate*)> action);
void whenPrintDialogOpens(std::function<void(QPrintDialog*)> action);

// Shows the window at an ordinary size and makes it the active one.
bool showActive(QWidget& window, QSize size = {900, 600});
