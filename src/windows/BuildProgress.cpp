/*
 * Passes a build's reports on to the splash window, capping line numbers at INT_MAX because the
 * progress bar counts in int, and drops each report when there is no splash.
 */
#include "windows/BuildProgress.h"

#include <algorithm>
#include <climits>

#include "windows/SplashForm.h"

void BuildProgress::started(long long lastLine)
{
    if (!splash_)
        return;
    splash_->showInFront();
    splash_->setProgressMaximum(int(std::min<long long>(lastLine, INT_MAX)));
}

void BuildProgress::scanning()
{
    if (splash_)
        splash_->repaintNow();
}

void BuildProgress::examined(std::size_t line)
{
    if (splash_)
        splash_->setProgressPosition(int(std::min<std::size_t>(line, INT_MAX)));
}

void BuildProgress::finished()
{
    if (splash_)
        splash_->hide();
}
