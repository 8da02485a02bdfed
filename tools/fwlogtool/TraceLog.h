// The run's log file and CSV trace, and the report texts that open every log
// and error report: the operating-system line, the program-version lines and
// the scanner lists.
#pragma once

#include <string>

namespace fwlogtool {

// Makes sure the log file (and the trace when it is on) can be written; a
// log folder that cannot be made moves the log to "log" on the desktop.
// 1 or 0.
int OpenTraceFiles();
// The trace path: the log file's folder and base name with ".csv".
std::string TracePath();
// Appends text to the log file; 1 or 0.
int AppendToLog(const std::string& text);
// Appends text to the trace when it is on (1 at once when it is off); 1 or 0.
int AppendTrace(const std::string& text);

// Appends text to a file, creating it when missing; 1 or 0.
int AppendTextToFile(const std::string& path, const std::string& text);

// "OS Version : ...\r\n"; marks old systems.
void AppendOsVersion(std::string& text);
// "Program(%s) Version : %s\r\n  CommandLine = ...\r\n", or empty without a
// version resource.
void AppendProgramVersion(std::string& text);
// The still-image device list and found-scanner list lines.
void AppendScannerLists(std::string& text);

// The program file whose version the report names (set at start-up).
void SetProgramPath(const std::string& path);

}  // namespace fwlogtool
