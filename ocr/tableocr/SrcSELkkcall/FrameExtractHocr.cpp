/*
 * Finds the ruled tables of a one-bit page and appends one record for each to the caller's array.
 * The full-resolution page is first cleaned in place and reduced to resolution r; each label that
 * is large enough is then taken through mask, runs, lines, rounded line ends, cells and record, in
 * that order. The buffers are allocated once and shared by the candidates, so each candidate
 * clears what the one before it used. Tolerances and page sizes travel to the steps through
 * g_tablePage. A failing step discards the tables already made, while an unsuitable candidate is
 * only skipped.
 */
#include "ocr/tableocr/SrcSELkkcall/FrameExtractHocr.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/TrackedBlocks.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameInfo.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineCrossing.h"
#include "ocr/tableocr/SrcCmn/LineEnds.h"
#include "ocr/tableocr/SrcCmn/LineSnap.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcCmn/TensenLines.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/SrcSELkkcall/HocrBands.h"
#include "ocr/tableocr/SrcSELkkcall/HocrCells.h"
#include "ocr/tableocr/SrcSELkkcall/HocrLines.h"
#include "ocr/tableocr/SrcSELkkcall/KkcallPage.h"
#include "ocr/tableocr/SrcSELkkcall/RoundEnds.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/PageReduce.h"
#include "ocr/tableocr/gen1/TableOutput.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The member search stops at this count without an error; labels after it are left out of the
// candidate's mask.
constexpr int kMaxMembers = 100;

using Block = tableocr::TrackedBlock;

// x goes into the low half and y into the high half, so (3, 2) becomes 0x00020003. The masks keep
// a negative x from spilling into y.
uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// Grows the array by one zeroed record. The old records are copied as plain bytes, so the lists
// they point to now belong to the new array and the old block alone is freed. Without memory,
// array and count stay as they were and the caller can still release them. References into the old
// array do not survive the call.
bool AppendTable(HyouWork** tables, int* count) {
    auto* grown = static_cast<HyouWork*>(OCR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(HyouWork)));
    if (!grown) return false;
    if (*tables) std::memcpy(grown, *tables, sizeof(HyouWork) * static_cast<size_t>(*count));
    OCR_FREE(*tables);
    *tables = grown;
    ++*count;
    return true;
}

// Narrows without clamping, so the scaled coordinates must stay within 32767.
int16_t S16(int v) { return static_cast<int16_t>(v); }

// Clears the specks (boxes of at most 3 x 3) and the dots that lie on one
// of the dotted lines (scaled by s to the page) of the page in place.
void RemoveNoise(uint8_t* page, int rowBytes, const LblRect* boxes, int count, const DottedLists& dotted, int s,
                 int32_t* list) {
    // Labels are numbered from 1 and boxes[0] is not looked at. The numbers are gathered first and
    // erased in one call, so list needs room for count entries.
    int listed = 0;
    for (int k = 1; k <= count; ++k) {
        const LblRect& l = boxes[k];
        const int w = l.x2 - l.x1 + 1, h = l.y2 - l.y1 + 1;
        bool erase = w <= 3 && h <= 3;
        // The limit tightens as s grows: at s = 2 a dot may be at most 25 wide and 12 high. Larger
        // boxes are kept even when they lie on a dotted line.
        if (!erase && s * w <= 50 && s * h <= 25) {
            for (int i = 0; i < dotted.tateCount && !erase; ++i) {
                const TateLine& t = dotted.tate[i];
                // Across the line the box must fit the scaled thickness: with s = 2, left 10 and
                // right 12 it may cover columns 20 to 25. Along the line it may begin at the last
                // page pixel of the reach, so topReach 5 gives row 11.
                erase = l.x1 >= s * t.left && l.x2 <= s * (t.right + 1) - 1 && l.y1 >= s * (t.topReach + 1) - 1 &&
                        l.y2 <= s * (t.bottomReach + 1) - 1;
            }
            for (int i = 0; i < dotted.yokoCount && !erase; ++i) {
                const YokoLine& y = dotted.yoko[i];
                // The same test with the axes exchanged: the reach bounds x and the thickness
                // bounds y.
                erase = l.x1 >= s * (y.leftReach + 1) - 1 && l.x2 <= s * (y.rightReach + 1) - 1 &&
                        l.y1 >= s * y.top && l.y2 <= s * (y.bottom + 1) - 1;
            }
        }
        if (erase) list[listed++] = k;
    }
    erase_labels(boxes, 0, list, listed, page, rowBytes);
}

// The output cells of a table: each group (a head cell and the sub-cells
// behind it) fills the next entry from its head, with its exclusion
// rectangles: the interior of an empty or speckled cell, else the strips of
// the sub-cells' own lines and the patches of the head's round corners.
void OutCellsHocr(HyouWork& t, const CellWork* cells, int cellCount, const TateLine* tate, const YokoLine* yoko,
                  int patch, int Z) {
    // b walks the flat cell list and entry the output. With sub-cell counts 2, 0, 0, 0 the heads
    // stand at 0 and 3 and fill entries 0 and 1. There are never more groups than cells, so the
    // entries fit the table's list.
    int entry = 0;
    for (int b = 0; b < cellCount; ++entry) {
        const CellWork& c = cells[b];
        // Keeps a group inside the list: with 5 cells and the head at 3, at most one sub-cell is
        // taken.
        const int subs = std::clamp(c.subCells, 0, cellCount - b - 1);
        CellInf& o = t.cells[entry];
        o.left = c.innerLeft, o.top = c.innerTop, o.right = c.innerRight, o.bottom = c.innerBottom;
        o.rightLine = c.rightLine, o.topLine = c.topLine, o.leftLine = c.leftLine, o.bottomLine = c.bottomLine;
        o.kind = c.kind;
        o.x0 = c.x0, o.x1 = c.x1, o.y0 = c.y0, o.y1 = c.y1;
        // A head with 17 or more sub-cells gets no rectangles, and its rectCount stays 0. The same
        // holds when the allocation fails, which is not treated as an error.
        if (c.subCells < 17)
            o.rects = static_cast<CellRect*>(OCR_CALLOC(kCellRectCapacity, sizeof(CellRect)));
        if (o.rects) {
            CellRect* r = o.rects;
            int n = 0;
            const int ix1 = c.innerLeft, iy1 = c.innerTop, ix2 = c.innerRight, iy2 = c.innerBottom;
            if (c.kind == 1) {
                // Columns are scaled directly, while rows end on the last scaled row of their
                // pixel. With Z = 2 an inner box of columns 10 to 20 and rows 5 to 9 gives left
                // 22, top 11, right 38, bottom 19. A box that collapses counts as no rectangle.
                r[0] = CellRect{S16((ix1 + 1) * Z), S16((iy1 + 1) * Z - 1), S16((ix2 - 1) * Z), S16((iy2 + 1) * Z - 1)};
                n = r[0].left >= r[0].right || r[0].top >= r[0].bottom ? 0 : 1;
            } else {
                // The strips stop at 16 entries; the corner patches that follow are held to
                // kCellRectCapacity instead.
                for (int k = 1; k <= subs && n < 16; ++k) {
                    const CellWork& sub = cells[b + k];
                    // A side that lies on the head's own line is replaced by -1 and skipped, so
                    // only lines inside the group give strips. A line shared by two sub-cells
                    // gives one strip for each.
                    for (const int v : {sub.leftLine != c.leftLine ? sub.leftLine : -1,
                                        sub.rightLine != c.rightLine ? sub.rightLine : -1}) {
                        if (v < 0 || n >= 16) continue;
                        // The strip is as wide as the line and as long as the sub-cell, cut to the
                        // head's inner box.
                        r[n++] = CellRect{S16(tate[v].left * Z), S16(std::max(sub.y0, iy1) * Z), S16(tate[v].right * Z),
                                          S16(std::min(sub.y1, iy2) * Z)};
                    }
                    for (const int h : {sub.topLine != c.topLine ? sub.topLine : -1,
                                        sub.bottomLine != c.bottomLine ? sub.bottomLine : -1}) {
                        if (h < 0 || n >= 16) continue;
                        r[n++] = CellRect{S16(std::max(sub.x0, ix1) * Z), S16(yoko[h].top * Z),
                                          S16(std::min(sub.x1, ix2) * Z), S16(yoko[h].bottom * Z)};
                    }
                }
                // The patch may not exceed the inner box: a patch of 12 in an inner box of 30 by 8
                // becomes 8.
                const int P = std::min({patch, ix2 - ix1 + 1, iy2 - iy1 + 1});
                const int x1 = c.x0, y1 = c.y0, x2 = c.x1, y2 = c.y1;
                struct Corner {
                    int flag;
                    bool fits;
                    CellRect rect;
                };
                // The order matters: top left, bottom left, top right, bottom right. A flagged
                // patch that does not fit also drops those behind it, while a corner without its
                // flag is just passed over. Patches start at the inner box but are measured from
                // the cell's own edge: with x0 = 10, P = 8 and innerLeft = 12 the left ones span
                // 13 to 18 at Z = 1.
                const Corner corners[4] = {
                    {0x80, ix1 < x1 + P && iy1 < y1 + P,
                     {S16((ix1 + 1) * Z), S16((iy1 + 1) * Z - 1), S16((x1 + P) * Z), S16((y1 + P + 1) * Z - 1)}},
                    {0x10, ix1 < x1 + P && iy2 > y2 - P,
                     {S16((ix1 + 1) * Z), S16((y2 - P + 1) * Z - 1), S16((x1 + P) * Z), S16((iy2 + 1) * Z - 1)}},
                    {0x40, ix2 > x2 - P && iy1 < y1 + P,
                     {S16((x2 - P) * Z), S16((iy1 + 1) * Z - 1), S16((ix2 - 1) * Z), S16((y1 + P + 1) * Z - 1)}},
                    {0x20, ix2 > x2 - P && iy2 > y2 - P,
                     {S16((x2 - P) * Z), S16((y2 - P + 1) * Z - 1), S16((ix2 - 1) * Z), S16((iy2 + 1) * Z - 1)}},
                };
                for (const Corner& k : corners) {
                    if (!(c.corners2 & k.flag)) continue;
                    // A patch that does not fit ends the cell's patches.
                    if (!k.fits || k.rect.left >= k.rect.right || k.rect.top >= k.rect.bottom) break;
                    if (n < kCellRectCapacity) r[n++] = k.rect;
                }
            }
            o.rectCount = static_cast<int16_t>(n);
        }
        b += subs + 1;
    }
}

}  // namespace

// Returns 0, also when no table was found; -1 when the page cannot be labelled; 10 without memory;
// 20 when a cell's content cannot be determined; 30 when a dotted-line completion fails; else the
// failing step's code. The working page, the attr of the labels and several g_tablePage fields are
// changed. On entry *tables and *tableCount must agree, because a failure frees that array as
// well.
int SEL_fr_hyou_hocr(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int stride,
                     const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                     HyouWork** tables, int* tableCount, int lineOnly, int) {
    // Zeroed because fail passes it to free_cmn even before SetCmn has filled it.
    CmnWork cmn{};
    uint8_t* image = nullptr;  // the working image
    // The common way out for errors: it releases the candidate's work, the reduced image and every
    // table so far, and leaves the caller a null array with count 0.
    const auto fail = [&](int rc) {
        free_cmn(&cmn);
        OCR_FREE(image);
        S_FreeHYOU(*tables, *tableCount);
        *tables = nullptr;
        *tableCount = 0;
        return rc;
    };
    // Set-up: the full-resolution labelling buffers.
    const int srcWidth = g_tablePage.fullWidth, srcHeight = g_tablePage.fullHeight;
    // Rounds the width up to whole bytes: 1001 pixels become 1008 bits, or 126 bytes a row.
    const int srcBits = (srcWidth + 7) / 8 * 8, srcRowBytes = srcBits / 8;
    Block workBlock, rowBlock, row2Block, profileBlock, boxBlock;
    void* labelWork = workBlock.Malloc<uint8_t>(kLabelWorkBytes);  // the labellers' work, not cleared
    auto* rows = rowBlock.Alloc<int32_t>(2 * static_cast<size_t>(srcBits) + 16);
    auto* rows2 = row2Block.Alloc<int32_t>(2 * static_cast<size_t>(srcBits) + 16);
    // One profile array serves the horizontal and the vertical run extraction, so it takes the
    // longest side of either scale.
    const size_t profileWords = static_cast<size_t>(std::max({width, height, srcWidth, srcHeight})) + 8;
    auto* profile = profileBlock.Alloc<int32_t>(profileWords);
    if (!labelWork || !rows || !rows2 || !profile) return fail(10);
    g_tablePage.labelWidth = width;
    g_tablePage.labelHeight = height;
    const int s = std::max(g_tablePage.stretch, 1);
    // Output rectangles are in full-resolution pixels only when scaleRects is 1; otherwise they
    // stay at labelling scale. A stretch below 1 counts as 1.
    const int Z = g_tableMode.scaleRects == 1 ? s : 1;
    g_tablePage.rectScale = Z;
    auto* boxes = boxBlock.Alloc<LblRect>(kPageLabelCapacity);
    if (!boxes) return fail(10);
    // The page labelled whole, its specks and dots cleared.
    {
        int count = 0;
        LblRect* list = boxes;
        // The list is passed by address, so the cleaning below reads list and not boxes.
        const int n =
            lbefs_xy2_label(working, rows, labelWork, srcBits, 0, 0, srcWidth - 1, srcHeight - 1, &count, &list);
        if (n < 0) return fail(-1);
        // In the worst case every label is listed; the extra entry keeps the size above zero when
        // n is 0.
        auto* listed = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n) + 1, sizeof(int32_t)));
        if (!listed) return fail(10);
        RemoveNoise(working, srcRowBytes, list, n, dotted, s, listed);
        OCR_FREE(listed);
    }
    // The page labels are needed only for the cleaning. The pointer is cleared so that the block
    // does not keep a freed address.
    OCR_FREE(boxBlock.p);
    boxBlock.p = nullptr;
    // The working image: the cleaned page reduced to r.
    {
        TablePageDesc src{};
        src.width = static_cast<int16_t>(srcWidth);
        src.height = static_cast<int16_t>(srcHeight);
        src.rowBytes = static_cast<int16_t>(srcRowBytes);
        // The page is described at s times the target resolution: with r = 200 and s = 2 it is
        // 400, and the reduction brings it back to 200.
        src.resolution = static_cast<int16_t>(r * s);
        src.pixels = working;
        int w = 0, h = 0, res = 0, f = 0;
        if (const int rc = S_StretchImg_hocr(&src, &w, &h, &image, &res, &f, r)) return fail(rc);
        // The size the reduction returns replaces the caller's width and height; everything below
        // works with W and H.
        g_tablePage.labelWidth = w;
        g_tablePage.labelHeight = h;
    }
    const int W = g_tablePage.labelWidth, H = g_tablePage.labelHeight;
    const int rowBytes = W / 8;
    // The mask is built with rows of stride bits but read with rows of W / 8 bytes, so both must
    // describe the same row length.
    const int rowBits = stride;
    // Lengths and tolerances follow the resolution. At r = 200, T30 is 60, T20 is 40, gapBase 4
    // and tolBase 10; D30 is 4.2 and D20 2.8, which makes both windows 1 and the margin 4.
    const int T30 = r * 30 / 100, T20 = r * 20 / 100;
    const int gapBase = r / 50, tolBase = r * 5 / 100;
    const double D30 = T30 * 0.07, D20 = T20 * 0.07;
    const int yokoWin = std::max(1, static_cast<int>(D30 * 0.25));
    const int tateWin = std::max(1, static_cast<int>(D20 * 0.25));
    const int margin = std::max(static_cast<int>(D20), static_cast<int>(D30));
    // The candidate buffers, cleared once and reused.
    const size_t pageBytes = static_cast<size_t>(std::max(rowBits / 8, rowBytes)) * static_cast<size_t>(H) + 64;
    Block yrBlock, trBlock, ylBlock, tlBlock, memberBlock, maskBlock, drawBlock, scratchBlock, candBlock, cellBlock;
    auto* yokoRuns = yrBlock.Alloc<YokoRun>(kMaxTableRuns + 1);
    auto* tateRuns = trBlock.Alloc<TateRun>(kMaxTableRuns + 1);
    auto* yoko = ylBlock.Alloc<YokoLine>(kMaxTableLines + 1);
    auto* tate = tlBlock.Alloc<TateLine>(kMaxTableLines + 1);
    auto* members = memberBlock.Alloc<int32_t>(kMaxMembers);
    auto* mask = maskBlock.Alloc<uint8_t>(pageBytes);
    auto* drawing = drawBlock.Alloc<uint8_t>(pageBytes);
    auto* scratch = scratchBlock.Alloc<uint8_t>(pageBytes);
    auto* cand = candBlock.Alloc<uint8_t>(pageBytes);
    auto* cells = cellBlock.Alloc<CellWork>(kMaxTableCells + 1);
    if (!yokoRuns || !tateRuns || !yoko || !tate || !members || !mask || !drawing || !scratch || !cand || !cells)
        return fail(10);
    // A value of -1 left from an earlier call would keep a label out of the member lists.
    for (int k = 1; k <= *labelCount; ++k) labels[k].attr = 0;
    const TraceImage img{image, rowBytes, H};
    const size_t profileBytes = profileWords * sizeof(int32_t);
    const auto* dotBoxes = reinterpret_cast<const int16_t*>(dotted.boxes);
    // Labels closer than margin to the page edge are ignored, both as candidates and as members.
    const auto keepsMargin = [&](const LblRect& l) {
        return l.x1 >= margin && l.y1 >= margin && l.x2 <= W - margin && l.y2 <= H - margin;
    };
    int frameTotal = 0;
    bool lastHadCells = false;
    // How far the candidate lists and the mask rows were used.
    struct Used {
        int yokoRuns, tateRuns, yoko, tate, cells;
    } used{0, 0, 0, 0, 0};
    LblRect maskRows{0, 1, 0, 0, 0, 0};

    for (int i = 1; i <= *labelCount; ++i) {
        const LblRect box = labels[i];
        // An entry counts as a label only while its no equals its own index. box is a copy, so
        // later changes to labels[i] do not reach it.
        if (box.no != i || !keepsMargin(box)) continue;
        const int cw = box.x2 - box.x1 + 1, ch = box.y2 - box.y1 + 1;
        if (cw <= 50 && ch <= 50) continue;
        // With cells a candidate must be over 50 wide and over 25 high. A label of 60 by 10 is
        // therefore taken only in ruled-lines-only mode.
        if (!(cw > 50 && ch > 25) && !lineOnly) continue;
        int lineMin = T20, stripMin = T20;
        // A low candidate gets shorter minimum lengths and almost no tolerance. At T20 = 40 a
        // height of 48 is below 60, so lineMin is 32 and stripMin 21. The other branch must set
        // the tolerances again, since they are global and keep the last candidate's values.
        if (ch < 1.5 * T20) {
            lineMin = 2 * ch / 3;
            stripMin = 2 * lineMin / 3;
            g_tablePage.gapTol2 = 0;
            g_tablePage.gapTol = 1;
        } else {
            g_tablePage.gapTol2 = gapBase;
            g_tablePage.gapTol = tolBase;
        }
        const int T = g_tablePage.gapTol;
        // The members: the candidate and the large labels its pixels enclose.
        if (!sel_copy_label_image(image, W, runTables.info, runTables.nest, runTables.solo, 0, runTables.soloCount,
                                  runTables.nestCount, cand, scratch, i))
            continue;
        const uint32_t c1 = Pack(box.x1, box.y1), c2 = Pack(box.x2, box.y2);
        int memberCount = 0;
        bool enclosed = false;
        for (int j = 1; j <= *labelCount && memberCount < kMaxMembers; ++j) {
            const LblRect& l = labels[j];
            // Labels an earlier candidate marked -1 do not become members of this one.
            if (l.attr == -1 || l.no != j || !keepsMargin(l)) continue;
            // A candidate strictly inside a larger label's box is given up as a whole; sharing a
            // single edge coordinate is enough to avoid this.
            if (l.x1 < box.x1 && l.x2 > box.x2 && l.y1 < box.y1 && l.y2 > box.y2) {
                enclosed = true;
                break;
            }
            if (l.x1 < box.x1 || l.x2 > box.x2 || l.y1 < box.y1 || l.y2 > box.y2) continue;
            if (!(l.x2 - l.x1 + 1 > stripMin || l.y2 - l.y1 + 1 > stripMin)) continue;
            // A label inside the box joins only when the candidate's pixels enclose its centre on
            // more than two sides. The candidate itself is exempt from this test.
            if (j != i && count_enclosing_sides((l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2, 0, c1, c2, 0, cand) <= 2)
                continue;
            members[memberCount++] = j;
        }
        if (enclosed || memberCount == 0) continue;
        // Line mask: the union of the horizontal and the vertical mask. The
        // lists and the mask are cleared as far as the last candidate used them.
        if (maskRows.y2 >= maskRows.y1)
            std::memset(mask + static_cast<size_t>(rowBits / 8) * maskRows.y1, 0,
                        static_cast<size_t>(rowBits / 8) * (maskRows.y2 - maskRows.y1 + 1));
        // Records the rows to clear before the next candidate: the box and two rows either side,
        // kept within the page. Marks outside this range would remain for later candidates.
        maskRows = LblRect{0, 0, static_cast<uint16_t>(std::max(0, box.y1 - 2)), 0,
                           static_cast<uint16_t>(std::min(H - 1, box.y2 + 2)), 0};
        std::memset(yokoRuns, 0, sizeof(YokoRun) * static_cast<size_t>(used.yokoRuns));
        std::memset(tateRuns, 0, sizeof(TateRun) * static_cast<size_t>(used.tateRuns));
        std::memset(yoko, 0, sizeof(YokoLine) * static_cast<size_t>(used.yoko));
        std::memset(tate, 0, sizeof(TateLine) * static_cast<size_t>(used.tate));
        if (int rc = SEL_mask_new_hocr_yoko(members, memberCount, labels, stripMin, image, mask, rowBits,
                                            runTables.info, runTables.nest, runTables.solo, runTables.soloCount,
                                            runTables.nestCount, drawing, scratch, H))
            return fail(rc);
        if (int rc = SEL_mask_new_hocr_tate(members, memberCount, labels, stripMin, image, mask, rowBits,
                                            runTables.info, runTables.nest, runTables.solo, runTables.soloCount,
                                            runTables.nestCount, drawing, scratch, W))
            return fail(rc);
        int yokoRunCount = 0, tateRunCount = 0, yokoCount = 0, tateCount = 0, cellCount = 0;
        const TableBox tbox{box.x1, box.y1, box.x2, box.y2};
        // Horizontal runs and lines.
        if (int rc = extract_yoko_runs(T30, yokoWin, &yokoRunCount, tbox, yokoRuns, mask, rowBytes, profile,
                                       profileBytes))
            return fail(rc);
        // With fullThreshold 1 the last argument is the whole minimum length, otherwise a fifth of
        // it: 60 or 12 at r = 200.
        refine_yoko_runs(T30, yokoRunCount, box, yokoRuns, image, rowBytes,
                         g_tableMode.fullThreshold == 1 ? T30 : T30 / 5);
        finish_yoko_runs(yokoWin, yokoRunCount, yokoRuns, img);
        if (int rc = SEL_YOKO_TOUGOU_hocr(yokoRunCount, yokoRuns, &yokoCount, yoko)) return fail(rc);
        int length = 0, rise = 0;
        extend_yoko_line_ends(yokoCount, yoko, tbox, &length, &rise, img);
        float slope = 0;
        // Fewer than two horizontal lines cannot bound a cell, so the vertical lines are then not
        // extracted at all, unless only ruled lines are wanted.
        if (yokoCount >= 2 || lineOnly) {
            // The skew of the page as seen in the horizontal lines: a rise of 6 over a length of
            // 1200 gives 0.005. It is taken before the dotted lines are added and is not updated
            // afterwards.
            slope = length < 1 ? 0.0f : static_cast<float>(rise) / static_cast<float>(length);
            // The run count is updated through its pointer, but the number of new lines is
            // returned and must be added here. A negative result is a failure.
            const int added = yoko_lines_from_tensen(box, dotted.yoko, dotted.yokoCount, yoko, yokoCount, yokoRuns,
                                                     &yokoRunCount, dotted.yokoSides, 3 * T30, dotBoxes,
                                                     dotted.yokoRanges, 0);
            if (added < 0) return fail(30);
            yokoCount += added;
            fix_dotted_yoko_ends(yokoCount, yoko, &length, &rise, img);
            if (int rc = S_yoko_tougou_hm(box, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
            reject_stroke_yoko(box, yokoWin, yokoRunCount, yokoRuns, image, rowBytes, yoko, yokoCount, slope);
            join_parallel_yoko(yokoCount, yoko, yokoRunCount, yokoRuns);
            if (int rc = SEL_YOKO_TOUGOU_HM(box, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
            drop_crossing_yoko(yokoCount, yoko);
            rank_yoko_lines(yokoCount, yoko);
            // Vertical runs and lines.
            if (int rc = extract_tate_runs(tbox, lineMin, tateWin, tateRuns, &tateRunCount, mask, rowBytes, profile,
                                           profileBytes))
                return fail(rc);
            refine_tate_runs(lineMin, tateRunCount, box, tateRuns, image, rowBytes,
                             g_tableMode.fullThreshold == 1 ? lineMin : lineMin / 5);
            finish_tate_runs(tbox, tateRunCount, tateRuns, img);
            if (int rc = build_tate_lines(tateRunCount, &tateCount, 0, tateRuns, tate, 1)) return fail(rc);
            extend_tate_line_ends(stripMin, tbox, tateCount, tate, img);
            if (int rc = SEL_TATE_TOUGOU_HM(box, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
            const int addedV = tate_lines_from_tensen(box, dotted.tate, dotted.tateCount, tate, tateCount, tateRuns,
                                                      &tateRunCount, dotted.tateSides, 3 * lineMin, dotBoxes,
                                                      dotted.tateRanges, 0);
            if (addedV < 0) return fail(30);
            tateCount += addedV;
            fix_dotted_tate_ends(tateCount, tate, img);
            if (g_tableMode.tateCompletion == 1)
                add_border_tate_lines(tbox, yoko, yokoCount, tate, tateRuns, &tateCount, &tateRunCount, stripMin);
            absorb_duplicate_tate(tateCount, tate, tateRunCount, tateRuns);
            if (int rc = SEL_TATE_TOUGOU_HM(box, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
            drop_crossing_tate(tateCount, tate);
            reject_stroke_tate(box, tateWin, tateRunCount, tateRuns, image, rowBytes, tate, tateCount, slope);
            // Snapping needs the lines of both directions, so it waits until the vertical ones
            // have been merged and filtered.
            snap_yoko_ends_to_tate(box, yokoCount, yoko, tateCount, tate, tateRunCount, tateRuns);
            snap_tate_to_next_yoko(box, tateCount, tate, yokoCount, yoko);
            order_tate_lines(tateCount, tate);
        }
        // The second line pass: rounded line ends.
        if (int rc = SetCmn(&cmn, r, 0)) return fail(rc);
        // Each pass can change the count of the other direction, which is why the merging, ranking
        // and ordering are repeated after the two passes.
        if (int rc = SEL_round_end_yoko(&cmn, box, &tateRunCount, tateRuns, yokoRunCount, yokoRuns, &tateCount, tate,
                                        yokoCount, yoko, image, rowBytes))
            return fail(rc);
        join_parallel_yoko(yokoCount, yoko, yokoRunCount, yokoRuns);
        if (int rc = SEL_YOKO_TOUGOU_HM(box, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
        if (int rc = SEL_round_end_tate(&cmn, box, &yokoRunCount, yokoRuns, tateRunCount, tateRuns, &yokoCount, yoko,
                                        tateCount, tate, image, rowBytes))
            return fail(rc);
        absorb_duplicate_tate(tateCount, tate, tateRunCount, tateRuns);
        if (int rc = SEL_TATE_TOUGOU_HM(box, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
        rank_yoko_lines(yokoCount, yoko);
        order_tate_lines(tateCount, tate);
        // One entry past each count is cleared as well, which fits because the lists are allocated
        // one entry longer than their limit. The cell figure is carried over, since the cells are
        // cleared further down.
        used = Used{yokoRunCount + 1, tateRunCount + 1, yokoCount + 1, tateCount + 1, used.cells};

        if (lineOnly) {
            // Two lines in one direction are enough for a record without cells; one line each way
            // is not.
            if (tateCount <= 1 && yokoCount <= 1) {
                free_cmn(&cmn);
                continue;
            }
        } else {
            // Cells, band by band.
            std::memset(cells, 0, sizeof(CellWork) * static_cast<size_t>(used.cells));
            HocrCellContext ctx;
            ctx.yoko = yoko, ctx.yokoCount = yokoCount;
            ctx.tate = tate, ctx.tateCount = tateCount;
            ctx.yokoRuns = yokoRuns, ctx.yokoRunCount = yokoRunCount;
            ctx.tateRuns = tateRuns, ctx.tateRunCount = tateRunCount;
            ctx.cells = cells, ctx.cellCount = &cellCount;
            ctx.slope = slope;
            ctx.cmn = &cmn;
            int innerLines = 0;
            int start = 0, retry = 1;
            // A band lies between two horizontal lines, so at least two are needed. The bound on
            // round ends the walk even if start makes no progress.
            for (int round = 0; round <= yokoCount && yokoCount >= 2; ++round) {
                int top = 0, bottom = 0, right = 0, left = 0;
                if (walk_frames(yoko, tate, tateCount, yokoCount, &start, &top, &bottom, &right, &left, 2, &retry) ==
                    2)
                    break;
                retry = 0;
                const int before = cellCount;
                SEL_make_cells_row(ctx, top, bottom, right + T, left - T, 2, 0);
                // The record is appended later, so the present count is the index it will have.
                for (int k = before; k < cellCount; ++k) cells[k].table = *tableCount;
                const YokoLine &A = yoko[top], &B = yoko[bottom];
                for (int k = 0; k < yokoCount; ++k) {
                    YokoLine& l = yoko[k];
                    if (l.deleted != 0 || l.number <= A.number || l.number >= B.number) continue;
                    // A line ranked between the band's two borders is used up when it overlaps
                    // both by more than T. With T = 10 and borders from 100 to 500, a line
                    // starting at 480 counts and one starting at 495 does not.
                    if (l.xe - A.xs > T && l.xe - B.xs > T && A.xe - l.xs > T && B.xe - l.xs > T) {
                        ++innerLines;
                        l.deleted = -1;
                    }
                }
                // The bottom line of this band is the top of the next. When no line is ranked
                // below it, the walk resumes at another open line, or ends if there is none.
                if (yoko_of_rank(yoko, yokoCount, B.number + 1) >= 0) {
                    start = B.number;
                } else {
                    int next = -1;
                    find_open_yoko(yoko, 0, B.number, yokoCount, &next);
                    if (next < 0) break;
                    start = next;
                    retry = 1;
                }
            }
            used.cells = std::min(cellCount + 1, kMaxTableCells + 1);
            measure_yoko_thickness(T30, yokoRunCount, box, reference, yoko, yokoCount, yokoRuns, r);
            measure_tate_thickness(lineMin, tateRunCount, box, reference, tate, tateCount, tateRuns, r);
            fit_lines_to_cells(tateCount, tate, yokoCount, yoko, cellCount, cells);
            lastHadCells = cellCount > 0;
            if (cellCount == 0) {
                for (int k = 0; k < yokoCount; ++k) yoko[k].deleted = -1;
                for (int k = 0; k < tateCount; ++k) tate[k].deleted = -1;
                free_cmn(&cmn);
                continue;
            }
            // A single cell with two or more lines running through it is not taken as a table. The
            // mark also keeps the label from joining later candidates.
            if (cellCount == 1 && innerLines >= 2) {
                labels[i].attr = -1;
                free_cmn(&cmn);
                continue;
            }
            for (int k = 0; k < cellCount; ++k) {
                const CellInnerArgs a{reference, cells, k,       yokoRunCount, yokoRuns, yoko,    tateRunCount,
                                      tateRuns,  tate,  slope,   image,        rowBytes};
                if (int rc = SEL_cell_inner_box(a)) return fail(rc);
            }
            SEL_round_corner_hocr(image, rowBytes, &cmn, yokoCount, yoko, tateCount, tate, cells, cellCount);
        }

        // The table record.
        if (!AppendTable(tables, tableCount)) return fail(10);
        HyouWork& t = (*tables)[*tableCount - 1];
        t.label = box.no;
        t.box0 = c1;
        t.box1 = c2;
        t.attr = box.attr;
        // An empty list keeps its null pointer, so the check below tests only the lists that have
        // entries.
        if (yokoCount) t.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(yokoCount), sizeof(SegmtInf)));
        if (tateCount) t.vSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(tateCount), sizeof(SegmtInf)));
        if (cellCount) t.cells = static_cast<CellInf*>(OCR_CALLOC(static_cast<size_t>(cellCount), sizeof(CellInf)));
        if ((yokoCount && !t.hSegs) || (tateCount && !t.vSegs) || (cellCount && !t.cells)) return fail(10);
        t.hSegCount = yokoCount;
        t.vSegCount = tateCount;
        t.cellCount = cellCount;
        for (int k = 0; k < cellCount; ++k) {
            CellWork& c = cells[k];
            // The content code decides the kind: 1 and 3 give kind 1, which OutCellsHocr covers
            // with one rectangle over the interior. This loop must therefore run before it.
            const int content = SEL_cell_inner_lbl_hocr(CellLabelArgs{reference, &c, labelWork, rows, rows2});
            if (content == -1) return fail(20);
            if (content == 10) return fail(10);
            // A borderless cell has no ruled edge to stay clear of, so its inner box becomes the
            // whole cell. This is done after the content has been examined.
            if (c.borderless == 1) {
                c.innerLeft = c.x0, c.innerRight = c.x1, c.innerTop = c.y0, c.innerBottom = c.y1;
            }
            c.kind = content == 1 || content == 3 ? 1 : 0;
        }
        split_frames_at_round_corners(0, tate, 0, yoko, cellCount, cells, &cmn);
        if (SEL_makeAMITENinf(cells, cellCount, &cmn) == -1) return fail(10);
        OutCellsHocr(t, cells, cellCount, tate, yoko, cmn.cornerSize, Z);
        // Frames, then the frame lines' kinds and their round-corner cuts.
        if (int rc = OutCornerInf(*tableCount, *tables, &cmn, tate, yoko, Z, &frameTotal)) return fail(rc);
        tbl_prepare_corners(&cmn, tate, yoko);
        // Line lists.
        if (OutSegmt(*tableCount, *tables, yokoCount, yoko, yokoRunCount, yokoRuns, lineOnly) == 10) return fail(10);
        if (OutSegmt(*tableCount, *tables, tateCount, tate, tateRunCount, tateRuns, lineOnly) == 10) return fail(10);
        if (int rc = D_SEL_kk_getdata(yoko, yokoCount, tate, tateCount, yokoRuns, yokoRunCount, tateRuns, tateRunCount,
                                      &(*tables)[*tableCount - 1], lineOnly))
            return fail(rc);
        free_cmn(&cmn);
    }
    // The page's frame total is stored in the first table only, and only if the last candidate to
    // reach the cell step produced cells. In ruled-lines-only mode it is not written.
    if (lastHadCells && *tableCount > 0) (*tables)[0].pageCounter = frameTotal;
    OCR_FREE(image);
    return 0;
}
