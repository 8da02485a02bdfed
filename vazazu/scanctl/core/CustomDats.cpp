// Vendor DATs of DG_CONTROL: the identification and status blocks of the
// device, the scanner identity given before MSG_OPENDS, the endorser
// records (EndorserDats.cpp), the counter reset, the settings memory, the
// internal error and the read cancel that reaches a source busy in a
// transfer. DAT_EXT_DIAGNOSE, DAT_EXT_DETECTPAPERSIZE and every vendor DAT
// above 0x8016 are answered without any action.
#include "vazazu/scanctl/core/VendorDats.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/Text.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

tagTW_EXT_STATUS2 DeviceStatus2Record = {};

namespace {
std::mutex& DeviceStatus2Lock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void SetDeviceStatus2HWCode(uint32_t code) {
    std::lock_guard<std::mutex> hold(DeviceStatus2Lock());
    DeviceStatus2Record.HWCode = code;
}

namespace {

constexpr TW_UINT16 kNetworkInstances = 100;
constexpr TW_UINT16 kCallerScannerControlSdk = 8;

TW_UINT16 CustomDatsFail(TW_UINT16 cc, TW_UINT16 rc = TWRC_FAILURE) {
    using namespace vendordat;
    DsStatus.ConditionCode = cc;
    return rc;
}

// State 4 or higher with an open device.
bool DeviceNeeded() { using namespace vendordat; return DsState >= 4 && DeviceHandle != nullptr && IsSupportDllBound(); }

// The command mutex and the device check of a device DAT; the hold is
// released when the guard ends.
class DeviceSession {
public:
    // wait/pump as AcquireCommandMutex takes them.
    DeviceSession(int wait, int pump) : held_(AcquireCommandMutex(wait, pump) != 0) {}
    ~DeviceSession() {
        if (held_) ReleaseCommandMutexHold();
    }
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // TWRC_SUCCESS when the mutex is held and the device answers; else the
    // failure with MSG_CLOSEDSREQ sent.
    TW_UINT16 Check() const {
        if (!held_ || ReopenScannerDevice() == 0) {
            NotifyCloseDSRequest();
            return CustomDatsFail(TWCC_BUMMER);
        }
        return TWRC_SUCCESS;
    }

private:
    bool held_;
};

// The waiting rule of the hardware-status and counter DATs: message pumping,
// except a single try for the scanner control SDK on the first ids and no
// pumping on DAT_EXT_HWSTATUS2_VONDRA.
DeviceSession OpenSession(TW_UINT16 dat) {
    using namespace vendordat;
    const bool singleTry =
        (dat == kExtHwStatus || dat == kExtResetCount) && DsCaller().CallerKind == kCallerScannerControlSdk;
    if (singleTry) return DeviceSession(0, 0);
    return DeviceSession(1, dat == kExtHwStatus2Vondra ? 0 : 1);
}

// Writes `letter` after the last non-blank of bytes 16-30 of the
// identification block, unless it occurs in bytes 16-31 already.
void MarkProductLetter(BYTE* block, char letter) {
    using namespace vendordat;
    for (int i = 16; i <= 31; ++i)
        if (block[i] == static_cast<BYTE>(letter)) return;
    int last = 15;
    for (int i = 16; i <= 30; ++i)
        if (block[i] != ' ' && block[i] != 0) last = i;
    block[last + 1] = static_cast<BYTE>(letter);
}

TW_UINT16 Inquiry(const TripletRecord& t) {
    using namespace vendordat;
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    auto* block = static_cast<BYTE*>(t.data);
    std::memcpy(block, DeviceInquiryBlock, sizeof DeviceInquiryBlock);
    // The model record's lists point into the support library: without it
    // (the source closed) the block goes out unmarked.
    if (!IsSupportDllBound()) return TWRC_SUCCESS;
    const ScannerTableEntry& m = CurrentModelRecord;
    if (m.DuplexCapable != 0 && IsModelCapabilityBit(0x8000003A)) MarkProductLetter(block, 'd');
    if (SourceOptions().ModifyProductID != 0) {
        if ((m.MaintenanceFlags & 0x2000) != 0 || IsModelCapabilityBit(0x8000003B)) MarkProductLetter(block, 'j');
        if (m.EndorserFlags != 0) MarkProductLetter(block, 'e');
    }
    return TWRC_SUCCESS;
}

TW_UINT16 ExtStatus(const TripletRecord& t) {
    using namespace vendordat;
    if (!DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    tagTW_EXT_STATUS status{};
    supportlib::SC_GetLastError(DeviceHandle, &status.ErrorCode, &status.AddInfo, 0);
    std::memcpy(t.data, &status, sizeof status);
    return TWRC_SUCCESS;
}

TW_UINT16 ExtStatus2(const TripletRecord& t) {
    using namespace vendordat;
    if (!DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    WORD errorCode = 0, addInfo = 0;
    supportlib::SC_GetLastError(DeviceHandle, &errorCode, &addInfo, 0);
    std::lock_guard<std::mutex> hold(DeviceStatus2Lock());
    DeviceStatus2Record.ErrorCode = errorCode;
    DeviceStatus2Record.AddInfo = addInfo;
    std::memcpy(t.data, &DeviceStatus2Record, sizeof DeviceStatus2Record);
    return TWRC_SUCCESS;
}

TW_UINT16 ScannerInfoSet(const TripletRecord& t) {
    using namespace vendordat;
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    std::memcpy(&ScannerInfo, t.data, sizeof ScannerInfo);
    char name[160] = {};
    FormatDeviceName(ScannerInfo.ScannerID, name, ScannerInfo.NumSameScanners);
    std::string product = "Korvane ";
    product += name;
    plat::CopyTruncated(SourceIdentity.ProductName, sizeof SourceIdentity.ProductName, product);
    NetworkFlag = ScannerInfo.NumSameScanners == kNetworkInstances ? 1 : 0;
    if (ScannerInfo.NumSameScanners != 1 && ScannerInfo.NumSameScanners != kNetworkInstances) ClearDeviceIniSwitch();
    return TWRC_SUCCESS;
}

TW_UINT16 HardwareStatus(const TripletRecord& t) {
    using namespace vendordat;
    if (!DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    DeviceSession session = OpenSession(t.DAT);
    if (const TW_UINT16 rc = session.Check(); rc != TWRC_SUCCESS) return rc;
    const bool second = t.DAT == kExtHwStatus2 || t.DAT == kExtHwStatus2Vondra;
    tagTW_EXT_HWSTATUS record{};
    const int length = second ? 12 : 10;
    const WORD rc = IsModelCapabilityBit(0x80000038)
                        ? supportlib::SC_GetHardwareStatus2(DeviceHandle, length, &record)
                        : supportlib::SC_GetHardwareStatus(DeviceHandle, length, &record);
    if (rc != 0) return CustomDatsFail(TWCC_SEQERROR);
    if (CurrentModelRecord.FamilyCode == 63) record.byHwStatus &= 0x7F;
    std::memcpy(t.data, &record, sizeof record);
    return TWRC_SUCCESS;
}

TW_UINT16 ResetCount(const TripletRecord& t) {
    using namespace vendordat;
    if (!DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    tagTW_EXT_RESETCOUNT r;
    std::memcpy(&r, t.data, sizeof r);
    if (r.dwInkEx > 3) return CustomDatsFail(TWCC_BADVALUE, TWRC_CHECKSTATUS);
    DeviceSession session = OpenSession(t.DAT);
    if (const TW_UINT16 rc = session.Check(); rc != TWRC_SUCCESS) return rc;

    // The ink counter follows the sides the model's imprinters print on.
    const WORD flags = CurrentModelRecord.EndorserFlags;
    if ((flags & 0x3) == 0x3) {
        // both imprinters: nothing changes
    } else if ((flags & 0x3) != 0) {
        if (r.dwInkEx != 0) r.dwInkEx = flags & 0x3;
    } else {
        const WORD sides = flags & 0x30;
        if (sides == 0x10 || sides == 0x20) {
            WORD enable;
            std::memcpy(&enable, EndorserRecord + endorser::kEnable, 2);
            if (enable != 0) {
                enable = sides == 0x10 ? 1 : 2;
                std::memcpy(EndorserRecord + endorser::kEnable, &enable, 2);
            }
            if (r.dwInkEx != 0) r.dwInkEx = sides == 0x10 ? 2 : 1;
        }
    }
    if (!ResetDeviceCounters(r.bPadEx, r.bBreakEx, r.bySeparateEx, r.dwInkEx, r.bPickEx, 1)) return CustomDatsFail(TWCC_BUMMER);
    return TWRC_SUCCESS;
}

TW_UINT16 InternalError(const TripletRecord& t) {
    using namespace vendordat;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    if (t.MSG != MSG_GET) return CustomDatsFail(TWCC_BADPROTOCOL);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    auto* r = static_cast<tagTW_EXT_INTERNALERROR*>(t.data);
    r->ErrorCode = InternalErrorCode;
    r->ErrorCodeClassic = InternalErrorCode;
    return TWRC_SUCCESS;
}

// DAT_EXT_CURRENTSTATUS, DAT_EXT_EXISTINGSTATE and DAT_EXT_CONSUMABLECOUNTER:
// a block read from the device, the last two only when the vendor inquiry
// block lists them (byte 43, bits 3 and 4).
TW_UINT16 StatusBlock(const TripletRecord& t) {
    using namespace vendordat;
    if (!DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (t.DAT == kExtExistingState && (DeviceVpdBlock[43] & 0x08) == 0) return CustomDatsFail(TWCC_SEQERROR);
    if (t.DAT == kExtConsumableCounter && (DeviceVpdBlock[43] & 0x10) == 0) return CustomDatsFail(TWCC_SEQERROR);
    if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
    if (ReopenScannerDevice() == 0) {
        NotifyCloseDSRequest();
        return CustomDatsFail(TWCC_BUMMER);
    }
    BYTE block[128] = {};
    WORD rc;
    size_t length = 128;
    if (t.DAT == kExtConsumableCounter) {
        rc = supportlib::SC_GetHardwareStatus3(DeviceHandle, 128, block);
    } else {
        if (t.DAT == kExtExistingState) length = 64;
        rc = supportlib::SC_GetButtonStatus(DeviceHandle, static_cast<int>(length), block);
    }
    if (rc != 0) return CustomDatsFail(TWCC_SEQERROR);
    std::memcpy(t.data, block, length);
    return TWRC_SUCCESS;
}

TW_UINT16 InitializeSettings() {
    using namespace vendordat;
    if (DsState != 4) return CustomDatsFail(TWCC_SEQERROR);
    if (ReopenScannerDevice() == 0) return CustomDatsFail(TWCC_BUMMER);
    ApplyStiIniSettings();
    return TWRC_SUCCESS;
}

TW_UINT16 EepromData(const TripletRecord& t) {
    using namespace vendordat;
    if (DsState != 4 || !DeviceNeeded()) return CustomDatsFail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET && t.MSG != MSG_SET) return CustomDatsFail(TWCC_BADPROTOCOL);
    auto* record = static_cast<EepromDataRecord*>(t.data);
    const int rc = t.MSG == MSG_GET ? ReadEepromData(record) : WriteEepromData(record);
    return rc != 0 ? CustomDatsFail(TWCC_BUMMER) : TWRC_SUCCESS;
}

// Runs beside a transfer that holds the DS lock: only flags and events.
TW_UINT16 ReadCancel() {
    using namespace vendordat;
    if (DsState != 6 && DsState != 7) return CustomDatsFail(TWCC_SEQERROR);
    ScanState().ReadCancelRequest = 1;
    // The mode the enable worked out: working it out again would read the
    // settings the transfer's thread may be writing.
    if (LastCacheMode() == 2)
        SetReadEvents(2);
    else
        TransferStopRequested = 1;
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 DatCustom(TripletRecord& t) {
    using namespace vendordat;
    if (t.DAT != kExtReadCancel) DsStatus.ConditionCode = TWCC_SUCCESS;
    switch (t.DAT) {
    case kInquiry: return Inquiry(t);
    case kExtStatus: return ExtStatus(t);
    case kExtEndorser: return DatExtEndorser(t);
    case kExtScannerInfo: return ScannerInfoSet(t);
    case kExtEndorser32: return DatExtEndorser32(t);
    case kExtHwStatus:
    case kExtHwStatusVondra:
    case kExtHwStatus2:
    case kExtHwStatus2Vondra: return HardwareStatus(t);
    case kExtResetCount:
    case kExtResetCountVondra: return ResetCount(t);
    case kExtInquiry2:
        if (!t.data) return CustomDatsFail(TWCC_BADVALUE);
        std::memcpy(t.data, DeviceVpdBlock, sizeof DeviceVpdBlock);
        return TWRC_SUCCESS;
    case kExtInternalError: return InternalError(t);
    case kExtStatus2: return ExtStatus2(t);
    case kExtCurrentStatus:
    case kExtExistingState:
    case kExtConsumableCounter: return StatusBlock(t);
    case kExtInitializeSettings: return InitializeSettings();
    case kExtEepromData: return EepromData(t);
    case kExtReadCancel: return ReadCancel();
    default:
        // DAT_EXT_DIAGNOSE, DAT_EXT_DETECTPAPERSIZE and the DATs above
        // 0x8016: answered without any action.
        return TWRC_SUCCESS;
    }
}
