// The detailed settings window's imprinter and digital-endorser fields:
// counters, steps, offsets and the sample lines of the endorser templates.
// Not built yet: each leaves its fields as the items' handlers show them
// (after a cancelled scan the counters and samples are not read again).
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

void AddHookMode::RefreshImprinterCounterStep() {}
void AddHookMode::RefreshImprinterPosition() {}
void AddHookMode::RefreshImprinterCounter() {}
void AddHookMode::RefreshImprinterSample() {}
void AddHookMode::ApplyImprinterString() {}
void AddHookMode::RefreshEndorserOffsets() {}
void AddHookMode::ApplyEndorserString() {}
void AddHookMode::RefreshEndorserCounter() {}
void AddHookMode::RefreshEndorserSample() {}
void AddHookMode::RefreshEndorserCounterStep() {}
