// The in-process page hand-off between scanctl and the source that loads it:
// a memory transfer asked through scanctl's exported DS_EntryTakePage instead
// of DS_Entry, which may give the caller the whole page's image block in
// place of copying its first strip. The triplet is the caller's ordinary
// DAT_IMAGEMEMXFER / MSG_GET: the same checks, state, logs and answer as a
// strip read through DS_Entry; when the page is handed over, the answer is
// that of the page's last strip with every row in the block (YOffset 0, Rows
// the page's lines, BytesWritten their bytes) and nothing is written to the
// caller's memory. Applications never reach it: DS_Entry never hands over.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>

extern "C" {

// Filled by DS_EntryTakePage. data is null when the page was not handed
// over (the call then was an ordinary strip read); else the caller owns the
// block and gives it back, once, by release(context, data), from any thread,
// at any time while scanctl is loaded.
struct ScanctlHandedPage {
    void* data;
    uint32_t bytes;
    void (*release)(void* context, void* data);
    void* context;
};

using ScanctlTakePageProc = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IMAGEMEMXFER* xfer, ScanctlHandedPage* page);

}  // extern "C"

// The exported name of the entry.
inline constexpr const char* kScanctlTakePageEntry = "DS_EntryTakePage";
