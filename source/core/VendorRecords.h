// Records of the vendor DATs the source answers (packed, little-endian).
// Trailing byte arrays whose length scanctl fixes are passed through
// untouched; the records below give only the part the source reads.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>

#pragma pack(push, 1)
struct tagTW_EXT_INTERNALERROR {
    TW_UINT16 ErrorCode;
    TW_UINT16 ErrorCodeClassic;
    TW_UINT16 Extend[4];
};
struct tagTW_EXT_HWSTATUS {
    uint8_t byId;
    uint8_t byReserved;
    uint8_t bySensor1;
    uint8_t bySensor2;  // bit 7: no paper in the feeder
    uint8_t byOperationPanel1;
    uint8_t byOperationPanel2;
    uint8_t byHwStatus;
    uint8_t byHwErrorCode;
    TW_UINT16 wSkewDegree;
};
struct tagTW_EXT_HWSTATUS2 {
    tagTW_EXT_HWSTATUS status;
    uint8_t byInk;
    uint8_t byReserved2;
};
struct tagTW_EXT_RESETCOUNT {
    TW_UINT32 bPickEx;
    TW_UINT32 bBreakEx;
    TW_UINT32 bPadEx;
    TW_UINT32 dwInkEx;
    uint8_t bySeparateEx;
    uint8_t byReservedEx;
};
// The fixed head of DAT_EXT_EXISTINGSTATE; scanctl's reserved bytes follow.
struct tagTW_EXT_EXISTINGSTATE {
    uint8_t byId;
    uint8_t byStatus;
};
// The fixed part of DAT_EXT_CONSUMABLECOUNTER; scanctl's reserved bytes follow.
struct tagTW_EXT_CONSUMABLECOUNTER {
    uint8_t byId;
    uint8_t byReserved;
    uint8_t byPostInfo;
    uint8_t byPreInfo;
    uint8_t byPostRemain;
    uint8_t byPreRemain;
    uint8_t byPickInfo;
    uint8_t byPadInfo;
    uint8_t byBrakeInfo;
    uint8_t bySepaInfo;
    uint8_t byFeedInfo;
    uint8_t byAssistInfo;
    uint8_t byCleanInfo;
    uint8_t byReserved2[3];
    uint8_t byPickCounter[4];
    uint8_t byPadCounter[4];
    uint8_t byBrakeCounter[4];
    uint8_t bySepaCounter[4];
    uint8_t byFeedCounter[4];
    uint8_t byAssistCounter[4];
    uint8_t byCleanCounter[4];
    uint8_t byTotalADFCounter[4];
    uint8_t byTotalFBCounter[4];
};
#pragma pack(pop)
static_assert(sizeof(tagTW_EXT_INTERNALERROR) == 12);
static_assert(sizeof(tagTW_EXT_HWSTATUS) == 10 && sizeof(tagTW_EXT_HWSTATUS2) == 12);
static_assert(sizeof(tagTW_EXT_RESETCOUNT) == 18);
static_assert(sizeof(tagTW_EXT_CONSUMABLECOUNTER) == 52);
