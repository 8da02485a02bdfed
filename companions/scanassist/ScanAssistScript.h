// The headless form of the window program for tests: it runs a script of
// pipe requests in place of the window and writes every reply to a log.
#pragma once

#include <string>

class AssistPipeClient;

// Script lines (one a line, "#" comments):
//   send C [W...]   request C with payload words W, then log its reply
//   post C [W...]   request C without reading a reply (command 5)
//   raw HEX         the bytes HEX as one message, then log the reply or "none"
//   rawpost HEX     the bytes HEX as one message, without reading a reply
//   none MS         log "none" when no reply arrives within MS, else the reply
//   wait MS         pause
//   window          register the script's window; a payload word "window"
//                   stands for its handle, and each time the source brings
//                   it to the front a line "activated" goes to LOG.activated
//   exit            close the pipe and end
// Log lines: "C result length" followed by the reply's 32-bit fields after
// the head (command 3: the image path, then the two values).
// Returns the exit code: 0 when the script ran to its end, 2 when a reply
// did not come within the bound.
int RunScript(AssistPipeClient& client, const std::string& scriptPath, const std::string& logPath);
