// The records of a page: the 32-byte image descriptor passed between the
// scan and correction stages, the correction record and what the scan
// set-up derives from a SCSI window.
#pragma once

#include <cstdint>

namespace zimrasti {

struct ScanImageDesc {
    uint8_t type = 2;  // 5 colour (3 bytes a pixel), else one channel
    uint8_t reserved1 = 0;
    uint16_t xres = 0, yres = 0;
    uint16_t reserved2 = 0;
    uint32_t width = 0, lines = 0, left = 0, top = 0, bits = 8, bytesPerLine = 0;
};
static_assert(sizeof(ScanImageDesc) == 32);

struct ImageCorrectionParams {
    int8_t xOffset = 0;
    int8_t secondXOffset = 0;
    uint8_t reserved1[2] = {};
    int8_t xMagnification = 0;  // per mille
    uint8_t reserved2 = 0;
    int8_t yMagnification = 0;  // 1/2000
    uint8_t reserved3 = 0;
    uint8_t deskewCrop = 0;
    uint8_t reserved4 = 0;
    int16_t chipWidth = 144;
    int16_t planeOffsets[3] = {};
    int16_t reserved5[3] = {};
    uint8_t flags[2] = {1, 5};
    uint8_t reserved6[2] = {};
    int32_t zebraStart = -1;
};
static_assert(sizeof(ImageCorrectionParams) == 32);

inline constexpr uint32_t kFirmwareWindowBytes = 72;

struct ScanSetup {
    ScanImageDesc window;  // the window record
    ScanImageDesc output;  // what READ delivers
    ScanImageDesc raw;     // the page buffer's lines
    ImageCorrectionParams correction;
    uint8_t firmwareWindow[kFirmwareWindowBytes] = {};
    uint32_t deviceXRes = 0, deviceYRes = 0, deviceWidth = 0;
    uint32_t deviceLines = 0, outputLines = 0, deviceBytesPerLine = 0, linesPerBlock = 0;
    int32_t reductionFactor = 0;  // 1: 600 to 300 lines, 2: 600 to 400
    int32_t grayFromColor = 0;    // the channel choice of bus-power grey taken from colour
    bool greyFromColour = false;  // bus-power grey scanned as colour
    uint8_t deskewCrop = 0, dropout = 0, reverse = 0, emphasis = 0, windowId = 0;
    bool valid = false;
};

}  // namespace zimrasti

namespace zimrasti {

// The running page: the page buffer that the reader thread fills, its
// counters, events and dump files.
struct PageState {
    void* bufferHandle = nullptr;  // moveable global block
    uint8_t* buffer = nullptr;     // locked while the page runs
    uint32_t rawLines = 0;         // guarded by `mutex`
    uint32_t delivered = 0;
    uint32_t pendingCode = 0;
    void* cancelEvent = nullptr;
    void* errorEvent = nullptr;
    void* mutex = nullptr;
    void* thread = nullptr;
    bool rfid = false;
    bool useByteMap = false;
    uint8_t byteMap[256] = {};
    char blockDump[512] = {}, reducedDump[512] = {}, deliveredDump[512] = {};
};

}  // namespace zimrasti
