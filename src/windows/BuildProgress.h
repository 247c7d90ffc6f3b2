#pragma once
// The splash window for the length of one build of a list: shown in front
// with its range set, hidden at the end, also when the build fails.
#include "database/RecordScan.h"

class TSplash;

class BuildProgress {
public:
    // No splash window: the build shows no progress.
    BuildProgress(TSplash* splash, long long lastLine);
    ~BuildProgress();
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;

    // Draws the whole splash window now, before the scan holds the thread.
    void drawCompletely();
    // Moves the bar to each line the scan examines.
    zindra::ScanProgress reporter();

private:
    TSplash* splash_;
};
