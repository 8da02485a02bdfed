// The command line of fwlogtool: up to three arguments -s, -l NAME, -p FOLDER,
// -t and -d;CODE, turned into flag bits (RunSettings.h) and the log name,
// output folder and code-display value of the run settings.
#pragma once

#include <string>
#include <vector>

namespace fwlogtool {

// Parses the arguments after the program name; returns the flag bits (bit
// 0x80 on any error; bit 2 is always set in the result).
unsigned ParseCommandLine(const std::vector<std::string>& args);

// The flag bits of one argument; a repeated option (its bit already in
// flagsSoFar) gives 0.
unsigned ParseCommandLineOption(const std::string& argument, unsigned flagsSoFar);

}  // namespace fwlogtool
