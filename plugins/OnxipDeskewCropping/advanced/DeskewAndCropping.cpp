/*
 * Drives one page from input to output: it searches a scaled working image for the document's four
 * sides and skew, brings the result back to input coordinates, then crops and, where asked, fills
 * torn edges. Run holds the whole order of steps, and DeskewAndCropping wraps it to check
 * arguments and turn a failed allocation into a code. Some pages leave early: refused ones, some
 * fixed windows, and documents that run past the image. The sides, the optional edge lists and the
 * edgeFreak switch pass from step to step, and whoever clears edgeFreak also empties the lists.
 */
#include "plugins/OnxipDeskewCropping/advanced/DeskewAndCropping.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Time.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/advanced/AnalysisImage.h"
#include "plugins/OnxipDeskewCropping/advanced/ClippedDocument.h"
#include "plugins/OnxipDeskewCropping/advanced/CropAndRotate.h"
#include "plugins/OnxipDeskewCropping/advanced/DocumentPosition.h"
#include "plugins/OnxipDeskewCropping/advanced/EdgeInterpolation.h"
#include "plugins/OnxipDeskewCropping/advanced/EdgesAfterCrop.h"
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/LineTransforms.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"
#include "plugins/OnxipDeskewCropping/advanced/TabCheck.h"
#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace advanced {

namespace {

constexpr const char kLogPrefix[] = "OnxipDeskewCropping.onxu.DeskewAndCropping";
// Border of the analysis image when the background is not cancelled.
constexpr double kAnalysisBorder = kOverScanBorder;

// An image whose pipeline-memory pixels go with it when it owns them.
struct OwnedImage {
    OnxipImageInfo image{};
    bool owns = false;

    OwnedImage() = default;
    // A copy would hold the same pixel pointer and free it a second time, so copying is ruled out.
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    ~OwnedImage() { Release(); }
    // May be called early and again by the destructor: the pointer is null after the first call,
    // so the second frees nothing. Pixels that are not owned are only forgotten.
    void Release() {
        if (owns && image.data) OnxipCommonFreeMem(image.data);
        owns = false;
        image.data = nullptr;
    }
};

// Elapsed milliseconds of a step, on the debugger output.
void StepTook(const char* step, uint32_t start) {
    // Unsigned subtraction keeps the result right even when the tick counter wraps once between
    // the two readings.
    plat::OutputDebugFormat("%s took %ums,\n\n", step, static_cast<unsigned>(plat::GetTickCount() - start));
}

void ClearLists(EdgeLists* lists) {
    for (EdgeList& list : *lists) list.clear();
}

// The rectangle of the whole image as four lines: left, bottom, right, top.
void WholeImageLines(const OnxipImageInfo& image, DocLine lines[4]) {
    lines[0] = DocLine{1, 0.0, 0.0, 0.0};
    // Y grows upward in line coordinates, so image row r lies at Y = -r: a height of 100 puts the
    // bottom side at Y = -99.
    lines[1] = DocLine{0, 0.0, 0.0, -(static_cast<double>(image.height) - 1)};
    lines[2] = DocLine{1, static_cast<double>(image.width) - 1, 0.0, 0.0};
    lines[3] = DocLine{0, 0.0, 0.0, 0.0};
}

// Kind 0: the output (or, without one, the input) receives the working
// pixels.
int32_t CopyWorkingOut(OnxipImageInfo* input, const OnxipImageInfo& working, const AdvancedCropParam& param,
                       OnxipImageInfo* output) {
    if (!output) {
        // Without a separate output the result goes back into the input. When working is the input
        // itself the pixels are already in place, and memcpy must not be given overlapping blocks.
        if (working.data != input->data)
            std::memcpy(input->data, working.data, std::min(input->dataSize, working.dataSize));
        return kAdvancedOk;
    }
    *output = working;
    // The header copied from working still points at its pixels; clearing the pointer keeps the
    // call-back from taking them for the output's own.
    output->data = nullptr;
    if (!param.notifyOutImageInfo) return ONXIP_ERR_INVALID_ARG;
    const int32_t rc = param.notifyOutImageInfo(output, nullptr);
    if (rc != kAdvancedOk) return rc;
    const uint32_t copied = std::min(output->dataSize, working.dataSize);
    // One flat block is copied, not row by row, so rows line up only while the output keeps
    // working's bytesPerLine. If the output holds 1000 bytes and working 900, the last 100 are
    // zeroed.
    std::memcpy(output->data, working.data, copied);
    std::memset(static_cast<uint8_t*>(output->data) + copied, 0, output->dataSize - copied);
    return kAdvancedOk;
}

// Returns 0 or the code of the first step that failed. From step 10 on, all geometry is in input
// pixels; before that it belongs to the analysis image.
int32_t Run(OnxipImageInfo* input, const AdvancedCropParam& param, OnxipImageInfo* output) {
    // 1. Refused pages; a fixed window without background cancelling.
    EdgeLists lists;
    if (param.pageFlags & kPageRefused) return kAdvancedRefused;
    const uint32_t kind = param.flags & kCropKindMask;
    // After this return a fixed window is only met together with background cancelling, which the
    // fallback in step 6 relies on.
    if (!(param.pageFlags & kPageBackgroundCancel) && kind == kCropKindFixedWindow)
        return CopyFixedWindow(output, *input, param);

    // 2. The sine/cosine table, once per process.
    int32_t rc;
    {
        // The table is shared by the whole process, so it is built under the lock; the inner block
        // releases the lock before the long page work begins.
        onxdc::ScopedUnitLock lock(&onxdc::SinCosTableLock);
        rc = BuildSinCosTable();
    }
    if (rc != kAdvancedOk) return rc;

    // A document that runs past the window has sides outside the image:
    // it is straightened by the sides inside it and cut to what the image
    // holds of it, the corners the window missed white.
    if (kind == kCropKindDocument) {
        DocLine clipped[4];
        double clippedAngle = 0;
        if (FindClippedDocument(*input, clipped, &clippedAngle)) {
            OnxLog(ONXLOG_TRACE, "%s, The document runs past the image; skew %.2f degrees.", kLogPrefix,
                   clippedAngle * 180 / 3.14159265358979323846);
            if (param.flags & kFlagMargins) MoveSidesByMargins(clipped, param.margins, input->dpi);
            double xShift = 0, yShift = 0;
            rc = CropAndRotate(&xShift, &yShift, *input, clipped, param, output, clippedAngle);
            if (rc != kAdvancedOk) return rc;
            WhiteOutsideInput(output, *input, xShift, yShift, clippedAngle);
            return kAdvancedOk;
        }
    }

    // 3. The analysis image.
    OwnedImage analysis;
    double s = 1.0;
    bool made = false;
    uint32_t t0 = plat::GetTickCount();
    rc = GetAnalyticalImage(&analysis.image, *input, param.pageFlags, &s, &made);
    StepTook("GetAnalyticalImage", t0);
    // Set before the result is tested, so that pixels made by a failing call are still freed on
    // return.
    analysis.owns = made;
    if (rc != kAdvancedOk) return rc;
    const OnxipImageInfo* working = made ? &analysis.image : input;

    // 4. Scratch arrays of the edge searches.
    const int32_t t = ImageDiagonal(*working);
    // At least one element is requested even for an empty image, and nothrow makes a failed
    // request a null pointer for the test below.
    std::unique_ptr<int32_t[]> profile(new (std::nothrow) int32_t[std::max(t, 1)]);
    std::unique_ptr<int32_t[]> gradient(new (std::nothrow) int32_t[std::max(t, 1)]);
    if (!profile || !gradient) return kAdvancedNoMemory;

    // 5. The document's lines and skew.
    bool edgeFreak = (param.flags & (kFlagEdgeProcessing | kFlagEdgeFill)) != 0;
    DocLine lines[4] = {};
    DocLine tabLines[4] = {};
    double angle = 0;
    int32_t count = 0;
    const bool tabAsked = (param.flags & kFlagTabCheck) != 0;
    bool tabFound = false;
    t0 = plat::GetTickCount();
    rc = GetDocumentPosition(*working, lines, profile.get(), gradient.get(), t, &angle, &count,
                             edgeFreak ? &lists : nullptr, s);
    StepTook("GetDocumentPosition", t0);

    OwnedImage copy;
    DocLine rectangle[4];
    if (rc != kAdvancedOk) {
        // 6. No document: a fixed window is cut relative to the image origin.
        if (kind != kCropKindFixedWindow) return rc;
        // The whole image stands in for the document: its top-left corner is (0, 0), so with angle
        // 0 CropAndRotate gets shifts of -offsetX and -offsetY alone. The lists are dropped as
        // well, which skips step 16.
        WholeImageLines(*input, lines);
        std::copy(lines, lines + 4, rectangle);
        angle = 0;
        ClearLists(&lists);
        edgeFreak = false;
        working = input;
    } else {
        // 7. Tab check: asked for, or needed to supply missing sides.
        if (tabAsked || count < 4) {
            t0 = plat::GetTickCount();
            tabFound = CheckTabs(tabLines, profile.get(), *working, gradient.get(), t, lines, count);
            if (tabAsked) StepTook("CheckTabs", t0);
            // Sides from index count on come from the tab check: with count 3 only lines[3] is
            // replaced, with 0 or less all four.
            for (int32_t i = std::max(count, 0); i < 4; ++i) lines[i] = tabLines[i];
        }
        // 8. Edge processing.
        if (edgeFreak) {
            // Lists gathered along the paper outline are given up once a tab was found. Otherwise
            // they are kept only with background cancelling or when all four sides lie near the
            // image border.
            if (tabFound) {
                ClearLists(&lists);
                edgeFreak = false;
                plat::OutputDebugStringA("edgeFreak has been set to false because of tab.\n\n");
            } else if ((param.pageFlags & kPageBackgroundCancel) || IsDocumentNearBorder(*working, lines, count)) {
                t0 = plat::GetTickCount();
                rc = InterpolateEdges(&lists, profile.get(), *working, lines, count, gradient.get());
                StepTook("InterpolateEdges", t0);
                if (rc != kAdvancedOk) return rc;
            } else {
                ClearLists(&lists);
                edgeFreak = false;
            }
        }
        // 9. The searches are over.
        profile.reset();
        gradient.reset();
        // Frees the analysis pixels before the page may be copied, which lowers peak memory. Until
        // working is set back to the input below, it may point at an image without pixels.
        analysis.Release();
        // From here on edgeFreak implies kFlagEdgeFill and at least four sides. Step 11 therefore
        // always makes the copy that FillTornEdges writes to in step 12.
        if (edgeFreak && (!(param.flags & kFlagEdgeFill) || count < 4)) {
            ClearLists(&lists);
            edgeFreak = false;
        }
        // 10. Back to the input's coordinates.
        working = input;
        const bool tabLinesUsed = tabAsked || tabFound;
        if (!(param.pageFlags & kPageBackgroundCancel)) {
            // The border is counted in analysis pixels, so it must come off before scaling; the
            // other order would displace the sides whenever s is not 1. The Y sign differs between
            // lines and edge points because lines use upward Y.
            ShiftLines(lines, kAnalysisBorder, -kAnalysisBorder);
            if (tabLinesUsed) ShiftLines(tabLines, kAnalysisBorder, -kAnalysisBorder);
            if (edgeFreak) ShiftEdgePoints(&lists, kAnalysisBorder, kAnalysisBorder);
        }
        if (std::fabs(s - 1.0) >= 1e-10) {
            ScaleLines(lines, s);
            if (tabLinesUsed) ScaleLines(tabLines, s);
            if (edgeFreak) ScaleEdgePoints(&lists, s);
        }
        // 11. A copy keeps the input's pixels untouched.
        if (param.flags & (kFlagWorkOnCopy | kFlagEdgeFill)) {
            if ((rc = CopyImage(&copy.image, *input)) != kAdvancedOk) return rc;
            copy.owns = true;
            working = &copy.image;
        }
        // 12. No crop: the whole page, with its torn edges filled.
        if (kind == kCropKindNone) {
            if (edgeFreak && count == 4) {
                t0 = plat::GetTickCount();
                rc = FillTornEdges(param.tornEdgeMode, &lists, &copy.image);
                StepTook("FillTornEdges", t0);
                if (rc != kAdvancedOk) return rc;
            }
            return CopyWorkingOut(input, *working, param, output);
        }
        // 13. The crop rectangle; 14. its margins.
        std::copy(tabAsked ? tabLines : lines, (tabAsked ? tabLines : lines) + 4, rectangle);
        // Works on a copy of the sides, squared up before the margins are applied so that those
        // move the sides of a true rectangle.
        MakeRectangle(rectangle, (param.flags & kFlagInnerRectangle) != 0);
        if (param.flags & kFlagMargins) {
            const int32_t dpi = working->dpi;
            MoveSidesByMargins(rectangle, param.margins, dpi);
            MoveSidesByMargins(lines, param.margins, dpi);
            if (tabAsked) MoveSidesByMargins(tabLines, param.margins, dpi);
        }
    }

    // 15. The crop.
    OnxLog(ONXLOG_TRACE, "%s, Cropping process start.", kLogPrefix);
    t0 = plat::GetTickCount();
    // The zeros matter for a whole-image copy: CropAndRotate leaves the shifts unwritten there,
    // and step 16 then moves the lists by nothing.
    double xShift = 0, yShift = 0;
    rc = CropAndRotate(&xShift, &yShift, *working, rectangle, param, output, angle);
    if (rc != kAdvancedOk) return rc;
    OnxLog(ONXLOG_TRACE, "%s, Cropping process end. tc: %dms.", kLogPrefix,
           static_cast<int>(plat::GetTickCount() - t0));

    // 16. The edge lists follow the document into the output.
    if (edgeFreak) {
        // A whole-image copy (kind 2) is not rotated: its lists stay where
        // they are.
        const double turned = kind == kCropKindWhole ? 0.0 : angle;
        if ((rc = TransformEdgesAfterCrop(&lists, *output, turned, xShift, yShift)) != kAdvancedOk) return rc;
        // The fill follows the transform because it needs the lists in the output's coordinates,
        // and it changes the output's pixels directly.
        if (count == 4 && (rc = FillTornEdges(param.tornEdgeMode, &lists, output)) != kAdvancedOk) return rc;
    }
    return kAdvancedOk;
}

}  // namespace

// A null output is accepted here, since without a crop the result can go back into the input; the
// cropping kinds need one. Only bad_alloc is caught, such as from growing edge lists.
int32_t DeskewAndCropping(OnxipImageInfo* input, const AdvancedCropParam* param, OnxipImageInfo* output) {
    if (!input || !param) return ONXIP_ERR_INVALID_ARG;
    try {
        return Run(input, *param, output);
    } catch (const std::bad_alloc&) {
        return kAdvancedNoMemory;
    }
}

// True when each side of the squared-up document passes within 40 mm of an image corner on that
// side. Fewer than four sides give false.
bool IsDocumentNearBorder(const OnxipImageInfo& image, const DocLine lines[4], int32_t count) {
    if (count < 4) return false;
    DocLine rectangle[4];
    std::copy(lines, lines + 4, rectangle);
    MakeRectangle(rectangle, false);
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // Listed in side order, left, bottom, right, top, so that index i pairs each side with one end
    // of the matching image border.
    const int32_t corners[4][2] = {{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}};
    // 40 mm in pixels: at 300 dpi, 300 / 25.4 * 40 is about 472.
    const double limit = image.dpi / 25.4 * 40;
    // Written as a negated <= so that a distance that is not a number counts as too far.
    for (int i = 0; i < 4; ++i)
        if (!(DistanceToDocLine(rectangle[i], corners[i][0], corners[i][1]) <= limit)) return false;
    return true;
}

}  // namespace advanced
