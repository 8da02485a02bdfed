// The DS-side capability store: one flag per known capability id saying
// whether the application has set it (1) or not (0). Every known id has its
// entry from module load on; the entries live in a fixed hash table of 64
// buckets (bucket = id mod 64), chained. ICAP_JPEGPIXELTYPE shares the flag
// of ICAP_PIXELTYPE.
#pragma once

#include "platform/base/Types.h"

struct CapStoreEntry {
    WORD Cap;
    DWORD Value;
    CapStoreEntry* Next;
};

// Stores `value` as the flag of `cap`; returns the entry, or null (and
// changes nothing) when the id is not a known capability.
CapStoreEntry* SetCapValue(WORD cap, DWORD value);
// The flag of `cap`; 0 when the id is not a known capability.
DWORD FindCapValue(WORD cap);
// Sets every flag back to 0 (closing the source).
void ClearCapStore();
// The number of known capability ids.
int CapStoreSize();

// The side selection value that opening the source derives from the
// working record (0 front, 1 back, 2 per-side, 3/5 multi-image front/back).
extern WORD CapStoreSideSelection;
// The side selection value of the working record as the opening derives it.
WORD SideSelectionOfWorking();
