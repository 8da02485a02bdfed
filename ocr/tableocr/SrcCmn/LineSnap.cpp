/*
 * Moves the ends of long table lines onto the perpendicular lines that close them. A line
 * qualifies when its reach spans 0.9 of the candidate and exactly one perpendicular line lies past
 * the end; a neighbour of that line is then looked up by rank. The rank is the number field, so it
 * has to be current before either snapping function runs. Only bottom, xs and xe are written, and
 * the reach fields that the span tests read stay as they were.
 */
#include "ocr/tableocr/SrcCmn/LineSnap.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

namespace {

template <class Line>
int ByOrderOffset(const Line* lines, int count, int index, int offset) {
    // A rank that no line has gives index back, so callers need no check: with ranks 0 to 4,
    // offset -1 from rank 0 returns the same line.
    const int want = lines[index].number + offset;
    int found = index;
    for (int i = 0; i < count; ++i)
        if (lines[i].number == want) found = i;
    return found;
}

}  // namespace

int yoko_by_order_offset(const YokoLine* lines, int count, int index, int offset) {
    return ByOrderOffset(lines, count, index, offset);
}

int tate_by_order_offset(const TateLine* lines, int count, int index, int offset) {
    return ByOrderOffset(lines, count, index, offset);
}

void snap_tate_to_next_yoko(const LblRect& candidate, int tateCount, TateLine* tate, int yokoCount,
                            const YokoLine* yoko) {
    const int g = g_tablePage.gapTol2;
    const double minExtent = 0.9 * (candidate.y2 - candidate.y1);
    for (int i = 0; i < tateCount; ++i) {
        TateLine& t = tate[i];
        if (t.deleted == -1 || t.bottomReach - t.topReach < minExtent) continue;
        int below = -1, n = 0;
        for (int k = 0; k < yokoCount; ++k) {
            const YokoLine& y = yoko[k];
            if (y.deleted == -1 || y.top <= t.bottomReach) continue;
            if (y.leftReach - g > t.right || y.rightReach + g < t.left) continue;
            below = k;
            ++n;
        }
        if (n != 1) continue;
        // When below has the first rank, above is below itself; its top is already past
        // bottomReach, so the next test fails and t stays.
        const YokoLine& above = yoko[yoko_by_order_offset(yoko, yokoCount, below, -1)];
        if (t.bottomReach > above.bottom + g) t.bottom = yoko[below].bottom;
    }
}

void snap_yoko_ends_to_tate(const LblRect& candidate, int yokoCount, YokoLine* yoko, int tateCount,
                            const TateLine* tate, int tateRunCount, const TateRun* tateRuns) {
    const int g = g_tablePage.gapTol2;
    const double minExtent = 0.9 * (candidate.x2 - candidate.x1);
    // The one vertical line beyond an end of y (left: dir -1), or -1.
    auto beyond = [&](const YokoLine& y, int dir) {
        int found = -1, n = 0;
        for (int k = 0; k < tateCount; ++k) {
            const TateLine& t = tate[k];
            if (t.deleted == -1) continue;
            if (dir < 0 ? t.right >= y.leftReach : t.left <= y.rightReach) continue;
            if (t.top - g > y.bottom || t.bottom + g < y.top) continue;
            found = k;
            ++n;
        }
        // Several lines beyond the end leave the closing one ambiguous, which counts the same as
        // none.
        return n == 1 ? found : -1;
    };
    // Whether a run of line k meets row at the end without reaching past it.
    auto meets = [&](int k, int row, int end, int dir) {
        for (int i = 0; i < tateRunCount; ++i) {
            const TateRun& r = tateRuns[i];
            if (r.line != k || r.top - g > row || r.bottom + g < row) continue;
            if (dir < 0 ? r.right <= end + g : r.left >= end - g) return true;
        }
        return false;
    };
    for (int i = 0; i < yokoCount; ++i) {
        YokoLine& y = yoko[i];
        if (y.deleted == -1 || y.rightReach - y.leftReach < minExtent) continue;
        const int left = beyond(y, -1);
        // The start goes one rank inward from the line found: if that has rank 0, xs becomes the
        // left edge of rank 1.
        if (left >= 0 && meets(left, y.yStart, y.leftReach, -1))
            y.xs = tate[tate_by_order_offset(tate, tateCount, left, 1)].left;
        const int right = beyond(y, 1);
        if (right >= 0 && meets(right, y.yEnd, y.rightReach, 1))
            y.xe = tate[tate_by_order_offset(tate, tateCount, right, -1)].right;
    }
}
