// The records of the scan engine's queues. Every queue record begins with
// the same six-word header; buffers behind a record's pointers belong to the
// record (pipeline memory, extended-image-information copies).
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>

// Record states and kinds of the header.
inline constexpr uint32_t kRecordQueued = 1;
inline constexpr uint32_t kRecordTakenByFeed = 2;
inline constexpr uint32_t kRecordOutput = 3;
inline constexpr uint32_t kRecordPage = 16;
inline constexpr uint32_t kRecordEnd = 17;
inline constexpr uint32_t kRecordReadError = 4096;
inline constexpr uint32_t kRecordOutputError = 8192;

// A Count of a transfer record that marks a hand-over point.
inline constexpr TW_UINT16 kHandOverCount = 0xFFFF;

struct EngineRecordHeader {
    uint32_t state;  // kRecordQueued, kRecordTakenByFeed, kRecordOutput
    uint32_t kind;   // kRecordPage, kRecordReadError, kRecordOutputError, kRecordEnd
    uint32_t errorClass;
    uint32_t errorCode;
    uint32_t errorLocation;
    uint32_t sequence;  // set by the push: 1 for the first record of a run
};

// A raw page as the device (or a file) gave it.
struct RawPageRecord {
    EngineRecordHeader head;
    uint32_t values[3];       // the producer's values, carried to the pipeline feed
    uint32_t dataKind;        // 2 JPEG stream, 1 raw pixels
    uint32_t dataLength;      // bytes
    void* imageBuffer;        // pipeline memory; null once the pipeline took it
    void* doubleFeedCopy;     // pipeline memory kept for the double-feed window, or null
    TW_IMAGEINFO imageInfo;
    TW_EXTIMAGEINFO* extInfo;  // a copy owned by the record
    uint32_t bytesPerLine;     // the row stride of the data; 0 when rows are packed
};

// A raw page of the assisted queues: the same without the double-feed copy.
struct AssistRawPageRecord {
    EngineRecordHeader head;
    uint32_t values[3];
    uint32_t dataKind;
    uint32_t dataLength;
    void* imageBuffer;
    TW_IMAGEINFO imageInfo;
    TW_EXTIMAGEINFO* extInfo;
    uint32_t bytesPerLine;  // the row stride of the data; 0 when rows are packed
};

// The transfer record of the raw queues: scanctl's pending count after a page.
struct DeviceXferRecord {
    TW_PENDINGXFERS pending;
    uint32_t sequence;
};

// The main output record (head.state is the record version, 3).
struct _VD_IMAGEDATAVIP {
    EngineRecordHeader head;
    uint32_t imageIndex;
    uint32_t pageKey;          // the raw record's sequence; 1 in the engine's own error records
    uint32_t qualityState1;
    uint32_t qualityState2;
    uint32_t sheetEnd;
    uint32_t patchCodeKind;
    uint32_t counterWord;
    uint32_t resolution;
    uint32_t format;
    uint32_t dataSize;
    void* pixels;              // pipeline memory owned by the record
    TW_IMAGEINFO imageInfo;
    TW_EXTIMAGEINFO* extInfo;  // owned by the record
    uint32_t splitKind;
};

// The assisted output record.
struct _VD_ASSISTIMAGEIP {
    EngineRecordHeader head;
    uint32_t imageIndex;
    uint32_t pageKey;
    uint32_t qualityState1;
    uint32_t qualityState2;
    uint32_t sheetEnd;
    uint32_t patchCodeKind;
    uint32_t one;
    uint32_t dataSize;
    void* pixels;
    TW_IMAGEINFO imageInfo;
    TW_EXTIMAGEINFO* extInfo;
};

// The transfer record of both output queues.
struct PendingXferRecord {
    TW_PENDINGXFERS pending;
    uint32_t outputSequence;
    uint32_t imageIndex;  // the page id in error records
    uint32_t deviceSequence;
};

// Device status records fetched from scanctl.
#pragma pack(push, 2)
struct tagTW_EXT_STATUS {
    TW_UINT16 ErrorCode;
    TW_UINT16 AddInfo;
};
struct tagTW_EXT_STATUS2 {
    TW_UINT16 ErrorCode;
    TW_UINT16 AddInfo;
    TW_UINT16 HWCode;
};
#pragma pack(pop)
static_assert(sizeof(tagTW_EXT_STATUS) == 4 && sizeof(tagTW_EXT_STATUS2) == 6);

// The size of the internal-error record the engine keeps.
inline constexpr size_t kInternalErrorBytes = 12;
// The full size of the device status record of DAT_EXT_HWSTATUS_VONDRA.
inline constexpr size_t kHwStatusVondraBytes = 32;
