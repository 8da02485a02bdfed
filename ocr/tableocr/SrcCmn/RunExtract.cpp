/*
 * Turns a line mask into run records and chains the vertical ones into lines. Extraction slides a
 * narrow window across half-overlapping strips and merges neighbouring dense windows into one run.
 * The finish functions then trace each run outwards from its thinnest place and set valid, which
 * build_tate_lines requires, so extraction, finishing and chaining must follow in that order. Page
 * size and gap tolerance come from g_tablePage and the density ratio from g_tableTuning, which
 * must already hold the values of the current page and candidate.
 */
#include "ocr/tableocr/SrcCmn/RunExtract.h"

#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cstring>

namespace {

// The strips of a box extent lo..hi: width B, overlapping by half; the last
// one ends at hi.
template <class Fn>
void ForEachStrip(int lo, int hi, int B, Fn&& fn) {
    // B must be positive, or the strips would not advance. With lo 0 and B 40, hi 99 gives 0-39,
    // 20-59, 40-79 and 60-99; hi 109 adds a last strip 69-109, pulled back so that it ends on the
    // box. A box narrower than B gives one strip covering it.
    for (int g = 0;; ++g) {
        int s = lo + static_cast<int>(0.5 * g * B), e = lo + static_cast<int>((0.5 * g + 1) * B) - 1;
        const bool last = e > hi;
        if (last) {
            s = hi - B;
            e = hi;
            if (s < lo || s < 0) s = lo;
        }
        fn(s, e);
        if (last || e == hi) return;
    }
}

int ColumnBlack(const uint8_t* mask, size_t stride, int x, int y0, int y1) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += (mask[stride * y + (x >> 3)] & bit) != 0;
    return n;
}

}  // namespace

int extract_yoko_runs(int B, int b, int* count, const TableBox& box, YokoRun* runs, const uint8_t* mask, int rowBytes,
                      int32_t* work, size_t workBytes) {
    // Rows index work directly, so the scan ends at the last row that both the mask and the buffer
    // hold.
    const int height = g_tablePage.labelHeight;
    const float dense = static_cast<float>(B) * g_tableTuning.lengthRatio;
    const size_t stride = static_cast<size_t>(rowBytes);
    const size_t cap = workBytes / sizeof(int32_t);
    int n = 0, rc = 0;
    ForEachStrip(box.x1, box.x2, B, [&](int cs, int ce) {
        if (rc) return;
        const int r0 = box.y1 < b ? b : box.y1 - b;
        const int r1 = std::min(box.y2 + b > height - 2 ? height - 1 : box.y2 + b, static_cast<int>(cap) - 1);
        // Fewer than 2b + 1 rows cannot hold one window, so the strip yields nothing.
        if (r1 - r0 < 2 * b) return;
        for (int y = r0; y <= r1; ++y) work[y] = tbl_bits_count(mask + stride * y, cs, ce);
        int sum = 0;
        for (int y = r0; y <= r0 + 2 * b; ++y) sum += work[y];
        bool open = false;
        for (int top = r0;; ++top) {
            const int bottom = top + 2 * b;
            // Consecutive dense windows grow one run, and a single window at or below the limit
            // closes it. With b = 2, dense windows at tops 10 and 11 give rows 10 to 15, so a run
            // also takes in the light rows at the edges of its windows.
            if (static_cast<float>(sum) > dense) {
                if (!open) {
                    if (n >= kMaxTableRuns) {
                        // The remaining strips return at once after this, and *count keeps its old
                        // value.
                        rc = 20;
                        return;
                    }
                    runs[n++] = YokoRun{cs, ce, top, bottom, 0, 0, -1, ce, cs, top, top, 0};
                    open = true;
                } else {
                    runs[n - 1].bottom = bottom;
                }
            } else {
                open = false;
            }
            if (bottom + 1 > r1) break;
            // Moves the window down one row by adding the row entering and taking off the row
            // leaving, so each row is counted just once per strip.
            sum += work[bottom + 1] - work[top];
        }
    });
    if (rc) return rc;
    *count = n;
    return 0;
}

int extract_tate_runs(const TableBox& box, int B, int b, TateRun* runs, int* count, const uint8_t* mask, int rowBytes,
                      int32_t* work, size_t workBytes) {
    const int width = g_tablePage.labelWidth;
    const float dense = static_cast<float>(B) * g_tableTuning.lengthRatio;
    const size_t stride = static_cast<size_t>(rowBytes);
    const size_t cap = workBytes / sizeof(int32_t);
    int n = 0, rc = 0;
    ForEachStrip(box.y1, box.y2, B, [&](int rs, int re) {
        if (rc) return;
        const int c0 = box.x1 < 2 * b ? 2 * b : box.x1 - b;
        const int c1 = std::min(box.x2 + b > width - 2 ? width - 1 : box.x2 + b, static_cast<int>(cap) - 1);
        if (c1 - c0 < 2 * b) return;
        // Here work is indexed by column, and needs one entry for each column up to c1.
        for (int x = c0; x <= c1; ++x) work[x] = ColumnBlack(mask, stride, x, rs, re);
        int sum = 0;
        for (int x = c0; x <= c0 + 2 * b; ++x) sum += work[x];
        bool open = false;
        for (int left = c0;; ++left) {
            const int right = left + 2 * b;
            if (static_cast<float>(sum) > dense) {
                if (!open) {
                    if (n >= kMaxTableRuns) {
                        rc = 20;
                        return;
                    }
                    runs[n++] = TateRun{left, right, rs, re, 0, 0, -1, 0, re, rs, left, left, 0};
                    open = true;
                } else {
                    runs[n - 1].right = right;
                }
            } else {
                open = false;
            }
            if (right + 1 > c1) break;
            sum += work[right + 1] - work[left];
        }
    });
    if (rc) return rc;
    *count = n;
    return 0;
}

void finish_yoko_runs(int window, int count, YokoRun* runs, const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    for (int i = 0; i < count; ++i) {
        YokoRun& r = runs[i];
        if (r.used == 1) continue;
        int column = 0, centre = 0, top = 0, bottom = 0;
        thinnest_row_band(window, r.xs, r.xe, r.top, r.bottom, &column, &centre, &top, &bottom, img);
        int endX = column, endRow = centre;
        // Both traces start from the same thinnest place. The right one may overwrite xe at once,
        // since the left one aims at xs, which is still the strip's edge.
        trace_yoko(column, r.xe, centre, top, bottom, &endX, &endRow, 1, gap, img);
        r.xe = r.rightReach = endX;
        r.yRight = endRow;
        trace_yoko(column, r.xs, centre, top, bottom, &endX, &endRow, -1, gap, img);
        r.xs = r.leftReach = endX;
        r.yLeft = endRow;
        r.valid = 1;
    }
}

void finish_tate_runs(const TableBox& box, int count, TateRun* runs, const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    for (int i = 0; i < count; ++i) {
        TateRun& r = runs[i];
        int centre = 0, row = 0, left = 0, right = 0;
        thinnest_column_band(r.left, r.right, r.top, r.bottom, &centre, &row, &left, &right, img);
        const int extent = r.bottom - r.top;
        // The trace may run past the strip by 0.7 of its extent, but not out of the box. A run on
        // rows 100 to 139 has extent 39 and is followed down to row 166 and up to row 72.
        const int down = std::min(box.y2, static_cast<int>(r.bottom + 0.7 * extent));
        const int up = std::max(box.y1, static_cast<int>(r.top - 0.7 * extent));
        int col = centre, endRow = row;
        trace_tate(r.left, r.right, centre, row, down, 1, &col, &endRow, gap, img);
        r.bottomReach = endRow;
        r.xBottom = col;
        trace_tate(r.left, r.right, centre, row, up, -1, &col, &endRow, gap, img);
        r.topReach = endRow;
        r.xTop = col;
        // Confirms the run if the traced stretch covers more than 0.7 of the strip: at least 28
        // rows in the example above. top and bottom keep the strip's rows, because
        // build_tate_lines compares those to decide what follows what.
        if (std::min(r.bottom, r.bottomReach) - std::max(r.top, r.topReach) + 1 > 0.7 * extent) r.valid = 1;
    }
}

int build_tate_lines(int runCount, int* lineCount, int, TateRun* runs, TateLine* lines, int gapCheck) {
    int n = 0;
    auto usable = [](TateRun& r) {
        // Marking the run -1 also takes it out of later scans, which accept used == 0.
        if (r.valid != 1 || r.validity == -1) {
            r.used = -1;
            return false;
        }
        return true;
    };
    for (int i = 0; i < runCount; ++i) {
        TateRun& start = runs[i];
        if (!usable(start) || start.used != 0) continue;
        const int L = n;
        start.used = 1;
        start.line = L;
        int last = i, sumWidth = start.right - start.left + 1, members = 1;
        int left = start.left, right = start.right;
        // One pass suffices because extraction delivers the strips from top to bottom. Each
        // accepted run becomes the one that the next must continue, so a leaning line is followed
        // step by step: after rows 0 to 39, a run starting at row 40 still joins and one starting
        // at row 41 does not.
        for (int k = 0; k < runCount; ++k) {
            if (k == i) continue;
            TateRun& r = runs[k];
            if (r.used != 0 || !usable(r)) continue;
            const TateRun& prev = runs[last];
            // A run continues the line only where it shares a column with
            // the run above. Runs are a window or more wide, and a rule's
            // lean moves it a column or two over a band, so runs of one rule
            // overlap; runs that only touch at a corner are two lines a
            // window apart, met where a crossing rule filled the band
            // between them (a sub-table's column above the host's column
            // rule below it).
            if ((gapCheck && r.bottom < prev.bottom) || r.top > prev.bottom + 1 || r.right < prev.left ||
                r.left > prev.right)
                continue;
            r.used = 1;
            r.line = L;
            last = k;
            sumWidth += r.right - r.left + 1;
            ++members;
            left = std::min(left, r.left);
            right = std::max(right, r.right);
        }
        const TateRun& end = runs[last];
        TateLine& l = lines[L];
        l = TateLine{};
        l.left = left, l.right = right, l.top = start.top, l.bottom = end.bottom;
        l.number = L;
        l.topReach = start.topReach, l.xTop = start.xTop;
        l.bottomReach = end.bottomReach, l.xBottom = end.xBottom;
        l.meanWidth = sumWidth / members;
        // Filling the last place counts as failure, so a stored count stays below kMaxTableLines.
        if (++n == kMaxTableLines) return 30;
    }
    *lineCount = n;
    return 0;
}
