// The scanner access library's exclusive access and device exports, over the
// one ASPI layer and command object of the application object
// (DevAccessApp) and the scanners it collected (Scanners). The device reads
// and writes are in DeviceReads, EepromWrite, DiagnosticsPassThrough and
// SettingBlocks.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DevAccessApp.h"
#include "panel/devaccess/Scanners.h"
#include "panel/devicekeeper/DeviceKeeper.h"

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
#include <new>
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

using devicekeeper::CDeviceKeeper;

// The mutex family that marks a scanner as taken: the device name, its
// numbered names, the two ISIS forms and the VRS name. State 4 = all held;
// the mutexes taken so far stay held until the object goes.
class CDeviceKeeperScsiEx {
public:
    CDeviceKeeperScsiEx(const std::string& name, int count, int isisCount) {
        const std::string base = devicekeeper::kCommandMutexPrefix;
        const std::string s = devicekeeper::KeeperBaseName(name);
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
        final_.reset(new (std::nothrow) CDeviceKeeper(base + "#VRS0"));
        if (!final_ || final_->Held()) state_ = 4;
    }
    // The keepers go in creation order: first list, second list, final.
    ~CDeviceKeeperScsiEx() {
        first_.clear();
        second_.clear();
        final_.reset();
    }
    int State() const { return state_; }

private:
    // A keeper whose allocation fails is skipped as if it were held.
    static bool Take(std::vector<std::unique_ptr<CDeviceKeeper>>& list, const std::string& name) {
        std::unique_ptr<CDeviceKeeper> k(new (std::nothrow) CDeviceKeeper(name));
        if (!k) return true;
        list.push_back(std::move(k));
        return list.back()->Held();
    }
    std::vector<std::unique_ptr<CDeviceKeeper>> first_, second_;
    std::unique_ptr<CDeviceKeeper> final_;
    int state_ = 0;
};

struct LibraryState {
    std::unique_ptr<CDeviceKeeperScsiEx> keeper;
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
    s.keeper.reset(new (std::nothrow) CDeviceKeeperScsiEx(name, 8, 8));
    if (!s.keeper) return 0;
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
