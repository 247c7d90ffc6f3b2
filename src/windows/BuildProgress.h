#pragma once
// The splash window as the progress display of a build: shown in front with
// its range set once the file is read, drawn whole before the scan, its bar
// moved to each line the scan examines, hidden at the end, also when the
// build fails.
#include "collection/Collection.h"

class TSplash;

class BuildProgress final : public BuildObserver {
public:
    // No splash window: the build shows no progress.
    explicit BuildProgress(TSplash* splash) : splash_(splash) {}

    void started(long long lastLine) override;
    void scanning() override;
    void examined(std::size_t line) override;
    void finished() override;

private:
    TSplash* splash_;
};
