// The vendor DATs of DG_CONTROL (0x8000 and above): their ids, the record
// layouts shared with twsource, and the stored endorser records with the
// endorser rules that DAT_EXT_ENDORSER and DAT_EXT_ENDORSER32 apply.
#pragma once

#include "platform/base/Types.h"

#include <cstdint>

struct TripletRecord;

namespace vendordat {

inline constexpr uint16_t kInquiry = 0x8001;
inline constexpr uint16_t kExtStatus = 0x8002;
inline constexpr uint16_t kExtEndorser = 0x8003;
inline constexpr uint16_t kExtScannerInfo = 0x8004;
inline constexpr uint16_t kExtEndorser32 = 0x8005;
inline constexpr uint16_t kExtHwStatus = 0x8006;
inline constexpr uint16_t kExtHwStatus2 = 0x8007;
inline constexpr uint16_t kExtResetCount = 0x8008;
inline constexpr uint16_t kExtInquiry2 = 0x8009;
inline constexpr uint16_t kExtDiagnose = 0x800A;
inline constexpr uint16_t kExtDetectPaperSize = 0x800B;
inline constexpr uint16_t kExtInternalError = 0x800C;
inline constexpr uint16_t kExtStatus2 = 0x800D;
inline constexpr uint16_t kExtCurrentStatus = 0x800E;
inline constexpr uint16_t kExtExistingState = 0x800F;
inline constexpr uint16_t kExtConsumableCounter = 0x8010;
inline constexpr uint16_t kExtInitializeSettings = 0x8011;
inline constexpr uint16_t kExtEepromData = 0x8012;
inline constexpr uint16_t kExtReadCancel = 0x8013;
inline constexpr uint16_t kExtResetCountVondra = 0x8014;
inline constexpr uint16_t kExtHwStatusVondra = 0x8015;
inline constexpr uint16_t kExtHwStatus2Vondra = 0x8016;

}  // namespace vendordat

#pragma pack(push, 1)
struct tagTW_EXT_STATUS {
    uint16_t ErrorCode;
    uint16_t AddInfo;
};
struct tagTW_EXT_STATUS2 {
    uint16_t ErrorCode;
    uint16_t AddInfo;
    uint32_t HWCode;
};
struct tagTW_EXT_HWSTATUS {
    uint8_t byId, byReserved, bySensor1, bySensor2, byOperationPanel1, byOperationPanel2, byHwStatus, byHwErrorCode;
    uint16_t wSkewDegree;
    uint8_t reserved[2];
};
struct tagTW_EXT_RESETCOUNT {
    uint32_t bPickEx;
    uint32_t bBreakEx;
    uint32_t bPadEx;
    uint32_t dwInkEx;  // 0 to 3
    uint8_t bySeparateEx;
    uint8_t byReservedEx;
};
struct tagTW_EXT_INTERNALERROR {
    uint16_t ErrorCode;
    uint16_t ErrorCodeClassic;
    uint32_t Extend;
};
#pragma pack(pop)
static_assert(sizeof(tagTW_EXT_STATUS2) == 8);
static_assert(sizeof(tagTW_EXT_HWSTATUS) == 12);
static_assert(sizeof(tagTW_EXT_RESETCOUNT) == 18);

// Byte positions of tagTW_EXT_ENDORSER (104 bytes).
namespace endorser {
inline constexpr size_t kSize = 104;
inline constexpr size_t kEnable = 0, kFrontSide = 2, kInitialCount = 4, kStamp = 6, kElec = 7, kDescr = 8,
                        kCtstep = 9, kUpperLeftX = 10, kUpperLeftY = 14, kFont = 18, kSize_ = 19, kRevs = 20,
                        kDirs = 21, kStrlen = 22, kStrs = 23;
}  // namespace endorser
// Byte positions of tagTW_EXT_ENDORSER32 (108 bytes and a trailing u16).
namespace endorser32 {
inline constexpr size_t kSize = 110;
inline constexpr size_t kEnable = 0, kFrontSide = 2, kInitialCount = 4, kStamp = 8, kElec = 9, kDescr = 10,
                        kCtstep = 11, kUpperLeftX = 15, kUpperLeftY = 19, kFont = 23, kSize_ = 24, kRevs = 25,
                        kDirs = 27, kStrlen = 28, kStrs = 29;
}  // namespace endorser32

// The stored endorser records of the endorser DATs; opening the source
// zeroes both and sets their Stamp byte to 1.
extern BYTE EndorserRecord[endorser::kSize];
extern BYTE Endorser32Record[endorser32::kSize];
// The stored font kind (4: the font value came with bit 7; else 0).
extern WORD EndorserFontKind;
void ResetEndorserRecords();

// The stored status record of DAT_EXT_STATUS2; HWCode is what the
// device-error report last stored. The report runs on the reading thread
// too: the record is written and copied out under its own lock.
extern tagTW_EXT_STATUS2 DeviceStatus2Record;
void SetDeviceStatus2HWCode(uint32_t code);

// DAT_EXT_ENDORSER and DAT_EXT_ENDORSER32: the MSG_GET copy and the MSG_SET
// rules (validation in state 4, sending at once in state 6 with
// SynchronousEjection 2). TWRC_ code; the condition code on failure.
WORD DatExtEndorser(TripletRecord& triplet);
WORD DatExtEndorser32(TripletRecord& triplet);

// Validates an endorser record given in the 104-byte or 110-byte layout
// (is32) and stores the accepted values in both stored records. Returns
// TWRC_SUCCESS, or TWRC_CHECKSTATUS with TWCC_BADVALUE when a value had to
// be refused or clamped (refused fields keep their stored values).
WORD ValidateAndStoreEndorser(const BYTE* record, bool is32);
