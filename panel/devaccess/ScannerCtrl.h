// The SCSI command object of the scanner access library. CKvrScannerCtrl
// builds each command as an execute request for the selected scanner and
// keeps the three status bytes of the last request; CKvrExpScannerCtrl runs
// most commands inside a RztTransferSetupMode scope, which takes the ASPI
// layer's per-device lock and, in spot mode, frames diagnostic exchanges
// with "SETUP START" and "SETUP END".
#pragma once

#include "panel/devaccess/AspiCtrl.h"

#include <cstdint>

namespace devaccess {

class CKvrScannerCtrl {
public:
    CKvrScannerCtrl() = default;
    virtual ~CKvrScannerCtrl() = default;
    CKvrScannerCtrl(const CKvrScannerCtrl&) = delete;
    CKvrScannerCtrl& operator=(const CKvrScannerCtrl&) = delete;

    // Each returns what the layer's ExecScsi returned (0xE4: not sent).
    virtual uint32_t Inquiry(void* buffer, uint32_t length);
    virtual uint32_t InquiryVpd(void* buffer, uint32_t length);
    virtual uint32_t TestUnitReady();
    virtual uint32_t GetStatus(void* buffer, uint32_t length);
    virtual uint32_t GetStatus4(void* buffer, uint32_t length);
    virtual uint32_t SendDiagnostic(const void* buffer, uint32_t length);
    virtual uint32_t ReceiveDiagnostic(void* buffer, uint32_t length);
    virtual uint32_t Send(const void* buffer, uint32_t length, uint32_t dataType);
    virtual uint32_t Read(void* buffer, uint32_t length);

    uint32_t RequestSense(void* buffer, uint32_t length);
    uint32_t ReserveUnit();
    uint32_t ReleaseUnit();

    void SetHostAdapterId(uint8_t id) { ha_ = id; }
    void SetTargetId(uint8_t id) { target_ = id; }
    void SetLun(uint8_t lun) { lun_ = lun; }
    uint8_t HostAdapterId() const { return ha_; }
    uint8_t TargetId() const { return target_; }
    uint8_t LastRequestStatus() const { return status_; }
    uint8_t LastHostAdapterStatus() const { return haStatus_; }
    uint8_t LastTargetStatus() const { return targetStatus_; }

    CAspiCtrl& Aspi() { return aspi_; }

protected:
    // Builds and runs one command: CDB bytes, direction (0 none, SRB_DIR_IN
    // or SRB_DIR_OUT), data.
    uint32_t Run(const uint8_t* cdb, uint8_t cdbLength, uint8_t direction, void* data, uint32_t length);
    uint8_t LunBits() const { return static_cast<uint8_t>(lun_ << 5); }
    // Puts back the status bytes of an earlier request.
    void KeepStatus(uint8_t status, uint8_t haStatus, uint8_t targetStatus) {
        status_ = status, haStatus_ = haStatus, targetStatus_ = targetStatus;
    }

private:
    CAspiCtrl aspi_;
    uint8_t ha_ = 0;
    uint8_t target_ = 0;
    uint8_t lun_ = 0;
    uint8_t status_ = 1;  // SS_COMP
    uint8_t haStatus_ = 0;
    uint8_t targetStatus_ = 0;
};

class CKvrExpScannerCtrl : public CKvrScannerCtrl {
public:
    CKvrExpScannerCtrl() = default;
    ~CKvrExpScannerCtrl() override;

    // Scoped forms (direct while diagnostic mode is on, except Inquiry).
    uint32_t Inquiry(void* buffer, uint32_t length) override;
    uint32_t TestUnitReady() override;
    uint32_t GetStatus(void* buffer, uint32_t length) override;
    uint32_t Send(const void* buffer, uint32_t length, uint32_t dataType) override;
    virtual uint32_t SendDiagnostic(const void* buffer, uint32_t length, int bothEnds);
    virtual uint32_t ReceiveDiagnostic(void* buffer, uint32_t length, int bothEnds);
    virtual uint32_t Read(void* buffer, uint32_t length, int bothEnds);
    using CKvrScannerCtrl::Read;
    using CKvrScannerCtrl::ReceiveDiagnostic;
    using CKvrScannerCtrl::SendDiagnostic;

    void SetSpotMode(int mode) { spotMode_ = mode; }
    int SpotMode() const { return spotMode_; }
    void SetDiagnosticFlag(int flag) { diagnostic_ = flag; }
    int DiagnosticFlag() const { return diagnostic_; }

    // Diagnostic mode on (with "SETUP START" in spot mode: its result, else
    // 0) and off (with "SETUP END" in spot mode).
    uint32_t BeginDiagnosticMode();
    void EndDiagnosticMode();
    // Test unit ready, "GET FIRMVERSION " and its reply, inside one scope;
    // copies length bytes (at most 32) to the destination. 1, or 0 when the
    // scope was refused.
    int ReadFirmVersion(void* destination, uint32_t length);
    // A caller's execute request inside a scope.
    uint32_t ExecCallerSrb(void* srb);

    // Whether the last scoped command was refused by the per-device lock:
    // it was not sent, and its export ends with its failure result.
    bool LastScopeRefused() const { return refused_; }
    // Closes a bracket that an operation left open after its first half
    // ("SETUP END" and the unlock), so that no lock stays held.
    void CloseOpenBracket();

    // The value LockOrbix returned for the running scope.
    void* LockHandle() const { return lock_; }

private:
    friend class RztTransferSetupMode;
    template <class F>
    uint32_t Scoped(int mode, F&& command);
    int DiagnosticScopeMode(int bothEnds, int pairedMode) const;
    // "SETUP END" at the close of a bracket, keeping a failed command's status.
    void SendBracketEnd();

    void* lock_ = nullptr;
    int spotMode_ = 0;
    int diagnostic_ = 1;
    bool refused_ = false;
    bool bracketOpen_ = false;
};

// The per-command scope (modes 0-3, see CKvrExpScannerCtrl).
class RztTransferSetupMode {
public:
    RztTransferSetupMode(CKvrExpScannerCtrl& command, int mode);
    ~RztTransferSetupMode();
    RztTransferSetupMode(const RztTransferSetupMode&) = delete;
    RztTransferSetupMode& operator=(const RztTransferSetupMode&) = delete;
    bool Active() const { return active_ != 0; }

private:
    int active_ = 0;
    int mode_ = 0;
    CKvrExpScannerCtrl& command_;
};

// The 16-byte diagnostic names of the scope.
inline constexpr char kSetupStart[] = "SETUP START     ";
inline constexpr char kSetupEnd[] = "SETUP END       ";

}  // namespace devaccess
