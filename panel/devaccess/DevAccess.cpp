// The scanner access library's collection and device exports, over the one
// ASPI layer and command object of the application object (DevAccessApp).
// Scanners are found by the device type and INQUIRY of every target of
// every host adapter; EEPROM images are read and written with the vendor's
// named diagnostics (SEND DIAGNOSTIC / RECEIVE DIAGNOSTIC RESULTS). Exports
// whose commands this build does not carry yet fail with an error code and
// send nothing.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DevAccessApp.h"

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

namespace {

constexpr uint32_t kDiagNameLength = 16;
constexpr uint32_t kEepromWriteMax = 1024;

struct Scanner {
    ScannerRecord record{};
};

struct Search {
    uint32_t id = 0;
    std::string pattern;
    size_t next = 0;
};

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
    std::vector<Scanner> scanners;
    bool listBuilt = false;
    std::vector<Search> searches;
    uint32_t nextSearch = 1;
    std::unique_ptr<DeviceKeeperScsiEx> keeper;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

devaccess::CAspiCtrl& Aspi() { return App().command.Aspi(); }

// The system layer, loaded again by the collection after rztwc_Close.
bool LoadSystemAspiLayer() { return Aspi().Loaded() || Aspi().LoadSystemAspiLayer(); }

// INQUIRY of a scanner for the collection, outside any scope.
bool InquiryOf(const ScannerRecord& to, BYTE* out, BYTE length) {
    devaccess::SelectScanner(to.hostAdapterId, to.targetId);
    App().command.devaccess::CKvrScannerCtrl::Inquiry(out, length);
    return CheckLastCommand();
}

// Finds the scanners of every host adapter of the layer.
void BuildScannerList() {
    LibraryState& s = State();
    s.scanners.clear();
    s.listBuilt = true;
    if (!LoadSystemAspiLayer()) return;
    const DWORD info = Aspi().GetSupportInfo();
    if (((info >> 8) & 0xFF) != SS_COMP) return;
    const int adapters = static_cast<int>(info & 0xFF);
    for (int ha = 0; ha < adapters; ++ha) {
        for (BYTE target = 0; target < 8; ++target) {
            SRB_GDEVBlock dev{};
            dev.SRB_Cmd = SC_GET_DEV_TYPE;
            dev.SRB_HaId = static_cast<BYTE>(ha);
            dev.SRB_Target = target;
            Aspi().GetDeviceType(&dev);
            if (dev.SRB_Status != SS_COMP || dev.SRB_DeviceType != DTYPE_SCANNER) continue;
            Scanner sc;
            sc.record.hostAdapterId = static_cast<uint8_t>(ha);
            sc.record.targetId = target;
            BYTE inquiry[96] = {};
            if (!InquiryOf(sc.record, inquiry, sizeof inquiry)) continue;
            int n = 16;
            while (n > 0 && (inquiry[16 + n - 1] == ' ' || inquiry[16 + n - 1] == 0)) --n;
            std::memcpy(sc.record.productName, inquiry + 16, n);
            s.scanners.push_back(sc);
        }
    }
}

// The scanner of a handle (1-based index of the list), or null.
const ScannerRecord* ScannerOf(uint16_t handle) {
    LibraryState& s = State();
    if (handle == 0 || handle > s.scanners.size()) return nullptr;
    return &s.scanners[handle - 1].record;
}

uint16_t HandleOf(const ScannerRecord* record) {
    LibraryState& s = State();
    if (!record) return static_cast<uint16_t>(Fail(kRztwcBadArgument));
    if (!s.listBuilt || s.scanners.empty()) return static_cast<uint16_t>(Fail(kRztwcNoScanner));
    if (record->targetId >= 8) return static_cast<uint16_t>(Fail(kRztwcBadArgument));
    char name[17] = {};
    std::memcpy(name, record->productName, 16);
    for (size_t i = 0; i < s.scanners.size(); ++i) {
        const ScannerRecord& r = s.scanners[i].record;
        if (SameText(r.productName, name) && r.hostAdapterId == record->hostAdapterId && r.targetId == record->targetId)
            return static_cast<uint16_t>(i + 1);
    }
    return static_cast<uint16_t>(Fail(kRztwcNotFound));
}

bool Matches(const Search& search, const ScannerRecord& r) {
    return search.pattern == "*" || SameText(r.productName, search.pattern.c_str());
}

bool NextMatch(Search& search, ScannerRecord* out) {
    const auto& list = State().scanners;
    while (search.next < list.size()) {
        const ScannerRecord& r = list[search.next++].record;
        if (Matches(search, r)) {
            *out = r;
            return true;
        }
    }
    return false;
}

// Sends a named diagnostic with its parameters, bracketed alone.
bool SendDiag(const void* block, uint32_t length) {
    App().command.SendDiagnostic(block, length, 1);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

// A diagnostic by name without parameters, then its answer: one bracket.
bool DiagnosticAnswer(const char (&name)[kDiagNameLength + 1], void* out, uint32_t length) {
    devaccess::CKvrExpScannerCtrl& c = App().command;
    c.SendDiagnostic(name, kDiagNameLength, 0);
    if (c.LastScopeRefused() || !CheckLastCommand()) return false;
    c.ReceiveDiagnostic(out, length, 0);
    return !c.LastScopeRefused() && CheckLastCommand();
}

// The common start of a device command: the kept code reset (unless the
// export keeps it), a usable layer and a known handle; the scanner is
// selected in the command object.
const ScannerRecord* DeviceFor(uint16_t handle, bool resetCode = true) {
    if (resetCode) App().keptError = kRztwcNoError;
    if (!EnsureAspiLayer()) return nullptr;
    const ScannerRecord* r = ScannerOf(handle);
    if (!r) {
        Fail(kRztwcUnknownHandle);
        return nullptr;
    }
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    return r;
}

// Answers a command of this build's least form: nothing is sent.
int32_t NotCarried() { return Fail(kRztwcCommandFailed); }

}  // namespace

RZTWC_API uint32_t rztwc_FindFirstScanner(const char* pattern, ScannerRecord* record) {
    if (!pattern || !record) return static_cast<uint32_t>(Fail(kRztwcBadArgument));
    LibraryState& s = State();
    if (s.scanners.empty()) BuildScannerList();
    if (s.scanners.empty()) return static_cast<uint32_t>(Fail(kRztwcNoScanner));
    Search search{s.nextSearch++, pattern, 0};
    if (s.nextSearch == 0) s.nextSearch = 1;
    if (!NextMatch(search, record)) return static_cast<uint32_t>(Fail(kRztwcNotFound));
    s.searches.push_back(search);
    return search.id;
}

RZTWC_API int32_t rztwc_FindNextScanner(uint32_t search, ScannerRecord* record) {
    if (!record) return Fail(kRztwcBadArgument);
    for (Search& s : State().searches)
        if (s.id == search) return NextMatch(s, record) ? 1 : Fail(kRztwcNotFound);
    return Fail(kRztwcBadArgument);
}

RZTWC_API int32_t rztwc_FindClose(uint32_t search) {
    auto& list = State().searches;
    list.erase(std::remove_if(list.begin(), list.end(), [search](const Search& s) { return s.id == search; }), list.end());
    return 1;
}

RZTWC_API uint16_t rztwc_GetScannerHandle(const ScannerRecord* record) { return HandleOf(record); }

RZTWC_API uint16_t rztwc_OpenEx(const ScannerRecord* record) {
    if (State().scanners.empty()) BuildScannerList();
    return HandleOf(record);
}

RZTWC_API uint16_t rztwc_Open(const char* productName) {
    LibraryState& s = State();
    if (s.scanners.empty()) BuildScannerList();
    if (s.scanners.empty()) return static_cast<uint16_t>(Fail(kRztwcNoScanner));
    if (!productName) return 1;
    for (size_t i = 0; i < s.scanners.size(); ++i)
        if (SameText(s.scanners[i].record.productName, productName)) return static_cast<uint16_t>(i + 1);
    return static_cast<uint16_t>(Fail(kRztwcNotFound));
}

RZTWC_API int32_t rztwc_Close(int32_t) {
    LibraryState& s = State();
    s.scanners.clear();
    s.listBuilt = false;
    s.searches.clear();
    s.keeper.reset();
    Aspi().UnloadAspiLayer();
    return 1;
}

// Comparing with the data source's saved configuration needs its per-scanner
// copies, which this build does not keep: no difference is reported.
RZTWC_API int32_t rztwc_IsScannerModified() { return 0; }

RZTWC_API int32_t rztwc_StartDeviceExclusive(uint16_t handle) {
    LibraryState& s = State();
    if (auto start = Aspi().StartExclusive()) return start() ? 1 : 0;
    const ScannerRecord* r = ScannerOf(handle);
    if (!r) return 1;
    std::string name = r->productName;
    for (size_t at = name.find("Qel-"); at != std::string::npos; at = name.find("Qel-", at + 4)) name[at] = 'q';
    s.keeper.reset();
    s.keeper = std::make_unique<DeviceKeeperScsiEx>(name, 8, 8);
    return s.keeper->State() == 4 ? 1 : 0;
}

RZTWC_API int32_t rztwc_EndDeviceExclusive(uint16_t) {
    LibraryState& s = State();
    if (auto end = Aspi().EndExclusive())
        end();
    else
        s.keeper.reset();
    return 1;
}

RZTWC_API int32_t rztwc_Inquiry(uint16_t handle, void* buffer) {
    const ScannerRecord* r = DeviceFor(handle);
    if (!r) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    App().command.Inquiry(buffer, 96);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

RZTWC_API int32_t rztwc_InquiryVPD(uint16_t handle, void* buffer, uint32_t length) {
    const ScannerRecord* r = DeviceFor(handle, false);
    if (!r) return 0;
    if (!buffer || length == 0 || length > 255) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    SRB_ExecSCSICmd srb{};
    srb.SRB_HaId = r->hostAdapterId;
    srb.SRB_Target = r->targetId;
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = static_cast<BYTE*>(buffer);
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    const BYTE cdb[6] = {0x12, 0x01, 0xF0, 0, static_cast<BYTE>(length), 0};
    std::memcpy(srb.CDBByte, cdb, sizeof cdb);
    App().command.ExecCallerSrb(&srb);
    if (App().command.LastScopeRefused()) return 0;
    return srb.SRB_Status == SS_COMP && srb.SRB_HaStat == HASTAT_OK && srb.SRB_TargStat == STATUS_GOOD
               ? 1
               : Fail(kRztwcCommandFailed);
}

RZTWC_API int32_t rztwc_GetFirmVersion(uint16_t handle, void* buffer, uint32_t length) {
    const ScannerRecord* r = DeviceFor(handle, false);
    if (!r) return 0;
    if (!buffer || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    return App().command.ReadFirmVersion(buffer, length);
}

RZTWC_API int32_t rztwc_GetStatus(uint16_t, void*) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetStatus2(uint16_t, void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetReadCount(uint16_t, void*, uint32_t) { return NotCarried(); }

RZTWC_API int32_t rztwc_GetEEPROM(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::OperationScope operation;
    const ScannerRecord* r = DeviceFor(handle);
    if (!r) return 0;
    if (!buffer || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    return DiagnosticAnswer("DEBUG,E2T,RED  W", buffer, length) ? 1 : 0;
}

RZTWC_API int32_t rztwc_WriteEEPROM(uint16_t handle, const void* data, uint32_t length, uint32_t offset) {
    const ScannerRecord* r = DeviceFor(handle);
    if (!r) return 0;
    if (!data || length == 0 || length > kEepromWriteMax || offset > 0xFFFF) return Fail(kRztwcBadArgument);
    std::vector<BYTE> block(kDiagNameLength + 4 + length);
    std::memcpy(block.data(), "DEBUG,E2T,WRT  W", kDiagNameLength);
    BYTE* p = block.data() + kDiagNameLength;
    p[0] = BYTE(offset >> 8), p[1] = BYTE(offset), p[2] = BYTE(length >> 8), p[3] = BYTE(length);
    std::memcpy(p + 4, data, length);
    return SendDiag(block.data(), static_cast<uint32_t>(block.size())) ? 1 : 0;
}

RZTWC_API int32_t rztwc_LockEEPROM(uint16_t handle) {
    const ScannerRecord* r = DeviceFor(handle);
    if (!r) return 0;
    return SendDiag("DEBUG,E2P,WRT   ", kDiagNameLength) ? 1 : 0;
}

RZTWC_API int32_t rztwc_GetDefaultEEPROM(uint16_t, void*, uint32_t, int32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetFLASHROMLength(uint16_t, uint16_t* length) {
    return length ? NotCarried() : Fail(kRztwcBadArgument);
}
RZTWC_API int32_t rztwc_GetFLASHROM(uint16_t, void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetErrorCodeLength(uint16_t, uint16_t* count) {
    return count ? NotCarried() : Fail(kRztwcBadArgument);
}
RZTWC_API int32_t rztwc_GetErrorCodeData(uint16_t, void* buffer, uint32_t count) {
    return buffer && (count & 0xFFFF) ? NotCarried() : Fail(kRztwcBadArgument);
}

RZTWC_API int32_t rztwc_GetXqpSettingsLength(uint16_t, void*) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetXqpSettingsData(uint16_t, void*, const void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_SetXqpSettingsData(uint16_t, const void*, uint32_t) {
    NotCarried();
    return -1;
}
RZTWC_API int32_t rztwc_GetXqpSettingsLengthKQV(uint16_t, void*) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetXqpSettingsDataKQV(uint16_t, void*, const void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_SetXqpSettingsDataKQV(uint16_t, const void*, uint32_t) {
    NotCarried();
    return -1;
}
RZTWC_API int32_t rztwc_GetQMFSPatternLength(uint16_t, void*) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetQMFSPatternData(uint16_t, void*, const void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_SetQMFSPatternData(uint16_t, const void*, uint32_t) {
    NotCarried();
    return -1;
}

RZTWC_API int32_t rztwc_SendDiagnostic(uint16_t handle, const void* parameters, uint32_t length) {
    const ScannerRecord* r = DeviceFor(handle);
    if (!r) return 0;
    if (!parameters || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    return SendDiag(parameters, length) ? 1 : 0;
}

RZTWC_API int32_t rztwc_SendASPI32Command(uint16_t handle, void* request) {
    auto* srb = static_cast<SRB_ExecSCSICmd*>(request);
    const ScannerRecord* r = ScannerOf(handle);
    if (!r || !srb || srb->SRB_Cmd != SC_EXEC_SCSI_CMD || !Aspi().Loaded()) return -1;
    srb->SRB_HaId = r->hostAdapterId;
    srb->SRB_Target = r->targetId;
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    App().command.ExecCallerSrb(srb);
    if (App().command.LastScopeRefused()) return 0;
    return (int32_t(srb->SRB_HaStat) << 16) | (int32_t(srb->SRB_Status) << 8) | srb->SRB_TargStat;
}

RZTWC_API int32_t rztwc_SendLutData(uint16_t handle, const void* table, uint16_t, int32_t) {
    if (!ScannerOf(handle)) {
        Fail(kRztwcUnknownHandle);
        return -1;
    }
    Fail(table ? kRztwcCommandFailed : kRztwcBadArgument);
    return -1;
}

RZTWC_API int32_t rztwc_PrepareDiagnostic(uint16_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_CleanupDiagnostic(uint16_t) { return NotCarried(); }
