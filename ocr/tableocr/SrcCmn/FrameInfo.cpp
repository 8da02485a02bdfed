/*
 * Carries rounded corners from cells to frames and turns groups of halftone cells into frames of
 * their own. sel_link_cells settles the halftone flags, then runs the split, which compares cells
 * with frames by line rank and uses up the cells' first corner byte, and finally refills that byte
 * from the second. SEL_makeAMITENinf reads those flags and the frames' corner bits, so it belongs
 * after that step. Both append to the one frame list in the common work record.
 */
#include "ocr/tableocr/SrcCmn/FrameInfo.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <cstring>

namespace {

// One entry more than this is allocated: the joining loops run to index n inclusive, and at the
// full count that index is the extra zeroed entry.
constexpr int kScratchCells = 6000;

int Order(const YokoLine* yoko, int i) { return i < 0 ? -1 : yoko[i].number; }
int Order(const TateLine* tate, int i) { return i < 0 ? -1 : tate[i].number; }

// Splits every frame that v crosses from top to bottom at v; the handled
// corner bit of frame f goes to whichever part now owns that corner.
void SplitAtTate(CmnWork* cmn, const TateLine* tate, const YokoLine* yoko, int f, int v, int bit) {
    if (v < 0) return;
    const TateLine& V = tate[v];
    // The count is fixed first, so the right-hand parts appended below are not tested against the
    // same line again.
    const int n0 = cmn->frameCount;
    for (int g = 0; g < n0; ++g) {
        HyouFrame& G = cmn->frames[g];
        if (!(Order(tate, G.left) < V.number && Order(tate, G.right) > V.number)) continue;
        if (G.top < 0 || G.bottom < 0) continue;
        if (!(V.top <= yoko[G.top].bottom && V.bottom >= yoko[G.bottom].top)) continue;
        const int oldRight = G.right, oldX1 = G.x1;
        G.right = v;
        G.x1 = V.right;
        if (cmn->frameCount >= kCmnListCapacity) continue;
        HyouFrame& N = cmn->frames[cmn->frameCount++];
        // The new frame takes the part right of v and with it the right-hand corner bits 0x40 and
        // 0x20, which the narrowed frame then gives up.
        N = HyouFrame{G.top, G.bottom, v, oldRight, V.left, oldX1, G.y0, G.y1, G.corners & 0x60, 0};
        G.corners &= ~0x60;
        if (g == f) {
            // A left corner bit means v is the cell's left line, so the cell lies in the new right
            // part; otherwise v is its right line and the cell stays in G.
            if (bit == 0x80 || bit == 0x10) N.corners |= bit;
            else G.corners |= bit;
        }
    }
}

void SplitAtYoko(CmnWork* cmn, const TateLine* tate, const YokoLine* yoko, int f, int h, int bit) {
    if (h < 0) return;
    const YokoLine& H = yoko[h];
    const int n0 = cmn->frameCount;
    for (int g = 0; g < n0; ++g) {
        HyouFrame& G = cmn->frames[g];
        if (!(Order(yoko, G.top) < H.number && Order(yoko, G.bottom) > H.number)) continue;
        if (G.left < 0 || G.right < 0) continue;
        if (!(H.xs <= tate[G.left].right && H.xe >= tate[G.right].left)) continue;
        const int oldBottom = G.bottom, oldY1 = G.y1;
        G.bottom = h;
        G.y1 = H.bottom;
        if (cmn->frameCount >= kCmnListCapacity) continue;
        HyouFrame& N = cmn->frames[cmn->frameCount++];
        N = HyouFrame{h, oldBottom, G.left, G.right, G.x0, G.x1, H.top, oldY1, G.corners & 0x30, 0};
        G.corners &= ~0x30;
        if (g == f) {
            if (bit == 0x10 || bit == 0x20) N.corners |= bit;
            else G.corners |= bit;
        }
    }
}

}  // namespace

void split_frames_at_round_corners(int, const TateLine* tate, int, const YokoLine* yoko, int cellCount,
                                   CellWork* cells, CmnWork* cmn) {
    if (!cmn->frames) return;
    for (int f = 0; f < cmn->frameCount; ++f) {
        for (int ci = 0; ci < cellCount; ++ci) {
            CellWork& c = cells[ci];
            for (int round = 0; round < 4; ++round) {
                // A fresh copy each round, since a split in the round before may have shrunk frame
                // f. If the cell now falls outside it, the rounds end and the cell's remaining
                // bits wait for the appended part, which the outer loop reaches later.
                const HyouFrame F = cmn->frames[f];
                if (!(Order(yoko, c.topLine) >= Order(yoko, F.top) && Order(yoko, c.bottomLine) <= Order(yoko, F.bottom) &&
                      Order(tate, c.leftLine) >= Order(tate, F.left) && Order(tate, c.rightLine) <= Order(tate, F.right)))
                    break;
                const int byte = c.corners;
                if (!byte) break;
                const int bit = byte & 0x80 ? 0x80 : byte & 0x10 ? 0x10 : byte & 0x40 ? 0x40 : byte & 0x20 ? 0x20 : 0;
                if (!bit) break;
                // Cleared before it is placed, so a bit is handled once; a corner that lies on
                // neither frame line is dropped.
                c.corners = static_cast<uint8_t>(c.corners & ~bit);
                const bool top = bit == 0x80 || bit == 0x40, left = bit == 0x80 || bit == 0x10;
                const int cy = top ? c.topLine : c.bottomLine, fy = top ? F.top : F.bottom;
                const int cx = left ? c.leftLine : c.rightLine, fx = left ? F.left : F.right;
                if (cy == fy && cx == fx) cmn->frames[f].corners |= bit;
                else if (cy == fy) SplitAtTate(cmn, tate, yoko, f, cx, bit);
                else if (cx == fx) SplitAtYoko(cmn, tate, yoko, f, cy, bit);
            }
        }
    }
}

int SEL_makeAMITENinf(const CellWork* cells, int cellCount, CmnWork* cmn) {
    // Joining overwrites lines and boxes, so it works on a copy and the caller's cells stay as
    // they are.
    auto* s = static_cast<CellWork*>(OCR_CALLOC(kScratchCells + 1, sizeof(CellWork)));
    if (!s) return -1;
    const int n = cellCount < kScratchCells ? cellCount : kScratchCells;
    std::memcpy(s, cells, sizeof(CellWork) * static_cast<size_t>(n));
    const auto clear = [](CellWork& c) { c.x0 = c.x1 = c.y0 = c.y1 = 0; };
    // Repeated because joins build on each other: for a 2 x 2 block listed row by row, the first
    // pass makes two row rectangles, and the second finds them equally wide and joins them.
    for (int pass = 0; pass < 7; ++pass)
        for (int i = 0; i <= n; ++i) {
            CellWork& c = s[i];
            if (c.halftone != 1) {
                clear(c);
                continue;
            }
            // A zero x1 marks an entry that was cleared or already absorbed.
            if (!c.x1) continue;
            for (int j = i + 1; j <= n; ++j) {
                CellWork& d = s[j];
                if (d.halftone != 1) {
                    clear(d);
                    continue;
                }
                if (d.topLine == c.topLine && d.bottomLine == c.bottomLine && d.leftLine == c.rightLine && d.x1) {
                    c.x1 = d.x1;
                    c.rightLine = d.rightLine;
                    // The absorbed neighbour now forms the right edge, so its right corner bits
                    // replace those of c, which keeps its left ones.
                    c.corners = static_cast<uint8_t>((c.corners & ~0x60) | (d.corners & 0x60));
                    clear(d);
                }
            }
            for (int j = i + 1; j <= n; ++j) {
                CellWork& d = s[j];
                if (d.halftone != 1) {
                    clear(d);
                    continue;
                }
                if (d.leftLine == c.leftLine && d.rightLine == c.rightLine && d.topLine == c.bottomLine && d.x1) {
                    c.y1 = d.y1;
                    c.bottomLine = d.bottomLine;
                    c.corners = static_cast<uint8_t>((c.corners & ~0x30) | (d.corners & 0x30));
                    clear(d);
                }
            }
        }
    const int before = cmn->frameCount;
    for (int i = 0; i <= n && cmn->frames; ++i) {
        const CellWork& c = s[i];
        if (!c.x1 || cmn->frameCount >= kCmnListCapacity) continue;
        HyouFrame& f = cmn->frames[cmn->frameCount++];
        f = HyouFrame{c.topLine, c.bottomLine, c.leftLine, c.rightLine, c.x0, c.x1, c.y0, c.y1, c.corners, 1};
        // Only frames listed before this call are compared; the halftone frame takes a rounded
        // corner where it shares both lines of that corner with one of them.
        for (int k = 0; k < before; ++k) {
            const HyouFrame& o = cmn->frames[k];
            if (o.top == f.top && o.left == f.left && (o.corners & 0x80)) f.corners |= 0x80;
            if (o.top == f.top && o.right == f.right && (o.corners & 0x40)) f.corners |= 0x40;
            if (o.bottom == f.bottom && o.right == f.right && (o.corners & 0x20)) f.corners |= 0x20;
            if (o.bottom == f.bottom && o.left == f.left && (o.corners & 0x10)) f.corners |= 0x10;
        }
    }
    OCR_FREE(s);
    return 1;
}

void sel_link_cells(const TateLine* tate, const YokoLine* yoko, int cellCount, CellWork* cells, CmnWork* cmn) {
    for (int i = 0; i < cellCount; ++i) {
        CellWork& c = cells[i];
        // halftone survives only beside a nonzero mark, and SEL_makeAMITENinf joins just the cells
        // whose halftone is 1.
        if (c.halftoneMark) c.halftoneMark = 1;
        else c.halftone = c.halftoneMark = 0;
    }
    split_frames_at_round_corners(0, tate, 0, yoko, cellCount, cells, cmn);
    // The split consumes the first corner byte; the corner marking wrote the
    // same bits into the second, from which the cells' corner cuts are made.
    for (int i = 0; i < cellCount; ++i) cells[i].corners = cells[i].corners2;
}
