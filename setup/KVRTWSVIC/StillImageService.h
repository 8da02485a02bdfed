// What the registration service does for its pipe commands: restarts the
// still-image service "StiSvc" through the service manager, runs the
// still-image host stoppers of its folder, and calls the outside uninstall
// library. The still-image service of this system runs inside each process
// that uses a device (platform/sti): no "StiSvc" service is registered, so
// the restart fails (and the command is still answered).
#pragma once

#include <string>

namespace kvrtwsvic {

// Restarts "StiSvc": 1 when it was started again, 0 when it could not be
// opened, stopped or started.
int RestartStillImageService(const std::string& serviceFolder);

// Runs the host stopper ("KillStisvc32vd.exe", or "KillStisvc64vd.exe" for
// a 32-bit service on a 64-bit system) of the service's folder and, when it
// ran to its end, restarts "StiSvc" and waits 1000 ms more. The result of
// the restart (0 when the stopper could not be run).
int KillStillImageServiceHost(const std::string& serviceFolder);

// Loads "Relicpurge.dll" and calls its CheckUninstallRegistry (nothing when
// the library or the function is missing).
void ChangeUninstallString();

// Starts a program of the service's folder without a command line and waits
// for it to end (bounded); false when it cannot be started or has not ended
// within the bound.
bool RunAndWait(const std::string& serviceFolder, const char* program);

}  // namespace kvrtwsvic
