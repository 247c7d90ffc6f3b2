#include "windows/PaneLoadProgress.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include "windows/SplashForm.h"

namespace {

// The bar's steps: finer than any bar is wide.
constexpr int kBarSteps = 1000;
// How often the bar follows the worker and the end is looked for.
constexpr int kFollowMs = 15;

// Shown in front for as long as it lives, hidden also when loading fails.
class SplashShown {
public:
    explicit SplashShown(TSplash* splash) : splash_(splash)
    {
        if (!splash_)
            return;
        splash_->showInFront();
        splash_->setProgressMaximum(kBarSteps);
        splash_->CheatTrovati->setValue(0);
        splash_->repaintNow();
    }
    ~SplashShown()
    {
        if (splash_)
            splash_->hide();
    }
    SplashShown(const SplashShown&) = delete;
    SplashShown& operator=(const SplashShown&) = delete;

    void follow(const zindra::PaneLoad& load)
    {
        if (!splash_ || load.total() == 0)
            return;
        const double share = double(std::min(load.done(), load.total())) / double(load.total());
        const int position = int(share * kBarSteps);
        // The splash keeps the position, which it shows again as it hides;
        // the event loop runs, so the bar paints itself when its value
        // changes, whether or not the splash draws it now.
        splash_->setProgressPosition(position);
        splash_->CheatTrovati->setValue(position);
    }

private:
    TSplash* splash_;
};

} // namespace

zindra::LoadedPane loadWithProgress(std::vector<zindra::PaneSource> sources, TSplash* splash)
{
    return loadWithProgress(zindra::SourceList([sources = std::move(sources)] { return sources; }), splash);
}

zindra::LoadedPane loadWithProgress(zindra::SourceList list, TSplash* splash)
{
    zindra::PaneLoad load(std::move(list));
    SplashShown shown(splash);
    if (!load.finished()) {
        QEventLoop loop;
        QTimer follow;
        QObject::connect(&follow, &QTimer::timeout, &loop, [&] {
            shown.follow(load);
            if (load.finished())
                loop.quit();
        });
        follow.start(kFollowMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    shown.follow(load);
    return load.take();
}
