// What twainapp's commands share: the streams of one command, opening the
// named source, and reading and setting capabilities.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/twain/TwainTypes.h"
#include "platform/twain/app/TwainApp.h"

namespace twainapp {

class TwainSession;

// One command's context: the streams and the error lines.
struct Context {
  std::ostream& out;
  std::ostream& err;
  std::string command;

  // Writes "twainapp: <command>: message" to err and returns `code`.
  int Fail(const std::string& message, int code = kExitFailed);
  // The same line as a warning: the command goes on.
  void Warn(const std::string& message);
};

// Opens the manager and the named source; false with the failure reported
// (its exit code in `code`).
bool OpenNamed(TwainSession& session, const std::string& name, Context& ctx, int& code);

// A capability's container by MSG_GET, MSG_GETCURRENT or MSG_GETDEFAULT, as
// text (values by name) with its item type; the container is freed. The
// source's return code.
TW_UINT16 GetCap(TwainSession& session, TW_UINT16 msg, TW_UINT16 capId, std::string& text, TW_UINT16& itemType);

// Sets capability `id` from text as a one-value container, the item type
// being that of the source's current value. On success `shown` is the value
// the source then holds (in `held`, when given, without any remark).
// Returns kExitOk, or an exit code with `error` set.
int SetFromText(TwainSession& session, TW_UINT16 id, const std::string& value, std::string& shown,
                std::string& error, std::string* held = nullptr);

// Sets a one-value capability whose item fits 32 bits; false with the
// source's failure in `error`.
bool SetOneValue(TwainSession& session, TW_UINT16 id, TW_UINT16 type, TW_UINT32 value, std::string& error);

// A capability named on the command line: its id, or a usage failure that
// says the name is unknown and which known name is nearest.
bool ParseCapArgument(const std::string& text, TW_UINT16& id, std::string& error);

// The scan command: `args` as given to twainapp, "scan" first.
int Scan(Context& ctx, const std::vector<std::string>& args);

}  // namespace twainapp
