// The scanner collection, the handle and enumeration exports, the scanner
// list with product ids, and the product-id file.
#include "panel/devaccess/Scanners.h"

#include "panel/devaccess/DevAccess.h"
#include "panel/devaccess/DevAccessApp.h"

#include "platform/aspi/Aspi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace plat::aspi;

namespace devaccess {
namespace {

constexpr uint8_t kTargetsPerAdapter = 7;  // ids 0-6; 7 is the adapter's own
constexpr uint32_t kInquiryLength = 96;
constexpr size_t kNameLength = 16;
constexpr size_t kListBytes = 98;
constexpr size_t kListEntries = 16;

// Vendor identifications of this system's scanners, compared with case.
constexpr char kVendors[][9] = {"Korvane ", "Zorq    "};

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name of a caller's record: at most 16 characters up to its NUL.
std::string RecordName(const ScannerRecord& r) { return std::string(r.productName, strnlen(r.productName, kNameLength)); }

void FillRecord(const CScanner& s, ScannerRecord* r) {
    std::memset(r->productName, 0, sizeof r->productName);
    std::memcpy(r->productName, s.name.data(), std::min(s.name.size(), kNameLength));
    r->hostAdapterId = s.hostAdapterId;
    r->targetId = s.targetId;
}

bool OurVendor(const uint8_t* inquiry) {
    for (const char* v : kVendors)
        if (std::memcmp(inquiry + 8, v, 8) == 0) return true;
    return false;
}

// INQUIRY bytes 16-31 up to a NUL, without trailing white space.
std::string ProductName(const uint8_t* inquiry) {
    const char* p = reinterpret_cast<const char*>(inquiry + 16);
    size_t n = strnlen(p, kNameLength);
    while (n > 0 && std::isspace(static_cast<unsigned char>(p[n - 1]))) --n;
    return std::string(p, n);
}

// The fields of one line of the product-id file: split at commas, empty
// fields skipped.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= line.size()) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) comma = line.size();
        if (comma > start) out.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// Calls visit(id, name, hasName) for each entry line of the product-id file until it
// returns true; false when the file cannot be opened. The id is the first
// field read as a decimal number, taken as 16 bits; the name the second
// field ("" and hasName false when the line has none).
template <class Visit>
bool ForEachProductLine(Visit&& visit) {
    std::ifstream file(GetModuleFolder() + kProductIdFile, std::ios::binary);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) continue;
        const uint16_t id = static_cast<uint16_t>(std::strtol(f[0].c_str(), nullptr, 10));
        if (visit(id, f.size() > 1 ? f[1] : std::string(), f.size() > 1)) break;
    }
    return true;
}

// The start of most exports: code 0 and the common precondition.
bool Begin() {
    App().keptError = kRztwcNoError;
    return EnsureAspiLayer() != 0;
}

// Loads one layer for the fallback and collects with it; true when it
// yielded a scanner (the layer stays loaded), else it is unloaded.
template <class Load>
bool CollectWithLayer(Load&& load) {
    CdevaccessApp& app = App();
    CAspiCtrl& aspi = app.command.Aspi();
    if (load(aspi)) {
        const uint32_t info = aspi.GetSupportInfo();
        if (((info >> 8) & 0xFF) == SS_COMP)
            app.adapterCount = static_cast<uint8_t>(info);
        else
            aspi.UnloadAspiLayer();
    }
    CollectScanners();
    if (!app.scanners.empty()) return true;
    aspi.UnloadAspiLayer();
    return false;
}

// A collection that an export needs: the loaded layer first, then the
// fallback when it found nothing.
int Collect() {
    CollectScanners();
    return CollectWithFallback();
}

}  // namespace

void CollectScanners() {
    CdevaccessApp& app = App();
    CKvrExpScannerCtrl& command = app.command;
    app.scanners.clear();
    for (unsigned ha = 0; ha < app.adapterCount; ++ha) {
        for (uint8_t target = 0; target < kTargetsPerAdapter; ++target) {
            SRB_GDEVBlock device{};
            device.SRB_HaId = static_cast<BYTE>(ha);
            device.SRB_Target = target;
            command.Aspi().GetDeviceType(&device);
            if (device.SRB_Status != SS_COMP || device.SRB_DeviceType != DTYPE_SCANNER) continue;
            SelectScanner(static_cast<uint8_t>(ha), target);
            uint8_t inquiry[kInquiryLength] = {};
            const bool held = BeginExclusive(std::string()) != 0;
            if (held) command.Inquiry(inquiry, sizeof inquiry);
            const bool refused = !held || command.LastScopeRefused();
            // The collection took no mutex of the library's own: one that a
            // caller holds stays held.
            EndExclusive(false);
            if (refused) continue;
            if (command.LastHostAdapterStatus() != 0 || command.LastTargetStatus() != 0) continue;
            if (!OurVendor(inquiry)) continue;
            CScanner s;
            s.handle = static_cast<uint16_t>(app.scanners.size() + 1);
            s.hostAdapterId = static_cast<uint8_t>(ha);
            s.targetId = target;
            s.name = ProductName(inquiry);
            app.scanners.push_back(std::move(s));
        }
    }
}

int CollectWithFallback() {
    CdevaccessApp& app = App();
    if (!app.scanners.empty()) return 1;
    app.command.Aspi().UnloadAspiLayer();
    if (CollectWithLayer([](CAspiCtrl& a) { return a.LoadSystemAspiLayer(); })) return 1;
    if (CollectWithLayer([](CAspiCtrl& a) { return a.LoadFolderLayer(kFolderLayerOther); })) return 1;
    if (CollectWithLayer([](CAspiCtrl& a) { return a.LoadFolderLayer(kFolderLayerBridge); })) return 1;
    return Fail(kRztwcNoScanner);
}

const CScanner* ScannerOf(uint16_t handle) {
    const std::vector<CScanner>& list = App().scanners;
    if (handle == 0 || handle > list.size()) return nullptr;
    return &list[handle - 1];
}

uint16_t LookupProductId(const std::string& name) {
    uint16_t found = kNoProductId;
    ForEachProductLine([&](uint16_t id, const std::string& entry, bool hasName) {
        // A line without a name names no scanner, not even one whose
        // INQUIRY product field is blank.
        if (!hasName || !SameName(entry, name)) return false;
        found = id;
        return true;
    });
    return found;
}

}  // namespace devaccess

using namespace devaccess;

RZTWC_API uint16_t rztwc_Open(const char* productName) {
    if (!Begin()) return 0;
    if (!Collect()) return 0;
    const std::vector<CScanner>& list = App().scanners;
    if (!productName) return list.front().handle;
    for (const CScanner& s : list)
        if (SameName(s.name, productName)) return s.handle;
    return static_cast<uint16_t>(Fail(kRztwcNotFound));
}

RZTWC_API uint16_t rztwc_OpenEx(const ScannerRecord* record) {
    if (!Begin()) return 0;
    if (!record || record->targetId >= 8) return static_cast<uint16_t>(Fail(kRztwcBadArgument));
    if (App().scanners.empty() && !Collect()) return 0;
    const std::string name = RecordName(*record);
    for (const CScanner& s : App().scanners)
        if (SameName(s.name, name) && s.hostAdapterId == record->hostAdapterId && s.targetId == record->targetId)
            return s.handle;
    return static_cast<uint16_t>(Fail(kRztwcNotFound));
}

RZTWC_API int32_t rztwc_Close(int32_t) {
    if (!Begin()) return 0;
    App().scanners.clear();
    App().command.Aspi().UnloadAspiLayer();
    return 1;
}

RZTWC_API uint16_t rztwc_FindFirstScanner(const char* pattern, ScannerRecord* record) {
    CdevaccessApp& app = App();
    app.enumerationPosition = 0;
    app.enumerationPattern.clear();
    if (!Begin()) return 0;
    if (!pattern || !record) return static_cast<uint16_t>(Fail(kRztwcBadArgument));
    app.enumerationPattern = pattern;
    if (!Collect()) return 0;
    const CScanner* found = nullptr;
    for (const CScanner& s : app.scanners) {
        if (app.enumerationPattern == "*" || SameName(s.name, app.enumerationPattern)) {
            found = &s;
            break;
        }
    }
    if (!found) return static_cast<uint16_t>(Fail(kRztwcNotFound));
    FillRecord(*found, record);
    app.enumerationPosition = found->handle;
    return found->handle;
}

RZTWC_API int32_t rztwc_FindNextScanner(uint16_t handle, ScannerRecord* record) {
    CdevaccessApp& app = App();
    if (!Begin()) return 0;
    if (!record) return Fail(kRztwcBadArgument);
    if (!ScannerOf(handle)) return Fail(kRztwcUnknownHandle);
    const size_t count = app.scanners.size();
    if (app.enumerationPosition >= count) return Fail(kRztwcNoMoreScanners);
    ++app.enumerationPosition;
    const CScanner* found = nullptr;
    if (app.enumerationPattern == "*") {
        found = ScannerOf(app.enumerationPosition);
    } else {
        for (size_t i = app.enumerationPosition - 1; i < count && !found; ++i)
            if (SameName(app.scanners[i].name, app.enumerationPattern)) found = &app.scanners[i];
    }
    if (!found) return Fail(kRztwcNoMoreScanners);
    app.enumerationPosition = found->handle;
    FillRecord(*found, record);
    return 1;
}

RZTWC_API int32_t rztwc_FindClose(uint16_t) {
    CdevaccessApp& app = App();
    app.keptError = kRztwcNoError;
    app.enumerationPosition = 0;
    app.enumerationPattern.clear();
    return 1;
}

RZTWC_API uint16_t rztwc_GetScannerHandle(const ScannerRecord* record) {
    if (!Begin()) return 0;
    if (!record || record->targetId >= 8) return static_cast<uint16_t>(Fail(kRztwcBadArgument));
    if (App().scanners.empty()) return static_cast<uint16_t>(Fail(kRztwcNoScanner));
    const std::string name = RecordName(*record);
    for (const CScanner& s : App().scanners)
        if (SameName(s.name, name) && s.hostAdapterId == record->hostAdapterId && s.targetId == record->targetId)
            return s.handle;
    return static_cast<uint16_t>(Fail(kRztwcNotFound));
}

RZTWC_API int32_t rztwc_GetScannerInfo(uint16_t handle, ScannerRecord*) {
    if (!Begin()) return 0;
    const CScanner* s = ScannerOf(handle);
    if (!s) return Fail(kRztwcUnknownHandle);
    SelectScanner(s->hostAdapterId, s->targetId);
    return 1;
}

RZTWC_API int32_t rztwc_GetScannerList(void* list) {
    if (!Begin()) return 0;
    if (!list) return Fail(kRztwcBadArgument);
    auto* out = static_cast<uint8_t*>(list);
    std::memset(out, 0, kListBytes);
    if (App().scanners.empty() && !Collect()) return 0;
    const std::vector<CScanner>& scanners = App().scanners;
    const size_t entries = std::min(scanners.size(), kListEntries);
    out[0] = static_cast<uint8_t>(entries);
    out[1] = static_cast<uint8_t>(entries >> 8);
    std::vector<std::pair<uint16_t, uint16_t>> ordinals;  // product id, scanners so far
    for (size_t i = 0; i < entries; ++i) {
        const CScanner& s = scanners[i];
        const uint16_t id = LookupProductId(s.name);
        if (id == kNoProductId) return 0;
        uint16_t ordinal = 1;
        bool counted = false;
        for (auto& o : ordinals) {
            if (o.first != id) continue;
            ordinal = ++o.second;
            counted = true;
        }
        if (!counted) ordinals.emplace_back(id, 1);
        uint8_t* e = out + 2 + 6 * i;
        e[0] = static_cast<uint8_t>(id);
        e[1] = static_cast<uint8_t>(id >> 8);
        e[2] = s.hostAdapterId;
        e[3] = s.targetId;
        e[4] = static_cast<uint8_t>(ordinal);
        e[5] = static_cast<uint8_t>(ordinal >> 8);
    }
    rztwc_Close(0);
    return 1;
}

RZTWC_API int32_t rztwc_GetProductID(uint16_t id, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return Fail(kRztwcBadArgument);
    bool found = false;
    std::string name;
    ForEachProductLine([&](uint16_t lineId, const std::string& entry, bool) {
        if (lineId != id) return false;
        found = true;
        name = entry;
        return true;
    });
    if (!found || name.empty() || name.size() >= size) return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}
