#include "windows/BuildProgress.h"

#include <algorithm>
#include <climits>

#include "windows/SplashForm.h"

BuildProgress::BuildProgress(TSplash* splash, long long lastLine) : splash_(splash)
{
    if (!splash_)
        return;
    splash_->showInFront();
    splash_->setProgressMaximum(int(std::min<long long>(lastLine, INT_MAX)));
}

BuildProgress::~BuildProgress()
{
    if (splash_)
        splash_->hide();
}

void BuildProgress::drawCompletely()
{
    if (splash_)
        splash_->repaintNow();
}

zindra::ScanProgress BuildProgress::reporter()
{
    if (!splash_)
        return {};
    return [splash = splash_](std::size_t line) { splash->setProgressPosition(int(std::min<std::size_t>(line, INT_MAX))); };
}
