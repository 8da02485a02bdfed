// The detailed settings window's imprinter and digital-endorser fields:
// counters, steps, offsets and the sample lines of the endorser templates.
// They come with the Endorser page's fields; until then each leaves its
// fields as the items' handlers show them.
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
