// What the GorbCrop entries hold during a call: work images that free their
// block when they go, the scan-line buffers, the guard that puts the
// engine's thresholds and fixed output size back, and the conversions of
// the input that every entry makes.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"

namespace gorbcrop {

// A work image that frees its block on leaving when it owns one.
struct OwnedImage {
    WorkImage image{};
    bool owns = false;

    OwnedImage() = default;
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage() { Release(); }
    void Release() {
        if (owns) FreeEngineBlock(image.data);
        owns = false;
        image.data = nullptr;
    }
};

struct OwnedScanBuffers {
    uint32_t* profile = nullptr;
    int32_t* gradient = nullptr;

    OwnedScanBuffers() = default;
    OwnedScanBuffers(const OwnedScanBuffers&) = delete;
    OwnedScanBuffers& operator=(const OwnedScanBuffers&) = delete;
    ~OwnedScanBuffers() { FreeScanBuffers(&profile, &gradient); }
};

// However the call ends, the first threshold set and "no fixed output size"
// are back in force.
struct EntryStateGuard {
    EntryStateGuard() = default;
    EntryStateGuard(const EntryStateGuard&) = delete;
    EntryStateGuard& operator=(const EntryStateGuard&) = delete;
    ~EntryStateGuard() {
        SetThresholds(false);
        Engine().fixedWidth = -1;
        Engine().fixedHeight = -1;
    }
};

// Lines found on the work image back at the input's resolution: each
// line's position divided by the work scale (slopes stay).
void ScaleLinesToInput(LineRecord lines[4], double scale);

// The 8-bit image a binary input is searched and cut on (its block owned).
int32_t ExpandInput(const WorkImage& source, OwnedImage* expanded);

}  // namespace gorbcrop
