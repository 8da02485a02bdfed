// The entry point of our data source manager TWAIN_32 (build/bin/TWAIN_32.so),
// for programs that link it. Applications call it with their identity as
// origin; sources call it with theirs for DAT_NULL notifications.
#pragma once

#include "platform/twain/TwainTypes.h"

// Returns a TWAIN return code; after TWRC_FAILURE, DAT_STATUS with a null
// dest reports the manager's condition code.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                                      void* data);
