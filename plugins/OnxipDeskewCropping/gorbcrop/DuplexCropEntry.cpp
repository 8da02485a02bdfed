/*
 * Crops the front and back of one sheet in a single call. Both sides are searched first, their
 * outlines are then aligned with each other, tabs and punch holes are checked on the aligned
 * lines, and at last the selected sides are cropped. A DuplexSide carries a side's images,
 * buffers, lines and holes between these stages, with lines and holes kept in work-image
 * coordinates until the crop. The engine state is shared by both sides, so a stage that works on
 * one side has to select that side first.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexCropEntry.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexAlignment.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexHoleMatching.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EntryResources.h"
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

// One side of the sheet during the call.
struct DuplexSide {
    // Borrowed from the caller's arguments, which must outlive the call.
    const GorbImageInfo* input = nullptr;
    const GorbCropParam* param = nullptr;
    WorkImage source{};
    OwnedImage expanded;
    OwnedImage work;
    OwnedScanBuffers buffers;
    // Entry count of both scan buffers, taken from the work image; later detection calls must pass
    // this same value.
    int32_t diagonal = 0;
    // Factor that takes work-image coordinates back to the input's.
    double scale = 1.0;
    bool binary = false;
    bool whiteIsZero = false;
    bool found = false;
    SideDocument doc{};
    // With hole matching on, this list comes from detection mode 0 and patternHoles from mode 1;
    // otherwise this one is filled in mode 1 and the other stays empty.
    HoleList holes;
    HoleList patternHoles;

    // Binary input is processed through its expanded copy, which exists only once SearchSide has
    // made it.
    const WorkImage& Full() const { return binary ? expanded.image : source; }
};

// The engine state a side's search reads: its backing, tone table and scale.
void SelectSide(const DuplexSide& side) {
    EngineState& e = Engine();
    e.whiteIsZero = side.whiteIsZero;
    SelectToneTable(side.param->head.lutKind, side.param->lutSet);
    // The scale follows the work image on which the search runs, while the low-resolution flag
    // below goes by the original input.
    e.pixelsPerMm = side.work.image.xResolution / 25.4;
    e.lowResolution = side.source.xResolution < 100;
}

// Work image, buffers and document search of one side: 0 (found or not) or
// -1.
int32_t SearchSide(DuplexSide* side) {
    EngineState& e = Engine();
    side->whiteIsZero = side->input->whiteIsZero == 1;
    // Backing and tone table are set before the image is expanded and reduced; the full SelectSide
    // has to wait, as it needs the work image's resolution.
    e.whiteIsZero = side->whiteIsZero;
    SelectToneTable(side->param->head.lutKind, side->param->lutSet);
    ToWorkForm(&side->source, *side->input);
    side->binary = side->input->colorKind == kColorKindBinary;
    if (side->binary) {
        const uint32_t t0 = Ticks();
        const int32_t rc = ExpandInput(side->source, &side->expanded);
        e.perf.dwConv2BW += TicksSince(t0);
        if (rc != kGorbOk) return rc;
    }
    uint32_t t0 = Ticks();
    int32_t rc = GetWorkImg(side->Full(), &side->work.image, &side->scale, &side->work.owns);
    e.perf.dwGetWorkImg += TicksSince(t0);
    if (rc == kGorbNoMemory) return rc;
    if (rc != kGorbOk) return kGorbOk;  // a resolution the engine cannot search: not found
    SelectSide(*side);
    side->diagonal = WorkDiagonal(side->work.image);
    if (!AllocScanBuffers(side->diagonal, side->work.image.bitsPerPixel == 24, &side->buffers.profile,
                          &side->buffers.gradient))
        return kGorbNoMemory;
    SetThresholds(false);
    double angle = 0;
    int32_t count = 0;
    rc = GetDocPos(side->doc.lines, side->work.image, side->buffers.profile, side->buffers.gradient, side->diagonal,
                   &angle, &count);
    // A failed search is not an error of the call: found stays false and the line count 0, which
    // AlignDuplexSides reads as no document.
    if (rc != kGorbOk) return kGorbOk;
    side->found = true;
    if (count < 4) {
        TabCheckRequest request{side->buffers.profile, side->buffers.gradient, side->diagonal, {}, {}};
        std::copy(side->doc.lines, side->doc.lines + 4, request.current);
        rc = CheckDocumentTabs(&request, side->work.image);
        if (rc < 0) return rc;
        for (int32_t i = std::max(count, 0); i < 4; ++i) side->doc.lines[i] = request.out[i];
    }
    // Alignment and merging address lines by role index, so the order must be fixed here. It must
    // not happen earlier, because the loop above relies on the found lines coming first.
    OrderLines(side->doc.lines);
    side->doc.count = 4;
    return kGorbOk;
}

// Tab check and punch-hole detection of a found side: 0 or -1.
int32_t CheckSide(DuplexSide* side, bool twoLists) {
    if (!side->found) return kGorbOk;
    // The previous stage may have left the other side selected in the engine state.
    SelectSide(*side);
    EngineState& e = Engine();
    const uint32_t options = side->param->head.options;
    if (options & kOptionTabCheck) {
        TabCheckRequest request{side->buffers.profile, side->buffers.gradient, side->diagonal, {}, {}};
        std::copy(side->doc.lines, side->doc.lines + 4, request.current);
        const uint32_t t0 = Ticks();
        const int32_t rc = CheckDocumentTabs(&request, side->work.image);
        e.perf.dwCheckTabs += TicksSince(t0);
        if (rc < 0) return rc;
        // Only a result of 1 brings corrected lines; with 0 the aligned ones stay.
        if (rc == 1) std::copy(request.out, request.out + 4, side->doc.lines);
    }
    SetThresholds(false);
    if (options & kOptionPunchHoles) {
        const uint32_t t0 = Ticks();
        int32_t rc = DetectPHs(side->doc.lines, side->buffers.profile, side->work.image, side->buffers.gradient,
                               side->diagonal, twoLists ? 0 : 1, &side->holes);
        if (rc == kGorbOk && twoLists)
            rc = DetectPHs(side->doc.lines, side->buffers.profile, side->work.image, side->buffers.gradient,
                           side->diagonal, 1, &side->patternHoles);
        e.perf.dwDetectPHs += TicksSince(t0);
        if (rc != kGorbOk) return rc;
    }
    return kGorbOk;
}

// Crops one selected side into its output: 0, 0x8104 not found, -1, or -5.
int32_t CropSide(DuplexSide* side, const SizeLimits* limits, GorbImageInfo* output) {
    if (!side->found) return kGorbNoOutline;
    SelectSide(*side);
    EngineState& e = Engine();
    LineRecord lines[4];
    // A copy, because the steps below move the lines to input coordinates and then to those of the
    // clipped image.
    std::copy(side->doc.lines, side->doc.lines + 4, lines);
    const double angle = SkewFromLine(lines[0]);
    // Scaling comes before the margins, since these are applied at the input's resolution.
    ScaleLinesToInput(lines, side->scale);
    ApplyMargins(lines, side->source.xResolution, side->param->marginWords[0], side->param->marginWords[1]);
    OwnedImage clipped;
    int32_t xOrigin = 0, yShift = 0;
    uint32_t t0 = Ticks();
    int32_t rc = ClipOuterFrame(&clipped.image, &xOrigin, side->Full(), lines, &yShift);
    e.perf.dwClipOuterFrame += TicksSince(t0);
    if (rc == kGorbNoMemory) return rc;
    if (rc != kGorbOk) return kGorbNotCropped;
    // Ownership is taken only after success, so that OwnedImage releases the clipped pixels on the
    // later exits.
    clipped.owns = true;
    // Clipping moved the origin; lines and holes must be shifted by the same amounts to stay on
    // the document.
    TranslateLines(lines, xOrigin, yShift);
    if (!side->holes.empty()) {
        t0 = Ticks();
        // Covering happens before CropImg, so the covers are deskewed with the page. The holes are
        // scaled in a copy and the side keeps its own list unchanged.
        HoleList holes = side->holes;
        ScaleHolesToOutput(&holes, xOrigin, yShift, side->scale);
        CoverPHs(&clipped.image, holes, side->param->head.fillColor);
        e.perf.dwCoverPHs += TicksSince(t0);
    }
    t0 = Ticks();
    rc = CropImg(limits, *side->param, clipped.image, output, lines, side->binary, angle);
    e.perf.dwCropImg += TicksSince(t0);
    if (rc == kGorbNoMemory) return rc;
    return rc == kGorbOk ? kGorbOk : kGorbNotCropped;
}

int32_t DupCropAll(const SizeLimits* limits, const GorbImageInfo* const inputs[2], const GorbDupCropBlock* block,
                   GorbImageInfo outputs[2]) {
    EngineState& e = Engine();
    // Cleared once per call, because the stages add up their times over both sides.
    e.perf = _PRFMDATA{};
    if (int32_t rc = CheckDuplexCall(inputs, block, outputs)) return rc;
    EnsureEngineIniPath();
    LoadEntrySettings();
    if (!BuildTrigTable()) return kGorbNoMemory;
    EntryStateGuard guard;
    e.fixedWidth = -1;
    e.fixedHeight = -1;
    // Read once per process: reading again for each sheet would throw away the gaps learned from
    // earlier sheets.
    if (!e.duplexSettingsLoaded) {
        ReadDuplexGaps(&e.gaps);
        ReadDuplexSliceSettings(&e.slices);
        e.duplexSettingsLoaded = true;
    }
    e.searchWidthPx = 1;
    e.ignoredRows = 0;

    DuplexSide sides[2];
    sides[0].input = inputs[0];
    sides[0].param = &block->front;
    sides[1].input = inputs[1];
    sides[1].param = &block->back;
    // Both sides are searched even when just one is to be cropped, because the alignment draws on
    // both outlines.
    for (DuplexSide& side : sides)
        if (int32_t rc = SearchSide(&side)) return rc;
    if (!sides[0].found && !sides[1].found) return kGorbNotCropped;

    const int32_t aligned = AlignDuplexSides(sides[0].work.image, &sides[0].doc, sides[1].work.image, &sides[1].doc);

    // The front's option decides on matching, which also needs outlines that did not contradict
    // each other. Detection itself still follows each side's own option.
    const bool matchHoles = (block->front.head.options & kOptionPunchHoles) && aligned == 1;
    // Runs after the alignment, so tabs and holes are looked for along the lines that will be used
    // for the crop.
    for (DuplexSide& side : sides)
        if (int32_t rc = CheckSide(&side, matchHoles)) return rc;
    if (matchHoles) {
        // CheckSide may have left the back's backing selected, and the matching is to run with the
        // front's.
        e.whiteIsZero = sides[0].whiteIsZero;
        MatchDuplexHoles(sides[1].work.image, &sides[0].holes, sides[0].work.image, &sides[0].patternHoles,
                         &sides[1].holes, &sides[1].patternHoles);
    }

    int32_t results[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // A value of 0 crops the front alone, 1 the back alone, and other values crop both.
        if ((i == 0 && block->sides == 1) || (i == 1 && block->sides == 0)) continue;
        // A side that cannot be cropped does not stop the other one, so an output may be complete
        // although the call returns kGorbNotCropped. Running out of memory ends the call at once.
        results[i] = CropSide(&sides[i], limits, &outputs[i]);
        if (results[i] == kGorbNoMemory) return kGorbNoMemory;
    }
    WritePerfData(e.perf);
    return results[0] != 0 || results[1] != 0 ? kGorbNotCropped : kGorbOk;
}

}  // namespace

int32_t GorbCrp_DupCropAll(const SizeLimits* limits, const GorbImageInfo* const inputs[2],
                           const GorbDupCropBlock* block, GorbImageInfo outputs[2]) {
    // Allocation failures in the containers arrive as exceptions and become the ordinary
    // out-of-memory code; other exception types pass through to the caller.
    try {
        return DupCropAll(limits, inputs, block, outputs);
    } catch (const std::bad_alloc&) {
        return kGorbNoMemory;
    }
}

}  // namespace gorbcrop
