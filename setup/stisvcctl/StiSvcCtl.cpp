// stisvcctl: starts (set to start automatically) and stops the still-image
// service "StiSvc" through the service manager. The still-image service of
// this system runs inside each process that uses a device, so no "StiSvc"
// service is registered and both report their failure.
#include "platform/base/Time.h"
#include "platform/service/Service.h"
#include "setup/common/Exports.h"

#include <vector>

namespace {

struct Opened {
    plat::SC_HANDLE manager = nullptr;
    plat::SC_HANDLE service = nullptr;
    Opened() {
        manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SERVICE_GENERIC_WRITE | plat::SC_MANAGER_ALL_ACCESS);
        if (manager) service = plat::OpenServiceA(manager, "StiSvc", plat::SERVICE_ALL_ACCESS);
    }
    ~Opened() {
        if (service) plat::CloseServiceHandle(service);
        if (manager) plat::CloseServiceHandle(manager);
    }
};

}  // namespace

KVR_SETUP_EXPORT int StiSrv() {
    Opened s;
    if (!s.service) return -1;
    plat::DWORD needed = 0;
    plat::QueryServiceConfigA(s.service, nullptr, 0, &needed);
    std::vector<char> buffer(needed ? needed : 1);
    auto* config = reinterpret_cast<plat::QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!needed || !plat::QueryServiceConfigA(s.service, config, needed, &needed)) return -1;
    if (!plat::ChangeServiceConfigA(s.service, plat::SERVICE_NO_CHANGE, plat::SERVICE_AUTO_START, plat::SERVICE_NO_CHANGE,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, config->lpDisplayName))
        return -1;
    return plat::StartServiceA(s.service, 0, nullptr) ? 0 : -1;
}

KVR_SETUP_EXPORT int StiSrv_Stop() {
    Opened s;
    if (!s.service) return -1;
    plat::SERVICE_STATUS status{};
    if (!plat::QueryServiceStatus(s.service, &status)) return -1;
    if (status.dwCurrentState == plat::SERVICE_STOPPED) return 0;
    if (!plat::ControlService(s.service, plat::SERVICE_CONTROL_STOP, &status)) return -1;
    for (int i = 0; i < 1000; ++i) {
        if (plat::QueryServiceStatus(s.service, &status) && status.dwCurrentState == plat::SERVICE_STOPPED) break;
        plat::Sleep(55);
    }
    return 0;
}
