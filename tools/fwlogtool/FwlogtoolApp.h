// The fwlogtool application: start-up runs the chosen path to its end, the
// exit routine releases the device objects and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace fwlogtool {

class CfwlogtoolApp {
public:
    // programPath: the program file; args: the arguments after its name.
    CfwlogtoolApp(std::string programPath, std::vector<std::string> args);

    // Runs the whole program; always false (the program then ends).
    bool InitInstance();
    // Releases the device resources and returns the exit code.
    int ExitInstance();

private:
    std::string programPath_;
    std::vector<std::string> args_;
    bool capturePrepared_ = false;
};

// Waits until no found scanner is held by another program: 1, or 0 after an
// error box (the transfer buffers are then freed).
int WaitForScannerRelease();

// InitInstance and ExitInstance in one call; returns the exit code.
int RunFwlogtool(const std::string& programPath, const std::vector<std::string>& args);

}  // namespace fwlogtool
