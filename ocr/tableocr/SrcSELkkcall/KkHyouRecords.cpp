/*
 * Builds output line records from the working horizontal and vertical lines. Both fill functions
 * copy the line's box, kind and index, then hand FillPieces two small lambdas, one turning an
 * owned run into a piece and one turning the line itself into a piece. The piece array belongs to
 * the record until kk_clear_line releases it.
 */
#include "ocr/tableocr/SrcSELkkcall/KkHyouRecords.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstring>

namespace {

// piece(run) gives the piece of an owned run, own() the line's own piece.
template <class Run, class Piece, class Own>
bool FillPieces(KkHyouLine* out, int index, int runCount, const Run* runs, Piece&& piece, Own&& own) {
    int n = 0;
    for (int i = 0; i < runCount; ++i) n += runs[i].line == index;
    auto* segs = static_cast<KkLineSeg*>(OCR_CALLOC(static_cast<size_t>(n ? n : 1), sizeof(KkLineSeg)));
    if (!segs) return false;
    if (n == 0) {
        segs[0] = own();
        n = 1;
    } else {
        int k = 0;
        for (int i = 0; i < runCount; ++i)
            if (runs[i].line == index) segs[k++] = piece(runs[i]);
    }
    out->pieces = segs;
    out->pieceCount = n;
    return true;
}

}  // namespace

// Overwrites the record without freeing, so one that still owns pieces needs kk_clear_line first.
bool kk_fill_yoko_line(KkHyouLine* out, const YokoLine* lines, int index, int runCount, const YokoRun* runs) {
    *out = KkHyouLine{};
    const YokoLine& l = lines[index];
    out->x1 = l.xs, out->y1 = l.top, out->x2 = l.xe, out->y2 = l.bottom;
    out->kind = l.kind;
    out->valid = 1;
    out->index = index;
    const bool ok = FillPieces(
        out, index, runCount, runs,
        [](const YokoRun& r) { return KkLineSeg{r.leftReach, r.top, r.rightReach, r.bottom, r.flag & 0x7FFFFFFF}; },
        [&] { return KkLineSeg{l.leftReach, l.top, l.rightReach, l.bottom, 0}; });
    // A failed allocation must not leave a record marked valid with no pieces, so it is cleared
    // again.
    if (!ok) *out = KkHyouLine{};
    return ok;
}

bool kk_fill_tate_line(KkHyouLine* out, const TateLine* lines, int index, int runCount, const TateRun* runs) {
    *out = KkHyouLine{};
    const TateLine& l = lines[index];
    out->x1 = l.left, out->y1 = l.top, out->x2 = l.right, out->y2 = l.bottom;
    out->kind = l.kind;
    out->valid = 1;
    out->index = index;
    const bool ok = FillPieces(
        out, index, runCount, runs,
        [](const TateRun& r) { return KkLineSeg{r.left, r.topReach, r.right, r.bottomReach, r.kind & 0x7FFFFFFF}; },
        [&] { return KkLineSeg{l.left, l.topReach, l.right, l.bottomReach, 0}; });
    if (!ok) *out = KkHyouLine{};
    return ok;
}

void kk_clear_line(KkHyouLine* line) {
    if (line->pieces) OCR_FREE(line->pieces);
    *line = KkHyouLine{};
}
