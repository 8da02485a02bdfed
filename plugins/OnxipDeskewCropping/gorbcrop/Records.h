// The GorbCrop engine's records: the image and settings records its entries
// take from the units, the crop-rectangle and performance records it fills,
// and its own work form of an image, line record and hole record.
//
// Records that hold a pointer keep their fields and order; their size here is
// what sizeof gives, named once beside the record.
#pragma once

#include "plugins/OnxipDeskewCropping/SizeLimits.h"
#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gorbcrop {

using onxdc::SizeLimits;

// Result codes of the engine's entries.
inline constexpr int32_t kGorbOk = 0;
inline constexpr int32_t kGorbNoMemory = -1;
inline constexpr int32_t kGorbBadRecord = -2;
inline constexpr int32_t kGorbFunctionMissing = -4;  // a required function or library entry is missing
inline constexpr int32_t kGorbNotCropped = -5;
inline constexpr int32_t kGorbNoOutline = 0x8104;
inline constexpr int32_t kGorbRqmxFailed = 0x8002;
inline constexpr int32_t kGorbRotationFailed = 0x8101;

// Colour kinds of an image record.
inline constexpr int32_t kColorKindBinary = 0;
inline constexpr int32_t kColorKindGray = 1;
inline constexpr int32_t kColorKindColor = 2;

// An image as the engine's entries take and give it.
struct GorbImageInfo {
    int32_t size;           // above 0: kGorbImageInfoSize
    void* data;             // not null
    int32_t colorKind;      // 0 black-and-white, 1 grey, 2 colour
    int32_t bitsPerPixel;   // 1, 8, 24 by kind
    int32_t channelOrder;   // colour: 1 or 6
    int32_t width;
    int32_t height;
    int32_t stride;         // bytes per row
    uint32_t dataSize;      // at least stride x height
    int32_t xResolution;    // dpi
    int32_t yResolution;
    uint8_t reserved44[15];  // all 0
    uint8_t reserved59;
    uint32_t whiteIsZero;   // 1: level 0 is white (a light backing)
    uint8_t reserved64[8];
};
inline constexpr int32_t kGorbImageInfoSize = static_cast<int32_t>(sizeof(GorbImageInfo));
// An output record must come in with every byte but its last zero.
inline constexpr size_t kGorbOutputClearBytes = sizeof(GorbImageInfo) - 1;

// The output call-back: gets the output record with its size and format
// filled, may lower width and height to the limits, and allocates the pixel
// data (stride, data size and address). 0, or an error code.
using GorbOutputCallback = int32_t (*)(GorbImageInfo* output, const SizeLimits* limits);

// The part the crop settings and the cropping-library settings share.
struct GorbCropHead {
    int32_t size;           // above 0
    uint32_t options;       // bit 0 always run the tab check; bit 1 find and cover punch holes
    uint16_t word8;         // 0..5
    uint16_t reserved10;    // 0
    uint32_t fillColor;     // 0xFFFFFF, or 0x80000000 (the colour around a hole)
    uint32_t feeder;        // 0 for a flatbed page
    uint16_t searchWidth;   // 0.1 mm, 0..100; 0xFFFF: SearchWidth of Gorb.ini
    uint16_t ignoreLength;  // 0.1 mm, 0..254; 0xFFFF: IgnoreLength of Gorb.ini
    uint16_t word24;        // 1..255
    uint16_t reserved26;
    char model[32];
    GorbOutputCallback notify;  // not null
    uint8_t lutKind;        // 3 or 0x83 with a LUT set
};

inline constexpr uint32_t kOptionTabCheck = 0x1;
inline constexpr uint32_t kOptionPunchHoles = 0x2;
inline constexpr uint32_t kFillWhite = 0xFFFFFF;
inline constexpr uint32_t kFillAroundHole = 0x80000000u;

// Crop settings of the single and the duplex crop.
struct GorbCropParam {
    GorbCropHead head;
    const uint8_t* lutSet;
    uint8_t reserved[8];
    // Margins in 0.1 mm, -100..100 each: the first word holds the left
    // (low half) and bottom (high half) margin, the second the right and top.
    uint32_t marginWords[2];
};
// The size the units write: the record up to its margins.
inline constexpr int32_t kGorbCropParamSize = static_cast<int32_t>(offsetof(GorbCropParam, marginWords));

// The two crop settings of a duplex crop and the sides to crop.
struct GorbDupCropBlock {
    GorbCropParam front;
    GorbCropParam back;
    uint32_t sides;  // 0 front only, 1 back only, 2 both
};

// Settings of the cropping-library path.
struct GorbCropWBParam {
    GorbCropHead head;
    uint8_t side;          // 0..2: 1 front, 2 back
    int16_t sensorOffset;  // 0.1 mm, -1 or more (-1: the library's default)
    int16_t secondOffset;  // 0.1 mm
    uint8_t reserved[12];
};
inline constexpr int32_t kGorbCropWBParamSize = static_cast<int32_t>(offsetof(GorbCropWBParam, reserved) + 12);

// Settings of the punch-hole entry.
struct GorbPunchParam {
    int32_t size;           // above 0
    uint16_t reserved4;     // 0
    uint16_t reserved6;
    uint32_t findDocument;  // 1: the document lines must be found first
    uint32_t fillColor;     // 0xFFFFFF or 0x80000000
    uint32_t feeder;
    uint16_t searchWidth;   // as in the crop settings
    uint16_t ignoreLength;
    uint16_t word24;        // 1..255
    uint16_t reserved26;
    char model[32];
    uint8_t lutKind;
    const uint8_t* lutSet;
    uint8_t reserved[8];
};

// Settings of the RQMX entry.
struct GorbRQMXParam {
    int32_t size;           // above 0
    uint32_t notCropped;    // 1 unless the page is cropped
    uint32_t feeder;
    uint16_t searchWidth;   // as in the crop settings
    uint16_t ignoreLength;
    uint16_t word16;        // 1..255
    uint16_t reserved18;
    char model[32];
    uint8_t lutKind;
    const uint8_t* lutSet;
    uint8_t reserved[8];
};

// A crop rectangle as the entry describes it to the caller (48 bytes).
struct GorbCropRect {
    double angleDegrees;     // skew angle (radians x 180 / 3.141592654)
    int32_t topLeft[2];      // corner that lies top-left after deskewing: x, row
    int32_t topRight[2];
    int32_t bottomLeft[2];
    int32_t bottomRight[2];
    int32_t width;           // of the deskewed rectangle
    int32_t height;
};
static_assert(sizeof(GorbCropRect) == 48);

// The result record of a crop: the document's rectangle and the crop's.
struct GorbCropInfo {
    GorbCropRect document;
    GorbCropRect crop;
};
static_assert(sizeof(GorbCropInfo) == 96);

// LUT set: byte 2 format (0 or 16), bytes 4-5 entry count and 6-7 output
// range (both big-endian), entries from byte 10.
inline constexpr size_t kLutFormatOffset = 2;
inline constexpr size_t kLutCountOffset = 4;
inline constexpr size_t kLutRangeOffset = 6;
inline constexpr size_t kLutDataOffset = 10;
inline uint32_t LutBigEndian(const uint8_t* set, size_t offset) {
    return static_cast<uint32_t>(set[offset]) << 8 | set[offset + 1];
}

// The engine's work form of an image.
struct WorkImage {
    uint8_t* data;
    int32_t bitsPerPixel;
    int32_t colorOrder;  // 1 for a colour image in channel order 6
    int32_t width;
    int32_t height;
    int32_t stride;
    uint32_t dataSize;
    int32_t xResolution;
    int32_t yResolution;
    int32_t clipLeft;
    int32_t clipTop;
    int32_t clipRight;
    int32_t clipBottom;
};

// A side of the document as a line: Y = slope x X + intercept in a system
// whose X is the column and whose Y is minus the row; a vertical line is
// X = x.
struct LineRecord {
    double slope;
    double intercept;
    int32_t vertical;
    int32_t reserved;
    double x;
};
static_assert(sizeof(LineRecord) == 32);

// A point: image coordinates (x column, y row) in edge-point lists, line
// coordinates (y = -row) for crossing points unless said otherwise.
using Point = onxdc::CornerPoint;
using PointList = std::vector<Point>;

// One measured punch hole (positions in work-image pixels, y = -row).
struct HoleRecord {
    LineRecord axis;       // through the hole centre, parallel to the edge scanned
    int32_t corners[4][2];
    int32_t centreX;
    int32_t centreY;
    double along;          // size along the edge, mm
    double across;         // size across the edge, mm
};
using HoleList = std::vector<HoleRecord>;

}  // namespace gorbcrop

// The timings of the last crop, in milliseconds (40 bytes).
struct _PRFMDATA {
    uint32_t dwConv2BW;
    uint32_t dwGetWorkImg;
    uint32_t dwGetEdges;
    uint32_t dwGetSLs;
    uint32_t dwSetVrtlSLs;
    uint32_t dwCheckTabs;
    uint32_t dwDetectPHs;
    uint32_t dwClipOuterFrame;
    uint32_t dwCoverPHs;
    uint32_t dwCropImg;
};
static_assert(sizeof(_PRFMDATA) == 40);
