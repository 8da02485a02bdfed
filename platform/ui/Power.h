// The calling thread's execution state: a program that works while nobody
// touches the machine (a scan, a wait for the scanner) keeps the session's
// display and system from going idle.
//
// A request with ES_SYSTEM_REQUIRED or ES_DISPLAY_REQUIRED restarts the idle
// time of the user's session at once (the freedesktop screen-saver service
// on the session bus: SimulateUserActivity); ES_CONTINUOUS makes the flags
// the thread's state until the next call, as on Windows.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

using EXECUTION_STATE = DWORD;

inline constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
inline constexpr EXECUTION_STATE ES_AWAYMODE_REQUIRED = 0x00000040;
inline constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;

// Returns the thread's previous state (ES_CONTINUOUS before its first
// call). 0 with ERROR_NOT_SUPPORTED when the session's idle time could not
// be restarted (no session bus), the state then unchanged.
PLAT_API EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags);

}  // namespace plat
