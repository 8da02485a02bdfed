/*
 * Turns the pixels of a table candidate into ruled lines: it draws masks of dense bands, widens
 * and screens the runs, chains horizontal runs into lines, drops lines that wander like strokes,
 * joins parallel ones and measures thickness. Runs and lines are tied by the line index stored in
 * each run, so a step that merges lines must also relabel their runs. Runs leave the chaining
 * through their used and valid marks. A dropped line is marked with deleted -1 and keeps its place
 * in the array, so the indexes held by runs stay valid. Tolerances, sizes and the reduction factor
 * come from the page and tuning globals.
 */
#include "ocr/tableocr/SrcSELkkcall/HocrLines.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Read from the tuning set at each call. The same ratio serves as the density a strip needs in the
// masks and as the share of its box a horizontal line must reach in reject_stroke_yoko.
float BlackRatio() { return g_tableTuning.lengthRatio; }

// Both factors are widened before the multiplication, so the offset of a far row is not computed
// in int.
const uint8_t* Row(const uint8_t* image, int rowBytes, int y) {
    return image + static_cast<size_t>(rowBytes) * static_cast<size_t>(y);
}

// Black pixels of column x over rows y0..y1.
int ColumnCount(const uint8_t* image, int rowBytes, int x, int y0, int y1) {
    // The column stays in one byte and one bit, so only the row offset changes in the loop. Column
    // 10 is byte 1 with mask 0x20.
    const uint8_t* p = image + (x >> 3);
    const unsigned bit = 0x80u >> (x & 7);
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += (p[static_cast<size_t>(rowBytes) * y] & bit) != 0;
    return n;
}

// Copies pixels x0..x1 of row y of the working image into the mask.
void TraceRow(const uint8_t* image, uint8_t* mask, int rowBytes, int y, int x0, int x1) {
    // Callers pass strip windows that may stick out past either side of the image. They are
    // clipped here, and a window left empty returns before a length of zero or less reaches
    // tbl_bits_or.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, rowBytes * 8 - 1);
    if (x0 > x1) return;
    const size_t off = static_cast<size_t>(rowBytes) * y;
    // Pixels are or-ed in, so traces from earlier strips and labels survive, and white image
    // pixels stay white: a trace never adds ink that the image lacks.
    tbl_bits_or(mask + off, x0, image + off, x0, x1 - x0 + 1);
}
// Copies rows y0..y1 of column x of the working image into the mask.
void TraceColumn(const uint8_t* image, uint8_t* mask, int rowBytes, int height, int x, int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height - 1);
    if (x < 0 || x >= rowBytes * 8) return;
    const unsigned bit = 0x80u >> (x & 7);
    for (int y = y0; y <= y1; ++y) {
        const size_t off = static_cast<size_t>(rowBytes) * y + (x >> 3);
        mask[off] = static_cast<uint8_t>(mask[off] | (image[off] & bit));
    }
}

// The band bookkeeping of one strip: a band that begins fewer than gapTol
// rows (columns) after the end of the band before it is held back with it;
// every other band is drawn when it ends.
struct StripBands {
    int gapTol;
    // -1 means no band is open. Close resets it, so closing twice does no harm.
    int open = -1;                // first position of the band being read
    int prevLast = -1;            // last position of the band before
    int lastMiddle = -1;          // middle of the last band drawn
    template <class Draw>
    void Step(int pos, bool dense, Draw&& draw) {
        // A band is closed by the first sparse position after it, with pos - 1 as its last
        // position. A band that reaches the end of the range sees no such position, so the caller
        // must call Close with the last position after its loop.
        if (dense) {
            if (open < 0) open = pos;
            return;
        }
        Close(pos - 1, draw);
    }
    template <class Draw>
    void Close(int last, Draw&& draw) {
        if (open < 0) return;
        // With gapTol 3, bands 10..12, 14..15 and 20..21 give traces at 11 and 20. The second
        // starts 2 after the first ends and is left out for good; the third starts 5 after the
        // second.
        const bool held = prevLast >= 0 && open - prevLast < gapTol;
        if (!held) {
            lastMiddle = (open + last) / 2;
            draw(lastMiddle);
        }
        // Set for held bands too, so a row of closely spaced bands is measured from neighbour to
        // neighbour and yields just the trace of its first band.
        prevLast = last;
        open = -1;
    }
};

// The strips of a label along one axis: [start, end) of strip s, and
// whether it is the last one.
struct Strip {
    int start, end;
    bool last;
};
Strip StripAt(int s, int lo, int hi, int W) {
    Strip st{lo + (s / 2) * W + W / 2, lo + static_cast<int>(W * (1 + s / 2.0)) - 1, false};
    // A strip that would pass hi is replaced by one ending at hi and reaching back half a width,
    // but not before lo. With lo 0, hi 100 and W 40, strip 4 would end at 119 and becomes 80 to
    // 100. Its last mark is what ends the callers' endless loops.
    if (st.end > hi) st = {std::max(lo, hi - W / 2), hi, true};
    return st;
}

}  // namespace

// Each strip is judged by its own count plus the count kept from the strip before, held per row in
// counters. That way a band is tested over about one strip width although it is read in smaller
// steps. Labels are handled one after another and share drawing, scratch and counters.
int SEL_mask_new_hocr_yoko(const int32_t* members, int memberCount, const LblRect* labels, int stripWidth,
                           const uint8_t* image, uint8_t* mask, int rowBits, const LblInfo* info, const LblNest* nest,
                           const LblSolo* solo, int soloCount, int nestCount, uint8_t* drawing, uint8_t* scratch,
                           int height) {
    if (height <= 0) return 0;
    auto* counters = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(height), sizeof(int32_t)));
    if (!counters) return 10;
    const int rowBytes = rowBits / 8;
    const int W = std::max(stripWidth, 1);
    for (int m = 0; m < memberCount; ++m) {
        const LblRect& b = labels[members[m]];
        if (!sel_copy_label_image(image, rowBits, info, nest, solo, 0, soloCount, nestCount, drawing, scratch,
                                  members[m]))
            continue;
        // The bottom is cut to the image because counters has one entry per image row, indexed by
        // page row rather than by row within the label.
        const int x1 = b.x1, x2 = b.x2, y1 = b.y1, y2 = std::min<int>(b.y2, height - 1);
        // Bytes per row of the label drawing, whose origin is the label's corner: columns 10..17
        // need 1 byte and 10..18 need 2. This is why x1 and y1 are subtracted when the drawing is
        // read.
        const int stride = (x2 - x1) / 8 + 1;
        auto count = [&](int y, int from, int to) {  // drawn pixels of row y in [from, to)
            from = std::max(from, x1), to = std::min(to, x2 + 1);
            return from < to ? tbl_bits_count(drawing + static_cast<size_t>(stride) * (y - y1), from - x1, to - 1 - x1)
                             : 0;
        };
        // A label narrower than a strip can't fill a whole strip width, so the threshold follows
        // the smaller of the two.
        const float th = static_cast<float>(std::min(W, x2 - x1)) * BlackRatio();
        // Seeds the counters with the first half strip, so that strip 0 has a preceding count to
        // add.
        for (int y = y1; y <= y2; ++y) counters[y] = count(y, x1, std::min(x2, x1 + W / 2));
        int prevStart = x1;
        for (int s = 0;; ++s) {
            const Strip st = StripAt(s, x1, x2, W);
            // The last strip is placed from the right edge, so the stored counts no longer belong
            // to its neighbour. They are replaced by its own, which means its pixels count twice
            // against the full-width threshold.
            if (st.last)
                for (int y = y1; y <= y2; ++y) counters[y] = count(y, st.start, st.end);
            StripBands bands{g_tablePage.gapTol};
            // The trace covers the half widths on both sides of the strip's start. With start 20
            // and W 40 it is columns 0..39.
            auto draw = [&](int y) { TraceRow(image, mask, rowBytes, y, st.start - W / 2, st.start + W / 2 - 1); };
            for (int y = y1; y <= y2; ++y) {
                const int g = count(y, st.start, st.end);
                bands.Step(y, static_cast<float>(g + counters[y]) > th, draw);
                // The stored count may be overwritten only after Step has used it; from here on it
                // serves the next strip.
                counters[y] = g;
            }
            bands.Close(y2, draw);
            // The bridge runs along the last band drawn in this strip, or along the label's middle
            // row if none was, from the start of the strip before to this one's end. It joins
            // traces that lie on different rows in neighbouring strips, as far as the image is
            // black there.
            const int bridgeRow = bands.lastMiddle >= 0 ? bands.lastMiddle : (y1 + y2) / 2;
            TraceRow(image, mask, rowBytes, bridgeRow, prevStart, st.end);
            prevStart = st.start;
            if (st.last) break;
        }
    }
    OCR_FREE(counters);
    return 0;
}

// Works like SEL_mask_new_hocr_yoko with the axes swapped. Because a column's pixels are not
// adjacent in memory, the counts of all columns are gathered in one pass over the rows, which
// needs a second array beside the counters.
int SEL_mask_new_hocr_tate(const int32_t* members, int memberCount, const LblRect* labels, int stripWidth,
                           const uint8_t* image, uint8_t* mask, int rowBits, const LblInfo* info, const LblNest* nest,
                           const LblSolo* solo, int soloCount, int nestCount, uint8_t* drawing, uint8_t* scratch,
                           int width) {
    if (width <= 0) return 0;
    // The column counters, then the counts of the strip being read.
    auto* counters = static_cast<int32_t*>(OCR_CALLOC(2 * static_cast<size_t>(width), sizeof(int32_t)));
    if (!counters) return 10;
    // Both arrays share one allocation, so freeing counters releases g as well.
    int32_t* g = counters + width;
    const int rowBytes = rowBits / 8;
    const int height = g_tablePage.labelHeight > 0 ? g_tablePage.labelHeight : 1 << 30;
    const int W = std::max(stripWidth, 1);
    for (int m = 0; m < memberCount; ++m) {
        const LblRect& b = labels[members[m]];
        if (!sel_copy_label_image(image, rowBits, info, nest, solo, 0, soloCount, nestCount, drawing, scratch,
                                  members[m]))
            continue;
        const int x1 = b.x1, x2 = std::min<int>(b.x2, width - 1), y1 = b.y1, y2 = b.y2;
        // Taken from the uncut right edge, since the drawing is laid out for the whole label even
        // when x2 was cut to the image width.
        const int stride = (b.x2 - b.x1) / 8 + 1;
        // out[x] = drawn pixels of column x over rows [from, to), a row at a time.
        auto count = [&](int32_t* out, int from, int to) {
            std::fill(out + x1, out + x2 + 1, 0);
            from = std::max(from, y1), to = std::min(to, y2 + 1);
            for (int y = from; y < to; ++y) {
                const uint8_t* row = drawing + static_cast<size_t>(stride) * (y - y1);
                for (int k = 0; k < stride; ++k) {
                    unsigned v = row[k];
                    while (v) {
                        // A byte held in a 32-bit value has 24 leading zeros of its own, so 0x20
                        // gives 26 - 24 = bit 2. The loop condition keeps zero out, for which
                        // __builtin_clz is undefined.
                        const int bit = __builtin_clz(v) - 24;
                        const int x = x1 + 8 * k + bit;
                        // Skips bits past the right end, which can lie in the last byte or beyond
                        // the cut width and would land outside the label's part of the array.
                        if (x <= x2) ++out[x];
                        v &= ~(0x80u >> bit);
                    }
                }
            }
        };
        const float th = static_cast<float>(std::min(W, y2 - y1)) * BlackRatio();
        count(counters, y1, std::min(y2, y1 + W / 2));
        int prevStart = y1;
        for (int s = 0;; ++s) {
            const Strip st = StripAt(s, y1, y2, W);
            if (st.last) count(counters, st.start, st.end);
            count(g, st.start, st.end);
            StripBands bands{g_tablePage.gapTol};
            auto draw = [&](int x) {
                TraceColumn(image, mask, rowBytes, height, x, st.start - W / 2, st.start + W / 2 - 1);
            };
            for (int x = x1; x <= x2; ++x) {
                bands.Step(x, static_cast<float>(g[x] + counters[x]) > th, draw);
                counters[x] = g[x];
            }
            bands.Close(x2, draw);
            const int bridgeColumn = bands.lastMiddle >= 0 ? bands.lastMiddle : (x1 + x2) / 2;
            TraceColumn(image, mask, rowBytes, height, bridgeColumn, prevStart, st.end);
            prevStart = st.start;
            if (st.last) break;
        }
    }
    OCR_FREE(counters);
    return 0;
}

void refine_yoko_runs(int B, int runCount, const LblRect& candidate, YokoRun* runs, const uint8_t* image,
                      int rowBytes, int tooThick) {
    // Integer limits: B 40 gives 32 for a dense row and 12 for a weak one.
    const int E = B * 8 / 10, weak = B * 3 / 10;
    auto black = [&](const YokoRun& r, int y) { return tbl_bits_count(Row(image, rowBytes, y), r.xs, r.xe); };
    for (int i = 0; i < runCount; ++i) {
        YokoRun& r = runs[i];
        while (r.top - 1 >= candidate.y1 && black(r, r.top - 1) > E) --r.top;
        while (r.bottom + 1 <= candidate.y2 && black(r, r.bottom + 1) > E) ++r.bottom;
        // Marking a run used keeps it out of SEL_YOKO_TOUGOU_hocr, which takes only runs with used
        // 0 and valid 1.
        if (r.bottom - r.top + 1 >= tooThick) r.used = 1;
    }
    for (int i = 0; i < runCount; ++i) {
        YokoRun& r = runs[i];
        int a = r.top, b = r.bottom;
        while (a - 1 >= candidate.y1 && black(r, a - 1) > weak) --a;
        while (b + 1 <= candidate.y2 && black(r, b + 1) > weak) ++b;
        // The weak band must spread past the run on both sides and be at least twice its height. A
        // run on rows 10..12 with weak rows 9..14 is 3 against 6 and is rejected; a spread on one
        // side only, as where a character touches the line, leaves it alone.
        if (a < r.top && b > r.bottom && b - a + 1 >= 2 * (r.bottom - r.top) + 2) {
            r.valid = -1;
            r.used = 1;
        }
    }
}

// The column version of refine_yoko_runs. A column with exactly E black pixels is still taken in
// here, while a row needs more than E.
void refine_tate_runs(int B, int runCount, const LblRect& candidate, TateRun* runs, const uint8_t* image,
                      int rowBytes, int tooThick) {
    const int E = B * 8 / 10, weak = B * 3 / 10;
    auto black = [&](const TateRun& r, int x) { return ColumnCount(image, rowBytes, x, r.top, r.bottom); };
    for (int i = 0; i < runCount; ++i) {
        TateRun& r = runs[i];
        while (r.left - 1 >= candidate.x1 && black(r, r.left - 1) >= E) --r.left;
        while (r.right + 1 <= candidate.x2 && black(r, r.right + 1) >= E) ++r.right;
        if (r.right - r.left + 1 >= tooThick) r.used = 1;
    }
    for (int i = 0; i < runCount; ++i) {
        TateRun& r = runs[i];
        int a = r.left, b = r.right;
        while (a - 1 >= candidate.x1 && black(r, a - 1) > weak) --a;
        while (b + 1 <= candidate.x2 && black(r, b + 1) > weak) ++b;
        if (a < r.left && b > r.right && b - a + 1 >= 2 * (r.right - r.left) + 2) {
            r.valid = -1;
            r.used = 1;
        }
    }
}

// Greedy chaining: each free run starts a line and one forward pass over the list adds what
// touches the run added last. The outcome therefore depends on the order of the runs. lines must
// have room for kMaxTableLines entries.
int SEL_YOKO_TOUGOU_hocr(int runCount, YokoRun* runs, int* lineCount, YokoLine* lines) {
    auto* members = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(std::max(runCount, 1))));
    if (!members) return 10;
    for (int i = 0; i < runCount; ++i) runs[i].line = -1;
    *lineCount = 0;
    int rc = 0;
    for (int i = 0; i < runCount && rc == 0; ++i) {
        if (runs[i].used != 0 || runs[i].valid != 1) continue;
        int n = 0;
        members[n++] = i;
        int curX2 = runs[i].xe, curY1 = runs[i].top, curY2 = runs[i].bottom;
        int minY1 = curY1, maxY2 = curY2;
        int right = runs[i].rightReach, rightRow = runs[i].yRight;
        int left = runs[i].leftReach, leftRow = runs[i].yLeft;
        for (int k = i + 1; k < runCount; ++k) {
            const YokoRun& r = runs[k];
            if (r.used != 0 || r.valid != 1) continue;
            // One pixel of slack is allowed across and along. After a run ending at column 79 on
            // rows 10..12, a run starting at 80 on rows 13..14 still joins.
            if (r.xs > curX2 + 1 || r.top > curY2 + 1 || r.bottom < curY1 - 1) continue;
            members[n++] = k;
            // The comparison moves on to the newest run rather than the whole line, so a slanted
            // line can climb step by step far beyond the height of its first run.
            curX2 = r.xe, curY1 = r.top, curY2 = r.bottom;
            minY1 = std::min(minY1, r.top), maxY2 = std::max(maxY2, r.bottom);
            // The row is stored together with the reach it belongs to; on a tie the later run
            // wins.
            if (r.rightReach >= right) right = r.rightReach, rightRow = r.yRight;
            if (r.leftReach <= left) left = r.leftReach, leftRow = r.yLeft;
        }
        const int index = *lineCount;
        int heights = 0;
        for (int m = 0; m < n; ++m) {
            YokoRun& r = runs[members[m]];
            r.line = index;
            r.used = 1;
            heights += r.bottom - r.top + 1;
        }
        YokoLine& l = lines[index];
        l = YokoLine{};
        l.xs = runs[i].xs, l.top = minY1, l.xe = curX2, l.bottom = maxY2;
        l.number = index;
        l.rightReach = right, l.yEnd = rightRow, l.leftReach = left, l.yStart = leftRow;
        l.usable = 1;
        // Whole-number mean: heights 3, 4 and 4 give 3. n is at least 1 because the starting run
        // is a member.
        l.meanThickness = heights / n;
        // The line that hits the limit is already stored and counted when 30 is returned.
        if (++*lineCount >= kMaxTableLines) rc = 30;
    }
    OCR_FREE(members);
    return rc;
}

void reject_stroke_yoko(const LblRect&, int window, int runCount, const YokoRun* runs, const uint8_t* image,
                        int rowBytes, YokoLine* lines, int lineCount, float slope) {
    const TraceImage img{image, rowBytes, 0};
    const int gap = g_tablePage.gapTol2;
    for (int li = 0; li < lineCount; ++li) {
        YokoLine& l = lines[li];
        if (l.deleted == -1) continue;
        // Compares the black extent with the box width and drops a line that falls short before
        // any tracing is done.
        if (static_cast<float>(l.xe - l.xs) * BlackRatio() > static_cast<float>(l.rightReach - l.leftReach)) {
            l.deleted = -1;
            continue;
        }
        long N = 0, K = 0, Da = 0, Db = 0;
        for (int i = 0; i < runCount; ++i) {
            const YokoRun& r = runs[i];
            if (r.line != li || r.flag == 1) continue;
            int column = 0, centre = 0, top = 0, bottom = 0;
            // Tracing starts where the run is thinnest and goes from there to both ends, so the
            // two traces together cover the run.
            thinnest_row_band(window, r.xs, r.xe, r.top, r.bottom, &column, &centre, &top, &bottom, img);
            TraceCounts f, b;
            int fx = column, fy = centre, bx = column, by = centre;
            trace_yoko_counting(column, r.xe, centre, top, bottom, &fx, &fy, 1, gap, img, &f);
            trace_yoko_counting(column, r.xs, centre, top, bottom, &bx, &by, -1, gap, img, &b);
            N += fx - bx;
            K += f.bridged + b.bridged;
            const float t = std::fabs(slope) * static_cast<float>(r.xe - r.xs);
            if (static_cast<float>(r.bottom - r.top) < t) continue;
            // Going left, a step down is the same tilt as a step up going right, so the counts are
            // paired crosswise into one total per direction of tilt.
            long da = f.up + b.down, db = f.down + b.up;
            const long allow = static_cast<long>(t);
            // Steps explained by the page slant are taken off the direction they fall in. With
            // slope 0.025 a run 200 long is allowed 5, so a db of 7 leaves 2.
            if (slope < 0)
                da = std::max(0L, da - allow);
            else
                db = std::max(0L, db - allow);
            Da += da, Db += db;
        }
        // Without any distance traced there is nothing to judge, and the line stays.
        if (N <= 0) continue;
        const double sum = static_cast<double>(Da + Db + K) / static_cast<double>(N);
        // Steps and bridged gaps per column traced: over 400 columns, 16 are still accepted and 17
        // drop the line.
        if (sum > 0.04) l.deleted = -1;
    }
}

// Follows reject_stroke_yoko along rows, without the test of extent against box. Runs with
// validity -1 are left out as well.
void reject_stroke_tate(const LblRect&, int, int runCount, const TateRun* runs, const uint8_t* image, int rowBytes,
                        TateLine* lines, int lineCount, float slope) {
    const TraceImage img{image, rowBytes, 0};
    const int gap = g_tablePage.gapTol2;
    for (int li = 0; li < lineCount; ++li) {
        TateLine& l = lines[li];
        if (l.deleted == -1) continue;
        long N = 0, K = 0, Da = 0, Db = 0;
        for (int i = 0; i < runCount; ++i) {
            const TateRun& r = runs[i];
            if (r.line != li || r.kind == 1 || r.validity == -1) continue;
            int centre = 0, row = 0, left = 0, right = 0;
            thinnest_column_band(r.left, r.right, r.top, r.bottom, &centre, &row, &left, &right, img);
            TraceCounts f, b;
            int fx = centre, fy = row, bx = centre, by = row;
            trace_tate_counting(left, right, centre, row, r.bottom, 1, &fx, &fy, gap, img, &f);
            trace_tate_counting(left, right, centre, row, r.top, -1, &bx, &by, gap, img, &b);
            N += fy - by;
            K += f.bridged + b.bridged;
            const float t = std::fabs(slope) * static_cast<float>(r.bottom - r.top);
            if (static_cast<float>(r.right - r.left) < t) continue;
            long da = f.up + b.down, db = f.down + b.up;
            // Rounded to nearest here, where the horizontal version cuts off: 4.6 allows 5 steps
            // instead of 4.
            const long allow = static_cast<long>(t + 0.5f);
            if (slope < 0)
                da = std::max(0L, da - allow);
            else
                db = std::max(0L, db - allow);
            Da += da, Db += db;
        }
        if (N <= 0) continue;
        const double sum = static_cast<double>(Da + Db + K) / static_cast<double>(N);
        if (sum > 0.04) l.deleted = -1;
    }
}

namespace {

// The runs each line owns, as chains through the run list (head per line,
// next per run), so that the pair tests of the joining do not scan every run.
struct OwnedRuns {
    int32_t* head = nullptr;  // lineCount entries, -1 for none
    int32_t* next = nullptr;  // runCount entries
    OwnedRuns(int lineCount, int runCount, const YokoRun* runs) {
        auto* block = static_cast<int32_t*>(
            OCR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(lineCount) + static_cast<size_t>(runCount) + 1)));
        // On failure head stays null, which BottomAt and MoveRuns take as the sign to scan the run
        // list instead.
        if (!block) return;
        head = block;
        next = block + lineCount;
        std::fill(head, head + lineCount, -1);
        // Walking backwards and inserting at the front leaves each chain in ascending run order.
        for (int i = runCount - 1; i >= 0; --i) {
            const int l = runs[i].line;
            next[i] = -1;
            if (l < 0 || l >= lineCount) continue;
            next[i] = head[l];
            head[l] = i;
        }
    }
    ~OwnedRuns() {
        if (head) OCR_FREE(head);
    }
    // The destructor frees the block, so a copy would free it a second time.
    OwnedRuns(const OwnedRuns&) = delete;
    OwnedRuns& operator=(const OwnedRuns&) = delete;
};

// The bottom row of line li at column x: the y2 of the last run (in list
// order) it owns that covers x, else its own.
int BottomAt(const YokoLine* lines, int li, int runCount, const YokoRun* runs, const OwnedRuns& owned, int x) {
    int best = -1;
    if (owned.head) {
        // Chains lose their order once MoveRuns has spliced them, so the highest index is searched
        // for explicitly. This gives the same run as the plain scan below.
        for (int i = owned.head[li]; i >= 0; i = owned.next[i])
            if (i > best && runs[i].xs <= x && x <= runs[i].xe) best = i;
    } else {
        for (int i = 0; i < runCount; ++i)
            if (runs[i].line == li && runs[i].xs <= x && x <= runs[i].xe) best = i;
    }
    return best >= 0 ? runs[best].bottom : lines[li].bottom;
}

// Gives line j's runs to line i.
void MoveRuns(int i, int j, int runCount, YokoRun* runs, OwnedRuns& owned) {
    if (!owned.head) {
        for (int k = 0; k < runCount; ++k)
            if (runs[k].line == j) runs[k].line = i;
        return;
    }
    int last = -1;
    for (int k = owned.head[j]; k >= 0; k = owned.next[k]) {
        runs[k].line = i;
        last = k;
    }
    if (last < 0) return;
    // Hangs i's chain behind j's: 4, 5 put before 2, 7 becomes 4, 5, 2, 7. The tail must be linked
    // before the head of i is replaced, or i's old runs would be lost.
    owned.next[last] = owned.head[i];
    owned.head[i] = owned.head[j];
    owned.head[j] = -1;
}

}  // namespace

void join_parallel_yoko(int lineCount, YokoLine* lines, int runCount, YokoRun* runs) {
    const int T = g_tablePage.gapTol;
    // Without memory for the chains the runs are scanned directly.
    OwnedRuns owned(lineCount, runCount, runs);
    auto bottom = [&](int li, int x) { return BottomAt(lines, li, runCount, runs, owned, x); };
    for (int i = 0; i < lineCount; ++i) {
        for (int j = 0; j < lineCount; ++j) {
            YokoLine& a = lines[i];
            YokoLine& b = lines[j];
            if (a.deleted == -1) break;
            if (j == i || b.deleted == -1) continue;
            if (b.xe < a.xs || a.xe < b.xs) continue;
            const int x0 = std::max(a.xs, b.xs), x1 = std::min(a.xe, b.xe);
            // Both ends of the shared stretch must agree, so lines that merely cross are kept
            // apart. Lines over 0..100 and 60..180 are compared at columns 60 and 100.
            if (std::abs(bottom(i, x0) - bottom(j, x0)) > T || std::abs(bottom(i, x1) - bottom(j, x1)) > T) continue;
            // Only the line that starts further left, or at the same column, absorbs the other.
            if (b.xs < a.xs) continue;
            a.xe = std::max(a.xe, b.xe);
            a.xs = std::min(a.xs, b.xs);
            if (b.rightReach > a.rightReach) a.rightReach = b.rightReach, a.yEnd = b.yEnd;
            if (b.leftReach < a.leftReach) a.leftReach = b.leftReach, a.yStart = b.yStart;
            a.top = std::min(a.top, b.top);
            a.bottom = std::max(a.bottom, b.bottom);
            b.deleted = -1;
            // Kind 0 on either side wins, then kind 1; otherwise a keeps its own.
            a.kind = (a.kind == 0 || b.kind == 0) ? 0 : (a.kind == 1 || b.kind == 1) ? 1 : a.kind;
            if (a.link == 1 && b.link != 1) a.link = 0;
            // Needed at once, since the next pairs ask BottomAt for the rows of the widened line.
            MoveRuns(i, j, runCount, runs, owned);
        }
    }
}

int measure_yoko_thickness(int B, int runCount, const LblRect&, const uint8_t* full, YokoLine* lines, int lineCount,
                           const YokoRun* runs, int) {
    const int s = std::max(g_tablePage.stretch, 1);
    const int rowBytes = g_tablePage.fullWidth / 8;
    const int lastRow = g_tablePage.fullHeight - 1;
    // The dense limit is scaled by s because the counts are made on full-resolution pixels.
    const int need = (B * 8 / 10) * s;
    auto dense = [&](int y, int x0, int x1) {
        return y >= 0 && y <= lastRow && tbl_bits_count(Row(full, rowBytes, y), x0, x1) >= need;
    };
    for (int li = 0; li < lineCount; ++li) {
        YokoLine& l = lines[li];
        if (l.deleted == -1) continue;
        long sum = 0;
        int n = 0;
        for (int i = 0; i < runCount; ++i) {
            const YokoRun& r = runs[i];
            // Only runs strictly inside the line are measured; those touching either end are left
            // out, so a line made of a single run gets the default.
            if (r.line != li || r.flag == 1 || !(l.xs < r.xs && r.xe < l.xe)) continue;
            const int x0 = s * r.xs, x1 = std::min(s * r.xe, rowBytes * 8 - 1);
            const int stop = s * (r.bottom + 1);
            // The search begins one reduced row outside the run on each side. With s 2 and rows
            // 50..51 it goes down from 98 and up from 106; dense rows 100..103 give 4. A run with
            // no dense row adds 1.
            int first = s * r.top - s;
            while (first < stop && !dense(first, x0, x1)) ++first;
            int second = stop + s;
            while (second > first && !dense(second, x0, x1)) --second;
            sum += second - first + 1;
            ++n;
        }
        // The mean is cut to a whole number before the conversion, so 4 and 5 give 4.0.
        l.thickness = n ? static_cast<float>(sum / n) : 2.0f;
    }
    return 0;
}

int measure_tate_thickness(int B, int runCount, const LblRect&, const uint8_t* full, TateLine* lines, int lineCount,
                           const TateRun* runs, int) {
    const int s = std::max(g_tablePage.stretch, 1);
    const int rowBytes = g_tablePage.fullWidth / 8;
    const int lastColumn = rowBytes * 8 - 1;
    const int need = (B * 8 / 10) * s;
    for (int li = 0; li < lineCount; ++li) {
        TateLine& l = lines[li];
        if (l.deleted == -1) continue;
        long sum = 0;
        int n = 0;
        for (int i = 0; i < runCount; ++i) {
            const TateRun& r = runs[i];
            if (r.line != li || r.kind == 1 || !(l.top < r.top && r.bottom < l.bottom)) continue;
            const int y0 = s * r.top, y1 = std::min(s * r.bottom, g_tablePage.fullHeight - 1);
            // Columns outside the image count as not dense, so the search may start left of column
            // 0 without reading there.
            auto dense = [&](int x) {
                return x >= 0 && x <= lastColumn && ColumnCount(full, rowBytes, x, y0, y1) >= need;
            };
            const int stop = s * r.right;
            int first = s * r.left;
            while (first < stop && !dense(first)) ++first;
            int second = stop + s;
            while (second > first && !dense(second)) --second;
            sum += second - first + 1;
            ++n;
        }
        l.thickness = n ? static_cast<float>(sum / n) : 2.0f;
    }
    return 0;
}
