// The progress window of a user-level run: four text lines and a progress
// bar, shown while the worker collects; it closes itself when the worker has
// finished.
#pragma once

#include <functional>

namespace fwlogtool {

// Shows the window on the calling (main) thread until the run settings'
// worker-finished flag is set; the window's bar and fourth line follow the
// worker's progress reports. False at once when no window can be made here
// (no display); the caller then waits for the worker itself. onShown runs
// once the window is up (tests look at it there).
bool RunProgressWindow(const std::function<void()>& onShown = {});

// The progress window's timer period (500 ms; tests shorten it).
void SetProgressTimerPeriod(unsigned milliseconds);

}  // namespace fwlogtool
