/*
 * Runs the punch-hole removal and the page check from argument checks to result code, each as an
 * inner function whose std::bad_alloc the exported wrapper turns into kGorbNoMemory. Both load
 * settings into the shared Engine() state, convert the input, expand binary pixels and search a
 * reduced work image for the four document sides. Hole removal then detects holes along those
 * sides, scales them back and paints the full-size pixels, while the check ends in a verdict on
 * the sides and outline points. Resolution, tone table and thresholds must be in the engine state
 * before the search starts.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/PageCheckEntries.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EntryResources.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/FoldedCorner.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleCovering.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/TabsAndMargins.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ToneTable.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/WorkImage.h"

#include <algorithm>
#include <new>

namespace gorbcrop {

namespace {

// The common start: the settings path, the entry settings and the
// sine/cosine table (false when it cannot be built).
bool StartEntry() {
    EnsureEngineIniPath();
    LoadEntrySettings();
    return BuildTrigTable();
}

int32_t PunchHoleRemove(GorbImageInfo* image, const GorbPunchParam* param) {
    EngineState& e = Engine();
    if (int32_t rc = CheckImageRecord(image)) return rc;
    if (int32_t rc = CheckPunchHoleSettings(param)) return rc;
    if (!StartEntry()) return kGorbNoMemory;
    EntryStateGuard guard;
    e.fixedWidth = -1;
    e.fixedHeight = -1;
    const bool feeder = param->feeder != 0;
    uint16_t searchWidth = param->searchWidth, ignoreLength = param->ignoreLength;
    // These defaults stay for feeder pages and for pages taken as already cropped; the document
    // search below replaces them otherwise.
    e.searchWidthPx = 1;
    e.ignoredRows = 0;
    if (!feeder) ReadSearchSettings(&searchWidth, &ignoreLength);

    WorkImage source;
    ToWorkForm(&source, *image);
    e.lowResolution = source.xResolution < 100;
    const bool binary = image->colorKind == kColorKindBinary;
    OwnedImage expanded;
    if (binary)
        if (int32_t rc = ExpandInput(source, &expanded)) return rc;
    // A reference, not a copy: a non-binary page is painted through source directly, a binary one
    // in its expanded pixels, which PackBinaryImage has to write back at the end.
    WorkImage& full = binary ? expanded.image : source;

    OwnedImage work;
    double scale = 1.0;
    if (int32_t rc = GetWorkImg(full, &work.image, &scale, &work.owns)) return rc;
    if (feeder)
        if (int32_t rc = BrightenForHoles(&work.image, &work.owns)) return rc;
    OwnedScanBuffers buffers;
    const int32_t diagonal = WorkDiagonal(work.image);
    if (!AllocScanBuffers(diagonal, work.image.bitsPerPixel == 24, &buffers.profile, &buffers.gradient))
        return kGorbNoMemory;
    e.pixelsPerMm = work.image.xResolution / 25.4;
    e.whiteIsZero = image->whiteIsZero == 1;
    SelectToneTable(param->lutKind, param->lutSet);
    SetThresholds(false);

    LineRecord lines[4] = {};
    if (param->findDocument == 1) {
        const int32_t workHeight = work.image.height;
        if (!feeder) {
            // Both lengths are in tenths of a millimetre, hence 254 per inch: an ignoreLength of
            // 50 at 200 dpi gives 10000 / 254 = 39 rows.
            e.ignoredRows = ignoreLength * work.image.yResolution / 254;
            e.searchWidthPx = searchWidth * work.image.xResolution / 254.0;
            // Shortening the height hides the last rows from the document search alone. It is put
            // back before any return, because the tab check and the hole detection work on the
            // whole image.
            work.image.height = std::max(workHeight - e.ignoredRows, 1);
        }
        double angle = 0;
        int32_t count = 0;
        const int32_t rc = GetDocPos(lines, work.image, buffers.profile, buffers.gradient, diagonal, &angle, &count);
        work.image.height = workHeight;
        if (rc != kGorbOk) return rc;
        // The first count sides are kept and the rest come from the tab check: with count 2,
        // lines[2] and lines[3] are replaced. A negative count replaces all four.
        if (count < 4) {
            TabCheckRequest request{buffers.profile, buffers.gradient, diagonal, {}, {}};
            std::copy(lines, lines + 4, request.current);
            if (int32_t tab = CheckDocumentTabs(&request, work.image); tab < 0) return tab;
            for (int32_t i = std::max(count, 0); i < 4; ++i) lines[i] = request.out[i];
        }
    } else {
        // Without a search the image borders serve as the document sides. Since y = -row, the last
        // row of a 100-row image is the line y = -99.
        lines[kSideLeft] = VerticalLine(0);
        lines[kSideBottom] = SlopedLine(0, -(work.image.height - 1));
        lines[kSideRight] = VerticalLine(work.image.width - 1);
        lines[kSideTop] = SlopedLine(0, 0);
    }
    HoleList holes;
    if (int32_t rc = DetectPHs(lines, buffers.profile, work.image, buffers.gradient, diagonal, 1, &holes)) return rc;
    FreeScanBuffers(&buffers.profile, &buffers.gradient);
    work.Release();
    // Leaving here skips the packing too, so a binary page without holes keeps its original bits.
    if (holes.empty()) return kGorbOk;
    // The offsets are zero because the target is the whole page rather than a crop; only the
    // reduction to the work image has to be undone.
    ScaleHolesToOutput(&holes, 0, 0, scale);
    CoverPHs(&full, holes, param->fillColor);
    if (binary) PackBinaryImage(full, &source);
    return kGorbOk;
}

int32_t Rqmx(const GorbImageInfo* image, const GorbRQMXParam* param) {
    EngineState& e = Engine();
    // Cleared ahead of the checks, so an early return leaves zeros rather than the timings of the
    // previous call.
    e.perf = _PRFMDATA{};
    if (int32_t rc = CheckImageRecord(image)) return rc;
    if (int32_t rc = CheckRqmxSettings(param)) return rc;
    EnsureEngineIniPath();
    // The mode is read once the settings path is known and before any image work, so a set mode
    // ends the call cheaply.
    if (ReadCropErrorMode() != 0) return kGorbNotCropped;
    LoadEntrySettings();
    if (!BuildTrigTable()) return kGorbNoMemory;
    EntryStateGuard guard;
    e.searchWidthPx = 1;
    e.ignoredRows = 0;

    WorkImage source;
    ToWorkForm(&source, *image);
    e.lowResolution = source.xResolution < 100;
    const bool binary = image->colorKind == kColorKindBinary;
    OwnedImage expanded;
    if (binary) {
        const uint32_t t0 = Ticks();
        const int32_t rc = ExpandInput(source, &expanded);
        e.perf.dwConv2BW = TicksSince(t0);
        if (rc != kGorbOk) return rc;
    }
    e.whiteIsZero = image->whiteIsZero == 1;
    SelectToneTable(param->lutKind, param->lutSet);
    OwnedImage work;
    double scale = 1.0;
    uint32_t t0 = Ticks();
    int32_t rc = GetWorkImgWithBorder(binary ? expanded.image : source, &work.image, &scale, &work.owns);
    e.perf.dwGetWorkImg = TicksSince(t0);
    // Lack of memory keeps its own code here; other failures to make the work image are reported
    // as a test that could not run.
    if (rc == kGorbNoMemory) return rc;
    if (rc != kGorbOk) return kGorbNotCropped;
    e.pixelsPerMm = work.image.xResolution / 25.4;
    OwnedScanBuffers buffers;
    const int32_t diagonal = WorkDiagonal(work.image);
    if (!AllocScanBuffers(diagonal, work.image.bitsPerPixel == 24, &buffers.profile, &buffers.gradient))
        return kGorbNoMemory;
    SetThresholds(false);

    PointList points;
    LineRecord lines[4] = {};
    double angle = 0;
    int32_t count = 0;
    rc = GetDocPosForCheck(&points, work.image, buffers.profile, buffers.gradient, diagonal, lines, &angle, &count,
                           &e.perf);
    // A missing outline is a verdict on the page, so it is let through to the next line and fails
    // the page; other search errors mean there is no verdict.
    if (rc != kGorbOk && rc != kGorbNoOutline) return kGorbNotCropped;
    if (rc == kGorbNoOutline || count < 4) return kGorbRqmxFailed;
    // The folded-corner test comes last because it needs all four lines to be filled.
    return IsFoldedDoc(points, lines, work.image.xResolution) ? kGorbRqmxFailed : kGorbOk;
}

}  // namespace

int32_t GorbCrp_PunchHoleRemove(GorbImageInfo* image, const GorbPunchParam* param) {
    try {
        return PunchHoleRemove(image, param);
    } catch (const std::bad_alloc&) {
        return kGorbNoMemory;
    }
}

int32_t GorbCrp_RQMX(const GorbImageInfo* image, const GorbRQMXParam* param) {
    try {
        return Rqmx(image, param);
    } catch (const std::bad_alloc&) {
        return kGorbNoMemory;
    }
}

}  // namespace gorbcrop
