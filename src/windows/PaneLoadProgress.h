#pragma once
// New cheats files read into the update window's lower pane with the splash
// window in front and its progress bar moving, as a build shows its
// progress. The files are read on a worker thread; meanwhile the event loop
// goes on, so the windows repaint, but user input waits until the end, as
// during a build.
#include <vector>

#include "collection/PaneLoad.h"

class TSplash;

// The text of the sources, for the pane to take at once; throws what reading
// them threw. No splash window: the same without the progress shown.
zindra::LoadedPane loadWithProgress(std::vector<zindra::PaneSource> sources, TSplash* splash);
// The same for sources listed on the worker.
zindra::LoadedPane loadWithProgress(zindra::SourceList list, TSplash* splash);
