// Exclusion against the maker's other tools and scanner applications.
#pragma once

namespace fwlogtool {

inline constexpr const char* kRomUpMutexName = "Global\\QelsRomUpMutexForQZM";
// The scanner-access mutex of the maker's scanner-manager agent.
inline constexpr const char* kAgentMutexName = "Global\\BrevikManagerAgentScannerAccess";

inline constexpr const char* kManagerWindowClass = "Brevik Manager MainWndClass";
inline constexpr const char* kPartnerManagerWindowClass = "Brevik Manager Halvex Edition MainWndClass";
inline constexpr const char* kWifiToolWindowTitle = "ZorqBvWifiTool";
inline constexpr const char* kCaptureAppWindowClass = "Orlami PRO (Brevik mode) MainWndClass";

// Creates the cross-tool mutex (not owned) and keeps its handle for the run.
// Returns 1 when this process created it, 2 when it already existed (the
// handle is then closed again), 0 when it cannot be created.
int CreateRomUpMutex();
// Closes the cross-tool mutex handle (at exit).
void CloseRomUpMutex();
// True when the scanner-manager agent does not hold its scanner-access mutex.
bool IsAgentIdle();

// Claims the cross-tool mutex, waits for the agent, closes the maker's
// applications and asks the capture application to release its scanner.
// 1 on success, 0 after an error box.
int CloseScannerApplications();
// Asks the capture application found at start-up to take its scanner back.
void GiveScannerBackToCaptureApplication();

// The copy-data record to the capture application.
inline constexpr unsigned kCaptureRecordSize = 1156;
void BuildCaptureRecord(unsigned request, unsigned char (&record)[kCaptureRecordSize]);

}  // namespace fwlogtool
