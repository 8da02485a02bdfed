// The analysis of one side of a carrier-sheet scan (unite and simplex) and
// the colour crops that cut the chosen paper out of the colour sides.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// Inches per millimetre (1 / 25.4), so multiplying by a resolution gives pixels per millimetre.
constexpr double kSideCoresPerMm = 0.03937007874015748;
constexpr double kRadian = 0.005555555555555556 * 3.141592653589793;

// Truncates toward zero rather than rounding: 10 mm is 118 pixels at 300 dpi (118.11) and 78 at
// 200 dpi (78.74).
int32_t SideCoresMm(double mm, int32_t dpi) { return static_cast<int32_t>(mm * (dpi * kSideCoresPerMm)); }

// The callers pass the last column and row (width - 1, height - 1), so right and bottom are
// inclusive.
ABRect SideCoresR(int32_t l, int32_t t, int32_t r, int32_t b) {
    ABRect x;
    x.Set(l, t, r, b);
    return x;
}

// Owns one labelling result and frees it on every way out of a caller. Each Label call drops the
// previous result first, so pointers or references into r.components must not be kept across a
// second call; copy the box instead. The boxes are numbered from 1 to r.count.
struct Labels {
    LabelResult r{};
    ~Labels() { FreeLabelResult(&r); }
    int Label(const CABitmap& b, const ABRect& rect) {
        FreeLabelResult(&r);
        return LabelBoxes(b, &r, rect);
    }
};

// The bitmaps are written at log level 2 and above. AnalysisLogMode must be set before the first
// call, which is why both cores read LOG_MODE first.
void Dump(CABitmap& b, bool face, const char* facePath, const char* backPath) {
    if (AnalysisLogMode() >= 2) dumpBitmap(b, face ? facePath : backPath);
}

// The non-noise box with the largest bottom (strictly larger replaces).
ComponentBox LowestBox(const LabelResult& labels, int32_t noise) {
    // The search starts from an empty box with bottom 0, and that is what comes back when all
    // components are noise or there are none. The box is returned by value, so it survives the
    // next relabelling.
    ComponentBox best{};
    for (int32_t k = 1; k <= labels.count; ++k) {
        const ComponentBox& c = labels.components[k];
        if (!IsNoise(c, noise) && c.bottom > best.bottom) best = c;
    }
    return best;
}

bool SameBox(const ComponentBox& a, const ComponentBox& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// eraseShadow on the 1-bit content below row; -1002 ends the analysis.
int32_t EraseShadowBelow(CABitmap& content, int32_t row) {
    // The image handed over describes the content's own bitmap, so callers label again afterwards.
    // Of the failures, just the lack of memory is passed on; when the eraser cannot be bound
    // (-1001), the analysis carries on with the shadow still there.
    UniteImage image{};
    FillUniteImage(&image, content);
    const int32_t rc = CallEraseShadow(&image, 2, row);
    if (rc == 0 && AnalysisLogMode() >= 1) logLine("[RESULT]eraseShadow Success");
    if (rc == -1001 && AnalysisLogMode() >= 1) logLine("[RESULT]eraseShadow NOT ERASE");
    return rc == kCsNoMemory ? kCsNoMemory : 0;
}

// The mono page of the side turned straight by the sheet's skew, with the
// mono page's resolution.
int32_t Straighten(CABitmap* out, const CABitmap& mono, double skew) {
    // Any failure of the rotation is reported as lack of memory. The resolution is set by hand
    // because the later millimetre conversions read it from the turned page.
    if (out->Rotate(mono, -skew) != 0) return kCsNoMemory;
    out->xDpi = mono.xDpi;
    out->yDpi = mono.yDpi;
    return 0;
}

// chQuality: refines the anchor and skew from the content near the anchor
// edge; rebuilds M when the skew changes. 0 or -1002.
int32_t RefineFromContent(controlInf* rec, SideImage& m, const CABitmap& mono) {
    // Looks for print that sticks out past the anchor edge. A small overhang moves the anchor; a
    // larger one is taken as a sign that the skew was overcorrected, so the angle is reduced, the
    // anchor is turned to match and the page is built again. The record and M stay unchanged when
    // no content passes the edge.
    const int32_t xd = m->xDpi, wm = m->width;
    const int32_t noise = NoiseSize("COMPOSITE_MODE", xd);
    const int32_t bx = rec->basePoint.x, by = rec->basePoint.y;
    const bool left = rec->basePointPos == 1;
    int32_t x1 = bx + SideCoresMm(10, xd);
    if (!left && x1 > wm - 1) x1 = wm - 1;
    Labels labels;
    // The window reaches 10 mm to either side of the anchor edge and from 10 mm to 287 mm below
    // basePoint.y. At 300 dpi that is 118 columns each way and rows 118 to 3389 below the anchor.
    if (labels.Label(*m, SideCoresR(std::max(0, bx - SideCoresMm(10, xd)), by + SideCoresMm(10, xd), x1, by + SideCoresMm(287, xd))) != 0)
        return kCsNoMemory;
    if (labels.r.count == 0) return 0;
    const ComponentBox* e = nullptr;
    // Starts at the opposite side of the page, so the loop ends with the component reaching
    // furthest outward: the smallest left for a left anchor, the largest right for a right one.
    int32_t edge = left ? wm - 1 : 0;
    for (int32_t k = 1; k <= labels.r.count; ++k) {
        const ComponentBox& c = labels.r.components[k];
        if (IsNoise(c, noise)) continue;
        if (left ? c.left < edge : c.right > edge) {
            edge = left ? c.left : c.right;
            e = &c;
        }
    }
    if (!e) return 0;
    // Content that stays inside the anchor edge needs no correction. Past this point diff is at
    // least 1.
    if (left ? bx <= e->left : bx >= e->right) return 0;
    const int32_t diff = left ? bx - e->left : e->right - bx;
    const int32_t c = e->bottom;
    // The overhang in hundredths of a millimetre; under 1 mm just the anchor column moves. At 300
    // dpi 11 pixels give 93 and take this branch, while 12 give 101 and go on to the skew
    // correction.
    if (static_cast<int32_t>(diff * 100 * 25.4 / xd) < 100) {
        rec->basePoint.x = left ? e->left : e->right;
    } else {
        const double skew = rec->carrierSheetSkew;
        // The angle, in degrees, between the anchor edge and a line from the anchor to the bottom
        // of the protruding box. An overhang of 12 pixels over 1200 rows gives about 0.57. The
        // window begins below basePoint.y, which keeps the divisor positive.
        const double phi = std::atan(static_cast<double>(diff) / (c - by)) * 180 / 3.141592653589793;
        const double theta = -skew * kRadian;
        const double hh = m->height, ww = m->width;
        if (left) {
            const double x = bx - std::sin(theta) * hh;
            // The correction stops at zero and does not tilt the page the other way. With a skew
            // of -1.0, phi 0.57 leaves -0.43, while phi 1.2 exceeds 1.0 and sets the skew to 0.
            // The anchor is recomputed in each case because its old coordinates belong to the page
            // turned by the old angle.
            if (phi > -skew) {
                rec->basePoint.x = static_cast<int32_t>(x * std::cos(theta) + by * std::sin(theta));
                rec->basePoint.y = static_cast<int32_t>(by * std::cos(theta) - x * std::sin(theta));
                rec->carrierSheetSkew = 0;
            } else {
                const double pr = phi * kRadian;
                rec->basePoint.x =
                    static_cast<int32_t>(x * std::cos(pr) + by * std::sin(pr) + hh * std::sin(-(skew + phi) * kRadian));
                rec->basePoint.y = static_cast<int32_t>(by * std::cos(pr) - x * std::sin(pr));
                rec->carrierSheetSkew = skew + phi;
            }
        } else {
            const double y = by + std::sin(theta) * ww;
            // The mirrored case for a right anchor, where the skew is reduced by phi: 1.0 with phi
            // 0.57 leaves 0.43, and a phi above the skew gives 0.
            if (phi > skew) {
                rec->basePoint.x = static_cast<int32_t>(bx * std::cos(theta) + y * std::sin(theta));
                rec->basePoint.y = static_cast<int32_t>(y * std::cos(theta) - bx * std::sin(theta));
                rec->carrierSheetSkew = 0;
            } else {
                const double rho = -phi * kRadian;
                rec->basePoint.x = static_cast<int32_t>(bx * std::cos(rho) + y * std::sin(rho));
                rec->basePoint.y =
                    static_cast<int32_t>(y * std::cos(rho) - bx * std::sin(rho) + ww * std::sin((skew - phi) * kRadian));
                rec->carrierSheetSkew = skew - phi;
            }
        }
        // M is turned afresh from the unturned mono page instead of being turned a second time,
        // because carrierSheetSkew is the full angle and not a difference. The caller must
        // therefore keep mono alive until this method returns.
        m->Release();
        if (int32_t rc = Straighten(&*m, mono, rec->carrierSheetSkew)) return rc;
    }
    if (AnalysisLogMode() >= 1) {
        logFormat("[RESULT]adj carrierSheetSkew :%lf", rec->carrierSheetSkew);
        logFormat("[RESULT]adj Mark Y position  :%d", rec->basePoint.y);
        logFormat("[RESULT]adj Mark X position  :%d", rec->basePoint.x);
    }
    return 0;
}

// Gives every paper row the same bottom edge, whichever row was requested.
void SetLowerEdges(controlInf* rec, int32_t e) {
    for (int32_t i = 0; i < kPaperRows; ++i) rec->cornerCoors[i].lowerLeft.y = rec->cornerCoors[i].lowerRight.y = e;
}

// The turned colour side of a crop in canvas (attached to its own pixels,
// freed by the caller with freeCanvas): 0, -1002 or -1003.
int32_t TurnSide(CABitmapInfo* canvas, const UniteImage& side, double angle) {
    // Callers own the canvas on a return of 0 alone. When the rotation fails the canvas is freed
    // here, so they can return the error at once.
    CABitmap source;
    AttachUniteImage(&source, side);
    CABitmapInfo info;
    source.GetInfo(&info);
    if (int32_t rc = makeRotatedCanvas(canvas, info, angle)) return rc;
    // rotateIntoCanvas turns clockwise for positive angles, the way the skew
    // leans: the side is turned back by the negated skew.
    if (int32_t rc = rotateIntoCanvas(canvas, info, -angle)) {
        freeCanvas(canvas);
        return rc;
    }
    return 0;
}

}  // namespace

// Measures the sheet, builds and straightens a mono page, crops it at the anchor and works out the
// paper corners from the labelled content. The steps depend on each other through the record: the
// skew must be known before straightening, and the anchor must be final before the crop. From the
// crop on, cornerCoors are relative to the content bitmap and not to the page.
int32_t calcPICI(controlInf* rec, BitmapHolder side, PaperSizeEntry* table, int32_t requestedRow, int32_t,
                 const ToneParam* tone) {
    AnalysisLogMode() = readEngineInt("COMMON", "LOG_MODE", 0);
    const int32_t log = AnalysisLogMode();
    const bool face = side.side != 2;
    if (int32_t rc = measureCarrierSheet(rec, side, true)) return rc;
    const CABitmap& colour = *side.bitmap;
    if (colour.bitsPerPixel != 24) return kCsBadParameter;

    SideImage mono(side.side);
    if (makeMonoPage(&*mono, colour, tone) != 0) return kCsNoMemory;
    Dump(*mono, face, "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_KTVQ_FACE.bmp", "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_KTVQ_BACK.bmp");
    SideImage m(side.side);
    if (int32_t rc = Straighten(&*m, *mono, rec->carrierSheetSkew)) return rc;
    Dump(*m, face, "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_FACE.bmp", "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_BACK.bmp");
    const int32_t wm = m->width, hm = m->height;
    const uint16_t xDpi = m->xDpi, yDpi = m->yDpi;
    const double yk = yDpi / 25.4;
    // The lower limit of the paper lies 16.8 mm above the bottom of the turned page, replacing any
    // value from the measurement. At 300 dpi the term is 197 rows, so a page of 3507 rows gives
    // 3310.
    rec->paperHeightMaxCoor = hm - static_cast<int32_t>(16.8 * yk - 1);
    // The band has to go before the content is labelled, or its print would count as content. The
    // record is passed by value and is not changed here.
    if (int32_t rc = eraseCarrierSheetBand(m.h, *rec)) return rc;

    // Optional and off by default. It may replace M and move basePoint, so it has to run before
    // the crop area is computed.
    if (readEngineInt("COMPOSITE_MODE", "QUALITY_FLAG", 0) == 1) {
        if (log >= 1) logTime("[TIME]chQuality START : ");
        if (int32_t rc = RefineFromContent(rec, m, *mono)) return rc;
    }
    Dump(*m, face, "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_deskew_FACE2.bmp",
         "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_deskew_BACK2.bmp");
    mono->Release();
    if (log >= 1) logTime("[TIME]chQuality FINISH : ");

    ABRect area;
    // With position 1 the anchor becomes column 0 of the content and the paper extends to the
    // right; with position 2 it becomes the last column and the paper extends to the left. Any
    // other position ends the analysis.
    if (rec->basePointPos == 1) area = SideCoresR(rec->basePoint.x, rec->basePoint.y, wm - 1, rec->paperHeightMaxCoor);
    else if (rec->basePointPos == 2) area = SideCoresR(0, rec->basePoint.y, rec->basePoint.x, rec->paperHeightMaxCoor);
    else return kCsBadProcKind;
    SideImage content(side.side);
    if (content->Crop(*m, area) != 0) return kCsNoMemory;
    CABitmap& c = *content;
    c.xDpi = xDpi;
    c.yDpi = yDpi;
    m->Release();
    Dump(c, face, "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_Content_FACE.bmp",
         "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_Content_BACK.bmp");
    if (setPaperCornerCoors(rec, table, c) != 0) return kCsBadProcKind;

    const double cyk = c.yDpi / 25.4;
    // Leaves the top 2 mm out of the labelling (23 rows at 300 dpi).
    const ABRect labelArea = SideCoresR(0, static_cast<int32_t>(2 * cyk), c.width - 1, c.height - 1);
    Labels labels;
    if (labels.Label(c, labelArea) != 0) return kCsNoMemory;
    const int32_t eraseShadow = readEngineInt("COMPOSITE_MODE", "ERASE_SHADOW", 1);
    // The lowest box before (a) and after (b) the shadow is erased. Comparing the two is how a
    // shadow is detected.
    ComponentBox a{}, b{};
    if (labels.r.count > 0) {
        const int32_t noise = NoiseSize("COMPOSITE_MODE", c.xDpi);
        a = LowestBox(labels.r, noise);
        // The bound is 10 mm plus one row, 119 at 300 dpi: -118.11 truncates to -118, and 1 + 118
        // = 119. Content ending at or above it is not given to the eraser.
        if (eraseShadow != 0 && a.bottom > 1 - static_cast<int32_t>(-10 * cyk)) {
            if (EraseShadowBelow(c, a.bottom) != 0) return kCsNoMemory;
            if (labels.Label(c, labelArea) != 0) return kCsNoMemory;
            b = LowestBox(labels.r, noise);
            // If erasing changed the lowest box, that box was at least partly shadow.
            if (!SameBox(a, b)) {
                rec->foundShadow = 1;
                const int32_t five = static_cast<int32_t>(5 * cyk);
                // A box of 5 mm or more is counted as shadow in its last 5 mm alone, a shorter one
                // as a whole. At 300 dpi (59 rows) a box from 1900 to 2000 gives 1941, and one
                // from 1960 to 2000 gives 1960.
                rec->shadowUpperCoorY = a.bottom - a.top + 1 >= five ? a.bottom - five : a.top;
            }
        }
    }
    // Runs on the labels made after the erasure, so an erased shadow does not influence which
    // papers hold the content.
    calcPaperSizeContentPutin(rec, labels.r, c.xDpi, c.yDpi);

    if (eraseShadow != 0) {
        const bool tableRow = requestedRow >= 0 && requestedRow < kPaperRows;
        if (rec->foundShadow) {
            // The paper ends just above the old lowest box, or below the remaining content if that
            // reaches further. With a.top 1900, a b.bottom of 1700 gives 1899 and pastePosition 1;
            // a b.bottom of 1950 gives 1951 and pastePosition 2.
            const int32_t p = a.top - 1, e = std::max(p, b.bottom + 1);
            // An explicitly requested paper can be shortened here but not lengthened; automatic
            // choice takes the new edge either way.
            if ((requestedRow == kPaperAuto && e > 0) ||
                (tableRow && e < rec->cornerCoors[requestedRow].lowerLeft.y && e > 0)) {
                SetLowerEdges(rec, e);
                rec->pastePosition = e == p ? 1 : 2;
            }
        } else {
            int32_t e = b.bottom + 1;
            if (requestedRow == kPaperAuto || (tableRow && e < rec->cornerCoors[requestedRow].lowerLeft.y)) {
                e = std::min(e, c.height - 1);
                if (e > 0) {
                    SetLowerEdges(rec, e);
                    rec->pastePosition = 2;
                }
            }
        }
    }
    // Applied in pixels to every paper row, whether or not shadow erasing is on.
    const int32_t cut = readEngineInt("COMPOSITE_MODE", "LENGTH_CUT_IMAGE_LOWER_END", 0);
    for (int32_t i = 0; i < kPaperRows; ++i) {
        PaperCorners& p = rec->cornerCoors[i];
        p.lowerLeft.y -= cut;
        p.lowerRight.y -= cut;
        // One less than the paper width, because both corner columns are inclusive.
        const int32_t d = p.upperRight.x - p.upperLeft.x;
        if (rec->basePointPos == 1) {
            // Rounds the width up to a multiple of 8 by moving the edge opposite the anchor. A
            // width of 2481 (d = 2480) becomes 2488, so the right edge is left + 2487. If that
            // reaches the last column, the width is rounded down instead, to 2480. A width that is
            // already a multiple of 8 stays the same in both formulas.
            int32_t n = p.upperLeft.x + (d + 8) / 8 * 8 - 1;
            if (n >= c.width - 1) n = p.upperLeft.x + (d + 1) / 8 * 8 - 1;
            p.upperRight.x = p.lowerRight.x = n;
        } else {
            // The same rounding with the right edge fixed, falling back to the smaller width when
            // the left edge would drop below column 1.
            int32_t n = p.upperRight.x - (d + 8) / 8 * 8 + 1;
            if (n < 1) n = p.upperRight.x - (d + 1) / 8 * 8 + 1;
            p.upperLeft.x = p.lowerLeft.x = n;
        }
    }
    return 0;
}

// Works without a mark or anchor side: the content keeps the full page width, and the paper
// corners come from the content itself. The content is measured twice, first over nearly the whole
// width and then inside the rectangle the first pass found, so stray marks outside it drop out.
// The results go into cornerCoors[0].
int32_t calcPICIForSimplex(controlInf* rec, BitmapHolder side, PaperSizeEntry* table, int32_t requestedRow, int32_t,
                           const ToneParam* tone) {
    AnalysisLogMode() = readEngineInt("COMMON", "LOG_MODE", 0);
    const int32_t log = AnalysisLogMode();
    const bool face = side.side != 2;
    if (int32_t rc = measureCarrierSheet(rec, side, false)) return rc;
    const CABitmap& colour = *side.bitmap;
    if (colour.bitsPerPixel != 24) return kCsBadParameter;

    SideImage m(side.side);
    {
        // The inner block frees the mono page before the content crop is allocated; M is declared
        // outside because it is still needed.
        SideImage mono(side.side);
        if (makeMonoPage(&*mono, colour, tone) != 0) return kCsNoMemory;
        Dump(*mono, face, "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_KTVQ_FACE.bmp",
             "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_KTVQ_BACK.bmp");
        if (int32_t rc = Straighten(&*m, *mono, rec->carrierSheetSkew)) return rc;
        Dump(*m, face, "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_KTVQDeskew_FACE.bmp",
             "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_KTVQDeskew_BACK.bmp");
    }
    rec->paperHeightMaxCoor = m->height - static_cast<int32_t>(16.8 * (m->yDpi / 25.4) - 1);
    if (int32_t rc = eraseCarrierSheetBand(m.h, *rec)) return rc;
    SideImage content(side.side);
    // The crop starts at column 0 and row basePoint.y, so the x values of the corners remain page
    // columns while y needs basePoint.y added back, as cropImageForColorSimplex does.
    if (content->Crop(*m, SideCoresR(0, rec->basePoint.y, m->width - 1, rec->paperHeightMaxCoor)) != 0) return kCsNoMemory;
    CABitmap& c = *content;
    c.xDpi = m->xDpi;
    c.yDpi = m->yDpi;
    m->Release();
    Dump(c, face, "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_Content_Face.bmp",
         "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_Content_Back.bmp");

    const int32_t wc = c.width, hc = c.height;
    // A fixed area 220 mm wide, centred and as high as the content, with no labelling. For 2800
    // columns at 300 dpi, d is 1299.2 and the corners are columns 99 and 2698.
    if (requestedRow == kPaperSheetArea) {
        const double half = wc * 0.5, d = 110 * colour.xDpi / 25.4;
        const int32_t x0 = static_cast<int32_t>(half - d - 1), x1 = static_cast<int32_t>(half + d - 1);
        rec->cornerCoors[0] = {{x0, 0}, {x1, 0}, {x0, hc - 1}, {x1, hc - 1}};
        return 0;
    }
    const double xk = c.xDpi / 25.4, yk = c.yDpi / 25.4;
    const int32_t one = static_cast<int32_t>(xk);
    int32_t cutUpper = readEngineInt("COMMON", "CUT_UPPER", 2);
    // Out-of-range settings fall back to 2 mm, and range falls back to cutUpper. Since range
    // cannot be below cutUpper, the first pass never starts higher than the second.
    if (cutUpper < 0 || cutUpper > 10) cutUpper = 2;
    int32_t range = readEngineInt("COMMON", "SERCH_RANGE", cutUpper);
    if (range < cutUpper || range > 100) range = cutUpper;
    Labels labels;
    // Leaves 1 mm out at the right edge of the face and at the left edge of the back.
    const ABRect first = face ? SideCoresR(0, static_cast<int32_t>(yk * range), wc - one - 1, hc - 1)
                              : SideCoresR(one, static_cast<int32_t>(yk * range), wc - 1, hc - 1);
    if (labels.Label(c, first) != 0) return kCsNoMemory;
    calcContentSize(rec, labels.r, table, content.h);
    const int32_t cutSide = readEngineInt("COMMON", "CUT_SIDE", 0);
    const int32_t cs = cutSide >= 1 && cutSide <= 10 ? static_cast<int32_t>(xk * cutSide) : 0;
    const PaperCorners& p = rec->cornerCoors[0];
    // The first pass may give a tilted rectangle, so the outermost of each pair of corners is
    // used. The side cut then narrows it by cs on both sides. The coordinates are copied here,
    // before the second calcContentSize call overwrites them.
    const ABRect second = SideCoresR(std::min(p.upperLeft.x, p.lowerLeft.x) + cs, static_cast<int32_t>(yk * cutUpper),
                            std::max(p.upperRight.x, p.lowerRight.x) - cs, hc - 1);
    if (labels.Label(c, second) != 0) return kCsNoMemory;
    if (readEngineInt("SIMPLEX_MODE", "ERASE_SHADOW", 1) != 0 && labels.r.count > 0) {
        const int32_t b = LowestBox(labels.r, NoiseSize("SIMPLEX_MODE", c.xDpi)).bottom;
        if (b > 1 - static_cast<int32_t>(-10 * yk) && EraseShadowBelow(c, b) != 0) return kCsNoMemory;
        Dump(c, face, "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_EraseShadow_Face.bmp",
             "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_EraseShadow_Back.bmp");
        // The eraser may have changed the pixels, so the earlier boxes no longer describe the
        // content.
        if (labels.Label(c, second) != 0) return kCsNoMemory;
    }
    calcContentSize(rec, labels.r, table, content.h);
    if (log >= 1) {
        const PaperCorners& q = rec->cornerCoors[0];
        logLine("[RESULT]calcContentSize");
        logFormat("[RESULT]UpperLeft  (x,y) : (%d,%d)", q.upperLeft.x, q.upperLeft.y);
        logFormat("[RESULT]UpperRight (x,y) : (%d,%d)", q.upperRight.x, q.upperRight.y);
        logFormat("[RESULT]LowerLeft  (x,y) : (%d,%d)", q.lowerLeft.x, q.lowerLeft.y);
        logFormat("[RESULT]LowerRight (x,y) : (%d,%d)", q.lowerRight.x, q.lowerRight.y);
        // For the log alone: the first paper row that holds the content, or kPaperRows when none
        // does.
        int32_t smallest = kPaperRows;
        for (int32_t i = 0; i < kPaperRows && smallest == kPaperRows; ++i)
            if (rec->contentPutinPaper[i] == 1) smallest = i;
        logFormat("[RESULT]Min Paper Size Number : %d", smallest);
    }
    return 0;
}

// Uses just the differences between the paper's corners and places them at basePoint on the turned
// side, since the corners are relative to the content crop. The page must already be allocated by
// the caller, and paperRow must be a valid index of cornerCoors. Pixels not covered by the paste
// keep their previous values.
int32_t cropImageForColor(CABitmap* page, UniteImage side, controlInf rec, int32_t paperRow) {
    if ((rec.basePointPos != 1 && rec.basePointPos != 2) || page->bitsPerPixel != 24) return kCsBadParameter;
    CABitmapInfo canvasInfo{};
    if (int32_t rc = TurnSide(&canvasInfo, side, rec.carrierSheetSkew)) return rc;
    CABitmap canvas;
    canvas.AttachInfo(canvasInfo);
    const PaperCorners& p = rec.cornerCoors[paperRow];
    const int32_t bx = rec.basePoint.x, by = rec.basePoint.y, wc = canvas.width, hc = canvas.height;
    // The area is clipped to the canvas; if nothing remains, the copy is skipped and the result is
    // still 0.
    int32_t x0, x1, y0 = std::max(0, by), y1;
    if (rec.basePointPos == 1) {
        x0 = std::max(0, bx);
        x1 = std::min(bx + p.upperRight.x - p.upperLeft.x, wc - 1);
        y1 = std::min(by + p.lowerLeft.y - p.upperLeft.y, hc - 1);
    } else {
        x0 = std::max(0, bx - (p.upperRight.x - p.upperLeft.x));
        x1 = std::min(bx, wc - 1);
        y1 = std::min(by + p.lowerRight.y - p.upperRight.y, hc - 1);
    }
    if (y0 <= y1 && x0 <= x1) {
        const int32_t bpp = canvas.bitsPerPixel / 8;
        // Rows and columns beyond the page are not written.
        int32_t n = std::min(x1 - x0 + 1, page->width);
        // For position 1 the rightmost n columns go to the right end of the page; for position 2
        // the leftmost n go to column 0. With source columns 1000 to 1199, a page 250 wide
        // receives them from column 50, while a page 150 wide receives columns 1050 to 1199 from
        // column 0.
        const int32_t from = rec.basePointPos == 1 ? x1 - n + 1 : x0;
        const int32_t to = rec.basePointPos == 1 ? page->width - n : 0;
        for (int32_t k = 0; k <= y1 - y0 && k < page->height; ++k)
            std::memcpy(page->bits + static_cast<ptrdiff_t>(k) * page->stride + to * 3,
                        canvas.bits + static_cast<ptrdiff_t>(y0 + k) * canvas.stride + from * bpp,
                        static_cast<size_t>(n) * bpp);
    }
    // The bitmap lets go of the pixels before freeCanvas frees them, so it is not left pointing at
    // freed memory.
    canvas.Release();
    freeCanvas(&canvasInfo);
    return 0;
}

// The sheet's skew and the content's own skew are added and corrected in a single rotation, so the
// pixels are resampled once.
int32_t cropImageForColorSimplex(CABitmap* content, const UniteImage& side, controlInf rec) {
    CABitmapInfo canvasInfo{};
    if (int32_t rc = TurnSide(&canvasInfo, side, rec.carrierSheetSkew + rec.contentSkew)) return rc;
    CABitmap canvas;
    canvas.AttachInfo(canvasInfo);
    const PaperCorners& p = rec.cornerCoors[0];
    // The crop is upright, so two opposite corners are enough. The result is kept and checked
    // after the cleanup, which frees the canvas on failure too.
    const int32_t rc = content->Crop(canvas, SideCoresR(p.upperLeft.x, p.upperLeft.y + rec.basePoint.y, p.lowerRight.x,
                                              p.lowerRight.y + rec.basePoint.y));
    canvas.Release();
    freeCanvas(&canvasInfo);
    if (rc != 0) return kCsNoMemory;
    content->xDpi = static_cast<uint16_t>(side.xDpi);
    content->yDpi = static_cast<uint16_t>(side.yDpi);
    return 0;
}
