/*
 * Rebuilds a table grid from the placement of its text, with drawn lines as a help.
 * RecogNoLineForm runs the no-line page driver, erases the line pieces it found from the page,
 * labels what is left and allocates the form. MakeNoLineRows then joins components into text rows,
 * and MakeNoLineForm derives columns, row lines and cells from those rows, pulling boundaries onto
 * nearby drawn lines. Labels are killed in place rather than removed, and the driver's tables must
 * stay alive until the cell sides have taken their line kinds. FreeNoLineForm releases the form,
 * also a half-built one.
 */
#include "ocr/tableocr/SrcSELkkcall/NoLineForm.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/KkcallPage.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

int MinimumArea(int dpi) {
    switch (dpi) {
    case 100: return 12;
    case 200: return 16;
    case 300: return 24;
    case 600: return 45;
    default: return 30;
    }
}

// A zero no marks a dead entry. Entries are not closed up, so loops over labels have to test this.
bool Live(const LblRect& l) { return l.no != 0; }
bool Meet(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }
bool BoxesMeet(const LblRect& a, const LblRect& b) {
    return Meet(a.x1, a.x2, b.x1, b.x2) && Meet(a.y1, a.y2, b.y1, b.y2);
}
void Unite(LblRect& a, const LblRect& b) {
    a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
    a.x2 = std::max(a.x2, b.x2), a.y2 = std::max(a.y2, b.y2);
}
void Kill(LblRect& l) { l = LblRect{}; }
int Height(const LblRect& l) { return l.y2 - l.y1 + 1; }

// The union of the component boxes of a row.
void RowBox(TextRow& row, const int32_t* boxes) {
    for (int k = 0; k < row.count; ++k) {
        const int32_t* b = boxes + 4 * row.components[k];
        if (k == 0) row.x0 = b[0], row.y0 = b[1], row.x1 = b[2], row.y1 = b[3];
        row.x0 = std::min(row.x0, b[0]), row.y0 = std::min(row.y0, b[1]);
        row.x1 = std::max(row.x1, b[2]), row.y1 = std::max(row.y1, b[3]);
    }
}

// The lines of the driver's tables, scaled to page pixels.
struct ScaledLine {
    int x1, y1, x2, y2, kind;
};

// Visits the valid lines of one direction, giving fn the scaled box and the raw record. tableCount
// 0 with a table present means one record; empty slots left by PlaceLines fail the valid test.
template <class Fn>
void ForEachLine(const HyouWork* tables, int tableCount, bool yoko, int s, Fn fn) {
    const int n = tableCount > 0 ? tableCount : (tables ? 1 : 0);
    for (int t = 0; t < n; ++t) {
        const HyouWork& h = tables[t];
        const SegmtInf* segs = yoko ? h.hSegs : h.vSegs;
        const int count = yoko ? h.hSegCount : h.vSegCount;
        for (int i = 0; segs && i < count; ++i) {
            const SegmtInf& l = segs[i];
            if (!l.valid) continue;
            fn(ScaledLine{s * l.xs, s * l.ys, s * l.xe, s * l.ye, l.kind}, l);
        }
    }
}

}  // namespace

// Quicksort of indices[first..last], both ends included, by left edge; boxes itself is not moved.
// Since only the smaller part recurses, the depth stays logarithmic. Equal left edges end in no
// particular order, and a range with last < first returns at once.
void sortBoxesByLeft(const int32_t* boxes, int32_t* indices, int first, int last) {
    while (first < last) {
        const int32_t pivot = boxes[4 * indices[(first + last) / 2]];
        int i = first, j = last;
        while (i <= j) {
            while (boxes[4 * indices[i]] < pivot) ++i;
            while (boxes[4 * indices[j]] > pivot) --j;
            if (i <= j) std::swap(indices[i++], indices[j--]);
        }
        // Recurse into the smaller part, loop on the larger.
        if (j - first < last - i) {
            sortBoxesByLeft(boxes, indices, first, j);
            first = i;
        } else {
            sortBoxesByLeft(boxes, indices, i, last);
            last = j;
        }
    }
}

// Joins components into text rows in five steps: drop small ones, unite overlaps, unite stacked
// parts, chain rows left to right, split at wide gaps. Each row must already own a components
// array of kNoLineRowComponents entries. Returns 0, 30 when memory runs out or 50 when a row or
// the row table is full.
int MakeNoLineRows(LblRect* labels, int n, TextRow* rows, int* rowCount, int minimumArea, int* charHeight) {
    *rowCount = 0;
    *charHeight = 0;
    for (int k = 1; k <= n; ++k)
        if (Live(labels[k]) && (labels[k].x2 - labels[k].x1 + 1) * (labels[k].y2 - labels[k].y1 + 1) <= minimumArea)
            Kill(labels[k]);
    // Overlapping boxes become one.
    for (int a = 1; a <= n; ++a) {
        if (!Live(labels[a])) continue;
        for (int b = 1; b <= n; ++b) {
            if (b == a || !Live(labels[b]) || !BoxesMeet(labels[a], labels[b])) continue;
            Unite(labels[a], labels[b]);
            Kill(labels[b]);
            // The union may now meet a box already passed, so the scan starts over; at the end no
            // two live boxes overlap.
            b = 0;
        }
    }
    long heightSum = 0;
    int live = 0;
    for (int k = 1; k <= n; ++k)
        if (Live(labels[k])) heightSum += Height(labels[k]), ++live;
    // Without components there are no rows and no character height.
    if (live == 0) return 0;
    const double meanHeight = static_cast<double>(heightSum) / live;
    long bandSum = 0;
    int band = 0;
    // Heights near the mean decide the character height, so that a few large parts do not. For 21,
    // 22, 23 and 94 the mean is 40, the band runs from 20 to 64, and the result is 22 rather than
    // 40. With an empty band the mean is used.
    for (int k = 1; k <= n; ++k)
        if (Live(labels[k]) && Height(labels[k]) > meanHeight / 2 && Height(labels[k]) < 1.6 * meanHeight)
            bandSum += Height(labels[k]), ++band;
    const int ch = band ? static_cast<int>(bandSum / band) : static_cast<int>(meanHeight);
    *charHeight = ch;
    // Parts stacked above one another become one.
    const int stackLimit = static_cast<int>(1.3 * ch);
    for (int a = 1; a <= n; ++a) {
        if (!Live(labels[a])) continue;
        for (int b = 1; b <= n; ++b) {
            LblRect &A = labels[a], &B = labels[b];
            if (b == a || !Live(B) || !Meet(A.x1, A.x2, B.x1, B.x2)) continue;
            const int combined = std::max(A.y2, B.y2) - std::min(A.y1, B.y1) + 1;
            const bool strict = A.y1 < B.y2 && B.y1 < A.y2;
            if (!(combined < stackLimit || strict)) continue;
            bool bridged = false;
            // A third component has to share pixel rows with both parts, as a tall letter beside
            // an i does with its dot and stem. Without that, two lines of text set close together
            // are kept apart. When A and B overlap in height, either one passes as c.
            for (int c = 1; c <= n && !bridged; ++c)
                bridged = Live(labels[c]) && Meet(labels[c].y1, labels[c].y2, A.y1, A.y2) &&
                          Meet(labels[c].y1, labels[c].y2, B.y1, B.y2);
            if (!bridged) continue;
            Unite(A, B);
            Kill(B);
            b = 0;
        }
    }
    live = 0;
    long widthSum = 0;
    for (int k = 1; k <= n; ++k)
        if (Live(labels[k])) widthSum += labels[k].x2 - labels[k].x1 + 1, ++live;
    const double meanWidth = static_cast<double>(widthSum) / live;
    auto* boxes = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 4 * static_cast<size_t>(live)));
    auto* order = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(live)));
    if (!boxes || !order) {
        OCR_FREE(boxes);
        OCR_FREE(order);
        return 30;
    }
    const auto done = [&](int rc) {
        OCR_FREE(boxes);
        OCR_FREE(order);
        return rc;
    };
    // Live labels are packed into boxes in label order. The components of a row are indices into
    // this local array, which is freed on return, so afterwards the row boxes alone carry the
    // geometry.
    for (int k = 1, i = 0; k <= n; ++k) {
        if (!Live(labels[k])) continue;
        int32_t* b = boxes + 4 * i;
        b[0] = labels[k].x1, b[1] = labels[k].y1, b[2] = labels[k].x2, b[3] = labels[k].y2;
        order[i] = i;
        ++i;
    }
    sortBoxesByLeft(boxes, order, 0, live - 1);
    // Rows, left to right.
    const int rowGap = static_cast<int>(1.9 * meanWidth), rowSpan = static_cast<int>(1.4 * ch);
    int count = 0;
    for (int i = 0; i < live; ++i) {
        const int L = order[i];
        const int32_t* l = boxes + 4 * L;
        int best = -1;
        double bestDistance = 0;
        for (int r = 0; r < count; ++r) {
            const TextRow& R = rows[r];
            const int32_t* last = boxes + 4 * R.last;
            // A row takes the component when it starts within rowGap of the row's last one and the
            // joint height stays below rowSpan. With mean width 21 and character height 22 these
            // are 39 and 30 pixels.
            if (l[0] - last[2] + 1 > rowGap) continue;
            if (std::max(R.y1, l[3]) - std::min(R.y0, l[1]) + 1 >= rowSpan) continue;
            const double d = std::abs((last[1] + last[3]) / 2 - (l[1] + l[3]) / 2);
            if (best < 0 || d < bestDistance) best = r, bestDistance = d;
        }
        if (best >= 0) {
            TextRow& R = rows[best];
            if (R.count >= kNoLineRowComponents) return done(50);
            const int32_t* last = boxes + 4 * R.last;
            R.x0 = std::min(R.x0, l[0]), R.y0 = std::min(R.y0, l[1]);
            R.x1 = std::max(R.x1, l[2]), R.y1 = std::max(R.y1, l[3]);
            R.gapSum += l[0] - last[2];
            // R.count is still the old count and so equals the number of gaps: the third component
            // divides the sum by 2.
            R.meanGap = R.gapSum / R.count;
            R.last = L;
            R.components[R.count++] = L;
        } else {
            if (count >= kNoLineTextRows) return done(50);
            TextRow& R = rows[count++];
            R.x0 = l[0], R.y0 = l[1], R.x1 = l[2], R.y1 = l[3];
            R.live = 1;
            R.meanGap = 0, R.gapSum = 0;
            R.last = L;
            R.components[0] = L;
            R.count = 1;
        }
    }
    // Rows split at a gap well above their mean gap.
    const double halfWidth = meanWidth / 2;
    // count grows inside the loop, so a piece split off is itself tested later and a row with two
    // wide gaps ends as three.
    for (int r = 0; r < count; ++r) {
        TextRow& R = rows[r];
        if (R.count < 2) continue;
        // For a mean width of 20, a mean gap of 3 doubles to 6, below 8, so the limit is 20; a
        // mean gap of 12 gives 24.
        const double limit = 2.0 * R.meanGap < meanWidth / 2.5 ? meanWidth : 2.0 * R.meanGap;
        for (int k = 0; k + 1 < R.count; ++k) {
            const int32_t *a = boxes + 4 * R.components[k], *b = boxes + 4 * R.components[k + 1];
            // A narrow component is measured as if it were a mean width wide about its centre, so
            // that thin marks do not fake a wide gap. With mean width 20, a box from 100 to 103
            // starts at 101.5 - 10 = 91.5.
            const double start = b[2] - b[0] + 1 < halfWidth ? (b[0] + b[2]) / 2.0 - halfWidth : b[0];
            const double end = a[2] - a[0] + 1 < halfWidth ? (a[0] + a[2]) / 2.0 + halfWidth : a[2];
            if (!(start - end + 1 > limit && b[3] - b[1] + 1 > 0.75 * ch)) continue;
            if (count >= kNoLineTextRows) return done(50);
            TextRow& S = rows[count++];
            S.live = R.live, S.meanGap = R.meanGap, S.gapSum = R.gapSum;
            S.count = R.count - (k + 1);
            std::memcpy(S.components, R.components + k + 1, sizeof(int32_t) * static_cast<size_t>(S.count));
            S.last = S.components[S.count - 1];
            RowBox(S, boxes);
            R.count = k + 1;
            R.last = R.components[k];
            RowBox(R, boxes);
            break;
        }
    }
    // Moves whole structs with their components pointers, so each slot still owns one array and
    // FreeNoLineForm frees each once.
    std::stable_sort(rows, rows + count, [](const TextRow& a, const TextRow& b) { return a.x0 < b.x0; });
    *rowCount = count;
    return done(0);
}

// Builds the grid in the order columns, row lines, cells, exclusions, inner boundaries. Cells have
// to come before the last step: their boxes follow the text extents, not the shared boundaries.
// The arrays of f must be allocated and zeroed, since exclusionCount is only incremented here.
// Returns 0, 30 out of memory or 50 when a table is full.
int MakeNoLineForm(const KkPageRequest* page, TextRow* textRows, int textRowCount, NoLineForm* f, int ch,
                   const HyouWork* tables, int tableCount, int s) {
    const int width = page->width, height = page->height;
    // Columns: rows overlapping across, merged in scan order.
    auto* copy = static_cast<TextRow*>(OCR_MALLOC(sizeof(TextRow) * static_cast<size_t>(textRowCount ? textRowCount : 1)));
    if (!copy) return 30;
    // Merging overwrites boxes and live flags, and textRows is needed unchanged later. The copy
    // shares the components arrays, so only the copy itself is freed.
    std::memcpy(copy, textRows, sizeof(TextRow) * static_cast<size_t>(textRowCount));
    const auto done = [&](int rc) {
        OCR_FREE(copy);
        return rc;
    };
    f->columnCount = 0;
    for (int a = 0; a < textRowCount; ++a) {
        if (!copy[a].live) continue;
        for (int b = 0; b < textRowCount; ++b) {
            if (b == a || !copy[b].live || !Meet(copy[a].x0, copy[a].x1, copy[b].x0, copy[b].x1)) continue;
            copy[a].x0 = std::min(copy[a].x0, copy[b].x0), copy[a].x1 = std::max(copy[a].x1, copy[b].x1);
            copy[b].live = 0;
        }
    }
    for (int a = 0; a < textRowCount; ++a) {
        if (!copy[a].live) continue;
        if (f->columnCount >= kNoLineColumns) return done(50);
        f->columns[f->columnCount++] = NoLineColumn{copy[a].x0, copy[a].x1};
    }
    std::sort(f->columns, f->columns + f->columnCount,
              [](const NoLineColumn& a, const NoLineColumn& b) { return a.x0 < b.x0; });
    if (f->columnCount > 0) {
        NoLineColumn &first = f->columns[0], &last = f->columns[f->columnCount - 1];
        int left = -1, right = -1;
        // Finds the nearest vertical lines outside the text. With text from 100 and lines at 20
        // and 80, left is 80 and the first column then starts there; without a line the edge moves
        // out by one pixel where the page allows.
        ForEachLine(tables, tableCount, false, s, [&](const ScaledLine& l, const SegmtInf&) {
            if (l.x1 < first.x0 && l.x1 > left) left = l.x1;
            if (l.x2 > last.x1 && (right < 0 || l.x2 < right)) right = l.x2;
        });
        if (first.x0 >= 2) --first.x0;
        if (left >= 0) first.x0 = std::min(first.x0, left);
        if (last.x1 + 1 < width - 1) ++last.x1;
        if (right >= 0) last.x1 = std::max(last.x1, right);
    }
    // Row lines: rows on one line slanting less than 5 degrees.
    f->rowLineCount = 0;
    const auto refTop = [&](const TextRow& r) {
        // A low row, such as a dash, gets the top that a full character about its centre would
        // have: for height 20, rows 50 to 53 give 51.5 - 10 = 41.5 instead of 50.
        return r.y1 - r.y0 + 1 < static_cast<int>(0.9 * ch) ? (r.y0 + r.y1) / 2.0 - ch / 2.0 : r.y0;
    };
    for (int i = 0; i < textRowCount; ++i) {
        const TextRow& R = textRows[i];
        const double top = refTop(R), cx = (R.x0 + R.x1) / 2;
        int best = -1;
        double bestAngle = 0;
        for (int m = 0; m < f->rowLineCount; ++m) {
            const TextRow& F = textRows[f->rowLines[m].reference];
            const double fx = (F.x0 + F.x1) / 2;
            // With equal centres there is no slope to measure and the divisor would be 0.
            if (fx == cx) continue;
            // A step of 10 pixels over 200 is about 2.9 degrees and can join; 20 over 200 is about
            // 5.7 and cannot.
            const double angle = std::atan(std::abs((refTop(F) - top) / (fx - cx))) * 180.0 / kPi;
            if (angle < 5 && (best < 0 || angle < bestAngle)) best = m, bestAngle = angle;
        }
        if (best >= 0) {
            NoLineRowLine& L = f->rowLines[best];
            if (L.count >= kNoLineRowsPerLine) return done(50);
            L.y0 = std::min(L.y0, R.y0), L.y1 = std::max(L.y1, R.y1);
            L.textRows[L.count++] = i;
            L.reference = i;
        } else {
            if (f->rowLineCount >= kNoLineRowLines) return done(50);
            NoLineRowLine& L = f->rowLines[f->rowLineCount++];
            L.y0 = R.y0, L.y1 = R.y1, L.reference = i;
            L.textRows[0] = i;
            L.count = 1;
        }
    }
    std::stable_sort(f->rowLines, f->rowLines + f->rowLineCount,
                     [](const NoLineRowLine& a, const NoLineRowLine& b) { return a.y0 < b.y0; });
    if (f->rowLineCount > 0) {
        NoLineRowLine &first = f->rowLines[0], &last = f->rowLines[f->rowLineCount - 1];
        int above = -1, below = -1;
        ForEachLine(tables, tableCount, true, s, [&](const ScaledLine& l, const SegmtInf&) {
            if (l.y1 < first.y0 && l.y1 > above) above = l.y1;
            if (l.y2 > last.y1 && (below < 0 || l.y2 < below)) below = l.y2;
        });
        if (first.y0 >= 2) --first.y0;
        if (above >= 0) first.y0 = std::min(first.y0, above);
        if (last.y1 + 1 < height - 1) ++last.y1;
        if (below >= 0) last.y1 = std::max(last.y1, below);
    }
    // Cells: one per row line and column.
    f->cellCount = 0;
    for (int m = 0; m < f->rowLineCount; ++m) {
        const NoLineRowLine& L = f->rowLines[m];
        for (int c = 0; c < f->columnCount; ++c) {
            const NoLineColumn& C = f->columns[c];
            // Cells run row by row, so cell m * columnCount + c belongs to row line m and column
            // c; the last slot of the table stays unused.
            if (f->cellCount >= kNoLineCells - 1) return done(50);
            NoLineCell& cell = f->cells[f->cellCount++];
            cell.column = c, cell.rowLine = m;
            int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
            bool any = false;
            for (int k = 0; k < L.count; ++k) {
                const TextRow& R = textRows[L.textRows[k]];
                // Only rows lying wholly in the column shape the cell; with none, the cell takes
                // the extent of its column and row line.
                if (R.x0 < C.x0 || R.x1 > C.x1) continue;
                if (!any) x0 = R.x0, y0 = R.y0, x1 = R.x1, y1 = R.y1;
                x0 = std::min(x0, R.x0), y0 = std::min(y0, R.y0), x1 = std::max(x1, R.x1), y1 = std::max(y1, R.y1);
                any = true;
            }
            if (!any) x0 = C.x0, x1 = C.x1, y0 = L.y0, y1 = L.y1;
            cell.x0 = static_cast<uint16_t>(x0), cell.y0 = static_cast<uint16_t>(y0);
            cell.x1 = static_cast<uint16_t>(x1), cell.y1 = static_cast<uint16_t>(y1);
            cell.hasText = any ? 1 : 0;
        }
    }
    // Exclusions: the parts of text rows reaching into a cell from outside.
    for (int i = 0; i < f->cellCount; ++i) {
        NoLineCell& cell = f->cells[i];
        if (!cell.hasText) continue;
        for (int k = 0; k < textRowCount; ++k) {
            const TextRow& R = textRows[k];
            if (!Meet(R.x0, R.x1, cell.x0, cell.x1) || !Meet(R.y0, R.y1, cell.y0, cell.y1)) continue;
            if (R.x0 >= cell.x0 && R.x1 <= cell.x1 && R.y0 >= cell.y0 && R.y1 <= cell.y1) continue;
            if (cell.exclusionCount >= kNoLineExclusions - 1) return done(50);
            cell.exclusions[cell.exclusionCount++] = NoLineBox{
                static_cast<uint16_t>(std::max<int>(R.x0, cell.x0)), static_cast<uint16_t>(std::max<int>(R.y0, cell.y0)),
                static_cast<uint16_t>(std::min<int>(R.x1, cell.x1)), static_cast<uint16_t>(std::min<int>(R.y1, cell.y1))};
        }
    }
    // Inner boundaries on the ruled lines between, else at the midpoints.
    for (int c = 0; c + 1 < f->columnCount; ++c) {
        NoLineColumn &A = f->columns[c], &B = f->columns[c + 1];
        int at = (A.x1 + B.x0) / 2;
        // A line that starts or ends in the zone around the gap replaces the midpoint, the last
        // match winning. Without one, a column ending at 90 and the next starting at 200 share
        // 145.
        ForEachLine(tables, tableCount, false, s, [&](const ScaledLine& l, const SegmtInf&) {
            if ((l.x1 > A.x0 && l.x1 < B.x0) || (l.x2 > A.x1 && l.x2 < B.x1)) at = l.x1;
        });
        A.x1 = B.x0 = at;
    }
    for (int m = 0; m + 1 < f->rowLineCount; ++m) {
        NoLineRowLine &A = f->rowLines[m], &B = f->rowLines[m + 1];
        int at = (A.y1 + B.y0) / 2;
        ForEachLine(tables, tableCount, true, s, [&](const ScaledLine& l, const SegmtInf&) {
            if ((l.y1 > A.y0 && l.y1 < B.y0) || (l.y2 > A.y1 && l.y2 < B.y1)) at = l.y1;
        });
        A.y1 = B.y0 = at;
    }
    return done(0);
}

// Loops over the full capacities, not the counts, because the inner arrays are allocated for each
// slot up front. It needs zeroed outer arrays, so that slots not reached by a failed set-up hold
// null.
void FreeNoLineForm(NoLineForm* f) {
    OCR_FREE(f->columns);
    f->columns = nullptr;
    if (f->rowLines)
        for (int i = 0; i < kNoLineRowLines; ++i) OCR_FREE(f->rowLines[i].textRows);
    OCR_FREE(f->rowLines);
    f->rowLines = nullptr;
    if (f->cells)
        for (int i = 0; i < kNoLineCells; ++i) OCR_FREE(f->cells[i].exclusions);
    OCR_FREE(f->cells);
    f->cells = nullptr;
    if (f->textRows)
        for (int i = 0; i < kNoLineTextRows; ++i) OCR_FREE(f->textRows[i].components);
    OCR_FREE(f->textRows);
    f->textRows = nullptr;
}

// Erases the drawn lines from the page bitmap itself, despite the const pointer, so the caller's
// image is changed. Returns 10 when the driver fails, with result untouched, 30 for memory or
// labelling and 50 for a full table; on 0 the caller frees the form.
int32_t RecogNoLineForm(const KkPageRequest* page, NoLineForm* result, const NoLineLayout* layout, int32_t* extra) {
    const int minimumArea = MinimumArea(page->resolution);
    KkPageResult tables{};
    int32_t ignored[2] = {};
    if (SEL_kkcall_noline_page(page, &tables, extra ? extra : ignored)) return 10;
    // The driver's records are in page pixels times this factor.
    const int s = g_tableMode.scaleRects ? 1 : std::max(page->factor ? *page->factor : 1, 1);
    auto* bits = const_cast<uint8_t*>(page->bits);
    const int width = page->width, height = page->height, stride = page->rowBytes;
    const bool single = tables.tableCount == 0 && tables.tables;
    const int extraEdge = single ? 0 : 1;
    const auto clear = [&](const SegmtPiece& p) {
        // A reduced pixel covers s page pixels, and the cleared box goes a little further to catch
        // the line's edge. For s = 4, columns 10 to 12 and extraEdge 1 it runs from 40 to 53,
        // while the pixels themselves end at 51.
        const int y0 = std::max(0, s * p.y0), y1 = std::min(height - 1, s * (p.y1 + 1) + extraEdge);
        const int x0 = std::max(0, s * p.x0), x1 = std::min(width - 1, s * (p.x1 + 1) + extraEdge);
        for (int y = y0; y <= y1 && x0 <= x1; ++y) tbl_bits_clear(bits + static_cast<size_t>(stride) * y, x0, x1);
    };
    for (const bool yoko : {true, false})
        ForEachLine(tables.tables, tables.tableCount, yoko, 1, [&](const ScaledLine&, const SegmtInf& l) {
            for (int k = 0; l.pieces && k < l.pieceCount; ++k) clear(l.pieces[k]);
        });
    // The text left on the page.
    *result = NoLineForm{};
    // From here each failure has a form and driver tables to release; the form was reset without
    // freeing, so it must come in empty.
    const auto fail = [&](int rc) {
        FreeNoLineForm(result);
        SEL_kkcall_free(&tables);
        return rc;
    };
    const int labelBits = (width + 7) / 8 * 8;
    void* work = OCR_MALLOC(kLabelWorkBytes);  // the labeller's, not cleared
    auto* labels = static_cast<LblRect*>(OCR_CALLOC(kPageLabelCapacity, sizeof(LblRect)));
    auto* rowBuffer = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(labelBits / 8) * 64 / 4 + 16, 4));
    const auto freeLabelling = [&] {
        OCR_FREE(work);
        OCR_FREE(rowBuffer);
        work = nullptr, rowBuffer = nullptr;
    };
    int count = 0;
    LblRect* list = labels;
    const int n = work && labels && rowBuffer
                      ? lbefs_xy2_label(page->bits, rowBuffer, work, labelBits, 0, 0, width - 1, height - 1, &count, &list)
                      : -1;
    freeLabelling();
    if (n < 0) {
        OCR_FREE(labels);
        return fail(30);
    }
    if (auto* exact = static_cast<LblRect*>(OCR_REALLOC(labels, sizeof(LblRect) * (static_cast<size_t>(n) + 1))))
        labels = exact;
    // The bands at the top and the bottom of the page area are left out.
    int topBand = 0, bottomBand = height - 1;
    bool anyTop = false, anyBottom = false;
    const int lastRow = height - layout->bottomCut - 1;
    for (int k = 1; k <= n; ++k) {
        // A component that begins exactly at topRow marks a band down to its lowest row; one
        // ending at lastRow marks a band up from its top. With several, the widest band counts.
        // For height 1000, no bottom cut and a component on rows 960 to 999, whatever starts at
        // row 960 or further down is dropped, that component included.
        if (labels[k].y1 == layout->topRow) topBand = anyTop ? std::max<int>(topBand, labels[k].y2) : labels[k].y2, anyTop = true;
        if (labels[k].y2 == lastRow)
            bottomBand = anyBottom ? std::min<int>(bottomBand, labels[k].y1) : labels[k].y1, anyBottom = true;
    }
    for (int k = 1; k <= n; ++k)
        if (Live(labels[k]) && (labels[k].y2 <= topBand || labels[k].y1 >= bottomBand)) Kill(labels[k]);
    // Text rows.
    result->textRows = static_cast<TextRow*>(OCR_CALLOC(kNoLineTextRows, sizeof(TextRow)));
    bool ok = result->textRows != nullptr;
    for (int i = 0; ok && i < kNoLineTextRows; ++i)
        ok = (result->textRows[i].components =
                  static_cast<int32_t*>(OCR_CALLOC(kNoLineRowComponents, sizeof(int32_t)))) != nullptr;
    if (!ok) {
        OCR_FREE(labels);
        return fail(30);
    }
    int charHeight = 0;
    const int rowsRc =
        MakeNoLineRows(labels, n, result->textRows, &result->textRowCount, minimumArea, &charHeight);
    OCR_FREE(labels);
    if (rowsRc) return fail(rowsRc);
    // The grid.
    result->columns = static_cast<NoLineColumn*>(OCR_CALLOC(kNoLineColumns, sizeof(NoLineColumn)));
    result->rowLines = static_cast<NoLineRowLine*>(OCR_CALLOC(kNoLineRowLines, sizeof(NoLineRowLine)));
    result->cells = static_cast<NoLineCell*>(OCR_CALLOC(kNoLineCells, sizeof(NoLineCell)));
    ok = result->columns && result->rowLines && result->cells;
    for (int i = 0; ok && i < kNoLineRowLines; ++i)
        ok = (result->rowLines[i].textRows =
                  static_cast<int32_t*>(OCR_CALLOC(kNoLineRowsPerLine, sizeof(int32_t)))) != nullptr;
    for (int i = 0; ok && i < kNoLineCells; ++i)
        ok = (result->cells[i].exclusions =
                  static_cast<NoLineBox*>(OCR_CALLOC(kNoLineExclusions, sizeof(NoLineBox)))) != nullptr;
    if (!ok) return fail(30);
    if (const int rc = MakeNoLineForm(page, result->textRows, result->textRowCount, result, charHeight, tables.tables,
                                      tables.tableCount, s))
        return fail(rc);
    for (int i = 0; i < result->cellCount; ++i) {
        NoLineCell& c = result->cells[i];
        // A side keeps 7 unless a drawn line lies on it.
        c.leftKind = c.rightKind = c.topKind = c.bottomKind = 7;
    }
    // The kinds of the drawn lines go to the cell sides on them.
    const int rowLines = result->rowLineCount, columns = result->columnCount;
    ForEachLine(tables.tables, tables.tableCount, true, s, [&](const ScaledLine& l, const SegmtInf&) {
        int top = -1, bottom = -1;
        for (int m = 0; m < rowLines; ++m) {
            if (result->rowLines[m].y0 == l.y1) top = m;
            if (result->rowLines[m].y1 == (m + 1 < rowLines ? l.y1 : l.y2)) bottom = m;
        }
        for (int i = 0; i < result->cellCount; ++i) {
            NoLineCell& c = result->cells[i];
            if (!Meet(c.x0, c.x1, l.x1, l.x2)) continue;
            if (c.rowLine == top) c.topKind = static_cast<int16_t>(l.kind);
            if (c.rowLine == bottom) c.bottomKind = static_cast<int16_t>(l.kind);
        }
    });
    ForEachLine(tables.tables, tables.tableCount, false, s, [&](const ScaledLine& l, const SegmtInf&) {
        int left = -1, right = -1;
        for (int m = 0; m < columns; ++m) {
            // Same matching for columns, with x1 for inner boundaries and x2 for the rightmost
            // edge.
            if (result->columns[m].x0 == l.x1) left = m;
            if (result->columns[m].x1 == (m + 1 < columns ? l.x1 : l.x2)) right = m;
        }
        for (int i = 0; i < result->cellCount; ++i) {
            NoLineCell& c = result->cells[i];
            if (!Meet(c.y0, c.y1, l.y1, l.y2)) continue;
            if (c.column == left) c.leftKind = static_cast<int16_t>(l.kind);
            if (c.column == right) c.rightKind = static_cast<int16_t>(l.kind);
        }
    });
    SEL_kkcall_free(&tables);
    return 0;
}
