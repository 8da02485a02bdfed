// The device layers' link to the simulated scanner: simscanner.so, loaded
// by name from the platform folder the first time a layer needs a device.
// Header-only so that each device module keeps its own link.
#pragma once

#include "platform/module/Module.h"
#include "simscanner/FirmwareDevice.h"
#include "simscanner/SimScanner.h"

#include <type_traits>

namespace plat::sim {

struct SimScannerLink {
    decltype(&SimScannerDeviceCount) deviceCount = nullptr;
    decltype(&SimScannerGetDeviceInfo) getDeviceInfo = nullptr;
    decltype(&SimScannerExecute) execute = nullptr;
    decltype(&SimScannerEscape) escape = nullptr;
    decltype(&SimScannerRawWrite) rawWrite = nullptr;
    decltype(&SimScannerRawRead) rawRead = nullptr;
    decltype(&SimScannerOpen) open = nullptr;
    // The firmware-protocol devices the service lists (optional).
    decltype(&SimScannerFirmListedCount) firmListedCount = nullptr;
    decltype(&SimScannerFirmGetDeviceInfo) firmGetDeviceInfo = nullptr;
    bool loaded = false;
};

namespace {

// Resolves the entry points; a missing one leaves the link unloaded.
SimScannerLink LoadSimScannerLink() {
    SimScannerLink link;
    HMODULE m = LoadLibraryA("simscanner.dll");
    if (!m) return link;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(GetProcAddress(m, name));
        ok = ok && fn != nullptr;
    };
    get(link.deviceCount, "SimScannerDeviceCount");
    get(link.getDeviceInfo, "SimScannerGetDeviceInfo");
    get(link.execute, "SimScannerExecute");
    get(link.escape, "SimScannerEscape");
    get(link.rawWrite, "SimScannerRawWrite");
    get(link.rawRead, "SimScannerRawRead");
    get(link.open, "SimScannerOpen");
    link.firmListedCount =
        reinterpret_cast<decltype(link.firmListedCount)>(GetProcAddress(m, "SimScannerFirmListedCount"));
    link.firmGetDeviceInfo =
        reinterpret_cast<decltype(link.firmGetDeviceInfo)>(GetProcAddress(m, "SimScannerFirmGetDeviceInfo"));
    if (ok)
        link.loaded = true;
    else
        FreeLibrary(m);
    return link;
}

// The link of this module (internal linkage: every module keeps its own);
// `loaded` is false when the simulated scanner is missing (then no device
// exists). The module stays loaded for the process.
const SimScannerLink& SimScanner() {
    static const SimScannerLink link = LoadSimScannerLink();
    return link;
}

}  // namespace

}  // namespace plat::sim
