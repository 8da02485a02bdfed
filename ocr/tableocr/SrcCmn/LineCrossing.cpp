/*
 * Each line is reduced to ranges along and across its length, so one pairwise sweep serves both
 * orientations; dropped lines are marked in place, keeping array indices valid.
 */
#include "ocr/tableocr/SrcCmn/LineCrossing.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

namespace {

// a0..a1 along the line, c0..c1 across it.
struct Span {
    int a0, a1, c0, c1;
};
Span SpanOf(const TateLine& l) { return {l.top, l.bottom, l.left, l.right}; }
Span SpanOf(const YokoLine& l) { return {l.xs, l.xe, l.top, l.bottom}; }

template <class Line>
void DropCrossing(int count, Line* lines) {
    const int D = g_tablePage.gapTol;
    const int D3 = D / 3;
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            // Tested on every pass because the inner loop itself may have just dropped line i.
            if (lines[i].deleted == -1) break;
            if (lines[j].deleted == -1 || lines[i].kind == lines[j].kind) continue;
            const Span a = SpanOf(lines[i]), b = SpanOf(lines[j]);
            // With D = 12 and a spanning 0..100, b starting at 88 goes on to the next test, at 89
            // is skipped.
            if (b.a0 > a.a1 - D || a.a0 + D > b.a1) continue;
            if (b.c0 - D3 > a.c1 || a.c0 > b.c1 + D3) continue;
            if (lines[i].kind == 1)
                lines[i].deleted = -1;
            else
                lines[j].deleted = -1;
        }
    }
}

}  // namespace

void drop_crossing_tate(int count, TateLine* lines) { DropCrossing(count, lines); }
void drop_crossing_yoko(int count, YokoLine* lines) { DropCrossing(count, lines); }
