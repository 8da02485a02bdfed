// The title by which the scanner-manager agent's main window is found: one
// setting that the operation panel (its setting-change notice) and the event
// relay (the job-end and error records it passes on) share.
#pragma once

inline constexpr char AgentWindowTitle[] = "Korvane Scanner Manager Agent";
