// The test driver of the window program: with SCANASSIST_UI set, the window
// performs the actions of that script as a user would, each once the window
// is idle (no job running, controls enabled), and writes what it did and
// the end of every job to SCANASSIST_LOG.
#pragma once

#include <string>

class AssistedScanMode;

// Action lines (one a line, "#" comments): "click P" (left click on
// thumbnail P), "step S" (the step slider), "tab T" (1 Foreground, 0
// Background), "reset", "undo", "redo", "save", "cancel", "escape",
// "return", "vertical", "horizontal". Log lines: "do LINE" for each action,
// "job J mode M count C back B forward F error E last L" after each job,
// "closed" at the end.
void DriveWindow(AssistedScanMode& window, const std::string& scriptPath, const std::string& logPath);
