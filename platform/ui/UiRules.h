// Private to platform/ui: the rules by which its windows decide whether to
// show themselves (see MessageBox.h) and the ui log they write to.
#pragma once

#include <string>

namespace plat::ui_rules {

// True when a window asked for now on the calling thread is shown; creates
// the process's QApplication when it is due.
bool PrepareToShow();
// True when the program asked for no output at all about windows it cannot
// show (SetMessageBoxHeadless(true)); otherwise it tells the terminal.
bool Silenced();
// Appends one line "<time> [<pid>] <body>" to <state root>/eventlog/ui.log.
void AppendUiLog(const std::string& body);
// The text on one line: CR dropped, LF written as "\n".
std::string OneLine(const std::string& text);

}  // namespace plat::ui_rules
