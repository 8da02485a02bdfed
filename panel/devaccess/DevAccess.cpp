// The scanner access library's exclusive access and device exports, over the
// one ASPI layer and command object of the application object
// (DevAccessApp) and the scanners it collected (Scanners). EEPROM images are read and written with the vendor's
// named diagnostics (SEND DIAGNOSTIC / RECEIVE DIAGNOSTIC RESULTS). Exports
// whose commands this build does not carry yet fail with an error code and
// send nothing.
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

constexpr uint32_t kDiagNameLength = 16;
constexpr uint32_t kEepromWriteMax = 1024;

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
const devaccess::CScanner* DeviceFor(uint16_t handle, bool resetCode = true) {
    if (resetCode) App().keptError = kRztwcNoError;
    if (!EnsureAspiLayer()) return nullptr;
    const devaccess::CScanner* r = ScannerOf(handle);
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

// Comparing with the data source's saved configuration needs its per-scanner
// copies, which this build does not keep: no difference is reported.
RZTWC_API int32_t rztwc_IsScannerModified() { return 0; }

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

RZTWC_API int32_t rztwc_Inquiry(uint16_t handle, void* buffer) {
    const devaccess::CScanner* r = DeviceFor(handle);
    if (!r) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    App().command.Inquiry(buffer, 96);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

RZTWC_API int32_t rztwc_InquiryVPD(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::CScanner* r = DeviceFor(handle, false);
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
    const devaccess::CScanner* r = DeviceFor(handle, false);
    if (!r) return 0;
    if (!buffer || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    return App().command.ReadFirmVersion(buffer, length);
}

RZTWC_API int32_t rztwc_GetStatus2(uint16_t, void*, uint32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetReadCount(uint16_t, void*, uint32_t) { return NotCarried(); }

RZTWC_API int32_t rztwc_GetEEPROM(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::OperationScope operation;
    const devaccess::CScanner* r = DeviceFor(handle);
    if (!r) return 0;
    if (!buffer || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    return DiagnosticAnswer("DEBUG,E2T,RED  W", buffer, length) ? 1 : 0;
}

RZTWC_API int32_t rztwc_WriteEEPROM(uint16_t handle, const void* data, uint32_t length, uint32_t offset) {
    const devaccess::CScanner* r = DeviceFor(handle);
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
    const devaccess::CScanner* r = DeviceFor(handle);
    if (!r) return 0;
    return SendDiag("DEBUG,E2P,WRT   ", kDiagNameLength) ? 1 : 0;
}

RZTWC_API int32_t rztwc_GetDefaultEEPROM(uint16_t, void*, uint32_t, int32_t) { return NotCarried(); }
RZTWC_API int32_t rztwc_GetFLASHROMLength(uint16_t, uint16_t* length) {
    return length ? NotCarried() : Fail(kRztwcBadArgument);
}
RZTWC_API int32_t rztwc_GetFLASHROM(uint16_t, void*, uint32_t) { return NotCarried(); }

// The setting blocks and multifeed patterns are in XqpBlocks.cpp.

RZTWC_API int32_t rztwc_SendDiagnostic(uint16_t handle, const void* parameters, uint32_t length) {
    const devaccess::CScanner* r = DeviceFor(handle);
    if (!r) return 0;
    if (!parameters || length == 0 || length > 0xFFFF) return Fail(kRztwcBadArgument);
    return SendDiag(parameters, length) ? 1 : 0;
}

RZTWC_API int32_t rztwc_SendASPI32Command(uint16_t handle, void* request) {
    auto* srb = static_cast<SRB_ExecSCSICmd*>(request);
    const devaccess::CScanner* r = ScannerOf(handle);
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
