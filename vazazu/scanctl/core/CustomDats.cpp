// Vendor DATs of DG_CONTROL. This build serves the scanner identity that the
// caller gives before MSG_OPENDS, the vendor inquiry block, and the DATs that are answered without any
// action (DAT_EXT_DIAGNOSE, DAT_EXT_DETECTPAPERSIZE and every vendor DAT above
// 0x8016), the hardware status records and the device's setting record
// (DeviceStatusDats.cpp). The read cancel needs the transfer's read path: until that exists
// it fails with TWCC_BUMMER during a transfer. The other vendor DATs of the
// device come with their own handlers and fail with TWCC_BADPROTOCOL until
// then.
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/DeviceStatusDats.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include "platform/base/Text.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;
constexpr TW_UINT16 kDatExtInquiry2 = 0x8009;
constexpr TW_UINT16 kDatExtDiagnose = 0x800A;
constexpr TW_UINT16 kDatExtDetectPaperSize = 0x800B;
constexpr TW_UINT16 kDatExtHwStatus = 0x8006;
constexpr TW_UINT16 kDatExtHwStatus2 = 0x8007;
constexpr TW_UINT16 kDatExtEepromData = 0x8012;
constexpr TW_UINT16 kDatExtReadCancel = 0x8013;
constexpr TW_UINT16 kDatExtHwStatusVondra = 0x8015;
constexpr TW_UINT16 kDatExtHwStatus2Vondra = 0x8016;
constexpr TW_UINT16 kLastVendorDat = 0x8016;
constexpr TW_UINT16 kNetworkInstances = 100;

TW_UINT16 Fail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    return TWRC_FAILURE;
}

TW_UINT16 ScannerInfoSet(const TripletRecord& t) {
    if (!t.data) return Fail(TWCC_BADVALUE);
    std::memcpy(&ScannerInfo, t.data, sizeof ScannerInfo);
    char name[160] = {};
    FormatDeviceName(ScannerInfo.ScannerID, name, ScannerInfo.NumSameScanners);
    char product[sizeof(TW_STR32)];
    std::snprintf(product, sizeof product, "Korvane %s", name);
    plat::CopyTruncated(SourceIdentity.ProductName, sizeof SourceIdentity.ProductName, product);
    NetworkFlag = ScannerInfo.NumSameScanners == kNetworkInstances ? 1 : 0;
    if (ScannerInfo.NumSameScanners != 1 && ScannerInfo.NumSameScanners != kNetworkInstances) ClearDeviceIniSwitch();
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 DatCustom(TripletRecord& t) {
    if (t.DAT != kDatExtReadCancel) DsStatus.ConditionCode = TWCC_SUCCESS;
    switch (t.DAT) {
    case kDatExtScannerInfo: return ScannerInfoSet(t);
    case kDatExtInquiry2:
        // The vendor inquiry block read when the device was opened.
        if (!t.data) return Fail(TWCC_BADVALUE);
        std::memcpy(t.data, DeviceVpdBlock, sizeof DeviceVpdBlock);
        return TWRC_SUCCESS;
    case kDatExtHwStatus:
    case kDatExtHwStatusVondra: return DatHardwareStatus(t, 10);
    case kDatExtHwStatus2:
    case kDatExtHwStatus2Vondra: return DatHardwareStatus(t, 12);
    case kDatExtEepromData: return DatEepromData(t);
    case kDatExtDiagnose:
    case kDatExtDetectPaperSize: return TWRC_SUCCESS;  // answered without any action
    case kDatExtReadCancel:
        // Only meaningful while pages are transferred.
        if (DsState < 6) return Fail(TWCC_SEQERROR);
        // The transfer stops at its next strip (the read-ahead thread that a
        // RAM-cache read would signal is not built).
        TransferStopRequested = 1;
        return TWRC_SUCCESS;
    default:
        if (t.DAT > kLastVendorDat) return TWRC_SUCCESS;  // answered without any action
        return Fail(TWCC_BADPROTOCOL);
    }
}
