// The records of the advanced cropping engine: its parameter record, the
// document line and the edge lists that pass between its steps.
#pragma once

#include "pipeline/include/OnxipRecords.h"
#include "plugins/OnxipDeskewCropping/SizeLimits.h"

#include <array>
#include <cstdint>
#include <list>

namespace advanced {

using onxdc::SizeLimits;

// Result codes of the engine.
inline constexpr int32_t kAdvancedOk = 0;
inline constexpr int32_t kAdvancedNoMemory = ONXIP_ERR_NO_MEMORY;         // 34
inline constexpr int32_t kAdvancedLowResolution = ONXIP_ERR_IMAGE_FORMAT;  // 52: below 50 dpi
inline constexpr int32_t kAdvancedNotFound = 54;    // document not found or rotation failed
inline constexpr int32_t kAdvancedRefused = 59;     // page refused

// Page flags.
inline constexpr uint32_t kPageBackgroundCancel = 0x1;  // the page is still to be cropped
inline constexpr uint32_t kPageFlatbed = 0x2;
inline constexpr uint32_t kPageRefused = 0x4 | 0x8;

// Flags.
inline constexpr uint32_t kCropKindMask = 0x3;    // 0 none, 1 fixed window, 2 whole image, 3 document
inline constexpr uint32_t kCropKindNone = 0;
inline constexpr uint32_t kCropKindFixedWindow = 1;
inline constexpr uint32_t kCropKindWhole = 2;
inline constexpr uint32_t kCropKindDocument = 3;
inline constexpr uint32_t kFlagTabCheck = 0x4;
inline constexpr uint32_t kFlagMargins = 0x8;
inline constexpr uint32_t kFlagWorkOnCopy = 0x10;
inline constexpr uint32_t kFlagEdgeProcessing = 0x20;
inline constexpr uint32_t kFlagEdgeFill = 0x40;   // edge processing that needs four lines, on a copy
inline constexpr uint32_t kFlagInnerRectangle = 0x80;

// The output-image call-back: may lower width and height to the limits in
// the context, then allocates the pixel data (the record's line alignment)
// and clears it. 0, or an error code.
using AdvancedOutputCallback = int32_t (*)(OnxipImageInfo* image, const SizeLimits* context);

// The parameter record the callers fill.
struct AdvancedCropParam {
    uint32_t pageFlags;
    uint32_t flags;
    uint32_t outWidth;     // output size of a fixed window, pixels
    uint32_t outHeight;
    uint32_t sizeWord;     // the callers' word after the size (1 for a crop, 4 for a cut); not read here
    uint32_t fillWhite;    // 1: the fixed window starts white
    uint32_t offsetX;      // offset of the fixed window, pixels
    uint32_t offsetY;
    int32_t margins[4];    // 1/100 mm: left, right, top, bottom; positive moves a side outward
    int32_t tornEdgeMode;  // 1, 2 or 3
    AdvancedOutputCallback notifyOutImageInfo;
    const SizeLimits* notifyContext;
};

// A document side: Y = slope x X + intercept, with X the column and Y minus
// the row; a vertical line is X = x.
struct DocLine {
    uint8_t vertical;
    double x;
    double slope;
    double intercept;
};

// One point of a document outline.
struct EdgePoint {
    int32_t x;      // column
    int32_t y;      // row
    int32_t state;  // -1 raw, 0 on the line, 1 traced
};
using EdgeList = std::list<EdgePoint>;
// One list per side: left, bottom, right, top.
using EdgeLists = std::array<EdgeList, 4>;

}  // namespace advanced
