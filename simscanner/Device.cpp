#include "simscanner/Device.h"

#include "simscanner/ChangeWatch.h"
#include "simscanner/DeviceStore.h"
#include "simscanner/Hopper.h"
#include "simscanner/ModePages.h"
#include "simscanner/PanelMemories.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace simscanner {
namespace {

// How long a command waits for another process that holds the device.
constexpr uint32_t kDeviceLockTimeoutMs = 10000;

// The default device's name is its product name, as a real scanner's device
// entry carries it: the name the drivers' model tables look for.
constexpr char kDefaultDeviceName[] = "SIMSCAN DX100";

std::mutex g_mutex;  // serialises the devices within this process

// What this process knows of the devices of one state root. A command only
// looks at the files that the change watch reports as changed.
struct Cache {
    std::string rootKey;  // the environment that chose the root
    std::string simFolder;  // <root>/simscanner
    ChangeWatch watch;
    std::filesystem::file_time_type stamp{};
    std::vector<DeviceConfig> devices;
    std::map<std::string, std::unique_ptr<DeviceStore>> stores;  // by device folder name
    std::map<std::string, Session> sessions;                     // scan session per device folder
    std::set<std::string> controlPending;  // device sections whose control.ini commands are still to be looked at
    bool controlAll = true;                // every section is
};
// Unloading the library (or the end of the process) closes the watch,
// unmaps the states and closes the locks.
Cache g_cache;

std::string SimFolder() { return plat::StateFolder("simscanner"); }
std::string DevicesIni() { return plat::JoinPath(g_cache.simFolder, "devices.ini"); }
std::string ControlIni() { return plat::JoinPath(g_cache.simFolder, "control.ini"); }

// The variables that choose the state root: while they stay the same, so
// does the root, and no folder needs to be looked at.
constexpr const char* kRootVariables[] = {"KORVANE_ROOT", "XDG_STATE_HOME", "HOME"};

std::string RootKey() {
    std::string key;
    for (const char* name : kRootVariables) {
        const char* v = std::getenv(name);
        key += v ? v : "";
        key += '\n';
    }
    return key;
}

bool IsSimpleName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::string IniString(const std::string& file, const std::string& section, const char* key, const char* def) {
    char buf[600];
    plat::GetPrivateProfileString(section.c_str(), key, def, buf, sizeof buf, file.c_str());
    return buf;
}

// The models that the device can be: those of the master build's table and
// one of each other build of the support library. The product names are the
// project's own; the default device is the first. The master models whose
// rows carry imprinter positions report their first imprinter on the vendor
// page.
constexpr SimulatedModel kModels[] = {
    {0x24, "SIMSCAN DX100", "0D01", 64, ReadGeneration::kMaster, 0x80, false, true},
    {0x25, "SIMSCAN DX110", "0D01", 128, ReadGeneration::kMaster, 0x80},
    {0x26, "SIMSCAN DX200", "0C02", 32},
    {0x27, "SIMSCAN DX210", "0C02", 32, ReadGeneration::kMaster, 0x80},
    {0x02, "SIMSCAN DV100", "0B03", 64},   // dulvacap
    {0x1D, "SIMSCAN RK100", "0A01", 64, ReadGeneration::kOrbix},   // raskocap
    {0x11, "SIMSCAN VM100", "0A02", 64, ReadGeneration::kOrbix},   // vemorcap
    {0x40, "SIMSCAN PN100", "0901", 32},   // pirnocap
    {0x13, "SIMSCAN GT100", "0B01", 64, ReadGeneration::kMaster, 0, true},   // galetcap
    {0x18, "SIMSCAN HK100", "0B02", 64},   // heskocap
    {0x0C, "SIMSCAN JV100", "0801", 32, ReadGeneration::kTovren},   // jorvacap
};

// "VendorPage" of devices.ini: pairs "byte=value" separated by blanks, each
// byte 1-143 and value 0-255; anything else is ignored.
void ParseVendorPageBits(const std::string& text, uint8_t (&bits)[144]) {
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        char* end = nullptr;
        const unsigned long at = std::strtoul(pair.c_str(), &end, 0);
        if (end != pair.c_str() + eq) continue;
        const std::string valueText = pair.substr(eq + 1);
        const unsigned long value = std::strtoul(valueText.c_str(), &end, 0);
        if (valueText.empty() || *end != '\0' || at == 0 || at >= sizeof bits || value > 0xFF) continue;
        bits[at] = static_cast<uint8_t>(value);
    }
}

// "SelfTestSense" of devices.ini: three numbers separated by commas (sense
// key 0-15, additional sense code and qualifier 0-255); anything else
// leaves the self test passing.
void ParseSelfTestSense(const std::string& text, uint8_t (&sense)[3]) {
    unsigned long v[3] = {};
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        v[i] = std::strtoul(p, &end, 0);
        if (end == p || v[i] > (i == 0 ? 15ul : 255ul)) return;
        if (i < 2 && *end != ',') return;
        if (i == 2 && *end != '\0') return;
        p = end + 1;
    }
    for (int i = 0; i < 3; ++i) sense[i] = static_cast<uint8_t>(v[i]);
}

// "FlashSerial" (a number 0 to 0xFFFFFF) and "FlashSerialPrefix" (up to four
// characters, "-" for none) of devices.ini: the original serial number the
// flash ROM keeps. Anything else leaves the default.
void ParseFlashSerial(const std::string& serialText, const std::string& prefixText, DeviceConfig& c) {
    if (!serialText.empty()) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(serialText.c_str(), &end, 0);
        if (*end == '\0' && v <= 0xFFFFFF) c.flashSerial = static_cast<uint32_t>(v);
    }
    if (prefixText.empty() || prefixText.size() > 4) return;
    for (size_t i = 0; i < 4; ++i)
        c.flashSerialPrefix[i] = prefixText != "-" && i < prefixText.size() ? static_cast<uint8_t>(prefixText[i]) : 0;
}

// The sheets of the generated hopper: "Pages" a count from 0 to kMaxCount.
// Anything else is refused with a line in the event log, and the default
// stands: a count the device state cannot hold would make every command
// start the device afresh and lose the conditions control.ini raised.
uint32_t PagesOf(const std::string& file, const std::string& section) {
    constexpr uint32_t kDefaultPages = 10;
    const std::string text = IniString(file, section, "Pages", "");
    if (text.empty()) return kDefaultPages;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == '\0' && errno == 0 && n >= 0 && n <= kMaxCount) return static_cast<uint32_t>(n);
    LogSimulatorWarning(kEventSettingRefused, "devices.ini: Pages=" + text + " of [" + section +
                                                  "] is not a sheet count from 0 to " + std::to_string(kMaxCount) +
                                                  "; the hopper holds " + std::to_string(kDefaultPages) + " sheets.");
    return kDefaultPages;
}

void WriteDefaultDevices(const std::string& file) {
    plat::CreateDirectories(g_cache.simFolder);
    const char* s = "Device0";
    plat::WritePrivateProfileString("Devices", "Count", "1", file.c_str());
    plat::WritePrivateProfileString(s, "DeviceName", kDefaultDeviceName, file.c_str());
    plat::WritePrivateProfileString(s, "Vendor", "Korvane", file.c_str());
    plat::WritePrivateProfileString(s, "Model", "36", file.c_str());  // 0x24
    plat::WritePrivateProfileString(s, "Product", "SIMSCAN DX100", file.c_str());
    plat::WritePrivateProfileString(s, "Revision", "0100", file.c_str());
    plat::WritePrivateProfileString(s, "Firmware", "0D01", file.c_str());
    plat::WritePrivateProfileString(s, "InternalName", "SimScanner-0000", file.c_str());
    plat::WritePrivateProfileString(s, "PortName", "SIMSCAN0", file.c_str());
    plat::WritePrivateProfileString(s, "Folder", "device0", file.c_str());
    plat::WritePrivateProfileString(s, "Pages", "10", file.c_str());
    plat::WritePrivateProfileString(s, "MemoryMB", "64", file.c_str());
    plat::WritePrivateProfileString(s, "ConnectionKind", "1", file.c_str());
}

void LoadDevices() {
    std::string file = DevicesIni();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) WriteDefaultDevices(file);
    auto stamp = std::filesystem::last_write_time(file, ec);
    if (!ec && stamp == g_cache.stamp && !g_cache.devices.empty()) return;
    g_cache.stamp = stamp;
    g_cache.devices.clear();
    int count = static_cast<int>(plat::GetPrivateProfileInt("Devices", "Count", 0, file.c_str()));
    for (int i = 0; i < count && i < 16; ++i) {
        DeviceConfig c;
        c.section = "Device" + std::to_string(i);
        c.folder = IniString(file, c.section, "Folder", ("device" + std::to_string(i)).c_str());
        if (!IsSimpleName(c.folder)) continue;  // a folder name must stay below simscanner/
        c.modelId = plat::GetPrivateProfileInt(c.section.c_str(), "Model", kModels[0].modelId, file.c_str());
        const SimulatedModel* model = FindSimulatedModel(c.modelId);
        if (!model) continue;  // a model the master build does not have
        c.deviceName = IniString(file, c.section, "DeviceName", model->product).substr(0, 127);
        c.vendor = IniString(file, c.section, "Vendor", "Korvane").substr(0, 8);
        c.product = IniString(file, c.section, "Product", model->product).substr(0, 16);
        c.revision = IniString(file, c.section, "Revision", "0100").substr(0, 4);
        c.firmware = IniString(file, c.section, "Firmware", model->firmware).substr(0, 4);
        c.firmwareMore = IniString(file, c.section, "FirmwareMore", "").substr(0, 20);
        c.internalName = IniString(file, c.section, "InternalName", ("SimScanner-000" + std::to_string(i)).c_str()).substr(0, 63);
        c.portName = IniString(file, c.section, "PortName", ("SIMSCAN" + std::to_string(i)).c_str()).substr(0, 63);
        c.defaultPages = PagesOf(file, c.section);
        c.memoryMB = plat::GetPrivateProfileInt(c.section.c_str(), "MemoryMB", model->memoryMB, file.c_str()) & 0xFFF;
        c.connectionKind = plat::GetPrivateProfileInt(c.section.c_str(), "ConnectionKind", 1, file.c_str()) & 0xFF;
        const uint32_t pageLength = plat::GetPrivateProfileInt(c.section.c_str(), "VendorPageLength", 144, file.c_str());
        c.vendorPageLength = pageLength < 96 ? 96 : pageLength > 144 ? 144 : pageLength;
        c.hasPageE0 = plat::GetPrivateProfileInt(c.section.c_str(), "PageE0", 0, file.c_str()) != 0;
        c.vendorPageBits[92] = model->imprinterByte;  // "VendorPage" may say otherwise
        ParseVendorPageBits(IniString(file, c.section, "VendorPage", ""), c.vendorPageBits);
        ParseSelfTestSense(IniString(file, c.section, "SelfTestSense", ""), c.selfTestSense);
        ParseFlashSerial(IniString(file, c.section, "FlashSerial", ""), IniString(file, c.section, "FlashSerialPrefix", ""),
                         c);
        c.eepromImage = EepromImageLayoutOf(IniString(file, c.section, "EepromImage", "").c_str());
        c.wifiSwitch = plat::GetPrivateProfileInt(c.section.c_str(), "WifiSwitch", 0, file.c_str()) != 0;
        g_cache.devices.push_back(c);
    }
}

// Brings the cache up to date: a new state root starts afresh; otherwise
// only what the change watch reports is looked at again.
void RefreshDevices() {
    std::string key = RootKey();
    unsigned changes = 0;
    std::vector<std::string> statesChanged;
    if (key != g_cache.rootKey || g_cache.simFolder.empty()) {
        g_cache.watch.Stop();
        g_cache.stores.clear();
        g_cache.sessions.clear();
        g_cache.devices.clear();
        g_cache.stamp = {};
        g_cache.rootKey = key;
        g_cache.simFolder = SimFolder();
        changes = ChangeWatch::kLost;
    } else {
        changes = g_cache.watch.Poll(statesChanged);
    }
    if (changes & ChangeWatch::kLost) {
        // Watch first, then read: a change after the read is still reported.
        plat::CreateDirectories(g_cache.simFolder);
        if (g_cache.watch.Start(g_cache.simFolder)) {
            for (auto& [name, store] : g_cache.stores) {
                store->Remap();
                g_cache.watch.AddDeviceFolder(store->folder(), name);
            }
        }
        changes |= ChangeWatch::kDevicesIni | ChangeWatch::kControlIni;
    }
    for (const std::string& name : statesChanged)
        if (auto it = g_cache.stores.find(name); it != g_cache.stores.end()) it->second->Remap();
    if (changes & ChangeWatch::kDevicesIni) LoadDevices();
    // Every device looks at its control.ini section again, a newly listed one too.
    if (changes & (ChangeWatch::kControlIni | ChangeWatch::kDevicesIni)) g_cache.controlAll = true;
}

// Applies the commands that control.ini holds for this device (key
// "Commands" of the device's section, separated by ';') once, then removes
// them, so that a command line can raise conditions in a running driver.
void ApplyControlFile(Device& dev) {
    std::string file = ControlIni();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string commands = IniString(file, dev.config.section, "Commands", "");
    if (commands.empty()) return;
    plat::WritePrivateProfileString(dev.config.section.c_str(), "Commands", nullptr, file.c_str());
    std::stringstream ss(commands);
    std::string one;
    while (std::getline(ss, one, ';')) {
        size_t b = one.find_first_not_of(" \t"), e = one.find_last_not_of(" \t");
        if (b != std::string::npos) ApplyControl(dev, one.substr(b, e - b + 1));
    }
}

// Whether this device's section of control.ini is still to be looked at.
bool TakeControlPending(const std::string& section) {
    if (g_cache.controlAll) {
        g_cache.controlAll = false;
        for (const DeviceConfig& c : g_cache.devices) g_cache.controlPending.insert(c.section);
    }
    return g_cache.controlPending.erase(section) > 0;
}

// Releases the device lock when the call ends, also by an exception.
struct StoreLock {
    DeviceStore& store;
    ~StoreLock() { store.Release(); }
};

}  // namespace

const SimulatedModel* FindSimulatedModel(uint32_t modelId) {
    for (const SimulatedModel& m : kModels)
        if (m.modelId == modelId) return &m;
    return nullptr;
}

int DownloadSlot(uint8_t type) {
    for (uint32_t i = 0; i < kDownloadSlots; ++i)
        if (kDownloadTypes[i] == type) return static_cast<int>(i);
    return -1;
}

void Device::SetSense(const Sense& s) {
    std::memcpy(state.sense, s.bytes, sizeof state.sense);
    dirty = true;
}

void NoteStoppedSheet(DeviceState& st, uint32_t condition) {
    const bool doubleFeed = condition == kConditionDoubleFeed;
    st.hardwareError[0] = doubleFeed ? 'U' : kHwErrorJam;
    st.hardwareError[1] = doubleFeed ? 0x01 : 0x00;
}

void RaiseAtSheetDue(DeviceState& st) {
    if (st.raiseIn == 0 || --st.raiseIn != 0) return;
    switch (st.raiseWhat) {
    case kRaiseJam: st.condition = kConditionJam; break;
    case kRaiseDoubleFeed: st.condition = kConditionDoubleFeed; break;
    case kRaiseCover: st.condition = kConditionCover; break;
    case kRaiseEmpty: st.hopperSheets = 0; break;
    case kRaiseDisconnect: st.connected = 0; break;
    case kRaiseSkewLoad: st.condition = kConditionSkewLoad; break;
    default: break;
    }
    st.raiseWhat = kRaiseNone;
}

void ResetState(DeviceState& st, const DeviceConfig& config, bool keepMemories) {
    DeviceState fresh{};
    if (keepMemories) {
        std::memcpy(fresh.eeprom, st.eeprom, kEepromSize);
        std::memcpy(fresh.h3t, st.h3t, kH3tSize);
        std::memcpy(fresh.firstReadDate, st.firstReadDate, sizeof fresh.firstReadDate);
        std::memcpy(fresh.inkLife, st.inkLife, sizeof fresh.inkLife);
        std::memcpy(fresh.deviceBlock, st.deviceBlock, sizeof fresh.deviceBlock);
        std::memcpy(fresh.xqpSettings, st.xqpSettings, sizeof fresh.xqpSettings);
        std::memcpy(fresh.qmfsPattern, st.qmfsPattern, sizeof fresh.qmfsPattern);
    } else {
        InitPanelMemories(fresh);
    }
    st = fresh;
    st.magic = kStateMagic;
    st.version = kStateVersion;
    st.connected = 1;
    InitModePages(st);
    LoadHopper(st, kSourceGenerated, config.defaultPages, "");
}

int DeviceCount() {
    std::lock_guard<std::mutex> g(g_mutex);
    RefreshDevices();
    return static_cast<int>(g_cache.devices.size());
}

bool GetDeviceConfig(int index, DeviceConfig& out) {
    std::lock_guard<std::mutex> g(g_mutex);
    RefreshDevices();
    if (index < 0 || index >= static_cast<int>(g_cache.devices.size())) return false;
    out = g_cache.devices[index];
    return true;
}

bool IsImageDataRead(const uint8_t* cdb, uint32_t cdbLength) {
    return cdbLength >= 10 && cdb[0] == 0x28 && cdb[2] == 0;
}

int WithDevice(int index, int (*fn)(Device& dev, void* ctx), void* ctx, bool lookAtChanges) {
    std::lock_guard<std::mutex> g(g_mutex);
    // The reads of a page's image data leave the state root, like the settings
    // files, to the page's other commands.
    if (lookAtChanges || g_cache.simFolder.empty()) RefreshDevices();
    if (index < 0 || index >= static_cast<int>(g_cache.devices.size())) return 1;
    const DeviceConfig& config = g_cache.devices[index];
    std::unique_ptr<DeviceStore>& store = g_cache.stores[config.folder];
    if (!store) {
        std::string folder = plat::JoinPath(g_cache.simFolder, config.folder);
        store = std::make_unique<DeviceStore>(folder, "Global\\KorvaneSimScanner." + config.folder);
    }
    if (g_cache.watch.Active() && !g_cache.watch.WatchesDeviceFolder(config.folder)) {
        plat::CreateDirectories(store->folder());
        g_cache.watch.AddDeviceFolder(store->folder(), config.folder);
        store->Remap();
    }
    StoredDevice* record = store->Acquire(config, kDeviceLockTimeoutMs);
    // A state that cannot be a file is not a busy device that a retry could
    // reach: the device answers as disconnected.
    if (!record) return store->Unusable() ? 2 : -1;
    StoreLock locked{*store};
    Device dev(config, store->folder(), record->state, record->committedEeprom, record->committedH3t,
               g_cache.sessions[config.folder]);
    if (TakeControlPending(config.section)) ApplyControlFile(dev);
    return fn(dev, ctx);
}

int ApplyControl(Device& dev, const std::string& command) {
    std::istringstream in(command);
    std::string word;
    in >> word;
    DeviceState& st = dev.state;
    auto rest = [&in]() {
        std::string r;
        std::getline(in, r);
        size_t b = r.find_first_not_of(" \t");
        return b == std::string::npos ? std::string() : r.substr(b);
    };
    const bool noArguments = word == "empty" || word == "jam" || word == "doublefeed" || word == "skewload" || word == "cover" ||
                             word == "disconnect" || word == "reconnect" || word == "reset";
    if (noArguments && !rest().empty()) return 2;
    if (word == "empty") {
        st.hopperSheets = 0;
        st.hopperSet = 1;
    } else if (word == "jam") {
        st.condition = kConditionJam;
    } else if (word == "doublefeed") {
        st.condition = kConditionDoubleFeed;
    } else if (word == "skewload") {
        st.condition = kConditionSkewLoad;
    } else if (word == "doublefeedat") {
        long long n = -1;
        if (!(in >> n) || n < 1 || n > kMaxCount || !rest().empty()) return 2;
        st.doubleFeedIn = static_cast<uint32_t>(n);
    } else if (word == "unloadjam") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.unloadJams = static_cast<uint32_t>(n);
    } else if (word == "releasefail") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.releaseFails = static_cast<uint32_t>(n);
    } else if (word == "backlength") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.backLines = static_cast<uint32_t>(n);
    } else if (word == "inquiryfail") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.inquiryFails = static_cast<uint32_t>(n);
    } else if (word == "eepromwritefail") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.eepromWriteFails = static_cast<uint32_t>(n);
    } else if (word == "diagreceivefail") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.diagReceiveFails = static_cast<uint32_t>(n);
    } else if (word == "storerefuse") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.storeRefusals = static_cast<uint32_t>(n);
    } else if (word == "diagdisconnect") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.diagDisconnectIn = static_cast<uint32_t>(n);
    } else if (word == "jamread") {
        long long n = -1;
        if (!(in >> n) || n < 1 || n > 255 || !rest().empty()) return 2;
        st.jamAtReadIn = static_cast<uint8_t>(n);
    } else if (word == "separatorat") {
        long long n = -1;
        if (!(in >> n) || n < 1 || n > 255 || !rest().empty()) return 2;
        st.separatorIn = static_cast<uint8_t>(n);
        st.separatorShown = 0;
    } else if (word == "readfail") {
        long long n = -1;
        if (!(in >> n) || n < 1 || n > 255 || !rest().empty()) return 2;
        st.readFaultIn = static_cast<uint8_t>(n);
    } else if (word == "eeprom" || word == "h3t") {
        // "eeprom A V" / "h3t A V": byte A of the working setting memory
        // becomes V, as a service engineer's write would leave it.
        const bool wide = word == "eeprom";
        long long address = -1, value = -1;
        if (!(in >> address) || !(in >> value) || !rest().empty()) return 2;
        if (address < 0 || address >= (wide ? kEepromSize : kH3tSize) || value < 0 || value > 255) return 2;
        (wide ? st.eeprom : st.h3t)[address] = static_cast<uint8_t>(value);
    } else if (word == "cover") {
        st.condition = kConditionCover;
    } else if (word == "at") {
        // "at N WORD": the Nth SCAN command from now (the feed of sheet N)
        // first raises WORD, as the plain control of that name would.
        long long n = -1;
        std::string what;
        if (!(in >> n) || n < 1 || n > kMaxCount || !(in >> what) || !rest().empty()) return 2;
        const RaiseAtSheet kinds[] = {kRaiseJam, kRaiseDoubleFeed, kRaiseCover, kRaiseEmpty, kRaiseDisconnect,
                                      kRaiseSkewLoad};
        const char* words[] = {"jam", "doublefeed", "cover", "empty", "disconnect", "skewload"};
        RaiseAtSheet kind = kRaiseNone;
        for (size_t i = 0; i < std::size(kinds); ++i)
            if (what == words[i]) kind = kinds[i];
        if (kind == kRaiseNone) return 2;
        st.raiseIn = static_cast<uint32_t>(n);
        st.raiseWhat = kind;
    } else if (word == "busy") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
        st.busyCount = static_cast<uint32_t>(n);
    } else if (word == "readdelay") {
        long long ms = -1;
        if (!(in >> ms) || ms < 0 || ms > 2550 || !rest().empty()) return 2;
        st.readDelay = static_cast<uint8_t>(ms / 10);
    } else if (word == "notready") {
        long long n = -1;
        if (!(in >> n) || n < 0 || n > 255 || !rest().empty()) return 2;
        st.backNotReady = static_cast<uint8_t>(n);
    } else if (word == "button") {
        // "button start F" presses the start button with function F (0-15),
        // "button second" the second button, "button key B" a function key,
        // "button none" releases them.
        std::string which;
        in >> which;
        if (which == "start") {
            long long f = -1;
            if (!(in >> f) || f < 0 || f > 15 || !rest().empty()) return 2;
            std::memset(st.buttons, 0, sizeof st.buttons);
            st.buttons[0] = 0x81;
            st.buttons[1] = 3;
            st.buttons[6] = static_cast<uint8_t>(f);
        } else if (which == "key") {
            // "button key B" presses a function key whose status byte 5 is B.
            long long b = -1;
            if (!(in >> b) || b < 0 || b > 255 || !rest().empty()) return 2;
            std::memset(st.buttons, 0, sizeof st.buttons);
            st.buttons[0] = 0x81;
            st.buttons[1] = 4;
            st.buttons[6] = static_cast<uint8_t>(b);
        } else if (which == "second" && rest().empty()) {
            std::memset(st.buttons, 0, sizeof st.buttons);
            st.buttons[0] = 0x81;
            st.buttons[1] = 2;
        } else if (which == "none" && rest().empty()) {
            std::memset(st.buttons, 0, sizeof st.buttons);
        } else {
            return 2;
        }
    } else if (word == "disconnect") {
        st.connected = 0;
    } else if (word == "reconnect") {
        st.connected = 1;
    } else if (word == "pages") {
        std::string kind;
        in >> kind;
        if (kind == "generated") {
            long long n = -1;
            if (!(in >> n) || n < 0 || n > kMaxCount || !rest().empty()) return 2;
            LoadHopper(st, kSourceGenerated, static_cast<uint32_t>(n), "");
            st.hopperSet = 1;
        } else if (kind == "folder") {
            std::string path = rest();
            // The folder must be absolute, or relative to the simscanner folder without leaving it.
            if (path.empty()) return 2;
            if (path[0] != '/') {
                if (!plat::IsContainedRelativePath(path)) return 2;
                path = plat::JoinPath(SimFolder(), path);
            }
            if (!LoadHopper(st, kSourceFolder, 0, path)) return 2;
            st.hopperSet = 1;
        } else {
            return 2;
        }
        dev.session->sides.clear();
        dev.session->sheetActive = false;
    } else if (word == "sheet" || word == "sheets") {
        // "sheet WORDS": the document of the next sheet not yet described;
        // "sheets WORDS": of every sheet after those ("sheets plain": the
        // plain test page again).
        const std::string words = rest();
        SheetLayout layout{};
        if (word == "sheets" && words == "plain") {
            st.everySheet = 0;
            st.everySheetLayout = SheetLayout{};
        } else if (!ParseSheetLayout(words, layout)) {
            return 2;
        } else if (word == "sheets") {
            st.everySheet = 1;
            st.everySheetLayout = layout;
        } else {
            if (st.sheetsQueued >= kMaxQueuedSheets) return 2;
            st.queuedSheets[st.sheetsQueued++] = layout;
        }
    } else if (word == "reset") {
        ResetState(st, dev.config, true);
        ForgetDrawnSides(dev);
        dev.session->sides.clear();
        dev.session->windows.clear();
        dev.session->sheetActive = false;
    } else {
        return 1;
    }
    dev.dirty = true;
    return 0;
}

void RefillHopperAtOpen(Device& dev) {
    if (dev.state.hopperSet) return;
    LoadHopper(dev.state, kSourceGenerated, dev.config.defaultPages, "");
    dev.dirty = true;
}

}  // namespace simscanner
