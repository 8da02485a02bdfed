// The start-up and command mode of both profile tools. Started without
// arguments a tool opens its window; with arguments it runs as a command
// without a window and ends with its result code as exit code.
#pragma once

#include "companions/profiletools/ProfileTool.h"

#include <string>

namespace profiletools {

// The result of a command that was given no archive path: the window opens.
inline constexpr int kOpenWindow = 256;

// The entry point of profimport and profexport: application, translators,
// data-source type, single instance, then window or command.
int ToolMain(int argc, char** argv, ToolKind kind);

// The command modes; kOpenWindow when no archive path was given (the
// exporter then hands its -c text to the window through description).
int RunImportCommand(int argc, const char* const* argv);
int RunExportCommand(int argc, const char* const* argv, std::u16string& description);

// The native result box, without owner: the code's message with the
// information icon for success; else the error icon with "Failed to import
// profiles." (or export) and the message, or the message alone.
void ShowResultBox(ToolKind kind, int code, bool messageAlone);

// The tool's window with the event loop; 0, or 3 when the window could not
// be built. The exporter's field takes the description when it is not
// empty after trimming.
int RunToolWindow(ToolKind kind, const std::u16string& description);

}  // namespace profiletools
