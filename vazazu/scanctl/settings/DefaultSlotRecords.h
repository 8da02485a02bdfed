// The default scan-parameter records: the settings a fresh settings file
// gives the current model (every key absent), which the Default buttons of
// the image dialogs copy single fields from.
#pragma once

struct ImageSlotParam;
struct ImageSlotParamEx;

extern ImageSlotParam DefaultSlotParam;
extern ImageSlotParamEx DefaultSlotParamEx;

// Recomputes both records for the current model and the current working
// settings (on which some defaults depend); the working records and every
// other setting stay as they were.
void RefreshDefaultSlotRecords();
