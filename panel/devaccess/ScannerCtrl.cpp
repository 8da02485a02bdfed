#include "panel/devaccess/ScannerCtrl.h"

#include "platform/aspi/Aspi.h"

#include <algorithm>
#include <cstring>

using namespace plat::aspi;

namespace devaccess {
namespace {

constexpr uint8_t kSenseLength = 14;
constexpr uint8_t kVpdPage = 0xE0;

uint8_t High(uint32_t n) { return static_cast<uint8_t>(n >> 8); }
uint8_t Low(uint32_t n) { return static_cast<uint8_t>(n); }

}  // namespace

uint32_t CKvrScannerCtrl::Run(const uint8_t* cdb, uint8_t cdbLength, uint8_t direction, void* data, uint32_t length) {
    SRB_ExecSCSICmd srb;
    std::memset(&srb, 0, sizeof srb);
    srb.SRB_HaId = ha_;
    srb.SRB_Target = target_;
    srb.SRB_Lun = lun_;
    srb.SRB_Flags = direction;
    srb.SRB_BufLen = length;
    srb.SRB_BufPointer = static_cast<BYTE*>(data);
    srb.SRB_SenseLen = kSenseLength;
    srb.SRB_CDBLen = cdbLength;
    std::memcpy(srb.CDBByte, cdb, cdbLength);
    const uint32_t result = aspi_.ExecScsi(&srb);
    status_ = srb.SRB_Status;
    haStatus_ = srb.SRB_HaStat;
    targetStatus_ = srb.SRB_TargStat;
    return result;
}

uint32_t CKvrScannerCtrl::TestUnitReady() {
    const uint8_t cdb[6] = {0x00, LunBits(), 0, 0, 0, 0};
    return Run(cdb, 6, 0, nullptr, 0);
}

uint32_t CKvrScannerCtrl::RequestSense(void* buffer, uint32_t length) {
    const uint8_t cdb[6] = {0x03, LunBits(), 0, 0, 18, 0};
    return Run(cdb, 6, SRB_DIR_IN, buffer, Low(length));
}

uint32_t CKvrScannerCtrl::Inquiry(void* buffer, uint32_t length) {
    const uint8_t cdb[6] = {0x12, LunBits(), 0, 0, Low(length), 0};
    return Run(cdb, 6, SRB_DIR_IN, buffer, Low(length));
}

uint32_t CKvrScannerCtrl::InquiryVpd(void* buffer, uint32_t length) {
    const uint8_t cdb[6] = {0x12, static_cast<uint8_t>(LunBits() | 0x01), kVpdPage, 0, Low(length), 0};
    return Run(cdb, 6, SRB_DIR_IN, buffer, Low(length));
}

uint32_t CKvrScannerCtrl::ReserveUnit() {
    const uint8_t cdb[6] = {0x16, LunBits(), 0, 0, 0, 0};
    return Run(cdb, 6, 0, nullptr, 0);
}

uint32_t CKvrScannerCtrl::ReleaseUnit() {
    const uint8_t cdb[6] = {0x17, LunBits(), 0, 0, 0, 0};
    return Run(cdb, 6, 0, nullptr, 0);
}

uint32_t CKvrScannerCtrl::SendDiagnostic(const void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[6] = {0x1D, LunBits(), 0, High(n), Low(n), 0};
    return Run(cdb, 6, n ? SRB_DIR_OUT : 0, const_cast<void*>(buffer), n);
}

uint32_t CKvrScannerCtrl::ReceiveDiagnostic(void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[6] = {0x1C, LunBits(), 0, High(n), Low(n), 0};
    return Run(cdb, 6, n ? SRB_DIR_IN : 0, buffer, n);
}

uint32_t CKvrScannerCtrl::Read(void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[10] = {0x28, LunBits(), 0x69, 0, 0, 0, 0, High(n), Low(n), 0};
    return Run(cdb, 10, n ? SRB_DIR_IN : 0, buffer, n);
}

uint32_t CKvrScannerCtrl::Send(const void* buffer, uint32_t length, uint32_t dataType) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[10] = {0x2A, LunBits(), Low(dataType), 0, 0, 0, 0, High(n), Low(n), 0};
    return Run(cdb, 10, n ? SRB_DIR_OUT : 0, const_cast<void*>(buffer), n);
}

uint32_t CKvrScannerCtrl::GetStatus(void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[10] = {0xC2, LunBits(), 0, 0, 0, 0, 0, High(n), Low(n), 0};
    return Run(cdb, 10, SRB_DIR_IN, buffer, n);
}

uint32_t CKvrScannerCtrl::GetStatus4(void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    const uint8_t cdb[10] = {0xC5, LunBits(), 0x02, 0, 0, 0, 0, High(n), Low(n), 0};
    return Run(cdb, 10, SRB_DIR_IN, buffer, n);
}

// ---- the scope ----

RztTransferSetupMode::RztTransferSetupMode(CKvrExpScannerCtrl& command, int mode) : mode_(mode), command_(command) {
    if (mode == 2) {
        active_ = 1;
    } else if (LockOrbixProc lock = command.Aspi().Lock()) {
        command.lock_ = lock(command.HostAdapterId(), command.TargetId());
        active_ = command.lock_ != nullptr;
    } else {
        active_ = 1;
    }
    if (active_ && (mode == 1 || mode == 3)) command.CKvrScannerCtrl::SendDiagnostic(kSetupStart, 16);
    if (active_ && mode == 1) command.bracketOpen_ = true;
}

RztTransferSetupMode::~RztTransferSetupMode() {
    if (active_ && (mode_ == 3 || mode_ == 2)) command_.SendBracketEnd();
    if (mode_ != 1) {
        // A released lock is forgotten, so that a later scope that took none
        // (a reply read without its command) cannot release it twice.
        if (UnlockOrbixProc unlock = command_.Aspi().Unlock()) unlock(command_.lock_);
        command_.lock_ = nullptr;
        command_.bracketOpen_ = false;
    }
}

template <class F>
uint32_t CKvrExpScannerCtrl::Scoped(int mode, F&& command) {
    RztTransferSetupMode scope(*this, mode);
    refused_ = !scope.Active();
    if (refused_) return SS_FAILED_INIT;
    return command();
}

CKvrExpScannerCtrl::~CKvrExpScannerCtrl() { CloseOpenBracket(); }

// The closing command succeeds on its own even after the bracketed command
// failed; the status read afterwards must still show that failure, or a
// write the scanner refused would be taken for done.
void CKvrExpScannerCtrl::SendBracketEnd() {
    const uint8_t status = LastRequestStatus(), haStatus = LastHostAdapterStatus(), target = LastTargetStatus();
    CKvrScannerCtrl::SendDiagnostic(kSetupEnd, 16);
    if (status != SS_COMP || haStatus != 0 || target != 0) KeepStatus(status, haStatus, target);
}

// The scope of a diagnostic half: spot mode off 0; on: 3 for a command
// bracketed alone, else the half's own mode (1 first, 2 second).
int CKvrExpScannerCtrl::DiagnosticScopeMode(int bothEnds, int pairedMode) const {
    if (!spotMode_) return 0;
    return bothEnds ? 3 : pairedMode;
}

uint32_t CKvrExpScannerCtrl::Inquiry(void* buffer, uint32_t length) {
    return Scoped(0, [&] { return CKvrScannerCtrl::Inquiry(buffer, length); });
}

uint32_t CKvrExpScannerCtrl::TestUnitReady() {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::TestUnitReady();
    return Scoped(0, [&] { return CKvrScannerCtrl::TestUnitReady(); });
}

uint32_t CKvrExpScannerCtrl::GetStatus(void* buffer, uint32_t length) {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::GetStatus(buffer, length);
    return Scoped(0, [&] { return CKvrScannerCtrl::GetStatus(buffer, length); });
}

uint32_t CKvrExpScannerCtrl::Send(const void* buffer, uint32_t length, uint32_t dataType) {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::Send(buffer, length, dataType);
    return Scoped(0, [&] { return CKvrScannerCtrl::Send(buffer, length, dataType); });
}

uint32_t CKvrExpScannerCtrl::SendDiagnostic(const void* buffer, uint32_t length, int bothEnds) {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::SendDiagnostic(buffer, length);
    return Scoped(DiagnosticScopeMode(bothEnds, 1), [&] { return CKvrScannerCtrl::SendDiagnostic(buffer, length); });
}

uint32_t CKvrExpScannerCtrl::ReceiveDiagnostic(void* buffer, uint32_t length, int bothEnds) {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::ReceiveDiagnostic(buffer, length);
    return Scoped(DiagnosticScopeMode(bothEnds, 2), [&] { return CKvrScannerCtrl::ReceiveDiagnostic(buffer, length); });
}

uint32_t CKvrExpScannerCtrl::Read(void* buffer, uint32_t length, int bothEnds) {
    refused_ = false;
    if (diagnostic_) return CKvrScannerCtrl::Read(buffer, length);
    return Scoped(DiagnosticScopeMode(bothEnds, 2), [&] { return CKvrScannerCtrl::Read(buffer, length); });
}

uint32_t CKvrExpScannerCtrl::BeginDiagnosticMode() {
    diagnostic_ = 1;
    return spotMode_ ? CKvrScannerCtrl::SendDiagnostic(kSetupStart, 16) : 0;
}

void CKvrExpScannerCtrl::EndDiagnosticMode() {
    if (spotMode_) CKvrScannerCtrl::SendDiagnostic(kSetupEnd, 16);
    diagnostic_ = 0;
}

int CKvrExpScannerCtrl::ReadFirmVersion(void* destination, uint32_t length) {
    uint8_t reply[32] = {};
    const uint32_t n = std::min<uint32_t>(length & 0xFFFF, sizeof reply);
    // The unit-ready check may answer a pending unit attention and is not
    // judged; a revision the scanner did not send is no revision (an empty
    // one would sort below every firmware threshold).
    bool answered = false;
    Scoped(0, [&] {
        CKvrScannerCtrl::TestUnitReady();
        CKvrScannerCtrl::SendDiagnostic("GET FIRMVERSION ", 16);
        const bool sent = LastRequestStatus() == SS_COMP && LastHostAdapterStatus() == 0 && LastTargetStatus() == 0;
        const uint32_t result = CKvrScannerCtrl::ReceiveDiagnostic(reply, n);
        answered = sent && LastRequestStatus() == SS_COMP && LastHostAdapterStatus() == 0 && LastTargetStatus() == 0;
        return result;
    });
    if (refused_ || !answered) return 0;
    std::memcpy(destination, reply, n);
    return 1;
}

uint32_t CKvrExpScannerCtrl::ExecCallerSrb(void* srb) {
    return Scoped(0, [&] { return Aspi().ExecScsi(srb); });
}

void CKvrExpScannerCtrl::CloseOpenBracket() {
    if (!bracketOpen_) return;
    CKvrScannerCtrl::SendDiagnostic(kSetupEnd, 16);
    if (UnlockOrbixProc unlock = Aspi().Unlock()) unlock(lock_);
    lock_ = nullptr;
    bracketOpen_ = false;
}

}  // namespace devaccess
