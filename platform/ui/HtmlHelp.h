// Help files opened as the HtmlHelp call opens them: a file is shown with
// the desktop's viewer for its kind. When nobody can see it (the rules of
// IsMessageBoxHeadless) the file is only checked and recorded. Every file
// opened is recorded in an in-process list that tests read.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace plat {

using HWND = struct HWND__*;

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
// A topic by its context number (data); the viewer shows the file.
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;

// Opens the help file for command HH_DISPLAY_TOPIC or HH_HELP_CONTEXT (data unused; the owner
// is accepted and ignored). A topic may follow the file's name after "::"
// ("DVNIP0409.chm::/contents/page.htm"): the file is opened and the whole
// text recorded. Returns a non-null handle when the file was opened; null
// when it is missing, not a readable file, or the viewer could not be
// started, and for any other command.
PLAT_API HWND HtmlHelpA(HWND owner, const char* file, UINT command, uintptr_t data);

// The files opened so far, oldest first; and clearing that list.
PLAT_API std::vector<std::string> OpenedHelpFiles();
PLAT_API void ClearOpenedHelpFiles();

// One help request that opened its file: the file text, the command and the
// data (the context number of HH_HELP_CONTEXT). Kept with the files above
// and cleared with them.
struct OpenedHelp {
    std::string file;
    UINT command;
    uintptr_t data;
};
PLAT_API std::vector<OpenedHelp> OpenedHelpRequests();

}  // namespace plat
