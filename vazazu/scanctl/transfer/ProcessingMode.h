// The reader's decision between handing a page out as the device delivers
// it (direct mode) and reading it whole to convert it first (processing
// mode), and the sizes of the buffers such a page needs.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

inline constexpr DWORD kDirectMode = 0;
inline constexpr DWORD kProcessingMode = 2;

// What the decision looks at, gathered from the settings and the model.
struct ProcessingFacts {
    WORD sizeKind = 0;              // size-detection kind of the working record
    DWORD imageCheck = 0;           // ICAP_EXT_RQMX_CHECK
    bool rotated = false;           // a rotation angle (page, or duplex front or back) is not 0
    bool softwareDepth = false;     // the model needs a software bit-depth change
    bool compressionDiffers = false;
    bool blankSkipRamCache = false; // blank-page skipping with read-ahead
    bool colorReduce = false;       // ColorReduce set
    WORD composition = 0;           // ImageComposition
    bool modelFlag1000At100 = false;
    bool flatbedRead = false;       // flatbed model reading from the flatbed, ModelKind not 9
    bool softwareRotation = false;  // rotation by software with the option on and a Rotation word
    bool deviceJpegOrSpecial = false;  // UsesDeviceJpegForSlot, IsSlotSpecialReadCase or the window
    bool memoryRetry = false;       // memory transfer from the feeder with MemoryXferRetry 1
    bool extCap38 = false;          // extended capability 0x80000038 listed
};

// kProcessingMode or kDirectMode for the facts; keepDirect forces direct.
DWORD DecideProcessingMode(int keepDirect, const ProcessingFacts& facts);
// Gathers the facts for a slot (with duplex, the side rotation angles too).
ProcessingFacts GatherProcessingFacts(const ImageSlotParam& slot, const ImageSlotParamEx& ext, double pageAngle);

// One buffer's geometry: the larger of the read and output sizes, widths
// and lengths rounded up to 32 pixels for 1-bit images and 4 otherwise,
// 32 more pixels each way for a software rotation or deskew (not in length
// for a multiple of 180 degrees), scaled by the output-to-read resolution
// ratio, JPEG output rounded to whole blocks, G3/G4 data at 4.6 times the
// raw size.
struct BufferGeometryInput {
    DWORD readPixels = 0, readLines = 0;
    DWORD outPixels = 0, outLines = 0;
    int bits = 8;                 // bits per pixel (24 for colour)
    bool turned = false;          // rotated or deskewed by software
    bool halfTurnsOnly = false;   // the angle is a multiple of 180 degrees
    WORD readResolution = 0, outResolution = 0;
    int jpegBlock = 0;            // 8, 16 or 32 for JPEG output, else 0
    bool faxCoded = false;        // 1-bit G3 or G4 data
};
struct BufferGeometry {
    DWORD pixels = 0, lines = 0, bytesPerLine = 0;
    uint64_t bytes = 0;
};
BufferGeometry ComputeBufferGeometry(const BufferGeometryInput& in);
