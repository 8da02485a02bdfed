#include "ocr/Lineexe/OverhangSplit.h"

#include "ocr/base/LineRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace overhang_split {

// The scripts whose characters are drawn of several side-by-side parts
// (kanji, kana): no split for them.
constexpr uint32_t kJapaneseScripts = 0x1 | 0x10 | 0x20 | 0x400 | 0x800 | 0x80000;
constexpr uint32_t kLatinLetters = 0x4 | 0x8 | 0x100 | 0x200;
constexpr int kMaxComponents = 24;
constexpr int kMaxPiecesPerBox = 4;
constexpr int kMaxPieces = 2 * kMaxPiecesPerBox;

// A run of black pixels in row y of a box, columns x1..x2 (box
// coordinates); `comp` its union-find parent while labelling, then its
// component.
struct Run {
    int16_t y, x1, x2;
    int32_t comp;
};

struct Component {
    int x1, y1, x2, y2;
    int group;
};

// A piece: the ink of one letter group in columns x1..x2 of the box.
struct PieceSpan {
    int group, x1, x2;
};

int Find(Run* runs, int a) {
    while (runs[a].comp != a) a = runs[a].comp = runs[runs[a].comp].comp;
    return a;
}

// The runs of the box's rows into `runs` (room for bh * ((bw + 1) / 2 + 1)),
// each row's runs joined (8-connected) with those of the row above; their
// number.
int LabelRuns(const uint8_t* image, int stride, int bx, int by, int bw, int bh, Run* runs) {
    int n = 0, above = 0, above_end = 0;
    for (int y = 0; y < bh; ++y) {
        const uint8_t* row = image + static_cast<size_t>(by + y) * static_cast<size_t>(stride);
        const int row_start = n;
        for (int x = 0; x < bw;) {
            const int X = bx + x;
            if ((X & 7) == 0 && x + 8 <= bw && row[X >> 3] == 0) {
                x += 8;
                continue;
            }
            if (!(row[X >> 3] >> (7 - (X & 7)) & 1)) {
                ++x;
                continue;
            }
            int e = x;
            while (e + 1 < bw && (row[(bx + e + 1) >> 3] >> (7 - ((bx + e + 1) & 7)) & 1)) ++e;
            Run& r = runs[n];
            r.y = static_cast<int16_t>(y), r.x1 = static_cast<int16_t>(x), r.x2 = static_cast<int16_t>(e);
            r.comp = n;
            // Runs of the row above that touch this one, diagonals included.
            while (above < above_end && runs[above].x2 < x - 1) ++above;
            for (int a = above; a < above_end && runs[a].x1 <= e + 1; ++a) {
                const int ra = Find(runs, a), rb = Find(runs, n);
                if (ra != rb) runs[std::max(ra, rb)].comp = std::min(ra, rb);
            }
            ++n;
            x = e + 1;
        }
        above = row_start, above_end = n;
    }
    return n;
}

// The letters of one box: its components (at most kMaxComponents) grouped
// into letters. Returns the number of letters (0: nothing to split);
// runs[i].comp becomes the run's component, comps[c].group its letter.
int Letters(const uint8_t* image, int stride, int bx, int by, int bw, int bh, int h, Run* runs, int* run_count,
            Component* comps, int* comp_count) {
    const int nr = LabelRuns(image, stride, bx, by, bw, bh, runs);
    *run_count = nr;
    // Component numbers: a run's parent never follows it, so in run order
    // each parent has its number (stored as -(number + 1)) already.
    int n = 0;
    for (int i = 0; i < nr; ++i) {
        Run& r = runs[i];
        if (r.comp != i) {
            r.comp = runs[r.comp].comp;
        } else {
            if (n == kMaxComponents) return 0;
            comps[n] = Component{bw, bh, -1, -1, -1};
            r.comp = -(++n);
        }
    }
    *comp_count = n;
    if (n == 0) return 0;
    for (int i = 0; i < nr; ++i) {
        Run& r = runs[i];
        r.comp = -r.comp - 1;
        Component& k = comps[r.comp];
        k.x1 = std::min<int>(k.x1, r.x1), k.x2 = std::max<int>(k.x2, r.x2);
        k.y1 = std::min<int>(k.y1, r.y), k.y2 = std::max<int>(k.y2, r.y);
    }
    // Letters: the tall components in left-edge order; one that shares
    // less than half of its rows with the letter before it is stacked on
    // it (a part of the same letter), else it starts the next letter. The
    // small ones (dots) go to the letter whose columns they overlap most.
    int order[kMaxComponents], tall = 0;
    for (int c = 0; c < n; ++c)
        if (4 * (comps[c].y2 - comps[c].y1 + 1) >= h) order[tall++] = c;
    if (tall == 0) return 0;
    std::sort(order, order + tall, [&](int a, int b) { return comps[a].x1 < comps[b].x1; });
    int letters = 0, top = 0, bottom = -1;
    for (int i = 0; i < tall; ++i) {
        const Component& k = comps[order[i]];
        const int shared = std::min(bottom, k.y2) - std::max(top, k.y1) + 1;
        if (letters && 2 * shared < k.y2 - k.y1 + 1) {
            top = std::min(top, k.y1), bottom = std::max(bottom, k.y2);
        } else {
            if (letters == kMaxPiecesPerBox) return 0;
            ++letters;
            top = k.y1, bottom = k.y2;
        }
        comps[order[i]].group = letters - 1;
    }
    for (int c = 0; c < n; ++c) {
        Component& k = comps[c];
        if (k.group >= 0) continue;
        int best = -1, best_overlap = -1 << 30;
        for (int i = 0; i < tall; ++i) {
            const Component& t = comps[order[i]];
            // Column overlap; negative: the distance between them.
            const int overlap = std::min(k.x2, t.x2) - std::max(k.x1, t.x1);
            if (overlap > best_overlap) best_overlap = overlap, best = comps[order[i]].group;
        }
        k.group = best;
    }
    return letters;
}

// Draws a piece into dst (rows of (width + 7) / 8 bytes, cleared here) and
// gives its box within the labelled box; false when it holds no ink.
bool Render(const Run* runs, int nr, const Component* comps, const PieceSpan& p, uint8_t* dst, int* px, int* py,
            int* pw, int* ph) {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    for (int i = 0; i < nr; ++i) {
        const Run& r = runs[i];
        if (comps[r.comp].group != p.group || r.x2 < p.x1 || r.x1 > p.x2) continue;
        x1 = std::min(x1, std::max<int>(r.x1, p.x1)), x2 = std::max(x2, std::min<int>(r.x2, p.x2));
        y1 = std::min<int>(y1, r.y), y2 = std::max<int>(y2, r.y);
    }
    if (x2 < 0) return false;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1, stride = (w + 7) / 8;
    std::memset(dst, 0, static_cast<size_t>(stride) * h);
    for (int i = 0; i < nr; ++i) {
        const Run& r = runs[i];
        if (comps[r.comp].group != p.group || r.x2 < p.x1 || r.x1 > p.x2) continue;
        uint8_t* d = dst + static_cast<size_t>(r.y - y1) * stride;
        for (int x = std::max<int>(r.x1, p.x1) - x1, e = std::min<int>(r.x2, p.x2) - x1; x <= e; ++x)
            d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    *px = x1, *py = y1, *pw = w, *ph = h;
    return true;
}

// The pieces of a labelled box: each letter group; a group of an f whose
// arm touches the next letter (at least 0.6 of the line's height) is cut
// in two where only the arm joins them: a column of little ink in the
// middle of the group, all of it in the group's top quarter, with an
// upright stroke on either side. `below_top` is the box's first row less
// the line's top row. Returns the number of pieces (at most kMaxPieces).
int Pieces(const Run* runs, int nr, const Component* comps, int n, int letters, int bw, int h, int below_top,
           uint16_t* column, int16_t* column_low, PieceSpan* out) {
    int made = 0;
    for (int g = 0; g < letters; ++g) {
        int gx1 = bw, gx2 = -1, gy1 = 1 << 30, gy2 = -1;
        for (int c = 0; c < n; ++c)
            if (comps[c].group == g)
                gx1 = std::min(gx1, comps[c].x1), gx2 = std::max(gx2, comps[c].x2),
                gy1 = std::min(gy1, comps[c].y1), gy2 = std::max(gy2, comps[c].y2);
        const int gw = gx2 - gx1 + 1, gh = gy2 - gy1 + 1;
        int cut = -1;
        // An f's arm is its top, level with the line's tallest letters; a
        // group whose top lies more than an eighth of the line's height
        // below the line's top is a letter of the x-height (n, m, u), whose
        // arch has the same shape: a thin joint at its top between two
        // stems. Faces with a tall x-height (the monospaced ones: n 27
        // pixels high in a line of 38 at 12 points) passed the height test
        // and their n was read as the pieces r and 1; their tops lie 10-13
        // pixels below the line's, an f's 0-1. A line without ascenders or
        // capitals gives no such reference and is cut as before.
        const bool x_height_top = 8 * (below_top + gy1) > h;
        if (2 * gw >= h && 10 * gh >= 6 * h && !x_height_top) {
            // Ink per column, and its lowest row.
            for (int x = gx1; x <= gx2; ++x) column[x] = 0, column_low[x] = -1;
            for (int i = 0; i < nr; ++i) {
                const Run& r = runs[i];
                if (comps[r.comp].group != g) continue;
                for (int x = r.x1; x <= r.x2; ++x) ++column[x], column_low[x] = std::max(column_low[x], r.y);
            }
            const int thin = std::max(2, h / 10), side = std::max(gw / 5, h / 6);
            // The rightmost of the thinnest: where the arm meets the next letter.
            int best = thin + 1;
            for (int x = gx1 + side; x <= gx2 - side; ++x)
                if (column[x] && column[x] <= best && 4 * (column_low[x] - gy1 + 1) <= gh) best = column[x], cut = x;
            // An upright stroke on either side (f's stem, the next letter's):
            // not the bar of a T.
            int left = 0, right = 0;
            for (int x = gx1; x < cut; ++x) left = std::max<int>(left, column[x]);
            for (int x = cut + 1; x <= gx2; ++x) right = std::max<int>(right, column[x]);
            if (cut >= 0 && (2 * left < gh || 2 * right < gh)) cut = -1;
            // The bar of a T (Z) reached by the arm ends in a serif hanging
            // down from it: the cut goes before that hook, not into the bar.
            if (cut >= 0) {
                auto top_only = [&](int x) { return column[x] && 4 * (column_low[x] - gy1 + 1) <= gh; };
                int x = cut;
                while (x > gx1 + side && top_only(x - 1) && column[x - 1] <= thin) --x;
                int hook = x;
                while (hook > gx1 + side && top_only(hook - 1) && column[hook - 1] > thin) --hook;
                if (hook < x && hook > gx1 + side) cut = hook;
            }
        }
        if (cut >= 0 && made + 2 <= kMaxPieces) {
            out[made++] = PieceSpan{g, gx1, cut - 1};
            out[made++] = PieceSpan{g, cut, gx2};
        } else if (made < kMaxPieces) {
            out[made++] = PieceSpan{g, gx1, gx2};
        }
    }
    return made;
}

}  // namespace overhang_split

OverhangPieces::~OverhangPieces() {
    OCR_FREE(piece_of);
    OCR_FREE(pieces);
    OCR_FREE(bits);
}

bool overhang_split_applies(uint32_t category_word) {
    return (category_word & overhang_split::kLatinLetters) && !(category_word & overhang_split::kJapaneseScripts);
}

bool latin_beside_japanese(uint32_t category_word) {
    return (category_word & overhang_split::kLatinLetters) && (category_word & overhang_split::kJapaneseScripts);
}

int32_t overhang_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height, int h,
                            OverhangPieces* out) {
    using namespace overhang_split;
    const int count = line->count;
    if (!line->chars || count <= 0 || h < 8) return REC_OK;
    const int stride = (image_width + 7) / 8;
    // A box worth labelling: at least a quarter of the line's height in
    // both directions, inside the image.
    auto clip = [&](const CharBoxNode& b, int* x1, int* y1, int* x2, int* y2) {
        *x1 = std::max<int>(b.x, 0), *y1 = std::max<int>(b.y, 0);
        *x2 = std::min(b.x + b.width - 1, image_width - 1), *y2 = std::min(b.y + b.height - 1, image_height - 1);
        return 4 * (*x2 - *x1 + 1) >= h && 4 * (*y2 - *y1 + 1) >= h;
    };
    size_t run_room = 0;
    int widest = 0;
    for (int k = 0; k < count; ++k) {
        int x1, y1, x2, y2;
        if (!clip(line->chars[k], &x1, &y1, &x2, &y2)) continue;
        run_room = std::max(run_room, static_cast<size_t>((x2 - x1 + 2) / 2 + 1) * static_cast<size_t>(y2 - y1 + 1));
        widest = std::max(widest, x2 - x1 + 1);
    }
    if (!run_room) return REC_OK;
    auto* runs = static_cast<Run*>(OCR_MALLOC(run_room * sizeof(Run)));
    auto* column = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(widest) * sizeof(uint16_t)));
    auto* column_low = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(widest) * sizeof(int16_t)));
    // Per box: its piece count (0 or 1 kept whole) and pieces.
    auto* letters_of = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(count), 1));
    auto* spans_of = static_cast<PieceSpan*>(OCR_MALLOC(static_cast<size_t>(count) * kMaxPieces * sizeof(PieceSpan)));
    auto release = [&] {
        OCR_FREE(spans_of);
        OCR_FREE(runs);
        OCR_FREE(column);
        OCR_FREE(column_low);
        OCR_FREE(letters_of);
    };
    if (!runs || !column || !column_low || !letters_of || !spans_of) {
        release();
        return REC_NO_MEMORY;
    }
    // The line's top row: where its ascenders and capitals begin.
    int line_top = image_height;
    for (int k = 0; k < count; ++k) line_top = std::min<int>(line_top, std::max<int>(line->chars[k].y, 0));
    // First pass: which boxes split, and into how much.
    int total_pieces = 0;
    size_t total_bits = 0;
    Component comps[kMaxComponents];
    for (int k = 0; k < count; ++k) {
        PieceSpan* spans = spans_of + static_cast<size_t>(k) * kMaxPieces;
        int x1, y1, x2, y2, n = 0, nr = 0;
        if (!clip(line->chars[k], &x1, &y1, &x2, &y2)) continue;
        const int bw = x2 - x1 + 1;
        const int groups = Letters(image, stride, x1, y1, bw, y2 - y1 + 1, h, runs, &nr, comps, &n);
        const int letters =
            groups ? Pieces(runs, nr, comps, n, groups, bw, h, y1 - line_top, column, column_low, spans) : 0;
        if (letters < 2) continue;
        letters_of[k] = static_cast<uint8_t>(letters);
        total_pieces += letters;
        // Each piece's image is at most the box.
        total_bits += static_cast<size_t>(letters) * static_cast<size_t>((x2 - x1 + 8) / 8) * (y2 - y1 + 1);
    }
    if (!total_pieces) {
        release();
        return REC_OK;
    }
    const int new_count = count - std::count_if(letters_of, letters_of + count, [](uint8_t l) { return l > 1; }) +
                          total_pieces;
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(new_count), sizeof(CharBoxNode)));
    auto* piece_of = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(new_count) * sizeof(int16_t)));
    auto* pieces = static_cast<OverhangPiece*>(OCR_CALLOC(static_cast<size_t>(total_pieces), sizeof(OverhangPiece)));
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(total_bits, 1));
    if (new_count > 0x7FFF || !boxes || !piece_of || !pieces || !bits) {
        OCR_FREE(boxes);
        OCR_FREE(piece_of);
        OCR_FREE(pieces);
        OCR_FREE(bits);
        release();
        return new_count > 0x7FFF ? REC_OK : REC_NO_MEMORY;
    }
    // Second pass: the pieces, each with the ink of its own components.
    int made = 0, piece_count = 0;
    uint32_t offset = 0;
    for (int k = 0; k < count; ++k) {
        const CharBoxNode& b = line->chars[k];
        if (letters_of[k] < 2) {
            piece_of[made] = -1;
            boxes[made++] = b;
            continue;
        }
        int x1, y1, x2, y2, n = 0, nr = 0;
        clip(b, &x1, &y1, &x2, &y2);
        Letters(image, stride, x1, y1, x2 - x1 + 1, y2 - y1 + 1, h, runs, &nr, comps, &n);
        const PieceSpan* spans = spans_of + static_cast<size_t>(k) * kMaxPieces;
        const int letters = letters_of[k];
        for (int i = 0; i < letters; ++i) {
            int px1, py1, pw, ph;
            uint8_t* dst = bits + offset;
            if (!Render(runs, nr, comps, spans[i], dst, &px1, &py1, &pw, &ph)) continue;
            const int pstride = (pw + 7) / 8;
            OverhangPiece& p = pieces[piece_count];
            p.x = static_cast<int16_t>(x1 + px1), p.y = static_cast<int16_t>(y1 + py1);
            p.width = static_cast<int16_t>(pw), p.height = static_cast<int16_t>(ph);
            p.offset = offset;
            offset += static_cast<uint32_t>(pstride * ph);
            CharBoxNode& nb = boxes[made];
            nb = b;
            nb.x = p.x, nb.y = p.y, nb.width = p.width, nb.height = p.height;
            piece_of[made++] = static_cast<int16_t>(piece_count++);
        }
    }
    release();
    // Along the line by left edge (pieces of one box keep their order):
    // an insertion sort of the few boxes that moved, their piece numbers
    // with them.
    for (int k = 1; k < made; ++k) {
        const CharBoxNode b = boxes[k];
        const int16_t p = piece_of[k];
        int j = k;
        for (; j > 0 && boxes[j - 1].x > b.x; --j) boxes[j] = boxes[j - 1], piece_of[j] = piece_of[j - 1];
        boxes[j] = b, piece_of[j] = p;
    }
    for (int k = 0; k < made; ++k) {
        boxes[k].next = k + 1 < made ? &boxes[k + 1] : nullptr;
        boxes[k].prev = k ? &boxes[k - 1] : nullptr;
    }
    OCR_FREE(line->chars);
    line->chars = boxes;
    line->count = static_cast<int16_t>(made);
    OCR_FREE(out->piece_of);
    OCR_FREE(out->pieces);
    OCR_FREE(out->bits);
    out->box_count = made;
    out->piece_of = piece_of;
    out->pieces = pieces;
    out->bits = bits;
    out->count = piece_count;
    return REC_OK;
}
