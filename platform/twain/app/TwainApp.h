// twainapp: a small command-line TWAIN application that drives a source
// through our data source manager. The program's main only calls this.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace twainapp {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a TWAIN call or a file operation failed
inline constexpr int kExitUsage = 2;   // bad command line

// Runs one command (args without the program name). Results go to out; a
// failure writes one line "twainapp: ..." to err and returns a non-zero
// exit code.
int RunTwainApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace twainapp
