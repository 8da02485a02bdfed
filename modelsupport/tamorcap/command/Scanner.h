// CScanner: the base of every scanner object of the support library. It
// knows the scanner's SCSI address, owns its transport and builds one SCSI
// command block per command slot, sent through the transport with the
// common retry frame. Virtual operations are declared in slot order: the
// order is part of the interface (scanctl calls IsReserved, slot 46).
//
// Operations return 1 for success and 0 for failure; the transport's last
// result kind and sense buffer tell why.
#pragma once

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CASPI;
struct ScannerModelRow;

// Opcodes of the scanner command set.
namespace scsi {
inline constexpr BYTE kTestUnitReady = 0x00;
inline constexpr BYTE kRequestSense = 0x03;
inline constexpr BYTE kVendorRead08 = 0x08;
inline constexpr BYTE kInquiry = 0x12;
inline constexpr BYTE kModeSelect = 0x15;
inline constexpr BYTE kReserveUnit = 0x16;
inline constexpr BYTE kReleaseUnit = 0x17;
inline constexpr BYTE kScan = 0x1B;
inline constexpr BYTE kReceiveDiagnostic = 0x1C;
inline constexpr BYTE kSendDiagnostic = 0x1D;
inline constexpr BYTE kSetWindow = 0x24;
inline constexpr BYTE kRead = 0x28;
inline constexpr BYTE kSend = 0x2A;
inline constexpr BYTE kObjectPosition = 0x31;
inline constexpr BYTE kGetDataBufferStatus = 0x34;
inline constexpr BYTE kEndorser = 0xC1;
inline constexpr BYTE kGetHardwareStatus = 0xC2;
inline constexpr BYTE kGetHardwareStatus2 = 0xC3;
inline constexpr BYTE kGetHardwareStatus3 = 0xC4;
inline constexpr BYTE kGetHardwareStatus4 = 0xC5;
inline constexpr BYTE kScannerControl = 0xF1;
inline constexpr BYTE kVendorControlF2 = 0xF2;

inline constexpr BYTE kDirNone = 0x00;
inline constexpr BYTE kDirIn = 0x08;
inline constexpr BYTE kDirOut = 0x10;

inline constexpr DWORD kTimeoutDefault = 15000;
inline constexpr DWORD kTimeoutDiagnosticResult = 30000;
inline constexpr DWORD kTimeoutLong = 120000;
inline constexpr WORD kBusyRetrySleepMs = 500;
}  // namespace scsi

// One command of the common frame.
struct ScsiCommand {
    BYTE cdb[10] = {};
    BYTE cdbLength = 6;
    BYTE direction = scsi::kDirNone;
    DWORD length = 0;          // data length given to the transport
    const void* out = nullptr; // out-data copied into data slot 0
    void* in = nullptr;        // in-data copied out of data slot 0 (also after a failure)
    DWORD timeout = scsi::kTimeoutDefault;  // 0: the time-out last set
    bool sleepOnBusy = true;   // false: a busy device is retried at once
    bool busyRetry = true;     // false: one attempt only
    bool readBusyRetries = false;  // first retry 500 times 30 ms apart (OBJECT POSITION)
    bool traceEnd = true;      // write the event-trace end record
    bool endorserTrace = false;  // trace under the endorser record
};

class CScanner {
public:
    CScanner();

    // 0: creates and attaches a transport of the connection kind. The base
    // object has no transport of its own: 0.
    virtual BOOL AttachTransport(int kind);
    // 1: deletes the transport.
    virtual ~CScanner();
    virtual BOOL Reserved2(int, int, int, int);
    virtual BOOL Reserved3(int, int, int);
    virtual BOOL Reserved4(int, int, int);
    virtual BOOL Reserved5(int, int, int, int);
    // 6: GET DATA BUFFER STATUS.
    virtual BOOL GetDataBufferStatus(BYTE wait, WORD length, void* out);
    virtual BOOL Reserved7(int, int, int, int);
    // 8: INQUIRY (low byte of the length); trace event on failure.
    virtual BOOL Inquiry(BYTE evpd, BYTE pageCode, WORD length, void* out);
    virtual BOOL Reserved9(int, int, int, int, int);
    virtual BOOL Reserved10(int, int, int, int, int, int, int);
    virtual BOOL Reserved11(int, int, int, int);
    virtual BOOL Reserved12(int, int, int, int);
    virtual BOOL Reserved13(int, int, int, int, int);
    virtual BOOL Reserved14(int, int, int, int, int);
    // 15: OBJECT POSITION; time-out 0 means 120000 ms.
    virtual BOOL ObjectPosition(BYTE function, DWORD count, DWORD timeoutMs);
    // 16: READ(10) into `out` (or in place, see the read path); `dataSlot`
    // -1 is the transport's read slot. A short transfer sets *residue.
    virtual BOOL Read(BYTE typeCode, WORD qualifier, DWORD length, void* out, int dataSlot, DWORD* residue,
                      BOOL invert);
    virtual BOOL Reserved17(int, int, int, int, int);
    // 18: RECEIVE DIAGNOSTIC RESULTS.
    virtual BOOL ReceiveDiagnosticResult(WORD length, void* out);
    // 19: RELEASE UNIT; reserved := 0 on success.
    virtual BOOL ReleaseUnit(BYTE thirdParty, BYTE deviceId);
    // 20: REQUEST SENSE (low byte of the length).
    virtual BOOL RequestSense(WORD length, void* out);
    // 21: RESERVE UNIT; reserved := 1 on success.
    virtual BOOL ReserveUnit(BYTE thirdParty, BYTE deviceId);
    // 22: SCAN with `count` window identifiers.
    virtual BOOL Scan(BYTE count, int, int, const BYTE* windowIds);
    // 23: SET WINDOW with the descriptor (the SetWindowEx behaviour).
    virtual BOOL SetWindow(const void* descriptor, DWORD length);
    // 24: SEND(10) with the qualifier in CDB byte 5; busy retried at once.
    virtual BOOL Send(BYTE typeCode, BYTE qualifier, DWORD length, const void* data);
    // 25: SEND DIAGNOSTIC.
    virtual BOOL SendDiagnostic(BOOL unitOffline, BOOL deviceOffline, BOOL selfTest, BOOL pageFormat, WORD length,
                                const void* block);
    // 26: TEST UNIT READY; *ready 1 on success; trace event on failure.
    virtual BOOL TestUnitReady(BOOL* ready);
    // 27-29: GET HARDWARE STATUS 0xC2, 0xC3, 0xC4.
    virtual BOOL GetHardwareStatus(WORD length, void* out);
    virtual BOOL GetHardwareStatus2(WORD length, void* out);
    virtual BOOL GetHardwareStatus3(WORD length, void* out);
    virtual BOOL Reserved30(int, int, int, int, int);
    // 31, 32
    virtual void SetLun(BYTE lun);
    virtual void SetControlByte(BYTE control);
    // 33: no behaviour (nothing in the system sets its source record): 0.
    virtual BOOL GetDeviceSummary(DWORD* outFiveWords);
    virtual BOOL Reserved34();
    // 35: INQUIRY of every target of every adapter, matched against the
    // model table; fills `outList` (FoundScannerEntry records, at most
    // `maxEntries` matches plus the end entry) and returns the match count.
    virtual int FindDevices(const ScannerModelRow* modelTable, void* outList, int maxEntries);
    // 36: opens the still-image device of the record (mode -1: look up only);
    // the plain object has none: 0.
    virtual int OpenStiDevice(int mode, const void* deviceRecord);
    // 37: stores the SCSI address; 1.
    virtual BOOL SetAddress(BYTE hostAdapter, BYTE target, BYTE lun);
    // 38: SCANNER CONTROL (busy retried within 120000 ms).
    virtual BOOL ScannerControl(WORD length, BYTE code);
    // 39: SCANNER CONTROL, second form; one attempt.
    virtual BOOL ScannerControl2(WORD length, BYTE code, BYTE value);
    // 40: vendor control 0xF2; one attempt.
    virtual BOOL CertifyControlF2(WORD length, BYTE code);
    // 41: vendor read of one byte (0x08).
    virtual BOOL Command08(BYTE* out);
    virtual BOOL Reserved42(int);
    virtual BOOL Reserved43(int);
    virtual BOOL Reserved44(int*);
    // 45: GET HARDWARE STATUS 0xC2 with the caller's length.
    virtual BOOL GetHardwareStatusLen(WORD length, void* out);
    // 46: 1 after RESERVE UNIT, 0 after RELEASE UNIT.
    virtual BOOL IsReserved();

    // The transport (may be null before AttachTransport).
    CASPI* Transport() const { return transport_; }
    // Replaces the transport; the old one is deleted.
    void ReplaceTransport(CASPI* transport);

    // The ScError of the last command (last result kind and sense).
    ScError LastScError() const;
    // The last sense: sense byte 2 and the ASC/ASCQ word (0 without transport).
    // The last sense key byte and ASC/ASCQ word, taken together (one
    // command's); 0 without a transport.
    void LastSense(BYTE* senseByte, WORD* ascWord) const;
    BYTE LastSenseByte() const;
    WORD LastAscWord() const;
    void SetLastSense(BYTE senseByte, WORD ascWord);

    // Runs one command through the common frame; 1 on success.
    BOOL Execute(const ScsiCommand& command);
    // SCANNER CONTROL as operation 38 sends it, with the function's value
    // byte in CDB byte 5 where the second form carries it (the power mode,
    // the feeder choice, the cancel code); 1 on success.
    BOOL ScannerControlValue(WORD length, BYTE code, BYTE value);

    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;

protected:
    // CDB byte 1 with the logical unit in bits 7-5.
    BYTE LunBits() const { return static_cast<BYTE>((lun_ & 0x07) << 5); }
    // Sleeps through the transport (no transport: nothing).
    void TransportSleep(WORD ms);
    // A diagnostic block: the 16-character name and `paramLength` bytes.
    BOOL SendDiagnosticNamed(const char name[17], const void* params, WORD paramLength, bool sleepOnBusy);

    int32_t reserved_ = 0;
    BYTE lun_ = 0;
    BYTE control_ = 0;
    BYTE hostAdapter_ = 0;
    BYTE target_ = 0;
    CASPI* transport_ = nullptr;
};

namespace tamorcap {
// The ScError of the handle's last command; 267 for a null handle.
ScError GetScErrorOfLastCommand(const CScanner* handle);
}  // namespace tamorcap
