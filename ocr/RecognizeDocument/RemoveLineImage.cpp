#include "ocr/RecognizeDocument/RemoveLineImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/RuleRuns.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace remove_line_impl {

constexpr int kNoMemory = 0x10001;

inline bool get(const uint8_t* b, int rb, int x, int y) {
    return (b[static_cast<size_t>(y) * rb + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
inline void clear(uint8_t* b, int rb, int x, int y) {
    b[static_cast<size_t>(y) * rb + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

// Copies `width` bits of a row starting at bit `sx` to a byte-aligned row.
void copy_bits(const uint8_t* src, int sx, uint8_t* dst, int width) {
    const int shift = sx & 7;
    const uint8_t* s = src + (sx >> 3);
    const int bytes = (width + 7) / 8;
    for (int k = 0; k < bytes; ++k) {
        uint8_t v = static_cast<uint8_t>(s[k] << shift);
        if (shift && (k * 8 + 8 - shift) < width) v |= static_cast<uint8_t>(s[k + 1] >> (8 - shift));
        dst[k] = v;
    }
    if (width & 7) dst[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - (width & 7)));
}

void counts_of(const uint8_t* b, int w, int h, int rb, int* rows, int* cols) {
    std::fill(rows, rows + h, 0);
    std::fill(cols, cols + w, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (get(b, rb, x, y)) ++rows[y], ++cols[x];
}

bool touches(const uint8_t* L, int w, int h, int rb, const FrameBox& in, int side) {
    if (side == 0 || side == 1) {  // top, bottom: rows
        const int y = side == 0 ? in.y1 : in.y2, yy = side == 0 ? y - 1 : y + 1;
        if (yy < 0 || yy >= h) return false;
        for (int x = in.x1; x <= in.x2; ++x) {
            if (!get(L, rb, x, y)) continue;
            for (int d = -1; d <= 1; ++d)
                if (x + d >= 0 && x + d < w && get(L, rb, x + d, yy)) return true;
        }
        return false;
    }
    const int x = side == 2 ? in.x1 : in.x2, xx = side == 2 ? x - 1 : x + 1;
    if (xx < 0 || xx >= w) return false;
    for (int y = in.y1; y <= in.y2; ++y) {
        if (!get(L, rb, x, y)) continue;
        for (int d = -1; d <= 1; ++d)
            if (y + d >= 0 && y + d < h && get(L, rb, xx, y + d)) return true;
    }
    return false;
}

// Erases from `dst` the pixels of component `id` of the label map.
void erase_component(uint8_t* dst, int rb, const uint16_t* map, int w, const LabelRect& c) {
    for (int y = c.y1; y <= c.y2; ++y)
        for (int x = c.x1; x <= c.x2; ++x)
            if (map[static_cast<size_t>(y) * w + x] == c.id) clear(dst, rb, x, y);
}

// Erases the pieces of a corner window touching both its outer edges.
int clear_corner_pieces(uint8_t* L, int rb, int x0, int y0, int cw, int ch, int type) {
    const int crb = (cw + 7) / 8;
    auto* buf = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(crb) * ch, 1));
    if (!buf) return 1;
    for (int y = 0; y < ch; ++y) copy_bits(L + static_cast<size_t>(y0 + y) * rb, x0, buf + static_cast<size_t>(y) * crb, cw);
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    uint16_t* map = nullptr;
    const int rc = clabel_label(&rects, &count, buf, cw, ch, crb, nullptr, nullptr, nullptr, &map, 1);
    if (rc == 0) {
        const bool left = type == 0 || type == 1, top = type == 0 || type == 2;
        for (uint16_t i = 0; i < count; ++i) {
            const LabelRect& c = rects[i];
            const bool h_edge = left ? c.x1 == 0 : c.x2 == cw - 1;
            const bool v_edge = top ? c.y1 == 0 : c.y2 == ch - 1;
            if (!h_edge || !v_edge) continue;
            for (int y = c.y1; y <= c.y2; ++y)
                for (int x = c.x1; x <= c.x2; ++x)
                    if (map[static_cast<size_t>(y) * cw + x] == c.id) clear(L, rb, x0 + x, y0 + y);
        }
    }
    OCR_FREE(rects);
    OCR_FREE(map);
    OCR_FREE(buf);
    return rc == 1 ? 1 : 0;
}

inline bool dotted_kind(const DocRuledLine* b) { return b && (b->kind == 1 || b->kind == 3 || b->kind == 7); }

// The band of a dotted or dashed border on the page: the line through its
// two end points, widened on each side by its weight and resolution / 50
// (the position of a line the library gives without its slant may lie that
// far off its dots at the cell).
struct DotBand {
    bool across_y;  // a top or bottom border: the band is across y
    int a1, a2;     // its extent along the line
    double c1;      // the line's position across at a1
    double slope;   // and its change per pixel along
    int tol;
    bool holds(int x, int y) const {
        const int a = across_y ? x : y, c = across_y ? y : x;
        if (a < a1 - tol || a > a2 + tol) return false;
        const double at = c1 + slope * (a - a1);
        return c >= at - tol && c <= at + tol;
    }
};

int dot_bands(const DocRuledLine* const borders[4], int resolution, DotBand* bands) {
    int n = 0;
    for (int s = 0; s < 4; ++s) {
        const DocRuledLine* b = borders[s];
        if (!dotted_kind(b)) continue;
        DotBand& d = bands[n++];
        d.across_y = s < 2;
        int a1 = d.across_y ? b->box.x1 : b->box.y1, c1 = d.across_y ? b->box.y1 : b->box.x1;
        int a2 = d.across_y ? b->box.x2 : b->box.y2, c2 = d.across_y ? b->box.y2 : b->box.x2;
        if (a2 < a1) std::swap(a1, a2), std::swap(c1, c2);
        d.a1 = a1, d.a2 = a2, d.c1 = c1;
        d.slope = a2 > a1 ? static_cast<double>(c2 - c1) / (a2 - a1) : 0.0;
        d.tol = static_cast<int>(b->weight + 0.5f) + resolution / 50;
    }
    return n;
}

// Whether component c (window coordinates; the window's first pixel at ox,
// oy on the page) is a dot or dash of the dotted borders, or a piece where
// two of them cross: no wider than resolution / 6 and no taller than
// resolution / 12 (the table library's own bound for a dot of a dotted
// line, 50 x 25 pixels at 300 dpi), and each of its pixels inside the band
// of one of them.
bool on_dotted_borders(const LabelRect& c, const uint16_t* map, int w, const DotBand* bands, int count, int ox, int oy,
                       int resolution) {
    if (c.x2 - c.x1 + 1 > resolution / 6 || c.y2 - c.y1 + 1 > resolution / 12) return false;
    for (int y = c.y1; y <= c.y2; ++y) {
        const uint16_t* row = map + static_cast<size_t>(y) * w;
        for (int x = c.x1; x <= c.x2; ++x) {
            if (row[x] != c.id) continue;
            bool held = false;
            for (int k = 0; k < count && !held; ++k) held = bands[k].holds(x + ox, y + oy);
            if (!held) return false;
        }
    }
    return true;
}

// A solid border under (over, beside) text that touches it, taken away along
// its own course: the rule's own runs and, under each stroke joined to it,
// the rule's outer half are cleared from the line copy, so a skewed rule
// (no row of it full) goes and the letters' feet on it stay. The side's
// edge moves to the rule's outer edge. Read first for every side, then
// cleared: a crossing line's run is the rule's own for `find_rule_runs`,
// so clearing one rule first cut the side rules crossing it, and where a
// skewed side rule steps, the column (row) of the step left beside the cut
// was too little of the rule to be read again; the side was then cleared by
// its full columns (rows) only, none of them full, and the step's pixels were
// read with the cell's text. Not found (false) when the rule's runs are not
// there.
//
// A row rule still marked as a colour boundary (kind 6, the solid line's
// mark: the colour frame step leaves the table's frame lines so marked while
// the cells are read, the last row's bottom rule among them) is taken too
// (`frame_row_rule`); cleared by full rows instead, the rows of the letters' feet
// went with it (CODE read CODF, 2026 read ツ0ツ6 in the last row). Not in a
// cell at the frame's left or right end (`frame_corner`), where a rounded
// frame's corner arc lies, nor for a double line's mark (8): taken so,
// double pages lost words in 1 bit.
bool frame_row_rule(const DocRuledLine* b, int side, bool frame_corner) {
    return b && side < 2 && b->kind == 6 && !frame_corner;
}

bool read_rule_along(const uint8_t* L, int w, int h, int rb, const DocRuledLine* b, int side, int ox, int oy,
                     int resolution, const FrameBox& fr, bool frame_corner, RuleRunsFound* out) {
    if (!b || dotted_kind(b) || (b->kind > 5 && !frame_row_rule(b, side, frame_corner))) return false;
    const bool across = side < 2;
    const int from = across ? std::max(0, fr.x1) : std::max(0, fr.y1);
    const int to = across ? std::min(w - 1, fr.x2) : std::min(h - 1, fr.y2);
    if (to <= from) return false;
    *out = find_rule_runs(L, w, h, rb, b->box.x1 - ox, b->box.y1 - oy, b->box.x2 - ox, b->box.y2 - oy, b->weight,
                          resolution, from, to);
    if (!out->found || b->kind != 4) return out->found;
    // A double rule is recorded as one line, and the runs read at each
    // position are those of one of its strokes: the other stroke, left
    // inside the cell, was read as a bar. It is read again with the runs
    // found taken out of a copy, so that the nearest ink at each position is
    // the other stroke's, and kept when its own runs cover half the
    // positions.
    const size_t size = static_cast<size_t>(rb) * h;
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(size));
    if (!copy) return true;
    std::memcpy(copy, L, size);
    for (const RuleRun& r : out->runs)
        for (int y = std::max(0, r.y1); y <= std::min(h - 1, r.y2); ++y)
            for (int x = std::max(0, r.x1); x <= std::min(w - 1, r.x2); ++x) clear(copy, rb, x, y);
    const RuleRunsFound other = find_rule_runs(copy, w, h, rb, b->box.x1 - ox, b->box.y1 - oy, b->box.x2 - ox,
                                               b->box.y2 - oy, b->weight, resolution, from, to);
    OCR_FREE(copy);
    long covered = 0;
    for (const RuleRun& r : other.runs)
        if ((across ? r.y2 - r.y1 : r.x2 - r.x1) < std::max(2, resolution / 10))
            covered += across ? r.x2 - r.x1 + 1 : r.y2 - r.y1 + 1;
    if (!other.found || 2 * covered < to - from + 1) return true;
    out->runs.insert(out->runs.end(), other.runs.begin(), other.runs.end());
    out->under.insert(out->under.end(), other.under.begin(), other.under.end());
    out->least = std::min(out->least, other.least), out->most = std::max(out->most, other.most);
    return true;
}

// Clears what `read_rule_along` found from the line copy L, and for a
// marked frame row also from the text copy T (given then, else null): the
// frame's line comes apart there into pieces each narrower than the frame,
// which the component split counts as the cell's text, and left in the text
// copy a piece across the cell's last row took the text block over the
// cell's whole width, the page's specks beside the word read with it as
// marks.
void clear_rule_along(uint8_t* L, uint8_t* T, int w, int h, int rb, const RuleRunsFound& f, int side, int resolution,
                      FrameBox* in) {
    auto wipe = [&](uint8_t* image, const RuleRun& r) {
        for (int y = std::max(0, r.y1); y <= std::min(h - 1, r.y2); ++y)
            for (int x = std::max(0, r.x1); x <= std::min(w - 1, r.x2); ++x) clear(image, rb, x, y);
    };
    const bool across = side < 2;
    const int crossing = resolution / 4;
    const int along_n = across ? w : h, across_n = across ? h : w;
    const auto ink = [&](int a, int c) { return across ? get(L, rb, a, c) : get(L, rb, c, a); };
    for (const RuleRun& r : f.runs) {
        wipe(L, r);
        const int lo0 = across ? r.y1 : r.x1, hi0 = across ? r.y2 : r.x2;
        if (hi0 - lo0 + 1 > crossing) {
            // A line crossing the rule (a side rule) goes with it over the
            // run; where that line is skewed, the column (row) of its step
            // beside the run held the rest of it, left as a bar in the cell:
            // the runs longer than a crossing's next to the run and
            // overlapping it go too, step by step.
            for (const int dir : {-1, 1}) {
                int lo = lo0, hi = hi0;
                const int start = across ? (dir < 0 ? r.x1 : r.x2) : (dir < 0 ? r.y1 : r.y2);
                for (int a = start + dir; a >= 0 && a < along_n; a += dir) {
                    int nlo = across_n, nhi = -1;
                    for (int c = std::max(0, lo); c <= std::min(across_n - 1, hi); ++c) {
                        if (!ink(a, c)) continue;
                        int u = c, v = c;
                        while (u > 0 && ink(a, u - 1)) --u;
                        while (v + 1 < across_n && ink(a, v + 1)) ++v;
                        if (v - u + 1 > crossing) {
                            for (int k = u; k <= v; ++k) across ? clear(L, rb, a, k) : clear(L, rb, k, a);
                            nlo = std::min(nlo, u), nhi = std::max(nhi, v);
                        }
                        c = v;
                    }
                    if (nhi < 0) break;
                    lo = nlo, hi = nhi;
                }
            }
        }
    }
    for (const RuleRun& r : f.under) wipe(L, r);
    if (T) {
        for (const RuleRun& r : f.runs) wipe(T, r);
        for (const RuleRun& r : f.under) wipe(T, r);
    }
    if (side == 0) in->y1 = std::min(in->y1, f.least);
    if (side == 1) in->y2 = std::max(in->y2, f.most);
    if (side == 2) in->x1 = std::min(in->x1, f.least);
    if (side == 3) in->x2 = std::max(in->x2, f.most);
}

// A diagonal of the cell's table (neither its width nor its height under a
// twentieth of the other; a skewed rule leans a few hundredths at most) is
// part of the table's drawing, not of the cell's text: a word lying across
// it formed one component with it spanning the cell, taken for the frame's,
// so no text was found in the cell. Where its course crosses the frame box,
// its own runs are cleared from the window before the split, the runs where
// a letter's stroke crosses it kept whole.
void clear_diagonals(uint8_t* W, int w, int h, int rb, const DocNode* node, const FrameBox& fr, int ox, int oy,
                     int resolution) {
    const DocBlock* table = node->owner;
    for (uint32_t i = 0; table && table->ruled_lines && i < table->ruled_line_count; ++i) {
        const DocRuledLine* l = table->ruled_lines[i];
        if (!l) continue;
        const int ax = l->box.x1 - ox, ay = l->box.y1 - oy, bx = l->box.x2 - ox, by = l->box.y2 - oy;
        SlopingLine slope;
        if (!sloping_line(ax, ay, bx, by, &slope)) continue;
        const bool along_x = slope.along_x;
        const int a1 = slope.a1, a2 = slope.a2;
        const int from = std::max({std::min(a1, a2), along_x ? fr.x1 : fr.y1, 0});
        const int to = std::min({std::max(a1, a2), along_x ? fr.x2 : fr.y2, (along_x ? w : h) - 1});
        // Its course through the frame's middle lies inside the frame (a
        // neighbour's diagonal ending at the frame's corner is not read).
        const int middle = along_x ? (fr.x1 + fr.x2) / 2 : (fr.y1 + fr.y2) / 2;
        if (from >= to || middle < from || middle > to) continue;
        const int at = slope.course(middle);
        if (at < (along_x ? fr.y1 : fr.x1) || at > (along_x ? fr.y2 : fr.x2)) continue;
        const RuleRunsFound f = find_rule_runs(W, w, h, rb, ax, ay, bx, by, 0.0f, resolution, from, to);
        // A run longer across than a 25th of an inch is a side rule's where
        // the diagonal ends on it (the diagonal's own, no steeper than one
        // to one along its course, are a few pixels): cleared, it cut the
        // rule, and the rule's piece was read as a bar in the cell.
        const int longest = resolution / 25;
        for (const RuleRun& r : f.runs) {
            if ((along_x ? r.y2 - r.y1 : r.x2 - r.x1) >= longest) continue;
            for (int y = std::max(0, r.y1); y <= std::min(h - 1, r.y2); ++y)
                for (int x = std::max(0, r.x1); x <= std::min(w - 1, r.x2); ++x) clear(W, rb, x, y);
        }
    }
}

// Whether component c (window coordinates; the window's first pixel at ox,
// oy on the page) lies beyond one of the solid borders, on the rule's side
// away from the cell: its near edge past the rule's recorded course by more
// than half the rule's weight at both its ends, and ink of a component that
// is not inner (the rule, or a letter joined to it) between it and the cell
// within the rule's weight and a fiftieth of an inch of it in one of its
// columns (rows). The map's labels are the components' ids; `kind` says of
// each component whether it is inner (1).
bool beyond_border(const LabelRect& c, const uint16_t* map, int w, int h, const char* kind,
                   const DocRuledLine* const borders[4], int ox, int oy, int resolution) {
    for (int side = 0; side < 4; ++side) {
        const DocRuledLine* b = borders[side];
        if (!b || dotted_kind(b)) continue;
        const bool across = side < 2;  // a top or bottom border
        const bool outward_up = side == 0 || side == 2;  // beyond lies at lesser rows (columns)
        const int a1 = across ? b->box.x1 : b->box.y1, a2 = across ? b->box.x2 : b->box.y2;
        const int p1 = across ? b->box.y1 : b->box.x1, p2 = across ? b->box.y2 : b->box.x2;
        const auto course = [&](int at) {  // page coordinates
            return a2 == a1 ? (p1 + p2) / 2.0 : p1 + static_cast<double>(p2 - p1) * (at - a1) / (a2 - a1);
        };
        const int o_along = across ? ox : oy, o_across = across ? oy : ox;
        const int c_lo = across ? c.x1 : c.y1, c_hi = across ? c.x2 : c.y2;  // along
        const int edge = outward_up ? (across ? c.y2 : c.x2) : (across ? c.y1 : c.x1);
        const double half = b->weight / 2.0;
        bool past = true;
        for (const int at : {c_lo, c_hi}) {
            const double r = course(at + o_along) - o_across;
            past = past && (outward_up ? edge < r - half : edge > r + half);
        }
        if (!past) continue;
        const int reach = static_cast<int>(b->weight + 0.5f) + resolution / 50;
        const int step = outward_up ? 1 : -1;
        const int extent = across ? h : w;
        bool held = false;
        for (int at = c_lo; at <= c_hi && !held; ++at)
            for (int d = 1; d <= reach && !held; ++d) {
                const int q = edge + step * d;
                if (q < 0 || q >= extent) break;
                const uint16_t id = across ? map[static_cast<size_t>(q) * w + at] : map[static_cast<size_t>(at) * w + q];
                held = id != 0 && id != c.id && kind[id - 1] == 0;
            }
        if (held) return true;
    }
    return false;
}

// Whether the inner box (window coordinates; the window's first pixel at ox,
// oy on the page) reaches past a solid border's rule on that side at either
// end of the side: its edge beyond the rule's recorded course by more than
// half the rule's weight, so the rule lies inside the interior there.
bool box_past_rule(const DocRuledLine* b, int side, const FrameBox& in, int ox, int oy) {
    if (!b || dotted_kind(b) || b->kind > 5) return false;
    const bool across = side < 2;
    const int a1 = across ? b->box.x1 : b->box.y1, a2 = across ? b->box.x2 : b->box.y2;
    const int p1 = across ? b->box.y1 : b->box.x1, p2 = across ? b->box.y2 : b->box.x2;
    const auto course = [&](int at) {
        return a2 == a1 ? (p1 + p2) / 2.0 : p1 + static_cast<double>(p2 - p1) * (at - a1) / (a2 - a1);
    };
    const double half = b->weight / 2.0;
    const int o_along = across ? ox : oy, o_across = across ? oy : ox;
    const int lo = across ? in.x1 : in.y1, hi = across ? in.x2 : in.y2;
    const int edge = (side == 0 ? in.y1 : side == 1 ? in.y2 : side == 2 ? in.x1 : in.x2) + o_across;
    for (const int at : {lo + o_along, hi + o_along}) {
        const double r = course(at);
        if (side == 0 || side == 2 ? edge < r - half : edge > r + half) return true;
    }
    return false;
}

}  // namespace remove_line_impl

void add_cell_to_line(DocRuledLine* line, DocNode* node) {
    if (!line || !node) return;
    for (uint32_t i = 0; i < line->node_count; ++i)
        if (line->nodes[i] == node) return;
    auto* grown = static_cast<DocNode**>(OCR_CALLOC(line->node_count + 1, sizeof(DocNode*)));
    if (!grown) return;
    if (line->node_count) std::memcpy(grown, line->nodes, line->node_count * sizeof(DocNode*));
    grown[line->node_count] = node;
    OCR_FREE(line->nodes);
    line->nodes = grown;
    ++line->node_count;
}

int clear_line_run(uint8_t* bits, int width, int height, int row_bytes, int* counts, int limit, int start, int end,
                   bool columns) {
    const int step = end >= start ? 1 : -1;
    bool cleared = false;
    for (int p = start;; p += step) {
        if (cleared && counts[p] < limit / 3) return p;
        if (counts[p] > limit) {
            if (columns) {
                for (int y = 0; y < height; ++y) remove_line_impl::clear(bits, row_bytes, p, y);
            } else {
                std::memset(bits + static_cast<size_t>(p) * row_bytes, 0, static_cast<size_t>(row_bytes));
            }
            (void)width;
            counts[p] = 0;
            cleared = true;
        }
        if (p == end) break;
    }
    return start;
}

int strip_frame_lines(uint8_t* W, int w, int h, int rb, int resolution, FrameGeometry* g, DocNode* node) {
    using namespace remove_line_impl;
    const size_t size = static_cast<size_t>(rb) * h;
    auto* T = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    auto* L = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    auto* rows = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(h), sizeof(int)));
    auto* cols = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(w), sizeof(int)));
    int rc = 0;
    if (!T || !L || !rows || !cols) rc = kNoMemory;
    FrameBox& in = g->inner;
    const FrameBox& fr = g->frame;
    FrameBox line_box = fr;
    bool erased_beyond = false;
    if (!rc) {
        std::memcpy(T, W, size);
        std::memcpy(L, W, size);
        LabelRect* rects = nullptr;
        uint16_t count = 0;
        uint16_t* map = nullptr;
        const int lr = clabel_label(&rects, &count, W, w, h, rb, nullptr, nullptr, nullptr, &map, 1);
        if (lr == 1) rc = kNoMemory;
        if (lr == 0 && count) {
            FrameBox found{w, h, -1, -1};
            int inner_count = 0;
            long best = -1;
            std::vector<char> is_inner(count, 0);
            const DocRuledLine* const borders[4] = {node->border_top, node->border_bottom, node->border_left,
                                                    node->border_right};
            DotBand bands[4];
            const int band_count = dot_bands(borders, resolution, bands);
            for (uint16_t i = 0; i < count; ++i) {
                const LabelRect& c = rects[i];
                const int cw = c.x2 - c.x1 + 1, chh = c.y2 - c.y1 + 1;
                const long area = static_cast<long>(cw) * chh;
                const bool inside = c.x1 >= fr.x1 && c.y1 >= fr.y1 && c.x2 <= fr.x2 && c.y2 <= fr.y2;
                // Added to the split: the dots and dashes of a dotted or
                // dashed border are small components inside the frame, so
                // they were inner and read as characters of the cell's text.
                // The second pass below clears them by rows and columns
                // around the frame box's edges only, and on a skewed page
                // the frame box (the lines' whole extents) lies off the
                // line at the cell. A component of dot size lying on the
                // borders' own lines (each pixel within a border's band) is
                // erased from both copies here; it counts neither as inner
                // nor towards the line box.
                if (band_count &&
                    on_dotted_borders(c, map, w, bands, band_count, g->origin_x, g->origin_y, resolution)) {
                    erase_component(T, rb, map, w, c);
                    erase_component(L, rb, map, w, c);
                    is_inner[i] = 2;
                    continue;
                }
                if (area < g->area_limit && cw < g->width_limit && chh < g->height_limit && inside) {
                    is_inner[i] = 1;
                    ++inner_count;
                } else if (area >= g->area_limit && area > best) {
                    best = area;
                    line_box = {c.x1, c.y1, c.x2, c.y2};
                }
            }
            // A small piece beyond a border's rule (a speck under the bottom
            // rule, inside the frame box where the rule is skewed) is not the
            // cell's text: taken as inner, it widened the inner box past the
            // rule, the touch test then looked beyond the rule and the rule
            // under the word stayed, read with it. It is erased from both
            // copies, like a dotted border's dots.
            for (uint16_t i = 0; i < count; ++i) {
                if (is_inner[i] != 1) continue;
                const LabelRect& c = rects[i];
                if (!beyond_border(c, map, w, h, is_inner.data(), borders, g->origin_x, g->origin_y, resolution))
                    continue;
                erase_component(T, rb, map, w, c);
                erase_component(L, rb, map, w, c);
                is_inner[i] = 2;
                --inner_count;
                erased_beyond = true;
            }
            for (uint16_t i = 0; i < count; ++i)
                if (is_inner[i] == 1) {
                    const LabelRect& c = rects[i];
                    found = {std::min(found.x1, int(c.x1)), std::min(found.y1, int(c.y1)),
                             std::max(found.x2, int(c.x2)), std::max(found.y2, int(c.y2))};
                }
            const long frame_area = static_cast<long>(fr.x2 - fr.x1 + 1) * (fr.y2 - fr.y1 + 1);
            if (best < 0 || frame_area >= best) line_box = fr;
            if (inner_count && inner_count < count)
                for (uint16_t i = 0; i < count; ++i)
                    if (is_inner[i] != 2) erase_component(is_inner[i] ? L : T, rb, map, w, rects[i]);
            if (inner_count)
                in = {std::min(in.x1, found.x1), std::min(in.y1, found.y1), std::max(in.x2, found.x2),
                      std::max(in.y2, found.y2)};
        }
        OCR_FREE(rects);
        OCR_FREE(map);
    }
    if (!rc) {
        bool touch[4];
        for (int s = 0; s < 4; ++s) touch[s] = touches(L, w, h, rb, in, s);
        DocRuledLine* borders[4] = {node->border_top, node->border_bottom, node->border_left, node->border_right};
        // An interior reaching past a solid rule holds the rule: that side is
        // cleared as touched.
        for (int s = 0; s < 4; ++s)
            if (!touch[s] && box_past_rule(borders[s], s, in, g->origin_x, g->origin_y)) touch[s] = true;
        // Where a piece beyond a rule was erased, the interior no longer
        // reaches past the rules, and the side rules crossing its edge (a
        // skewed rule's steps inside it) are not met by the touch tests, as
        // they were with the piece: every solid side is cleared as touched.
        if (erased_beyond)
            for (int s = 0; s < 4; ++s)
                if (borders[s] && !dotted_kind(borders[s]) && borders[s]->kind <= 5) touch[s] = true;
        int row_limit = 0, col_limit = 0;
        if (touch[0] || touch[1] || touch[2] || touch[3]) {
            counts_of(L, w, h, rb, rows, cols);
            row_limit = static_cast<int>(0.8 * (fr.x2 - fr.x1 + 1));
            col_limit = static_cast<int>(0.8 * (fr.y2 - fr.y1 + 1));
            bool along[4] = {false, false, false, false};
            // A solid rule is taken away along its course first; the rows
            // and columns fuller than the limit only where it is not found.
            // A cell at the frame's left or right end (its side line marked
            // too) keeps the full-row clearing of a marked row rule: along
            // the course, a rounded frame's corner arc stayed and was read as
            // a mark beside the word.
            const auto marked = [](const DocRuledLine* l) { return l && l->kind >= 6 && l->kind <= 8; };
            const bool frame_corner = marked(borders[2]) || marked(borders[3]);
            RuleRunsFound runs[4];
            for (int s = 0; s < 4; ++s)
                if (touch[s])
                    along[s] = read_rule_along(L, w, h, rb, borders[s], s, g->origin_x, g->origin_y, resolution, fr,
                                               frame_corner, &runs[s]);
            for (int s = 0; s < 4; ++s)
                if (along[s])
                    clear_rule_along(L, frame_row_rule(borders[s], s, frame_corner) ? T : nullptr, w, h, rb, runs[s], s,
                                     resolution, &in);
            if (along[0] || along[1] || along[2] || along[3]) counts_of(L, w, h, rb, rows, cols);
            if (touch[0] && !along[0]) in.y1 = clear_line_run(L, w, h, rb, rows, row_limit, std::max(0, line_box.y1), in.y1, false);
            if (touch[1] && !along[1]) in.y2 = clear_line_run(L, w, h, rb, rows, row_limit, std::min(h - 1, line_box.y2), in.y2, false);
            if (touch[2] && !along[2]) in.x1 = clear_line_run(L, w, h, rb, cols, col_limit, std::max(0, line_box.x1), in.x1, true);
            if (touch[3] && !along[3]) in.x2 = clear_line_run(L, w, h, rb, cols, col_limit, std::min(w - 1, line_box.x2), in.x2, true);
            for (int s = 0; s < 4; ++s)
                if (touch[s]) add_cell_to_line(borders[s], node);
        }
        // Dashed and dotted borders: cleared on the text copy over a band
        // around the frame edge.
        bool second = false;
        for (DocRuledLine* b : borders)
            if (b && (b->kind == 1 || b->kind == 3 || b->kind == 7)) second = true;
        if (second) {
            counts_of(T, w, h, rb, rows, cols);
            const int rl = static_cast<int>(0.4 * row_limit), cl = static_cast<int>(0.4 * col_limit);
            const int r = g->r, r2 = resolution / 40;
            auto band = [&](int edge, int outward, int limit_hi) {
                int out = edge + outward * r;
                if (out < 0 || out > limit_hi) out = edge + outward * r2;
                return std::clamp(out, 0, limit_hi);
            };
            for (int s = 0; s < 4; ++s) {
                const DocRuledLine* b = borders[s];
                if (!b || !(b->kind == 1 || b->kind == 3 || b->kind == 7)) continue;
                if (s == 0) in.y1 = clear_line_run(T, w, h, rb, rows, rl, band(fr.y1, -1, h - 1), band(fr.y1, 1, h - 1), false);
                if (s == 1) in.y2 = clear_line_run(T, w, h, rb, rows, rl, band(fr.y2, 1, h - 1), band(fr.y2, -1, h - 1), false);
                if (s == 2) in.x1 = clear_line_run(T, w, h, rb, cols, cl, band(fr.x1, -1, w - 1), band(fr.x1, 1, w - 1), true);
                if (s == 3) in.x2 = clear_line_run(T, w, h, rb, cols, cl, band(fr.x2, 1, w - 1), band(fr.x2, -1, w - 1), true);
            }
        }
        const int cw = std::min(w / 2, resolution / 12), chh = std::min(h / 2, resolution / 12);
        if (cw > 0 && chh > 0 && cw <= w && chh <= h) {
            struct Corner {
                int a, b, type;
            };
            const Corner corners[4] = {{0, 2, 0}, {1, 2, 1}, {0, 3, 2}, {1, 3, 3}};
            for (const Corner& c : corners) {
                if (!touch[c.a] || !touch[c.b]) continue;
                const int x0 = std::clamp(c.type < 2 ? in.x1 : in.x2 - cw + 1, 0, w - cw);
                const int y0 = std::clamp(c.type == 0 || c.type == 2 ? in.y1 : in.y2 - chh + 1, 0, h - chh);
                if (clear_corner_pieces(L, rb, x0, y0, cw, chh, c.type)) {
                    rc = kNoMemory;
                    break;
                }
            }
        }
    }
    if (!rc) {
        in = {std::max(in.x1, fr.x1), std::max(in.y1, fr.y1), std::min(in.x2, fr.x2), std::min(in.y2, fr.y2)};
        for (int y = std::max(0, in.y1); y <= std::min(h - 1, in.y2); ++y)
            for (int x = std::max(0, in.x1); x <= std::min(w - 1, in.x2); ++x) {
                const size_t at = static_cast<size_t>(y) * rb + (x >> 3);
                const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
                W[at] = static_cast<uint8_t>((W[at] & ~m) | ((T[at] | L[at]) & m));
            }
    }
    OCR_FREE(T);
    OCR_FREE(L);
    OCR_FREE(rows);
    OCR_FREE(cols);
    return rc;
}

int remove_frame_lines(const OcrBitImage& page, OcrImageWindow* window, DocNode* node, uint8_t** owned) {
    using namespace remove_line_impl;
    *owned = nullptr;
    const DocRuledLine *left = node->border_left, *top = node->border_top, *right = node->border_right,
                       *bottom = node->border_bottom;
    if (!left || !top || !right || !bottom) return 0;
    const int resolution = static_cast<int16_t>(page.resolution_rowbytes & 0xFFFF);
    const int page_rb = static_cast<int>(page.resolution_rowbytes >> 16);
    const int page_h = static_cast<int16_t>(page.rows & 0xFFFF);
    FrameGeometry g{};
    g.r = resolution / 20;
    g.frame = {std::min(left->box.x1, left->box.x2), std::min(top->box.y1, top->box.y2),
               std::max(right->box.x1, right->box.x2), std::max(bottom->box.y1, bottom->box.y2)};
    const int fw = g.frame.x2 - g.frame.x1 + 1, fh = g.frame.y2 - g.frame.y1 + 1;
    if (fw <= g.r + 2 || fh <= g.r + 2) return 0;
    g.area_limit = static_cast<int>(0.9 * fw * fh);
    g.width_limit = static_cast<int>(0.9 * fw);
    g.height_limit = static_cast<int>(0.9 * fh);
    const FrameBox P{std::max(0, g.frame.x1 - g.r), std::max(0, g.frame.y1 - g.r),
                     std::min(page_rb * 8 - 1, g.frame.x2 + g.r), std::min(page_h - 1, g.frame.y2 + g.r)};
    if (P.x1 > P.x2 || P.y1 > P.y2) return 0;
    const int w = P.x2 - P.x1 + 1, h = P.y2 - P.y1 + 1, rb = (w + 7) / 8;
    auto* W = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(rb) * h, 1));
    if (!W) return kNoMemory;
    for (int y = 0; y < h; ++y)
        copy_bits(page.pixels + static_cast<size_t>(P.y1 + y) * page_rb, P.x1, W + static_cast<size_t>(y) * rb, w);
    // Into window coordinates; the current window box gives the first interior.
    auto shift = [&](FrameBox b) { return FrameBox{b.x1 - P.x1, b.y1 - P.y1, b.x2 - P.x1, b.y2 - P.y1}; };
    g.window = shift(P);
    g.frame = shift(g.frame);
    g.origin_x = P.x1, g.origin_y = P.y1;
    const FrameBox cur = shift({window->origin_x, window->origin_y, window->origin_x + window->width - 1,
                                window->origin_y + window->rows - 1});
    const int cw = cur.x2 - cur.x1 + 1, ch = cur.y2 - cur.y1 + 1;
    const int dx = 2 * g.r < cw ? g.r : static_cast<int>(0.2 * cw), dy = 2 * g.r < ch ? g.r : static_cast<int>(0.2 * ch);
    g.inner = {cur.x1 + dx, cur.y1 + dy, cur.x2 - dx, cur.y2 - dy};
    if (g.inner.x1 > g.inner.x2 || g.inner.y1 > g.inner.y2) g.inner = cur;
    g.inner = {std::clamp(g.inner.x1, 0, w - 1), std::clamp(g.inner.y1, 0, h - 1), std::clamp(g.inner.x2, 0, w - 1),
               std::clamp(g.inner.y2, 0, h - 1)};
    clear_diagonals(W, w, h, rb, node, g.frame, P.x1, P.y1, resolution);
    int rc = strip_frame_lines(W, w, h, rb, resolution, &g, node);
    if (rc) {
        OCR_FREE(W);
        return rc;
    }
    const FrameBox in{g.inner.x1 + P.x1, g.inner.y1 + P.y1, g.inner.x2 + P.x1, g.inner.y2 + P.y1};
    node->box.x1 = static_cast<uint16_t>(std::min<int>(node->box.x1, in.x1));
    node->box.y1 = static_cast<uint16_t>(std::min<int>(node->box.y1, in.y1));
    node->box.x2 = static_cast<uint16_t>(std::max<int>(node->box.x2, in.x2));
    node->box.y2 = static_cast<uint16_t>(std::max<int>(node->box.y2, in.y2));
    // The new window: byte-aligned on the page, only the interior's pixels.
    const int ox = in.x1 & ~7, nw = ((in.x2 - ox) / 8 + 1) * 8, nh = in.y2 - in.y1 + 1, nrb = nw / 8;
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(nrb) * nh, 1));
    if (!out) {
        OCR_FREE(W);
        return kNoMemory;
    }
    for (int y = 0; y < nh; ++y)
        for (int x = in.x1; x <= in.x2; ++x)
            if (get(W, rb, x - P.x1, in.y1 - P.y1 + y))
                out[static_cast<size_t>(y) * nrb + ((x - ox) >> 3)] |= static_cast<uint8_t>(0x80 >> ((x - ox) & 7));
    OCR_FREE(W);
    *owned = out;
    window->first = out;
    window->width = nw;
    window->rows = nh;
    window->row_bytes = nrb;
    window->origin_x = ox;
    window->origin_y = in.y1;
    return 0;
}
