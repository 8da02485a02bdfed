// The scanner access library's exclusive access and device exports, over the
// one ASPI layer and command object of the application object
// (DevAccessApp) and the scanners it collected (Scanners). The device reads
// and writes are in DeviceReads, EepromWrite, DiagnosticsPassThrough and
// SettingBlocks.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DevAccessApp.h"
#include "panel/devaccess/Scanners.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace plat::aspi;
using plat::HANDLE;
using plat::DWORD;
using plat::BYTE;
using plat::TRUE;
using plat::FALSE;
using devaccess::App;
using devaccess::CheckLastCommand;
using devaccess::EnsureAspiLayer;
using devaccess::Fail;
using devaccess::ScannerOf;

namespace {

// One named mutex of the exclusive-access family, created owned.
class DeviceKeeper {
public:
    explicit DeviceKeeper(const std::string& name) {
        mutex_ = plat::CreateMutex(nullptr, TRUE, name.c_str());
        error_ = plat::GetLastError();
        owner_ = mutex_ && error_ == 0;
    }
    ~DeviceKeeper() {
        if (!mutex_) return;
        if (owner_) plat::ReleaseMutex(mutex_);
        plat::CloseHandle(mutex_);
    }
    DeviceKeeper(const DeviceKeeper&) = delete;
    DeviceKeeper& operator=(const DeviceKeeper&) = delete;
    bool Held() const { return mutex_ && error_ == 0; }

private:
    HANDLE mutex_ = nullptr;
    DWORD error_ = 0;
    bool owner_ = false;
};

// The mutex family that marks a scanner as taken: the device name, its
// numbered names, the two ISIS forms and the VRS name. State 4 = all held;
// the mutexes taken so far stay held until the object goes.
class DeviceKeeperScsiEx {
public:
    DeviceKeeperScsiEx(const std::string& name, int count, int isisCount) {
        const std::string base = "Global\\KvrtwCommandMutex";
        const size_t blank = name.rfind(' ');
        const std::string s = blank == std::string::npos ? name : name.substr(0, blank);
        if (!Take(first_, base + name)) return;
        for (int i = 0; i < count; ++i)
            if (!Take(first_, base + s + " #" + std::to_string(i))) return;
        state_ = 1;
        for (int j = 0; j < isisCount; ++j)
            if (!Take(second_, base + s + "#ISIS" + std::to_string(j))) return;
        state_ = 2;
        for (int k = 0; k < isisCount; ++k)
            if (!Take(second_, base + s + "ISIS#" + std::to_string(k))) return;
        state_ = 3;
        final_ = std::make_unique<DeviceKeeper>(base + "#VRS0");
        if (final_->Held()) state_ = 4;
    }
    ~DeviceKeeperScsiEx() {
        first_.clear();
        second_.clear();
        final_.reset();
    }
    int State() const { return state_; }

private:
    static bool Take(std::vector<std::unique_ptr<DeviceKeeper>>& list, const std::string& name) {
        list.push_back(std::make_unique<DeviceKeeper>(name));
        return list.back()->Held();
    }
    std::vector<std::unique_ptr<DeviceKeeper>> first_, second_;
    std::unique_ptr<DeviceKeeper> final_;
    int state_ = 0;
};

struct LibraryState {
    std::unique_ptr<DeviceKeeperScsiEx> keeper;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

devaccess::CAspiCtrl& Aspi() { return App().command.Aspi(); }

}  // namespace

namespace {

// The scanner name of the exclusive-access mutexes: "Qel-" in lower case;
// empty for a handle of no collected scanner.
std::string ExclusiveName(uint16_t handle) {
    const devaccess::CScanner* r = devaccess::ScannerOf(handle);
    if (!r) return {};
    std::string name = r->name;
    for (size_t at = name.find("Qel-"); at != std::string::npos; at = name.find("Qel-", at + 4)) name[at] = 'q';
    return name;
}

}  // namespace

namespace devaccess {

int BeginExclusive(const std::string& name) {
    if (auto start = Aspi().StartExclusive()) return start() ? 1 : 0;
    if (name.empty()) return 1;
    LibraryState& s = State();
    s.keeper.reset();
    s.keeper = std::make_unique<DeviceKeeperScsiEx>(name, 8, 8);
    return s.keeper->State() == 4 ? 1 : 0;
}

void EndExclusive(bool releaseKeeper) {
    if (auto end = Aspi().EndExclusive())
        end();
    else if (releaseKeeper)
        State().keeper.reset();
}

}  // namespace devaccess

RZTWC_API int32_t rztwc_StartDeviceExclusive(uint16_t handle) { return devaccess::BeginExclusive(ExclusiveName(handle)); }

RZTWC_API int32_t rztwc_EndDeviceExclusive(uint16_t handle) {
    ExclusiveName(handle);
    devaccess::EndExclusive(true);
    return 1;
}
