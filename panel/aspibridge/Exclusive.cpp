// The still-image lock of a request, the device keeper of a scanner's mutex
// family and the exclusive access the pass-through offers its callers.
#include "panel/aspibridge/AspiBridge.h"
#include "panel/aspibridge/BridgeExclusive.h"
#include "panel/devicekeeper/DeviceKeeper.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/sti/Sti.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace aspibridge {

using devicekeeper::CDeviceKeeper;

// The presence mutexes of one scanner: its full local name, eight "#ISIS"
// and eight "ISIS#" owner tags of its base name, and the shared "#VRS0".
class BridgeDeviceKeeper {
public:
    explicit BridgeDeviceKeeper(const std::string& localName) {
        const std::string prefix = devicekeeper::kCommandMutexPrefix;
        const std::string base = devicekeeper::KeeperBaseName(localName);
        device_ = std::make_unique<CDeviceKeeper>(prefix + localName);
        if (!device_->Held()) return;
        state_ = 1;
        for (const char* tag : {"#ISIS", "ISIS#"}) {
            for (int i = 0; i < 8; ++i) {
                tags_.push_back(std::make_unique<CDeviceKeeper>(prefix + base + tag + std::to_string(i)));
                if (!tags_.back()->Held()) return;
            }
            ++state_;
        }
        shared_ = std::make_unique<CDeviceKeeper>(prefix + "#VRS0");
        if (shared_->Held()) state_ = 4;
    }
    // The device holder, every tag holder in list order, the shared holder.
    ~BridgeDeviceKeeper() {
        device_.reset();
        tags_.clear();
        shared_.reset();
    }
    int State() const { return state_; }

private:
    std::unique_ptr<CDeviceKeeper> device_;
    std::vector<std::unique_ptr<CDeviceKeeper>> tags_;
    std::unique_ptr<CDeviceKeeper> shared_;
    int state_ = 0;
};

namespace {

constexpr int kLockOrbixTries = 100;
constexpr DWORD kLockOrbixPauseMs = 10;
constexpr int kStiLockTries = 5;
constexpr DWORD kStiLockWaitMs = 500;
constexpr DWORD kStiLockPauseMs = 100;

std::string PortMutexName() {
    const std::string& port = State().portPath;
    const size_t slash = port.rfind('\\');
    const std::string part = slash == std::string::npos ? port : port.substr(slash + 1);
    return std::string(plat::GetOsVersion().major < 5 ? "" : "Global\\") + "KvrtwStiMutex" + part;
}

// The product id files, in the order they are searched below the Windows
// folder.
constexpr const char* kProductIdFiles[] = {
    "twain_32/Kvrtwain/vdScanner.id",
    "twain_32/Kvrvondra/vdScanner.id",
    "twain_64/Kvrtwain/vdScanner.id",
    "twain_64/Kvrvondra/vdScanner.id",
    "tarvik/korvane/twud_dx/twcommon/vdScanner.id",
    "tarvik/korvane/twud_fx/twcommon/vdScanner.id",
    "tarvik/korvane/twud_hx/twcommon/vdScanner.id",
    "tarvik/korvane/twud_mx/twcommon/vdScanner.id",
    "tarvik/korvane/twud_sx/twcommon/vdScanner.id",
    "twain_32/kvrscan32/KvrScanner.id",
};

std::string TrimBlanks(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

BridgeDeviceKeeper* BuildBridgeKeeper(const std::string& localName) {
    return new (std::nothrow) BridgeDeviceKeeper(localName);
}
int BridgeKeeperState(const BridgeDeviceKeeper* keeper) { return keeper ? keeper->State() : 0; }
void DestroyBridgeKeeper(BridgeDeviceKeeper* keeper) { delete keeper; }

void PauseBetweenTries(DWORD ms) {
    BridgeState& s = State();
    if (s.pause) {
        s.pause(ms);
    } else {
        plat::Sleep(ms);
    }
}

int TakeStiLock(DWORD ms) {
    BridgeState& s = State();
    if (s.stiDevice) {
        if (s.stiDevice->LockDevice(ms) != plat::S_OK) return 0;
        s.stiLocked = true;
        return 1;
    }
    HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, PortMutexName().c_str());
    if (!m) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(m);
        return 0;
    }
    if (s.portMutex) plat::CloseHandle(s.portMutex);
    s.portMutex = m;
    return 1;
}

int ReleaseStiLock() {
    BridgeState& s = State();
    if (s.stiDevice) {
        if (s.stiLocked) s.stiDevice->UnLockDevice();
        s.stiLocked = false;
        return 1;
    }
    if (!s.portMutex) return 0;
    plat::CloseHandle(s.portMutex);
    s.portMutex = nullptr;
    return 1;
}

// The open's probe: the scanner's whole keeper, given up again at once.
bool ProbeDeviceKeeper(const char* localName) {
    BridgeDeviceKeeper* k = BuildBridgeKeeper(localName ? localName : "");
    const bool free = BridgeKeeperState(k) == 4;
    DestroyBridgeKeeper(k);
    return free;
}

void* LockOrbixFor(BYTE adapter, BYTE target) {
    BridgeState& s = State();
    StiDeviceRecord record{};
    for (const ExaminedDevice& d : s.examined) {
        if (d.adapter == adapter && d.target == target) {
            record = d.record;
            break;
        }
    }
    for (int i = 0; i < kLockOrbixTries; ++i) {
        BridgeDeviceKeeper* k = BuildBridgeKeeper(record.localName);
        if (BridgeKeeperState(k) == 4) {
            s.orbixLock = k;
            return k;
        }
        DestroyBridgeKeeper(k);
        PauseBetweenTries(kLockOrbixPauseMs);
    }
    return nullptr;
}

int UnlockOrbixLock(void* lock) {
    BridgeState& s = State();
    if (lock && lock == s.orbixLock) s.orbixLock = nullptr;
    DestroyBridgeKeeper(static_cast<BridgeDeviceKeeper*>(lock));
    return 0;
}

int ProductModelOf(const std::string& description) {
    const std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return -1;
    for (const char* file : kProductIdFiles) {
        std::ifstream in(plat::JoinPath(windows, file));
        if (!in) continue;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ';') continue;
            const size_t comma = line.find(',');
            if (comma == std::string::npos) continue;
            std::string name = line.substr(comma + 1);
            name = TrimBlanks(name.substr(0, name.find(',')));
            if (!name.empty() && plat::EqualsNoCase(name, description))
                return std::atoi(line.substr(0, comma).c_str());
        }
    }
    return -1;
}

unsigned InstanceOf(const std::string& localName) {
    const size_t hash = localName.find('#');
    if (hash == std::string::npos) return 0;
    return static_cast<unsigned>(std::atoi(localName.c_str() + hash + 1) - 1) & 0xFFFFu;
}

int StartExclusiveAccess() {
    BridgeState& s = State();
    if (s.stiLockMode) return 1;  // those models are locked per request
    for (int i = 0; i < kStiLockTries; ++i) {
        if (TakeStiLock(kStiLockWaitMs)) return 1;
        PauseBetweenTries(kStiLockPauseMs);
    }
    // The port is taken. When an id file names the scanner, the data
    // source's own lock of it tells whether the data source is the holder:
    // a running data source keeps the scanner (refused); otherwise the port
    // is held by this process or a holder that is not the data source, and
    // the scanner may be used, as for a scanner that no id file names.
    const int model = ProductModelOf(s.current.deviceDescription);
    if (model < 0) return 1;
    char name[64];
    std::snprintf(name, sizeof name, "Global\\KvrtwStiMutex%02d%02u", model, InstanceOf(s.current.localName));
    HANDLE m = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name);
    if (!m) return 1;
    plat::CloseHandle(m);
    return 0;
}

int EndExclusiveAccess() {
    if (!State().stiLockMode) ReleaseStiLock();
    return 0;
}

}  // namespace aspibridge
