// The device information collector's application: its command line, the
// output names, the single-instance guard, the outside library and the exit
// code a calling script reads.
#pragma once

#include "tools/devinfoc/Collector.h"

#include <string>
#include <vector>

namespace devinfoc {

// The command-line parser: each parameter, a flag when it began with "/" or
// "-" (given without that character here).
class CMyCommandLineInfo {
public:
    // Clears the application's silent flag and adapter option.
    explicit CMyCommandLineInfo(AppOptions& app);
    void ParseParam(const std::string& param, bool flag, bool last);

private:
    enum class State { Plain, FolderNext, NameNext, TargetNext };
    AppOptions& app_;
    State state_ = State::Plain;
};

// Hands every argument to the parser, as the class library does; "/" or "-"
// introduces a flag, but a parameter with a second "/" is an absolute path.
void ParseCommandLine(const std::vector<std::string>& args, CMyCommandLineInfo& info);

// The main dialog's starting values: the output paths from the application's
// folder and base name, the overwrite flag from "ow".
void InitDialogData(MainDialogData& data, const AppOptions& app);

// The whole program: parses the command line, fixes the output names, keeps a
// second instance out, loads RztScInfo and runs the dialog (or the silent
// collection). Returns the exit code.
int RunDevinfoc(const std::vector<std::string>& args);

}  // namespace devinfoc
