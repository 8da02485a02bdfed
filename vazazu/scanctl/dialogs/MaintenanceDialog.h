// The consumable-replacement warning dialog that the consumable check shows
// when a part is due.
#pragma once

#include "platform/base/Types.h"

#include <string>

// Shows the warning for one part (its message with the code suffix, the
// part's count and limit, the date text of the ink reminder or null) and
// returns the packed answer: the low word is the button (IDOK 1, IDCANCEL 2:
// end the job), the high word the limit choice (1 remind after the caller's
// step, n >= 2 the new limit n - 2, 0 keep).
//
// This is the dialog's least form: an OK/Cancel message box. OK answers
// "remind me later" (high word 1), Cancel ends the job; the limit and date
// choices of the full dialog are not offered.
DWORD ShowMaintenanceDialog(const std::string& text, DWORD count, DWORD limit, const char* dateText, DWORD flags);
