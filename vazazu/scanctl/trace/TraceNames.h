// The id-to-name lists the trace log prints: the standard TWAIN names of the
// platform and the vendor DAT and custom capability names shared with the
// source core. Null when an id has no name.
#pragma once

#include "platform/twain/TwainTypes.h"

const char* TraceDatName(TW_UINT16 dat);
const char* TraceMsgName(TW_UINT16 msg);
const char* TraceCapName(TW_UINT16 cap);
const char* TraceReturnCodeName(TW_UINT16 rc);
const char* TraceConditionCodeName(TW_UINT16 cc);
const char* TraceItemTypeName(TW_UINT16 type);
