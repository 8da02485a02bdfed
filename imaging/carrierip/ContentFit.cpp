// Which papers of the table hold a side's content, and the fittest paper
// of the document from both sides.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/UniteImage.h"

#include "platform/base/Locale.h"

#include <algorithm>
#include <cstdio>

namespace {

// Decides which rows of the paper table can hold the content of a page side, then picks one paper
// for the document. Two routines fill contentPutinPaper in a side's record: one tests each
// labelled component against paper corners already placed there, the other compares the box around
// all components with the table's sizes. Both ignore components below the noise size. The final
// choice reads the records of both sides, so these have to be filled first, and it prefers the
// smallest paper that qualifies.
constexpr double kPerMm = 0.03937007874015748;

// A length in millimetres in pixels at dpi.
int32_t MmToPixels(double mm, int32_t dpi) { return static_cast<int32_t>(mm * (dpi * kPerMm)); }

// 1033 is the Windows language id of English (United States); it settles the choice between rows 8
// and 3.
bool EnglishUs() { return plat::GetUserDefaultLangID() == 1033; }

void LogOutside(const controlInf& record, int32_t i, const ComponentBox& r, int32_t marginW, int32_t marginH) {
    const bool left = record.basePointPos == 1;
    FILE* f = std::fopen(EngineFilePath(left ? "C:\\WINDOWS\\TEMP\\Brevik_calcPaperSizeContentPutin.log"
                                             : "C:\\Windows\\temp\\Brevik_calcPaperSizeContentPutin.log")
                             .c_str(),
                         "a");
    if (!f) return;
    const PaperCorners& p = record.cornerCoors[i];
    std::fprintf(f, "OUTSIDE_CONTENT\n");
    if (left) {
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.x : %d\n", i, p.upperLeft.x);
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.y : %d\n", i, p.upperLeft.y);
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.x + lblCheckRangeMarginWidth : %d\n", i,
                     p.lowerRight.x + marginW);
    } else {
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerLeft.x - lblCheckRangeMarginWidth : %d\n", i,
                     p.lowerLeft.x - marginW);
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.y : %d\n", i, p.upperLeft.y);
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.x : %d\n", i, p.lowerRight.x);
    }
    std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.y + lblCheckRangeMarginHeight : %d\n", i,
                 p.lowerRight.y + marginH);
    std::fprintf(f, ">>\n");
    std::fprintf(f, "rectPt->xmin : %d\n", r.left);
    std::fprintf(f, "rectPt->ymin : %d\n", r.top);
    std::fprintf(f, "rectPt->xmax : %d\n", r.right);
    std::fprintf(f, "rectPt->ymax : %d\n", r.bottom);
    std::fclose(f);
}

// The smallest-area row of 0-27 that passes, starting from the best so far.
template <typename Pass>
void SearchRows(const PaperSizeEntry* table, Pass pass, int32_t* best, double* bestArea) {
    // The strict comparison keeps the earlier row on equal areas. The best row and area carry over
    // between calls, so a later search can only replace the choice with a smaller paper.
    for (int32_t i = 0; i < 28; ++i) {
        if (!pass(i)) continue;
        const double area = table[i].widthMm * table[i].heightMm;
        if (area < *bestArea) {
            *bestArea = area;
            *best = i;
        }
    }
}

}  // namespace

// The setting is in hundredths of a millimetre; the default 100 is 1 mm, or 11 pixels at 300 dpi.
// A negative setting gives 0, and then no box is noise.
int32_t NoiseSize(const char* section, int32_t dpi) {
    return MmToPixels(std::max(0.0, readEngineInt(section, "NOISE_SIZE", 100) * 0.01), dpi);
}

// Both sides must be below the limit, so a long thin line stays content.
bool IsNoise(const ComponentBox& r, int32_t noise) {
    return r.right - r.left + 1 < noise && r.bottom - r.top + 1 < noise;
}

// Tests each paper row against the components until one lies outside. A row's flag is written only
// when a component is tested, so if all are skipped the earlier value stands.
int32_t calcPaperSizeContentPutin(controlInf* record, const LabelResult& labels, int32_t xDpi, int32_t yDpi) {
    const int32_t noise = NoiseSize("COMPOSITE_MODE", xDpi);
    const int32_t eraseOverlap = readEngineInt("COMPOSITE_MODE", "ERASE_OVERLAP_SHADOW", 1);
    const int32_t overlapHeight = readEngineInt("COMPOSITE_MODE", "OVERLAP_SHADOW_HEIGHT", 100);
    const int32_t logMode = readEngineInt("COMMON", "LOG_MODE", 0);
    const int32_t marginW = MmToPixels(3, xDpi), marginH = MmToPixels(7, yDpi);
    const int32_t three = MmToPixels(3, yDpi);
    const int32_t v = std::min(MmToPixels(overlapHeight * 0.01, yDpi), three);
    const bool overlapRule = eraseOverlap == 1 && record->shadowUpperCoorY >= three;
    for (int32_t i = 0; i < kPaperRows; ++i) {
        const PaperCorners& p = record->cornerCoors[i];
        for (int32_t k = 1; k <= labels.count; ++k) {
            const ComponentBox& r = labels.components[k];
            if (IsNoise(r, noise)) continue;
            record->hasContent = 1;
            // Flat components near or below the shadow edge do not rule out a paper, though
            // hasContent is already set. At 300 dpi with default settings and the edge at row
            // 2000, a box 8 high starting at 1970 is skipped, as 8 < 11 and 1970 > 1965.
            if (overlapRule && r.bottom - r.top + 1 < v && r.top > record->shadowUpperCoorY - three) continue;
            bool fits;
            if (record->basePointPos == 1) {
                // Base point 1 allows no slack at left and top, 3 mm at the right and 7 mm at the
                // bottom; base point 2 moves the 3 mm to the left. Each edge is checked against
                // both its corners, so on tilted paper the stricter one counts.
                fits = r.left >= p.upperLeft.x && r.left >= p.lowerLeft.x && r.top >= p.upperLeft.y &&
                       r.top >= p.upperRight.y && r.right <= p.upperRight.x + marginW &&
                       r.right <= p.lowerRight.x + marginW && r.bottom <= p.lowerLeft.y + marginH &&
                       r.bottom <= p.lowerRight.y + marginH;
            } else if (record->basePointPos == 2) {
                fits = r.left >= p.upperLeft.x - marginW && r.left >= p.lowerLeft.x - marginW &&
                       r.top >= p.upperLeft.y && r.top >= p.upperRight.y && r.right <= p.upperRight.x &&
                       r.right <= p.lowerRight.x && r.bottom <= p.lowerLeft.y + marginH &&
                       r.bottom <= p.lowerRight.y + marginH;
            } else {
                continue;
            }
            if (fits) {
                record->contentPutinPaper[i] = 1;
                continue;
            }
            // Overrides a 1 from an earlier component; the break keeps later ones from setting it
            // again.
            record->contentPutinPaper[i] = 0;
            if (logMode >= 2) LogOutside(*record, i, r, marginW, marginH);
            break;
        }
    }
    return 0;
}

// Row 0 of cornerCoors receives the box of the content itself. The flags compare sizes only,
// wherever on the page the content lies.
int32_t calcContentSize(controlInf* record, const LabelResult& labels, const PaperSizeEntry* table,
                        BitmapHolder content) {
    const CABitmap& image = *content.bitmap;
    const int32_t margin = readEngineInt("CS_MARGIN", "MARGIN", 0);
    const int32_t noise = NoiseSize("SIMPLEX_MODE", image.xDpi);
    int32_t cutUpper = readEngineInt("COMMON", "CUT_UPPER", -1);
    const int32_t shadowMargin = readEngineInt("COMMON", "SHADOW_MARGIN", cutUpper);
    const int32_t lowerCut = readEngineInt("SIMPLEX_MODE", "LENGTH_CUT_IMAGE_LOWER_END", 0);
    const double xk = image.xDpi / 25.4, yk = image.yDpi / 25.4;

    bool any = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t k = 1; k <= labels.count; ++k) {
        const ComponentBox& r = labels.components[k];
        if (IsNoise(r, noise)) continue;
        if (!any) {
            left = r.left;
            top = r.top;
            right = r.right;
            bottom = r.bottom;
            any = true;
        } else {
            left = std::min<int32_t>(left, r.left);
            top = std::min<int32_t>(top, r.top);
            right = std::max<int32_t>(right, r.right);
            bottom = std::max<int32_t>(bottom, r.bottom);
        }
    }
    if (!any) {
        // No content: no placement and no paper holds it.
        record->cornerCoors[0] = PaperCorners{};
        for (int32_t i = 0; i < kPaperRows; ++i) record->contentPutinPaper[i] = 0;
        return 0;
    }
    left = std::max(left, 0);
    int32_t allowance = static_cast<int32_t>(2 * yk);
    // The space kept above the content is 2 mm unless CUT_UPPER is set, and a value outside 0 to
    // 10 becomes 2. SHADOW_MARGIN wins while it does not exceed that limit: with CUT_UPPER 5 at
    // 300 dpi, a margin of 3 gives 35 pixels and a margin of 8 gives 59.
    if (cutUpper != -1) {
        if (cutUpper < 0 || cutUpper > 10) cutUpper = 2;
        allowance = shadowMargin >= 0 && shadowMargin <= cutUpper ? static_cast<int32_t>(shadowMargin * yk)
                                                                   : static_cast<int32_t>(cutUpper * yk);
    }
    top = std::max(0, top - allowance);
    right = std::min(right, image.width - 1);
    bottom = std::min(bottom, image.height - 1);
    record->cornerCoors[0] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const int32_t d = right - left + 1, c = bottom - top + 1;
    for (int32_t i = 0; i < kPaperRows; ++i) {
        const int32_t wp = static_cast<int32_t>(table[i].widthMm * xk) + 1;
        const int32_t hp = static_cast<int32_t>(table[i].heightMm * yk) + 1;
        // A paper 210 mm wide at 300 dpi gives wp 2481; content 2500 wide adds 50 here and 1 mm
        // adds 11 below, so 2500 < 2542 still fits.
        int32_t aw = static_cast<int32_t>(wp + 0.02 * d), ah = static_cast<int32_t>(hp + 0.01 * c);
        if (i != 18) {
            aw += static_cast<int32_t>(xk);
            ah += static_cast<int32_t>(2 * yk);
        }
        // Row 5 loses both allowances when MARGIN is 0, so this must follow them.
        if (i == 5 && margin == 0) {
            aw = wp;
            ah = hp;
        }
        record->contentPutinPaper[i] = d < aw && c < ah ? 1 : 0;
    }
    // Done after the fit test, so the cut at the lower end does not make a shorter paper qualify.
    record->cornerCoors[0].lowerLeft.y = bottom - lowerCut;
    record->cornerCoors[0].lowerRight.y = bottom - lowerCut;
    return 0;
}

// Bad kinds are refused before a requested row is considered, and a requested row is returned
// without checking that the content fits.
int32_t calcFittestPaperSize(int32_t* row, controlInf face, controlInf back, const PaperSizeEntry* table,
                             int32_t requestedRow, const int32_t* proc) {
    if (face.kindOfProc == 0 || (face.kindOfProc == 2 && back.kindOfProc != 2)) return kCsBadParameter;
    if (requestedRow != kPaperAuto) {
        *row = requestedRow;
        return 0;
    }
    int32_t best = -99;
    double bestArea = 2147483647.0;
    const auto kindIs = [table](int32_t i, int32_t a, int32_t b) {
        return table[i].selectKind == a || table[i].selectKind == b;
    };
    if (face.kindOfProc == 1) {
        if (back.kindOfProc == 3) {
            SearchRows(table, [&](int32_t i) { return kindIs(i, 1, 2) && face.contentPutinPaper[i]; }, &best, &bestArea);
        } else if (back.kindOfProc == 1) {
            SearchRows(
                table,
                [&](int32_t i) { return kindIs(i, 1, 2) && face.contentPutinPaper[i] && back.contentPutinPaper[i]; },
                &best, &bestArea);
        } else {
            return kCsBadParameter;
        }
        const int32_t p = proc ? *proc : readJobInt("TZ4UNISET", "PROC");
        if (p == 1 || p == 2) {
            // A6 and the postcard: the option says which of the two is meant.
            if ((Engine().optionFlags & 1) && best == 0) best = 11;
            if (!(Engine().optionFlags & 1) && best == 11) best = 0;
        }
        // With no match *row stays untouched and the result is still 0, so a caller has to preset
        // it.
        if (best == -99) return 0;
        *row = best;
        return 0;
    }
    if (face.kindOfProc != 2) return kCsBadParameter;
    const auto bothFit = [&](int32_t i) { return face.contentPutinPaper[i] && back.contentPutinPaper[i]; };
    SearchRows(table, [&](int32_t i) { return kindIs(i, 1, 3) && bothFit(i); }, &best, &bestArea);
    // Where rows 3 and 8 both hold the content, the language decides between them instead of the
    // area; a smaller paper already found is kept.
    if (bothFit(3) && bothFit(8) && (best == 3 || best == 8)) best = EnglishUs() ? 8 : 3;
    // A side without content may have no flag set, which would fail every paper in the joint
    // search, so only the side with content is asked.
    if (face.hasContent && !back.hasContent) {
        SearchRows(table, [&](int32_t i) { return kindIs(i, 1, 3) && face.contentPutinPaper[i]; }, &best, &bestArea);
    } else if (back.hasContent && !face.hasContent) {
        SearchRows(table, [&](int32_t i) { return kindIs(i, 1, 3) && back.contentPutinPaper[i]; }, &best, &bestArea);
    }
    // Unlike kind 1, this kind falls back to a default paper when nothing fits.
    if (best == -99) best = EnglishUs() ? 8 : 3;
    *row = best;
    return 0;
}
