// The processing-mode decision and buffer geometry of the image reader.
#include "vazazu/scanctl/transfer/ProcessingMode.h"

#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SystemChecks.h"

#include <algorithm>
#include <cmath>

namespace {

// Decides whether a page goes out as the device delivers it or is read whole first, and sizes the
// buffers for it. GatherProcessingFacts reads the working record, the slot, the side stores and
// the model into one ProcessingFacts, and DecideProcessingMode turns that into a mode without
// touching shared state. ComputeBufferGeometry is separate arithmetic that depends on its input
// alone.
bool ProcessingModeIn(WORD v, std::initializer_list<WORD> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Composition 8 counts as colour only while the model flag is clear; 6 and 7 count regardless.
bool IsColourComposition(WORD composition, bool modelFlag1000At100) {
    return composition == 6 || composition == 7 || (composition == 8 && !modelFlag1000At100);
}

// The unit must not be 0, and v + unit - 1 must fit in a DWORD. With unit 4, 2481 becomes 2484,
// while 2484 stays.
DWORD ProcessingModeRoundUp(DWORD v, DWORD unit) { return (v + unit - 1) / unit * unit; }

}  // namespace

DWORD DecideProcessingMode(int keepDirect, const ProcessingFacts& f) {
    if (keepDirect) return kDirectMode;
    // Bit 1 of the image check matters only with size kinds 4, 5, 6 and 8; bit 2 forces processing
    // with every kind.
    if ((ProcessingModeIn(f.sizeKind, {4, 5, 6, 8}) && (f.imageCheck & 1)) || (f.imageCheck & 2)) return kProcessingMode;
    const bool any = f.rotated || f.softwareDepth || f.sizeKind == 7 || f.compressionDiffers ||
                     f.blankSkipRamCache || (f.colorReduce && IsColourComposition(f.composition, f.modelFlag1000At100)) ||
                     (f.flatbedRead && ProcessingModeIn(f.sizeKind, {1, 4, 6, 8})) || f.softwareRotation ||
                     f.deviceJpegOrSpecial || f.memoryRetry || (f.extCap38 && f.sizeKind != 1);
    return any ? kProcessingMode : kDirectMode;
}

ProcessingFacts GatherProcessingFacts(const ImageSlotParam& slot, const ImageSlotParamEx& ext, double pageAngle) {
    ProcessingFacts f;
    ImageSlotParam& w = WorkingParam;
    f.sizeKind = GetAutoSizeSkewKind(w);
    f.imageCheck = CapNegotiation().ImageQualityCheck;
    f.rotated = pageAngle != 0.0;
    // With duplex, an angle on either side marks the page as rotated, even if pageAngle is 0.
    if (IsDuplexSelected()) {
        RotationRecord front{}, back{};
        FillRotationRecord(FrontSideStore.param, &front, 0);
        FillRotationRecord(BackSideStore.param, &back, 1);
        f.rotated = f.rotated || front.Angle != 0.0 || back.Angle != 0.0;
    }
    f.softwareDepth = SendReadDepthEscape(slot, nullptr, ext) != 0;
    WORD readCompression = 0, xferCompression = 0;
    GetSlotCompression(&readCompression, nullptr, 1, slot, ext);
    GetSlotCompression(&xferCompression, nullptr, 0, slot, ext);
    f.compressionDiffers = readCompression != xferCompression;
    f.blankSkipRamCache = IsRamCacheSlotOption(slot, ext) != 0;
    f.colorReduce = slot.ColorReduce != 0;
    f.composition = slot.ImageComposition;
    f.modelFlag1000At100 = HasModelFlag1000At100();
    const DWORD sources = model::SourceFlags();
    const bool hasFlatbed = (sources & 1) != 0;
    const bool hasFeeder = (sources & 0xE) != 0;
    // On a model with both sources, PaperSupply must be nonzero to count as a flatbed read;
    // without a feeder it is not consulted.
    f.flatbedRead = hasFlatbed && (!hasFeeder || w.PaperSupply != 0) && model::ModelKind() != 9;
    f.softwareRotation = IsFixedFeatureActive() != 0;
    f.deviceJpegOrSpecial = UsesDeviceJpegForSlot(slot, ext, 0) || IsSlotSpecialReadCase(slot, ext, 0, 0) ||
                            GetFeedAlertMode(slot) != 0;
    f.memoryRetry = IsAdfMemoryXferReady();
    f.extCap38 = IsModelCapabilityBit(0x80000038);
    return f;
}

BufferGeometry ComputeBufferGeometry(const BufferGeometryInput& in) {
    BufferGeometry g;
    const DWORD unit = in.bits == 1 ? 32 : 4;
    DWORD pixels = std::max(in.readPixels, in.outPixels);
    DWORD lines = std::max(in.readLines, in.outLines);
    // An unknown resolution (0) skips the scaling. The ratio never drops below 1: 200 to 300 turns
    // 1000 pixels into 1500, but 300 to 200 leaves 1000.
    if (in.readResolution != 0 && in.outResolution != 0 && in.outResolution != in.readResolution) {
        // The larger of the two resolutions decides how many pixels are held.
        const double ratio = std::max(1.0, double(in.outResolution) / in.readResolution);
        pixels = static_cast<DWORD>(std::ceil(pixels * ratio));
        lines = static_cast<DWORD>(std::ceil(lines * ratio));
    }
    pixels = ProcessingModeRoundUp(pixels, unit);
    lines = ProcessingModeRoundUp(lines, unit);
    // The margin of 32 is a multiple of both rounding units, so the sizes stay aligned.
    if (in.turned) {
        pixels += 32;
        if (!in.halfTurnsOnly) lines += 32;
    }
    // Rounding to blocks comes last so that it covers the margin too.
    if (in.jpegBlock > 0) {
        pixels = ProcessingModeRoundUp(pixels, in.jpegBlock);
        lines = ProcessingModeRoundUp(lines, in.jpegBlock);
    }
    g.pixels = pixels;
    g.lines = lines;
    // The product is taken in 64 bits, then rounded up to whole 4-byte words: 2484 pixels at 24
    // bits give 7452 bytes.
    g.bytesPerLine = static_cast<DWORD>((uint64_t(pixels) * in.bits + 31) / 32 * 4);
    g.bytes = uint64_t(g.bytesPerLine) * lines;
    // Only the total grows; bytesPerLine still describes an uncoded row.
    if (in.faxCoded && in.bits == 1) g.bytes = g.bytes * 46 / 10;
    return g;
}
