// Finding the scanner, choosing its transport, opening and closing it.
#include "panel/aspibridge/AspiBridge.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/module/Module.h"
#include "platform/sti/DeviceFile.h"
#include "platform/sti/Sti.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace aspibridge {
namespace {

// Model tables, compared with the device description over the length of
// each entry, with regard to case. The mini driver's family is reached
// through the still-image service, which hosts its driver; the family of
// the outside mini-driver library through that library.
struct TransportRow {
    // Matched as a prefix, so a trailing space counts: "SIMSCAN DX1000" begins with "SIMSCAN ",
    // while "SIMSCANNER" does not.
    const char* model;
    int transport;
    // Copied to the state by discovery; when set, OpenPassDevice replaces a device object kept
    // from an earlier open instead of reusing it.
    bool stiLockMode;
};
// The first matching row wins, and a row outranks the port name: "ORBIX-80 B" on \\.\Usbscan3 gets
// bare CDBs, although that port alone would choose the header file.
constexpr TransportRow kTransportTable[] = {
    {"ORBIX-80", kBareCdbFile, false},
    {"SIMSCAN ", kStiEscape, true},
    {"ZIMRA-", kStiEscape, true},
    {"FERRUL-3", kStiEscape, true},
    {"QUASOR", kMiniDriver, false},
};
// These models get header mode 0 (a 16-byte command block) whatever HeaderMode in the settings
// says.
constexpr const char* kHeaderTable[] = {"PIRNO-100"};

constexpr const char* kOutsideUsbLibrary = "KFXUSB.dll";
constexpr const char* kMiniDriverLibrary = "Quasor2Mini.dll";

// A description shorter than the entry fails, since strncmp meets its terminator first. An empty
// entry would match everything; DeviceDescriptions never returns one.
bool Matches(const char* description, const char* entry) {
    return std::strncmp(description, entry, std::strlen(entry)) == 0;
}

// The size test comes first, so a string shorter than the prefix is refused rather than compared
// in part. Used for port names, where \\.\USBSCAN3 has to match \\.\Usb.
bool PrefixNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return s.size() >= n && plat::EqualsNoCase(std::string_view(s).substr(0, n), prefix);
}

int Profile(const char* section, const char* key, int def) {
    return static_cast<int>(plat::GetPrivateProfileInt(section, key, def, SettingsPath().c_str()));
}

// The room includes the terminator, so 128 yields at most 127 characters; anything above 256 is
// held to the buffer. A missing key gives an empty string.
std::string ProfileText(const char* section, const char* key, DWORD room) {
    char buf[256] = {};
    plat::GetPrivateProfileString(section, key, "", buf, room < sizeof buf ? room : sizeof buf, SettingsPath().c_str());
    return buf;
}

std::vector<std::string> DeviceDescriptions() {
    std::vector<std::string> out;
    const int num = Profile("Sti", "Num", 0);
    // Keys count from 1 with three digits: DeviceDesc001, DeviceDesc002. The first empty one ends
    // the list, so with Num=3 and no DeviceDesc002 only the first entry is used.
    for (int i = 1; i <= num; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DeviceDesc%03d", i);
        std::string d = ProfileText("Sti", key, 128);
        if (d.empty()) break;
        out.push_back(d);
    }
    return out;
}

// Taking the array by reference ties the function to 128-byte fields; a field of another size does
// not compile. A null source leaves an empty string.
void CopyField(char (&dst)[128], const WCHAR* src) {
    const std::string s = src ? plat::Utf16ToUtf8(src) : std::string();
    plat::CopyTruncated(dst, sizeof dst, s);
}

// Copies everything out of the service's entry, because the list buffer is freed at the next
// discovery while the record stays in the state.
StiDeviceRecord RecordOf(const plat::STI_DEVICE_INFORMATIONW& e) {
    StiDeviceRecord r;
    // The internal name is an array inside the entry, not a pointer, so its length is searched for
    // within 128 units only.
    const std::string name = plat::Utf16ToUtf8(std::u16string(e.szDeviceInternalName,
                                                             plat::Utf16Length(e.szDeviceInternalName, 128)));
    plat::CopyTruncated(r.internalName, sizeof r.internalName, name);
    r.capabilities = e.DeviceCapabilities;
    r.hardwareConfiguration = e.dwHardwareConfiguration;
    CopyField(r.vendorDescription, e.pszVendorDescription);
    CopyField(r.deviceDescription, e.pszDeviceDescription);
    CopyField(r.portName, e.pszPortName);
    CopyField(r.propProvider, e.pszPropProvider);
    CopyField(r.localName, e.pszLocalName);
    return r;
}

// Leaves the pointer null when the export is missing, and reports it.
template <class F>
bool Bind(void* module, F& fn, const char* name) {
    fn = reinterpret_cast<F>(plat::GetProcAddress(static_cast<plat::HMODULE>(module), name));
    return fn != nullptr;
}

// Resetting the whole structure also clears the function pointers, which would otherwise point
// into the freed library; RunOutsideUsb tests one of them for null.
void UnloadOutsideUsb() {
    BridgeState& s = State();
    if (s.usb.module) plat::FreeLibrary(static_cast<plat::HMODULE>(s.usb.module));
    s.usb = OutsideUsb{};
}

// Clears the pointers with the module, so that RunTransport sees a null escape once the library is
// gone.
void UnloadMiniDriver() {
    BridgeState& s = State();
    if (s.mini.module) plat::FreeLibrary(static_cast<plat::HMODULE>(s.mini.module));
    s.mini = MiniDriver{};
}

// The outside USB transport library's first unit; null when it is missing.
HANDLE OpenOutsideUsb(BYTE adapter, BYTE target) {
    BridgeState& s = State();
    OutsideUsb& u = s.usb;
    u.module = plat::LoadLibraryA(kOutsideUsbLibrary);
    if (!u.module) return nullptr;
    // The single & binds every export without stopping at the first failure; the || after it then
    // keeps getNumUnits from being called unless all were found.
    if (!(Bind(u.module, u.getNumUnits, "KFXUSB_GetNumUnits") & Bind(u.module, u.openDevice, "KFXUSB_OpenDevice") &
          Bind(u.module, u.closeDevice, "KFXUSB_CloseDevice") & Bind(u.module, u.doScsiCommand, "KFXUSB_DoSCSICommand") &
          Bind(u.module, u.getLastSenseInfo, "KFXUSB_GetLastSenseInfo")) ||
        u.getNumUnits() == 0) {
        UnloadOutsideUsb();
        return nullptr;
    }
    HANDLE h = u.openDevice(0);
    if (!h || h == plat::INVALID_HANDLE_VALUE) {
        UnloadOutsideUsb();
        return nullptr;
    }
    // Recorded only once the unit is open. The transport is overwritten because the settings or
    // discovery may have left another value, and RunTransport chooses by it.
    s.transport = kOutsideUsb;
    s.openAdapter = adapter;
    s.openTarget = target;
    s.handle = h;
    return h;
}

}  // namespace

// One state for the whole module, built on first use. Open, run and close all work on it, so a
// change of transport or handle here affects every later request.
BridgeState& State() {
    static BridgeState s;
    return s;
}

const std::string& SettingsPath() {
    BridgeState& s = State();
    // Worked out once; empty means not yet known. The file is looked for beside this module, so a
    // copy in another folder reads its own settings.
    if (s.settingsPath.empty()) s.settingsPath = plat::JoinPath(plat::ThisModuleFolder(), "usbenv.ini");
    return s.settingsPath;
}

bool IsWow64() {
    // A native build: the process has the width of the system.
    return false;
}

// Returns the name to open: the internal name for the escape transport, the port path for the
// others, or an empty string when nothing usable is found. Also sets the transport, the lock mode
// and the current record in the state.
std::string FindStiScanner(BYTE adapter, BYTE target) {
    BridgeState& s = State();
    // Only a table row sets this, so the value of an earlier discovery has to be cleared first.
    s.stiLockMode = false;
    SettingsPath();
    // The still-image object is kept between discoveries, because the escape transport creates its
    // device from it later; ReleaseStiObjects gives it up.
    if (!s.still && StiCreateInstanceW(nullptr, plat::STI_VERSION, &s.still, nullptr) != plat::S_OK) {
        s.still = nullptr;
        return {};
    }
    s.examined.clear();
    if (s.deviceList) s.deviceList = plat::StiFreeBuffer(s.deviceList);
    DWORD count = 0;
    if (s.still->GetDeviceList(0, 0, &count, &s.deviceList) != plat::S_OK || count == 0) return {};
    const auto* list = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(s.deviceList);
    const std::vector<std::string> wanted = DeviceDescriptions();
    auto supported = [&](const StiDeviceRecord& r) {
        for (const std::string& w : wanted)
            if (Matches(r.deviceDescription, w.c_str())) return true;
        return false;
    };
    int matching = 0;
    // A pass of its own over the whole list, since the search below stops at the first supported
    // device and could not tell that there is a second.
    for (DWORD i = 0; i < count; ++i) matching += supported(RecordOf(list[i])) ? 1 : 0;
    s.multiDevice = matching > 1;
    bool found = false;
    // The examined list ends with the chosen device, or holds up to 255 entries when none is
    // supported.
    for (DWORD i = 0; i < count && i < 255 && !found; ++i) {
        StiDeviceRecord r = RecordOf(list[i]);
        s.examined.push_back({r, adapter, target});
        if (supported(r)) {
            s.current = r;
            found = true;
        }
    }
    if (!found) return {};
    const StiDeviceRecord& r = s.current;
    const std::string port = r.portName;
    bool byTable = false;
    for (const TransportRow& row : kTransportTable) {
        if (Matches(r.deviceDescription, row.model)) {
            s.transport = row.transport;
            s.stiLockMode = row.stiLockMode;
            byTable = true;
            break;
        }
    }
    // Without a table row the port decides: \\.\Usbscan3 gives the header file, \\.\Scanner0 the
    // pass-through control. Any other port returns empty, which sends OpenPassDevice to the
    // outside USB library.
    if (!byTable) {
        if (PrefixNoCase(port, "\\\\.\\Usb")) {
            s.transport = kHeaderFile;
        } else if (PrefixNoCase(port, "\\\\.\\Scanner")) {
            s.transport = IsWow64() ? kRelay : kStiControl;
        } else {
            s.transport = kStiControl;
            return {};
        }
    }
    // Done after the choice of transport and apart from it; the mode only matters when commands go
    // out with a header.
    for (const char* h : kHeaderTable)
        if (Matches(r.deviceDescription, h)) s.headerMode = 0;
    return s.transport == kStiEscape ? std::string(r.internalName) : port;
}

// Returns the open handle again for the same adapter and target; otherwise closes what is open and
// starts afresh. Null means failure. Transports without a file of their own answer kPseudoHandle,
// which must never reach CloseHandle.
HANDLE OpenPassDevice(BYTE adapter, BYTE target) {
    BridgeState& s = State();
    if (adapter > 16) return nullptr;
    if (s.handle && s.openAdapter == adapter && s.openTarget == target) return s.handle;
    if (s.handle == kPseudoHandle) {
        if (s.stiDevice) {
            s.stiDevice->Release();
            s.stiDevice = nullptr;
        } else {
            StopRelayProcess();
        }
    } else if (s.handle && !s.usb.module) {
        plat::CloseHandle(s.handle);
    }
    s.handle = nullptr;
    s.multiDevice = false;
    // 0xFF lies above the adapter limit of 16, so no request can match these values while nothing
    // is open.
    s.openAdapter = s.openTarget = 0xFF;
    // Tested after the closing above: a request for another target ends the current connection and
    // then gets null.
    if (target != kScannerTarget) return nullptr;
    // Read anew at each open, so that a model's override does not outlast its device. IfMode takes
    // effect only with PortMode set, because a successful discovery replaces it.
    s.transport = Profile("Sti", "IfMode", 0);
    const int portMode = Profile("Sti", "PortMode", 0);
    s.headerMode = Profile("Usb", "HeaderMode", 1);
    s.current = StiDeviceRecord{};
    // With PortMode the port comes from the settings and discovery is skipped, so the current
    // record stays blank.
    const std::string port = portMode ? ProfileText("WdmScan", "PortName", 256) : FindStiScanner(adapter, target);
    if (port.empty()) return OpenOutsideUsb(adapter, target);
    if (!s.orbixLock) {
        // One try at once and up to 99 more, with a pause before each of those: 100 in all.
        // Skipped when the state already holds the lock, as this module is then the keeper itself.
        bool free = ProbeDeviceKeeper(s.current.localName);
        for (int i = 1; i < 100 && !free; ++i) {
            if (s.pause) s.pause(s.keeperPauseMs);
            else plat::Sleep(s.keeperPauseMs);
            free = ProbeDeviceKeeper(s.current.localName);
        }
        if (!free) return nullptr;
    }
    HANDLE h = nullptr;
    switch (s.transport) {
    case kOutsideUsb: return nullptr;  // served only through discovery's fallback
    case kStiEscape: {
        if (!s.still) return nullptr;  // the escape needs the discovery's still-image object
        // ClosePassDevice keeps the device object unless its final argument is 1. Lock mode drops
        // such an object and creates a new one; otherwise it is reused.
        if (s.stiDevice && s.stiLockMode) {
            s.stiDevice->Release();
            s.stiDevice = nullptr;
        }
        const std::u16string name = plat::Utf8ToUtf16(port);
        if (!s.stiDevice && s.still->CreateDevice(name.c_str(), plat::STI_DEVICE_CREATE_BOTH, &s.stiDevice, nullptr) !=
                                plat::S_OK) {
            s.stiDevice = nullptr;
            return nullptr;
        }
        h = kPseudoHandle;
        break;
    }
    case kRelay:
        if (!StartRelayProcess(port.c_str())) {
            StopRelayProcess();
            return nullptr;
        }
        h = kPseudoHandle;
        break;
    case kMiniDriver: h = kPseudoHandle; break;
    // The device files and the still-image control open the port itself, with share mode 0.
    default:
        h = plat::CreateDeviceFileA(port.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                    plat::OPEN_EXISTING, 0, nullptr);
        if (h == plat::INVALID_HANDLE_VALUE) return nullptr;
        break;
    }
    s.portPath = port;
    s.openAdapter = adapter;
    s.openTarget = target;
    // Comes after the switch because its handle is only a marker. A library still loaded is used
    // again without a second create; a failed load takes back the adapter and target just
    // recorded.
    if (s.transport == kMiniDriver && !s.mini.module) {
        MiniDriver& m = s.mini;
        m.module = plat::LoadLibraryA(kMiniDriverLibrary);
        if (!m.module || !(Bind(m.module, m.create, "ScannerCreate") & Bind(m.module, m.release, "ScannerRelease") &
                           Bind(m.module, m.escape, "ScannerEscape") & Bind(m.module, m.lock, "ScannerLock") &
                           Bind(m.module, m.unlock, "ScannerUnLock"))) {
            UnloadMiniDriver();
            s.openAdapter = s.openTarget = 0xFF;
            return nullptr;
        }
        m.create(port.c_str());
    }
    // Set last, so each failure above leaves the handle null and the next open starts from the
    // beginning.
    s.handle = h;
    return h;
}

// What is loaded decides the branch, before the handle is looked at. The final argument counts in
// two places: the outside unit is closed only for 0, and the still-image device is released only
// for 1.
void ClosePassDevice(HANDLE handle, int final) {
    BridgeState& s = State();
    const bool valid = handle && handle != plat::INVALID_HANDLE_VALUE;
    if (s.usb.module) {
        // Has to precede the unload, since closeDevice is code of that library.
        if (valid && final == 0) s.usb.closeDevice(handle);
        UnloadOutsideUsb();
    } else if (s.mini.module) {
        if (valid) s.mini.release();
        UnloadMiniDriver();
        s.handle = nullptr;
        return;
    } else if (handle == kPseudoHandle && s.stiDevice) {
        if (final == 1) {
            s.stiDevice->Release();
            s.stiDevice = nullptr;
        }
    } else if (handle == kPseudoHandle && s.transport == kRelay) {
        StopRelayProcess();
    } else if (handle == kPseudoHandle) {
        // the mini-driver transport without its library: nothing is open
    } else if (valid) {
        plat::CloseHandle(handle);
    }
    // The adapter and target may stay, because OpenPassDevice compares them only when the handle
    // is not null.
    s.handle = nullptr;
    s.multiDevice = false;
}

// The order matters: unlock while the device exists, then release the device, then the object that
// created it. Each pointer is cleared, so a second call does nothing.
void ReleaseStiObjects() {
    BridgeState& s = State();
    if (s.stiDevice && s.stiLocked) {
        s.stiDevice->UnLockDevice();
        s.stiLocked = false;
    }
    if (s.deviceList) s.deviceList = plat::StiFreeBuffer(s.deviceList);
    // The interface is always released: forgetting it unreleased would leak
    // the device object of the still-image service.
    if (s.stiDevice) {
        s.stiDevice->Release();
        s.stiDevice = nullptr;
    }
    if (s.still) {
        s.still->Release();
        s.still = nullptr;
    }
}

}  // namespace aspibridge
