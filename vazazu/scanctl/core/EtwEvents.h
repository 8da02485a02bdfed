// The event-tracing provider of scanctl, {360E436E-CD1B-4AE3-A87B-07D0F3BCD095}:
// event 101 before and event 102 after each DS_Entry call and each notice.
#pragma once

#include "platform/twain/TwainTypes.h"

// Registers and unregisters the provider (the module object does both).
void RegisterDsProvider();
void UnregisterDsProvider();

// True when the provider is enabled for level 4 (or all levels) and keyword
// bit 63, and the all-keyword mask is 0 or exactly bit 63.
bool DsEventsEnabled();

// Event 101 {DG u32, DAT u16, MSG u16} and event 102 {DG, DAT, MSG, return code u16}.
void WriteDsEntryBegin(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG);
void WriteDsEntryEnd(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT16 returnCode);
