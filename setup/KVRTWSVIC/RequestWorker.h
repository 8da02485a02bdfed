// The registration service's request worker: the file copies and deletions
// in the service's folder and the device retargeting that the registration
// station asks for through the service's named events and sections.
#pragma once

#include <string>

namespace kvrtwsvic {

// The named objects of the service: created at start, in this order; false
// (with the platform's last error) when one cannot be created. The retarget
// sections are zeroed.
struct ServiceObjects {
    void* requests[5] = {};  // copy 0, delete 0, copy 1, delete 1, retarget
    void* done[3] = {};      // done 0, done 1, retarget done
    void* sections[4] = {};  // MAP_0, MAP_1, MAP_RegTwainDS1, MAP_RegTwainDS2
    bool Create();
    void Close();
};

// Runs requests until stopA is set (looked at every pass with a 55 ms wait).
// folder is the service program's folder, with or without a trailing '/'.
void RunRequestWorker(const ServiceObjects& objects, void* stopA, const std::string& folder);

// Copies sourceName to targetName in folder, keeping an existing target;
// names other than bare file names are not acted on. The target, when it is
// a data-source file, is then published to the TWAIN manager. True when the
// copy was made.
bool CopyRequested(const std::string& folder, const std::string& sourceName, const std::string& targetName);
// Deletes targetName in folder (a bare file name only) and withdraws its
// publication. True when it was deleted.
bool DeleteRequested(const std::string& folder, const std::string& targetName);

// Points the first still-image device whose friendly name is friendlyName
// (without regard to case) at twainDsName: its "DeviceData" value
// "TwainDS" (only when it has one), and with trimCapabilities its
// "Capabilities" cut to the four lowest bits. 1 when done or when no device
// matches, 0 on a registry failure.
int RetargetDevice(const char* twainDsName, const char* friendlyName, bool trimCapabilities);

}  // namespace kvrtwsvic
