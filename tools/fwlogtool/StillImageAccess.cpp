// Scanner detection over the still-image service, the exclusion of data
// sources and other programs, and the INQUIRY primitive detection uses.
#include "tools/fwlogtool/DeviceAccess.h"

#include "tools/fwlogtool/AspiAccess.h"
#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/Exclusion.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fwlogtool {

namespace {

struct MutexEntry {
    plat::HANDLE handle;
    std::string name;
};

plat::IStillImage* g_sti = nullptr;
plat::HANDLE g_twainRunningMutex = nullptr;
std::vector<MutexEntry> g_dataSourceMutexes;
std::unique_ptr<std::uint8_t[]> g_buffers[2];
bool g_aspiMode = false;
bool g_bridgeMode = false;
bool g_busyScannerSeen = false;

// Per scanner: the command mutex, eight "#ISIS" and eight "ISIS#" mutexes
// (interleaved by n) and the "#VRS0" mutex.
constexpr int kMutexesPerScanner = 18;
plat::HANDLE g_commandMutexes[kMaxScanners][kMutexesPerScanner] = {};

constexpr std::uint32_t kMaxDataSourceMutexes = 256;

std::int32_t HresultOf(plat::DWORD error) {
    return static_cast<std::int32_t>(0x80070000u | (error & 0xFFFF));
}

void CopyCell(char (&cell)[32], const plat::WCHAR* text) {
    const std::string narrow = text ? plat::Utf16ToUtf8(text) : std::string();
    std::snprintf(cell, sizeof cell, "%s", narrow.c_str());
}

// The data-source mutex of one data-source file.
std::uint32_t CreateStiMutex(const std::string& fileName, int* busy) {
    std::string base = fileName;
    if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    const std::string name = "KvrtwStiMutex" + (base.size() > 4 ? base.substr(base.size() - 4) : base);
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, name.c_str());
    if (!mutex) return plat::GetLastError();
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        *busy = 1;
        return 0;
    }
    if (g_dataSourceMutexes.size() >= kMaxDataSourceMutexes) {
        plat::CloseHandle(mutex);
        return 0;
    }
    g_dataSourceMutexes.push_back({mutex, name});
    return 0;
}

// Takes the mutex of every data-source file of the maker's TWAIN folder.
std::uint32_t LockDataSourceMutexes(int* busy) {
    *busy = 0;
    const std::string folder = plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/kvrscan32");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return 0;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".ds") names.push_back(name);
    }
    for (const std::string& name : names) {
        if (name.find("Kvrtw") == std::string::npos || name.find("kvrtw32") != std::string::npos) continue;
        if (const std::uint32_t rc = CreateStiMutex(name, busy)) return rc;
    }
    return 0;
}

void CloseScannerMutexes(int index) {
    for (plat::HANDLE& h : g_commandMutexes[index]) {
        if (h) plat::CloseHandle(h);
        h = nullptr;
    }
}

// One command mutex: 0 held, 0 with busy set, or the system error.
std::uint32_t TakeCommandMutex(const std::string& name, plat::HANDLE& slot, int* busy) {
    if (plat::HANDLE other = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name.c_str())) {
        plat::CloseHandle(other);
        *busy = 1;
        return 0;
    }
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::TRUE, name.c_str());
    if (!mutex) return plat::GetLastError();
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        *busy = 1;
        return 0;
    }
    slot = mutex;
    if (plat::WaitForSingleObject(mutex, 0) != plat::WAIT_OBJECT_0) {
        const plat::DWORD error = plat::GetLastError();
        return error ? error : plat::ERROR_INVALID_HANDLE;
    }
    return 0;
}

// Opens, locks and releases one device as detection does; the INQUIRY
// records go into row.
enum class Examined { Accepted, Skipped, EndWalk };

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

Examined ExamineStillImageDevice(const plat::STI_DEVICE_INFORMATIONW& info, const char* description,
                                 FoundScanner& row, bool& busySeen) {
    plat::IStiDevice* device = nullptr;
    const plat::HRESULT hr = g_sti->CreateDevice(info.szDeviceInternalName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr);
    if (hr == plat::E_ACCESSDENIED) return Examined::EndWalk;
    if (hr < 0 || !device) return Examined::Skipped;
    if (device->LockDevice(1000) < 0) {
        device->Release();
        busySeen = true;
        return Examined::Skipped;
    }
    SetCurrentDevice(device);
    auto skip = [&] {
        SetCurrentDevice(nullptr);
        device->UnLockDevice();
        device->Release();
        return Examined::Skipped;
    };
    std::memset(row.inquiry, 0, sizeof row.inquiry);
    std::memset(row.pageF0, 0, sizeof row.pageF0);
    std::memset(row.pageE0, 0, sizeof row.pageE0);
    if (!Inquiry(0, row.inquiry, 96)) return skip();
    if (!Contains(description, "Kemlo")) {
        if (!Inquiry(1, row.pageF0, 104)) return skip();
        if ((row.pageF0[89] & 0x01) && !Inquiry(1, row.pageF0, 144)) return skip();
        const bool xantu = Contains(description, "Xantu");
        if ((row.inquiry[45] & 0x40) || xantu) {
            std::uint8_t e0[48] = {};
            if (InquiryE0(1, e0, sizeof e0)) {
                std::memcpy(row.pageE0, e0, sizeof e0);
                if (xantu) row.inquiry[45] |= 0x40;
            }
        }
        if (!(row.inquiry[45] & 0x40) && Contains(description, "Quarn")) return skip();
    }
    SetCurrentDevice(nullptr);
    device->UnLockDevice();
    device->Release();
    return Examined::Accepted;
}

bool DeveloperGoesOn() { return Settings().developer && Settings().interactive; }

// The INQUIRY product identification (its 16 bytes, up to a NUL),
// space-trimmed; the name's first 17 bytes are written.
void ProductNameOf(const std::uint8_t* inquiry, char (&name)[32]) {
    const char* id = reinterpret_cast<const char*>(inquiry + 16);
    size_t n = strnlen(id, 16);
    while (n > 0 && id[n - 1] == ' ') --n;
    std::memset(name, 0, 17);
    std::memcpy(name, id, n);
}

// The ASPI path, when the still-image service cannot list its devices.
int DetectByAspi() {
    FoundScanner& row = ScannerTable().rows[0];
    auto none = [] {
        if (DeveloperGoesOn()) return 1;
        ShowErrorMessage(5009);
        return 0;
    };
    if (!FindScannerByAspi(false, 0, row.inquiry, 96)) return none();
    ProductNameOf(row.inquiry, row.productName);
    std::memcpy(row.localName, row.productName, sizeof row.localName);
    if (!MatchModelName(row.productName)) return none();
    ScannerTable().count = 1;
    if (std::strstr(row.productName, "Qel-")) {
        g_aspiMode = true;
        return 1;
    }
    ShowErrorMessage(5009);
    return 0;
}

// One pass over the listed devices; -1 asks for another pass.
int DetectionPass() {
    FoundScannerTable& table = ScannerTable();
    std::memset(table.rows, 0, sizeof table.rows);
    table.count = 0;
    if (!g_sti) {
        ShowErrorMessage(5009);
        return 0;
    }
    plat::DWORD listed = 0;
    void* list = nullptr;
    if (g_sti->GetDeviceList(plat::StiDeviceTypeDefault, 0, &listed, &list) < 0) {
        plat::StiFreeBuffer(list);
        return DetectByAspi();
    }
    const auto* devices = static_cast<const plat::STI_DEVICE_INFORMATIONW*>(list);
    bool& busySeen = g_busyScannerSeen;
    for (plat::DWORD i = 0; i < listed && table.count < kMaxScanners; ++i) {
        const plat::STI_DEVICE_INFORMATIONW& info = devices[i];
        char vendor[32], description[32], localName[32];
        CopyCell(vendor, info.pszVendorDescription);
        CopyCell(description, info.pszDeviceDescription);
        CopyCell(localName, info.pszLocalName);
        const bool bridge = Contains(vendor, "TOLV");
        if (!bridge && !Contains(vendor, "Korvane")) continue;
        if (!MatchModelName(description)) continue;
        std::snprintf(Current().productName, sizeof Current().productName, "%s", description);
        FoundScanner& row = table.rows[table.count];
        if (bridge) {
            g_bridgeMode = true;
            if (!FindScannerByBridge(false, 0, row.inquiry, 96)) {
                g_bridgeMode = false;
                continue;
            }
            ProductNameOf(row.inquiry, row.productName);
            std::memcpy(row.localName, localName, sizeof row.localName);
            ++table.count;
            break;
        }
        const Examined result = ExamineStillImageDevice(info, description, row, busySeen);
        if (result == Examined::EndWalk) break;
        if (result == Examined::Skipped) continue;
        std::memcpy(row.productName, description, sizeof row.productName);
        std::memcpy(row.localName, localName, sizeof row.localName);
        std::memcpy(row.deviceName, info.szDeviceInternalName, sizeof row.deviceName);
        ++table.count;
    }
    plat::StiFreeBuffer(list);
    if (table.count == 0 && !DeveloperGoesOn()) {
        ShowErrorMessage(5009);
        return 0;
    }
    if (busySeen && table.count < static_cast<int>(listed) && (listed > 1 || Settings().developer)) {
        switch (AskRetryMessage(5014)) {
            case plat::IDABORT: return 0;
            case plat::IDRETRY: g_busyScannerSeen = false; return -1;
            default: return 1;
        }
    }
    return 1;
}

}  // namespace

bool AspiMode() { return g_aspiMode; }
bool BusyScannerSeen() { return g_busyScannerSeen; }
plat::IStillImage* StillImage() { return g_sti; }
bool BridgeMode() { return g_bridgeMode; }

int AllocBuffer() {
    for (auto& buffer : g_buffers) {
        if (!buffer) buffer.reset(new (std::nothrow) std::uint8_t[kTransferBufferSize]);
        if (!buffer) return 0;
    }
    return 1;
}

void FreeBuffer() {
    for (auto& buffer : g_buffers) buffer.reset();
}

std::uint8_t* TransferBuffer(int which) { return g_buffers[which & 1].get(); }

std::int32_t OpenStillImage() {
    if (g_sti) return 0;
    // The still-image service is the platform's own library, linked here.
    const plat::HRESULT hr = StiCreateInstanceW(nullptr, plat::STI_VERSION, &g_sti, nullptr);
    if (hr < 0) g_sti = nullptr;
    return hr < 0 ? hr : 0;
}

void CloseStillImage() {
    if (g_sti) g_sti->Release();
    g_sti = nullptr;
    for (auto it = g_dataSourceMutexes.rbegin(); it != g_dataSourceMutexes.rend(); ++it) plat::CloseHandle(it->handle);
    g_dataSourceMutexes.clear();
    if (g_twainRunningMutex) plat::CloseHandle(g_twainRunningMutex);
    g_twainRunningMutex = nullptr;
}

std::int32_t CheckTwainNotRunning() {
    if (!g_twainRunningMutex) {
        g_twainRunningMutex = plat::CreateMutex(nullptr, plat::FALSE, kTwainRunningMutexName);
        const plat::DWORD error = plat::GetLastError();
        if (error == plat::ERROR_ALREADY_EXISTS) {
            ShowErrorMessage(5011);
            return plat::E_FAIL;
        }
        if (!g_twainRunningMutex) {
            ShowErrorMessage(5010);
            return HresultOf(error);
        }
    }
    if (Settings().oldSystem) return 0;
    int busy = 0;
    if (const std::uint32_t rc = LockDataSourceMutexes(&busy)) {
        ShowErrorMessage(5010);
        return HresultOf(rc);
    }
    if (busy) {
        ShowErrorMessage(5011);
        return plat::E_FAIL;
    }
    if (const std::int32_t hr = OpenStillImage(); hr < 0) {
        ShowErrorMessage(5010);
        return hr;
    }
    return 0;
}

int DetectScanners() {
    for (;;) {
        if (Settings().oldSystem) {
            ShowErrorMessage(5009);
            return 0;
        }
        const int result = DetectionPass();
        if (result >= 0) return result;
    }
}

std::uint32_t LockCommandMutex(int* busy, int index) {
    *busy = 0;
    if (index < 0 || index >= kMaxScanners) return plat::ERROR_INVALID_PARAMETER;
    const std::string base = std::string(kCommandMutexPrefix) + ScannerTable().rows[index].localName;
    plat::HANDLE* mutexSlots = g_commandMutexes[index];
    std::vector<std::pair<std::string, plat::HANDLE*>> names;
    if (!g_aspiMode && !g_bridgeMode) {
        names.emplace_back(base, &mutexSlots[0]);
        for (int n = 0; n < 8; ++n) {
            char isis[160];
            std::snprintf(isis, sizeof isis, "%s%s%s%d", kCommandMutexPrefix, ScannerTable().rows[index].localName, "#ISIS", n);
            names.emplace_back(isis, &mutexSlots[1 + 2 * n]);
            std::snprintf(isis, sizeof isis, "%s%s%s%d", kCommandMutexPrefix, ScannerTable().rows[index].localName, "ISIS#", n);
            names.emplace_back(isis, &mutexSlots[2 + 2 * n]);
        }
    }
    if (index == 0) names.emplace_back(std::string(kCommandMutexPrefix) + "#VRS0", &mutexSlots[17]);
    for (auto& [name, slot] : names) {
        const std::uint32_t rc = TakeCommandMutex(name, *slot, busy);
        if (rc != 0 || *busy) {
            CloseScannerMutexes(index);
            return rc;
        }
    }
    return 0;
}

void ReleaseCommandMutexes() {
    CloseRomUpMutex();
    for (int i = 0; i < kMaxScanners; ++i) CloseScannerMutexes(i);
}

int COM_DeviceCheck(int index) {
    AppendTrace(",,COM_DeviceCheck\r\n");
    if (g_aspiMode || g_bridgeMode) return 1;
    plat::IStiDevice* device = nullptr;
    if (!g_sti || index < 0 || index >= kMaxScanners ||
        g_sti->CreateDevice(ScannerTable().rows[index].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr) < 0 ||
        !device) {
        AppendTrace(",,,Scanner not found.(Return Code = -10)\r\n");
        return -10;
    }
    if (device->LockDevice(1000) < 0) {
        device->Release();
        AppendTrace(",,,Scanner not Lock Device.(Return Code = -10)\r\n");
        return -10;
    }
    device->UnLockDevice();
    device->Release();
    return 1;
}

}  // namespace fwlogtool
