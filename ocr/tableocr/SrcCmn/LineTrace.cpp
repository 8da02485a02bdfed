/*
 * Follows ruled lines and rounded corners pixel by pixel on a one-bit image and builds short lines
 * between facing corner pieces. Horizontal and vertical forms share templates whose flag only
 * swaps the axes in a px lambda, so a change to a template changes both directions. Pixels are
 * read through Black, which gives white outside the image, so the tracers can look past an edge
 * without a bounds check of their own. The bridge functions chain the steps: the thinnest band for
 * a start row or column, a trace across the gap, then a new line and its run appended together.
 */
#include "ocr/tableocr/SrcCmn/LineTrace.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A height of 0 or less falls back to the page's labelHeight, so g_tablePage has to be set before
// such an image is read.
int ImageHeight(const TraceImage& img) { return img.height > 0 ? img.height : g_tablePage.labelHeight; }

// Pixel (x, y); white outside the image.
inline bool Black(const TraceImage& img, int h, int x, int y) {
    if (x < 0 || y < 0 || y >= h || x >= img.rowBytes * 8) return false;
    // The leftmost pixel is the high bit: x = 10 lies in byte 1 of the row, shifted right by 5.
    return (img.bits[static_cast<size_t>(img.rowBytes) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// One ruled-line trace, along x for a horizontal line (kHorizontal) or along
// y for a vertical one; "across" is the other axis.
template <bool kHorizontal>
void TraceLine(const TraceImage& img, int start, int limit, int across0, int acrossMin, int acrossMax, int dir,
               int gapAllow, int* endAlong, int* endAcross, TraceCounts* counts) {
    const int h = ImageHeight(img);
    const int acrossLast = (kHorizontal ? h : img.rowBytes * 8) - 1;
    auto px = [&](int along, int across) {
        return kHorizontal ? Black(img, h, along, across) : Black(img, h, across, along);
    };
    // a and c are the current position, which lies on white during a gap; a - gap * dir is then
    // the last black one. The start pixel itself is not tested.
    int a = start, c = across0, gap = 0, bridgedInGap = 0;
    TraceCounts seen;
    bool haveFork = false, failed = false;
    int forkA = 0, forkC = 0;
    TraceCounts atFork;
    int failEnd = 0, failAcross = 0;
    for (;;) {
        const int na = a + dir;
        if (dir > 0 ? na > limit : na < limit) break;
        if (px(na, c)) {
            a = na;
            gap = 0;
            bridgedInGap = 0;
            continue;
        }
        const bool before = px(na, c - 1), after = px(na, c + 1);
        // Straight on is white and both diagonals are black. The lower across value is tried
        // first, so the place and the counts are kept for a return to the other side. A later fork
        // replaces this one.
        if (before && after) {
            haveFork = true;
            forkA = na;
            forkC = c;
            atFork = seen;
        }
        if (c > acrossMin && before) {
            a = na;
            --c;
            ++seen.up;
            gap = 0;
            bridgedInGap = 0;
            continue;
        }
        if (c < acrossMax && c < acrossLast && after) {
            a = na;
            ++c;
            ++seen.down;
            gap = 0;
            bridgedInGap = 0;
            continue;
        }
        if (c < acrossMin || c > acrossMax) break;
        if (gap < gapAllow) {
            // White ahead with black on both sides of the current position counts as bridged.
            // bridgedInGap holds this gap's share until black is met again.
            if (px(a, c - 1) && px(a, c + 1)) {
                ++seen.bridged;
                ++bridgedInGap;
            }
            a = na;
            ++gap;
            continue;
        }
        // Remembers how far the first failed branch got, since the branch taken from the fork may
        // end sooner.
        if (!failed) {
            failed = true;
            failEnd = a - gap * dir;
            failAcross = c;
        }
        if (!haveFork) break;
        // Back to the last fork, one row (column) further on.
        haveFork = false;
        // Counts from the abandoned branch are dropped, and the step to the other side is counted
        // as down. Any new fork lies beyond forkA, so the returns come to an end.
        seen = atFork;
        ++seen.down;
        a = forkA;
        c = forkC + 1;
        gap = 0;
        bridgedInGap = 0;
    }
    // Steps back over a gap that never reached black, and the next line takes its bridged steps
    // out of the count. With gapAllow 3 and the last black at 20, a stops at 23 and the end is 23
    // - 3 = 20.
    int end = a - gap * dir, endC = c;
    seen.bridged -= bridgedInGap;
    if (failed && (end - start) * dir < (failEnd - start) * dir) {
        end = failEnd;
        endC = failAcross;
    }
    *endAlong = end;
    *endAcross = endC;
    if (counts) *counts = seen;
}

// The arc follower shared by both forms: main is the along axis.
template <bool kVertical>
void TraceArc(const TraceImage& img, int start, int limit, int crossStart, int crossMin, int crossMax, int crossStep,
              int mainStep, int* endCross, int* endMain, int gapAllow) {
    const int h = ImageHeight(img);
    auto px = [&](int cross, int main) {
        return kVertical ? Black(img, h, cross, main) : Black(img, h, main, cross);
    };
    int c = crossStart, m = start, gap = 0;
    // A start on the line's own end pixel has met black already: the gap
    // allowance counts from the first step, so a free line end is not traced
    // across the white beside it to another line.
    bool seenBlack = px(crossStart, start);
    if ((limit - start) * mainStep <= 0) {
        *endCross = crossStart;
        *endMain = start;
        return;
    }
    while ((limit - m) * mainStep > 0) {
        const int nm = m + mainStep, nc = c + crossStep;
        if (nc >= crossMin && nc <= crossMax && px(nc, nm)) {
            c = nc;
            m = nm;
            gap = 0;
            seenBlack = true;
            continue;
        }
        if (px(c, nm)) {  // steeper than the diagonal: a step along the main axis only
            m = nm;
            gap = 0;
            seenBlack = true;
            continue;
        }
        // m stays put here, but the loop still ends, since each such step moves c toward a bound
        // of the cross range.
        if (nc >= crossMin && nc <= crossMax && px(nc, m)) {  // flatter: a step across only
            c = nc;
            gap = 0;
            seenBlack = true;
            continue;
        }
        if (nc < crossMin || nc > crossMax) break;
        // Before the first black pixel, white steps are free and not counted, unless gapAllow is
        // 0, where the first white step ends the trace.
        if ((seenBlack || gapAllow == 0) && gap >= gapAllow) break;
        c = nc;
        m = nm;
        if (seenBlack) ++gap;
    }
    *endCross = c;
    *endMain = m - gap * mainStep;
}

template <bool kColumns>
void ThinnestBand(int aFrom, int aTo, int bFrom, int bTo, bool laterOnTies, int trim, int* where, int* centre,
                  const TraceImage& img) {
    // Scans lines a (columns for the row band) for the black span across b.
    const int h = ImageHeight(img);
    auto px = [&](int a, int b) { return kColumns ? Black(img, h, a, b) : Black(img, h, b, a); };
    // A single row or column has no span to compare, so the first black pixel along it is taken
    // and trim is ignored.
    if (bFrom == bTo) {
        for (int a = aFrom; a <= aTo; ++a)
            if (px(a, bFrom)) {
                *where = a;
                *centre = bFrom;
                return;
            }
        *where = aFrom;
        *centre = bFrom;
        return;
    }
    int best = -1, bestSpan = 1 << 30, bestCentre = 0;
    // trim leaves out both ends of the range: columns 0 to 11 with a trim of 2 scan 2 to 9.
    for (int a = aFrom + trim; a <= aTo - trim; ++a) {
        int first = -1, last = -1;
        for (int b = bFrom; b <= bTo; ++b)
            if (px(a, b)) {
                if (first < 0) first = b;
                last = b;
            }
        if (first < 0) continue;
        const int span = last - first + 1;
        if (span < bestSpan || (laterOnTies && span == bestSpan)) {
            best = a;
            bestSpan = span;
            // Black at 10 and 13 gives a span of 4, white between included, and centre 13 - 2 =
            // 11, the lower of the two middle values.
            bestCentre = last - span / 2;
        }
    }
    // With no black at all the outputs are the start of the a range and the middle of the b range,
    // so a caller cannot tell from them that nothing was found.
    if (best < 0) {
        *where = aFrom;
        *centre = bTo - (bTo - bFrom) / 2;
        return;
    }
    *where = best;
    *centre = bestCentre;
}

}  // namespace

bool trace_image_black(const TraceImage& img, int x, int y) { return Black(img, ImageHeight(img), x, y); }

void thinnest_row_band(int a, int colFrom, int colTo, int rowFrom, int rowTo, int* column, int* centre, int* bandTop,
                       int* bandBottom, const TraceImage& img) {
    ThinnestBand<true>(colFrom, colTo, rowFrom, rowTo, false, (colTo - colFrom + 1) / 6, column, centre, img);
    *bandTop = *centre - 2 * a;
    *bandBottom = *centre + 2 * a;
}

void thinnest_column_band(int colFrom, int colTo, int rowFrom, int rowTo, int* centre, int* row, int* bandLeft,
                          int* bandRight, const TraceImage& img) {
    ThinnestBand<false>(rowFrom, rowTo, colFrom, colTo, true, (rowTo - rowFrom + 1) / 3, row, centre, img);
    *bandLeft = *centre - 4;
    *bandRight = *centre + 4;
}

void trace_yoko(int startX, int limitX, int startRow, int rowMin, int rowMax, int* endX, int* endRow, int dir,
                int gapAllow, const TraceImage& img) {
    TraceLine<true>(img, startX, limitX, startRow, rowMin, rowMax, dir, gapAllow, endX, endRow, nullptr);
}

void trace_yoko_counting(int startX, int limitX, int startRow, int rowMin, int rowMax, int* endX, int* endRow,
                         int dir, int gapAllow, const TraceImage& img, TraceCounts* counts) {
    TraceLine<true>(img, startX, limitX, startRow, rowMin, rowMax, dir, gapAllow, endX, endRow, counts);
}

void trace_tate(int colMin, int colMax, int startCol, int startRow, int limitRow, int dir, int* endCol, int* endRow,
                int gapAllow, const TraceImage& img) {
    TraceLine<false>(img, startRow, limitRow, startCol, colMin, colMax, dir, gapAllow, endRow, endCol, nullptr);
}

void trace_tate_counting(int colMin, int colMax, int startCol, int startRow, int limitRow, int dir, int* endCol,
                         int* endRow, int gapAllow, const TraceImage& img, TraceCounts* counts) {
    TraceLine<false>(img, startRow, limitRow, startCol, colMin, colMax, dir, gapAllow, endRow, endCol, counts);
}

void round_end_window_yoko(const TableBox& box, const YokoLine* lines, int index, int* distance, int xdir, int ydir) {
    const YokoLine& l = lines[index];
    int d = 50;
    // The distance is shortened along the line first and that result is then tested across, so the
    // tighter limit wins. With box.x2 at 600 and xe at 580, 580 + 50 passes the edge and d becomes
    // 21, both columns included.
    if (xdir >= 0) {
        if (l.xe + 50 > box.x2) d = box.x2 - l.xe + 1;
    } else if (l.xs - 50 < box.x1) {
        d = l.xs - box.x1 + 1;
    }
    if (ydir < 0) {
        if (l.top - d < box.y1) d = l.top - box.y1 + 1;
    } else if (l.bottom + d > box.y2) {
        d = box.y2 - l.bottom + 1;
    }
    *distance = d;
}

void round_end_window_tate(const TableBox& box, const TateLine* lines, int index, int* distance, int xdir, int ydir) {
    const TateLine& l = lines[index];
    int d = 50;
    // Along the line this works from the reach rows, not from top and bottom; across it, from the
    // left and right columns.
    if (ydir >= 0) {
        if (l.bottomReach + 50 > box.y2) d = box.y2 - l.bottomReach + 1;
    } else if (l.topReach - 50 < box.y1) {
        d = l.topReach - box.y1 + 1;
    }
    if (xdir < 0) {
        if (l.left - d < box.x1) d = l.left - box.x1 + 1;
    } else if (l.right + d > box.x2) {
        d = box.x2 - l.right + 1;
    }
    *distance = d;
}

void trace_round_tate(const TraceImage& img, int start, int limit, int crossStart, int crossMin, int crossMax,
                      int crossStep, int mainStep, int* endCross, int* endMain, int gapAllow) {
    TraceArc<true>(img, start, limit, crossStart, crossMin, crossMax, crossStep, mainStep, endCross, endMain, gapAllow);
}

void trace_round_yoko(const TraceImage& img, int start, int limit, int crossStart, int crossMin, int crossMax,
                      int crossStep, int mainStep, int* endCross, int* endMain, int gapAllow) {
    TraceArc<false>(img, start, limit, crossStart, crossMin, crossMax, crossStep, mainStep, endCross, endMain, gapAllow);
}

int bridge_round_pieces_yoko(YokoRun* runs, int* runCount, YokoLine* lines, int* lineCount, int d0,
                             const TraceImage& img, CmnWork* cmn, int largeList) {
    const int gapMax = g_tableTuning.coverageTenths * d0 / 10;
    const int runCapacity = largeList ? 30000 : kMaxTableRuns;
    const CornerPiece* p = cmn->tatePieces;
    for (int i = 0; i < cmn->tatePieceCount; ++i)
        for (int j = i + 1; j < cmn->tatePieceCount; ++j) {
            const CornerPiece &pi = p[i], &pj = p[j];
            if (pj.y2 < pi.y1 || pj.y2 > pi.y2) continue;
            int bx0, bx1, by0, by1, lx0, lx1;
            const bool left = pj.x2 < pi.x1;
            // With pj on the left the band is the single row pi.y2, so the thinnest band gives
            // that row back as centre and the trace is confined to it.
            if (left && pi.x1 - pj.x2 <= gapMax) {
                bx0 = pj.x2, bx1 = pi.x1, by0 = by1 = pi.y2, lx0 = pj.x1, lx1 = pi.x2;
            } else if (pj.x1 > pi.x2 && pj.x1 - pi.x2 <= gapMax) {
                bx0 = pi.x2, bx1 = pj.x1, by0 = pi.y1, by1 = pi.y2, lx0 = pi.x1, lx1 = pj.x2;
            } else {
                continue;
            }
            int column = 0, centre = 0, top = 0, bottom = 0;
            thinnest_row_band(2, bx0, bx1, by0, by1, &column, &centre, &top, &bottom, img);
            int endX = bx0, endRow = centre;
            trace_yoko(bx0, bx1, centre, by0, by1, &endX, &endRow, 1, 0, img);
            // With pj on the right, the trace allows no white, so stopping before pj.x1 means the
            // image does not join the two.
            if (!left && endX < pj.x1) continue;
            // Checked before either count grows, so a line is not added without its run. On 10 the
            // pairs bridged so far stay in both lists.
            if (*lineCount >= kMaxTableLines || *runCount >= runCapacity) return 10;
            const int y0 = std::min(pi.y1, pj.y1), y1 = std::max(pi.y2, pj.y2);
            // The run points at its line by this index. number gets the index too, which is not a
            // rank by position, so lookups by rank need the lines ranked again.
            const int li = (*lineCount)++;
            YokoRun& r = runs[(*runCount)++];
            r = YokoRun{lx0, lx1, y0, y1, 1, 1, li, lx1, lx0, y1, y0, 0};
            YokoLine& l = lines[li];
            l = YokoLine{};
            l.xs = lx0, l.top = y0, l.xe = lx1, l.bottom = y1, l.number = li;
            l.rightReach = lx1, l.leftReach = lx0, l.yEnd = y1, l.yStart = y0, l.usable = 1;
            l.meanThickness = y1 - y0 + 1;
        }
    return 0;
}

int bridge_round_pieces_tate(TateRun* runs, int* runCount, TateLine* lines, int* lineCount, int d0,
                             const TraceImage& img, CmnWork* cmn, int largeList) {
    const int gapMax = g_tableTuning.coverageTenths * d0 / 10;
    const int runCapacity = largeList ? 30000 : kMaxTableRuns;
    const CornerPiece* p = cmn->yokoPieces;
    for (int i = 0; i < cmn->yokoPieceCount; ++i)
        for (int j = i + 1; j < cmn->yokoPieceCount; ++j) {
            const CornerPiece &pi = p[i], &pj = p[j];
            if (pj.x2 < pi.x1 || pj.x2 > pi.x2) continue;
            int by0, by1, bx0, bx1, ly0, ly1;
            const bool above = pj.y2 < pi.y1;
            if (above && pi.y1 - pj.y2 <= gapMax) {
                by0 = pj.y2, by1 = pi.y1, bx0 = bx1 = pi.x2, ly0 = pj.y1, ly1 = pi.y2;
            } else if (pj.y1 > pi.y2 && pj.y1 - pi.y2 <= gapMax) {
                by0 = pi.y2, by1 = pj.y1, bx0 = pi.x1, bx1 = pi.x2, ly0 = pi.y1, ly1 = pj.y2;
            } else {
                continue;
            }
            int centre = 0, row = 0, l0 = 0, l1 = 0;
            thinnest_column_band(bx0, bx1, by0, by1, &centre, &row, &l0, &l1, img);
            int endCol = centre, endRow = by0;
            trace_tate(bx0, bx1, centre, by0, by1, 1, &endCol, &endRow, 0, img);
            // The vertical trace likewise has to reach the top of a pj below without crossing
            // white.
            if (!above && endRow < pj.y1) continue;
            if (*lineCount >= kMaxTableLines || *runCount >= runCapacity) return 10;
            const int x0 = std::min(pi.x1, pj.x1), x1 = std::max(pi.x2, pj.x2);
            const int li = (*lineCount)++;
            TateRun& r = runs[(*runCount)++];
            r = TateRun{x0, x1, ly0, ly1, 1, 1, li, 0, ly1, ly0, (x0 + x1) / 2, (x0 + x1) / 2, 0};
            TateLine& l = lines[li];
            l = TateLine{};
            l.left = x0, l.right = x1, l.top = ly0, l.bottom = ly1, l.number = li;
            // The new line is taken as upright, with the middle column at both ends: pieces over
            // columns 102 to 109 and 100 to 104 give (100 + 109) / 2 = 104 and a mean width of 10.
            l.topReach = ly0, l.bottomReach = ly1, l.xTop = l.xBottom = (x0 + x1) / 2;
            l.meanWidth = x1 - x0 + 1;
        }
    return 0;
}
