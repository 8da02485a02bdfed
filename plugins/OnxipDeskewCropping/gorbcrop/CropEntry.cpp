/*
 * Runs a complete crop, from checking the caller's records to writing the output image. The
 * document's edges are searched on a work image, then scaled back so that the cut is made at the
 * input's resolution. Lines therefore pass through three coordinate frames: work image, input and
 * clipped frame, and each step must get them in the right one. Settings, derived sizes and timings
 * are kept in the shared engine state, which outlives a call.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EntryResources.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleCovering.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/TabsAndMargins.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ToneTable.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/WorkImage.h"
#include "platform/base/DebugOutput.h"

#include <algorithm>
#include <new>

namespace gorbcrop {

// Lines found on the work image back at the input's resolution: each
// line's position divided by the work scale (slopes stay).
void ScaleLinesToInput(LineRecord lines[4], double scale) {
    // A line at x = 400 found at scale 0.5 lies at 800 on the input. Slopes stay because both axes
    // shrink alike.
    for (int i = 0; i < 4; ++i) {
        if (lines[i].vertical)
            lines[i].x /= scale;
        else
            lines[i].intercept /= scale;
    }
}

// The 8-bit image a binary input is searched and cut on.
int32_t ExpandInput(const WorkImage& source, OwnedImage* expanded) {
    WorkImage& e = expanded->image;
    // Copies size and resolution along with the source's data pointer, which the new block
    // replaces below. Rows are one byte per pixel without padding.
    e = source;
    e.bitsPerPixel = 8;
    e.colorOrder = 0;
    e.stride = source.width;
    e.dataSize = static_cast<uint32_t>(static_cast<uint64_t>(e.stride) * static_cast<uint64_t>(source.height));
    e.data = static_cast<uint8_t*>(AllocEngineBlock(e.dataSize));
    if (!e.data) return kGorbNoMemory;
    // Ownership is taken only once the block exists, so a failed allocation leaves expanded
    // without a claim on memory.
    expanded->owns = true;
    ExpandBinaryImage(source, &e);
    return kGorbOk;
}

namespace {

int32_t CropAll(const GorbCropParam* param, GorbCropInfo* result, const GorbImageInfo* input, GorbImageInfo* output,
                const SizeLimits* limits) {
    EngineState& e = Engine();
    e.perf = _PRFMDATA{};
    if (int32_t rc = CheckImageRecord(input)) return rc;
    if (int32_t rc = CheckCropSettings(param)) return rc;
    // The caller must hand over an output record whose first kGorbOutputClearBytes bytes are
    // cleared. Errors in the input and the settings are reported before this one.
    if (!output || !IsCleared(output, kGorbOutputClearBytes)) return kGorbBadRecord;

    // Settings.
    EnsureEngineIniPath();
    if (ReadCropErrorMode() != 0) return kGorbNotCropped;
    LoadEntrySettings();
    const GorbCropHead& head = param->head;
    const bool feeder = head.feeder != 0;
    uint16_t searchWidth = head.searchWidth;
    uint16_t ignoreLength = head.ignoreLength;
    // Feeder scans keep these two values. Flatbed scans replace them once the work image's
    // resolution is known.
    e.searchWidthPx = 1;
    e.ignoredRows = 0;
    if (!feeder) ReadSearchSettings(&searchWidth, &ignoreLength);
    if (!BuildTrigTable()) return kGorbNoMemory;
    EntryStateGuard guard;

    WorkImage source;
    ToWorkForm(&source, *input);
    e.lowResolution = source.xResolution < 100;
    const bool binary = input->colorKind == kColorKindBinary;
    OwnedImage expanded;
    if (binary) {
        const uint32_t t0 = Ticks();
        const int32_t rc = ExpandInput(source, &expanded);
        e.perf.dwConv2BW = TicksSince(t0);
        if (rc != kGorbOk) return rc;
    }
    const WorkImage& full = binary ? expanded.image : source;

    OwnedImage work;
    double scale = 1.0;
    uint32_t t0 = Ticks();
    int32_t rc = GetWorkImg(full, &work.image, &scale, &work.owns);
    e.perf.dwGetWorkImg = TicksSince(t0);
    if (rc != kGorbOk) return rc;
    e.pixelsPerMm = work.image.xResolution / 25.4;

    OwnedScanBuffers buffers;
    // Taken before the height is lowered for the search, so the buffers are sized for the whole
    // work image, which the tab check and hole detection use again.
    const int32_t diagonal = WorkDiagonal(work.image);
    if (!AllocScanBuffers(diagonal, work.image.bitsPerPixel == 24, &buffers.profile, &buffers.gradient))
        return kGorbNoMemory;

    e.whiteIsZero = input->whiteIsZero == 1;
    SelectToneTable(head.lutKind, param->lutSet);
    SetThresholds(false);

    // A flatbed page's trailing rows stay out of the document search.
    const int32_t workHeight = work.image.height;
    if (!feeder) {
        // Lengths are in tenths of a millimetre, 254 to the inch: an ignoreLength of 100 at 200
        // dpi leaves out 20000 / 254 = 78 rows. The search width keeps its fraction, so 50 gives
        // 39.37 pixels.
        e.ignoredRows = ignoreLength * work.image.yResolution / 254;
        e.searchWidthPx = searchWidth * work.image.xResolution / 254.0;
        // Only the record's height changes, not the pixels. At least one row remains even if the
        // ignored length exceeds the page.
        work.image.height = std::max(workHeight - e.ignoredRows, 1);
    }
    LineRecord lines[4] = {};
    double angle = 0;
    int32_t count = 0;
    rc = GetDocPos(lines, work.image, buffers.profile, buffers.gradient, diagonal, &angle, &count);
    // Only a flatbed page without an outline gets a second try. The changed thresholds then stay
    // in force through the tab check, until SetThresholds(false) below.
    if (rc == kGorbNoOutline && !feeder) {
        SetThresholds(true);
        rc = GetDocPos(lines, work.image, buffers.profile, buffers.gradient, diagonal, &angle, &count);
    }
    // Restored before the result is tested, since the later steps need the full height.
    work.image.height = workHeight;
    if (rc != kGorbOk) return kGorbNotCropped;

    // Tab check: asked for, or needed to complete the sides.
    LineRecord tabLines[4] = {};
    bool tabFound = false;
    if ((head.options & kOptionTabCheck) || count < 4) {
        TabCheckRequest request{buffers.profile, buffers.gradient, diagonal, {}, {}};
        std::copy(lines, lines + 4, request.current);
        t0 = Ticks();
        rc = CheckDocumentTabs(&request, work.image);
        e.perf.dwCheckTabs = TicksSince(t0);
        // Negative is an error and 1 means tabs were found; other values mean none.
        if (rc < 0) return rc;
        tabFound = rc == 1;
        std::copy(request.out, request.out + 4, tabLines);
        // Fills in only the sides the search missed, whether or not a tab was found: with a count
        // of 3, just lines[3] is replaced.
        for (int32_t i = std::max(count, 0); i < 4; ++i) lines[i] = tabLines[i];
    }
    SetThresholds(false);

    HoleList holes;
    if (head.options & kOptionPunchHoles) {
        t0 = Ticks();
        rc = DetectPHs(lines, buffers.profile, work.image, buffers.gradient, diagonal, 1, &holes);
        e.perf.dwDetectPHs = TicksSince(t0);
        if (rc != kGorbOk) return rc;
    }

    // Hole detection was the last user of the buffers and the work image. Freeing them now lowers
    // the memory peak before the full-size clipping and cropping.
    FreeScanBuffers(&buffers.profile, &buffers.gradient);
    work.Release();
    ScaleLinesToInput(lines, scale);
    if (tabFound) ScaleLinesToInput(tabLines, scale);
    // An alias, not a copy: the later shift into the clipped frame changes whichever array it
    // points to.
    LineRecord* crop = tabFound ? tabLines : lines;
    OrderLines(lines);
    if (tabFound) OrderLines(tabLines);
    // Margins are worked out with the input's resolution, so they must follow the scaling.
    ApplyMargins(lines, source.xResolution, param->marginWords[0], param->marginWords[1]);
    if (tabFound) ApplyMargins(tabLines, source.xResolution, param->marginWords[0], param->marginWords[1]);

    e.fixedWidth = -1;
    e.fixedHeight = -1;
    // Must come before TranslateLines, so that the caller gets positions on the input, not on the
    // clipped frame. Without a result record the fixed size stays -1.
    if (result) {
        DescribeCropRectangle(lines, &result->document, angle);
        DescribeCropRectangle(crop, &result->crop, angle);
        e.fixedWidth = result->crop.width;
        e.fixedHeight = result->crop.height;
    }

    OwnedImage clipped;
    int32_t xOrigin = 0, yShift = 0;
    t0 = Ticks();
    rc = ClipOuterFrame(&clipped.image, &xOrigin, full, crop, &yShift);
    e.perf.dwClipOuterFrame = TicksSince(t0);
    if (rc != kGorbOk) return rc;
    clipped.owns = true;
    TranslateLines(crop, xOrigin, yShift);

    // Holes were found on the work image, so they need the scale as well as the shift. They are
    // covered before CropImg makes the output from the clipped image.
    if (!holes.empty()) {
        t0 = Ticks();
        ScaleHolesToOutput(&holes, xOrigin, yShift, scale);
        CoverPHs(&clipped.image, holes, head.fillColor);
        e.perf.dwCoverPHs = TicksSince(t0);
    }

    t0 = Ticks();
    rc = CropImg(limits, *param, clipped.image, output, crop, binary, angle);
    e.perf.dwCropImg = TicksSince(t0);
    clipped.Release();
    e.fixedWidth = -1;
    e.fixedHeight = -1;
    // Reached only by runs that get as far as CropImg; earlier returns write no timings.
    WritePerfData(e.perf);
    return rc == kGorbOk ? kGorbOk : kGorbNotCropped;
}

}  // namespace

int32_t GorbCrp_CropAll2(const GorbCropParam* param, GorbCropInfo* result, const GorbImageInfo* input,
                         GorbImageInfo* output, const SizeLimits* limits) {
    // Unwinding destroys the local owners in CropAll before the handler runs. Exceptions other
    // than bad_alloc pass on to the caller.
    try {
        return CropAll(param, result, input, output, limits);
    } catch (const std::bad_alloc&) {
        return kGorbNoMemory;
    }
}

void WritePerfData(const _PRFMDATA& p) {
    plat::OutputDebugStringA("\n\n");
    const struct {
        uint32_t value;
        const char* name;
    } rows[] = {{p.dwConv2BW, "dwConv2BW"},     {p.dwGetWorkImg, "dwGetWorkImg"},
                {p.dwGetEdges, "dwGetEdges"},   {p.dwGetSLs, "dwGetSLs"},
                {p.dwSetVrtlSLs, "dwSetVrtlSLs"}, {p.dwCheckTabs, "dwCheckTabs"},
                {p.dwDetectPHs, "dwDetectPHs"}, {p.dwClipOuterFrame, "dwClipOuterFrame"},
                {p.dwCoverPHs, "dwCoverPHs"},   {p.dwCropImg, "dwCropImg"}};
    // CropAll clears the record at its start, so a skipped step, such as the conversion of a
    // non-binary input, shows 0 ms.
    for (const auto& row : rows) plat::OutputDebugFormat("%u ms\t: %s\n", row.value, row.name);
}

void GorbCrpRelease() {
    FreeTrigTable();
    EngineState& e = Engine();
    // Gaps are written back only if the duplex settings were loaded, so a session that did not
    // load them leaves the stored values alone.
    if (e.duplexSettingsLoaded) WriteDuplexGaps(e.gaps);
}

}  // namespace gorbcrop
