// Tells which files of the simulated scanner changed since the last look,
// without touching them: a kernel change watch (inotify) on the simscanner
// folder (devices.ini, control.ini) and on each device folder (state.bin).
// A command then reads a file only when it changed. Where the system gives
// no watch, every look reports the two settings files as changed, so the
// callers look at them each time.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace simscanner {

class ChangeWatch {
public:
    enum : unsigned {
        kDevicesIni = 1u,  // devices.ini changed
        kControlIni = 2u,  // control.ini changed
        kLost = 4u,        // events were lost or the simscanner folder went: assume everything changed
    };

    ChangeWatch() = default;
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Watches the simscanner folder (dropping any earlier watch). False when
    // no watch can be had.
    bool Start(const std::string& simFolder);
    void Stop();
    bool Active() const { return fd_ >= 0; }

    // Watches a device folder, named by its folder name, for its state file.
    void AddDeviceFolder(const std::string& path, const std::string& name);
    bool WatchesDeviceFolder(const std::string& name) const;

    // What changed since the last call; the names of device folders whose
    // state file was written, replaced or removed (or whose watch ended)
    // are added to stateChanged.
    unsigned Poll(std::vector<std::string>& stateChanged);

private:
    int fd_ = -1;
    int simWatch_ = -1;
    std::map<int, std::string> deviceWatches_;  // watch descriptor -> device folder name
};

}  // namespace simscanner
