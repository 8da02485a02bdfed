// The consumable check before a job: the scanner's wear counters against
// the replacement limits kept in the registry, the ink reminder, the
// cleaning notices and the overscan warning.
#pragma once

#include "platform/base/Types.h"

#include <string_view>

// The registry key of the maintenance limits (below HKEY_USERS) and of the
// ink reminder dates.
inline constexpr std::string_view kMaintenanceKey = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance";
inline constexpr std::string_view kInkReminderKey = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\InternalName";

// Compares the device's wear counters with their limits and warns for each
// part that is due. step: the sheets added to a limit when the user asks to
// be reminded later (0: the family's step); mode -1: quiet (no dialogs,
// limits unchanged except resets). 1 to go on, 0 when the user ended the
// job; a failing device read ends the check with the library's result.
WORD ShowDeviceStatusMessage(DWORD step, int mode);
