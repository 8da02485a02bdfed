// Position and overlap tests of candidates: how much of a candidate the
// finished tree covers, how strongly it collides with picks fixed in other
// tables, the typical character size of a hit, the expected position of
// data from a node's position flags, and grid areas owned by a set of
// sub-cells.
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

namespace {

constexpr int32_t kPoPageMargin = 30;
// Factors multiplied in once per hit, so collisions compound: a hit on a fixed pick and one on a
// data pick of the last table give 1e11.
constexpr float kPoFixedHere = 1e7f, kPoDataHere = 1e4f;

// Adds up the per mille shares of the candidate's area covered by the connected strings of the
// tree. Two strings covering 500 and 400 give 900, above 850, and the candidate is rejected.
// Overlapping strings count twice, and the flags are overwritten, not combined.
uint32_t PoMarkCovered(LsCandidate* c, const LogicalTree* tree) {
    if (!c || !c->extract || !tree || !tree->nodes || tree->node_count <= 0) return 0;
    const uint16_t* a = c->extract->area;
    uint16_t sum = 0;
    for (int32_t n = 0; n < tree->node_count; ++n) {
        const LogicalNode* node = tree->nodes[n];
        for (int32_t k = 0; node && node->connected && k < node->connected_count; ++k) {
            const LogicalString* cell = node->connected[k];
            if (!cell) continue;
            int16_t share = 0, other = 0;
            const uint32_t r = ls_rect_overlap_permille(
                ls_pack(a[0], a[1]), ls_pack(a[2], a[3]),
                ls_pack(static_cast<uint16_t>(cell->box.x1), static_cast<uint16_t>(cell->box.y1)),
                ls_pack(static_cast<uint16_t>(cell->box.x2), static_cast<uint16_t>(cell->box.y2)), &share, &other);
            if (r) return r;
            sum = static_cast<uint16_t>(sum + share);
        }
    }
    if (sum > 850) c->flags = kLsCandRejected;
    return 0;
}

// Whether a pick's area and the box share area on both sides.
uint32_t PoHits(const LsCandidate* c, uint32_t b1, uint32_t b2, bool* hit) {
    *hit = false;
    if (!c || !c->extract) return 0;
    const uint16_t* a = c->extract->area;
    int16_t sa = 0, sb = 0;
    // Both shares must be non-zero. A tiny pick inside a huge box can come out as 0 on the box's
    // side and is then no hit.
    if (const uint32_t r = ls_rect_overlap_permille(ls_pack(a[0], a[1]), ls_pack(a[2], a[3]), b1, b2, &sa, &sb))
        return r;
    *hit = sa != 0 && sb != 0;
    return 0;
}

// The item picks take precedence: if that array exists, the data picks are not looked at, even
// when the item count is 0.
uint32_t PoPenaltyOfPicks(const LsNodeWork* n, uint32_t b1, uint32_t b2, float* factor) {
    const bool items = n->item_picks != nullptr;
    LsCandidate* const* picks = items ? n->item_picks : n->data_picks;
    const uint16_t count = items ? n->item_pick_count : n->data_pick_count;
    for (uint16_t k = 0; picks && k < count; ++k) {
        bool hit = false;
        if (const uint32_t r = PoHits(picks[k], b1, b2, &hit)) return r;
        if (hit) *factor *= kPoFixedHere;
    }
    return 0;
}

// Null stands for a missing grid, row, sub-cell or owner alike. Row and column are not
// range-checked here.
const LsCell* PoOwnerAt(const LsWork* t, int32_t r, int32_t c) {
    if (!t->grid || !t->grid[r]) return nullptr;
    const LsSubCell* s = t->grid[r][c];
    return s ? s->owner : nullptr;
}

bool PoListedCell(const LsCell* s, LsCell* const* cells, int32_t count) {
    for (int32_t i = 0; cells && i < count; ++i)
        if (cells[i] == s) return true;
    return false;
}

}  // namespace

uint32_t ls_mark_tree_overlap(LsCandidate* cand, const LogicalTree* tree) { return PoMarkCovered(cand, tree); }
uint32_t ls_mark_tree_overlap_item(LsCandidate* cand, const LogicalTree* tree) { return PoMarkCovered(cand, tree); }

// Marks both candidate lists of each node. The result of a single marking is not passed on, so one
// failure does not keep the remaining candidates from being tested.
uint32_t ls_mark_tree_overlaps(LsWork* table, const LogicalTree* tree) {
    for (uint16_t i = 0; table && table->nodes && i < table->node_count; ++i) {
        const LsNodeWork* n = table->nodes[i];
        if (!n) continue;
        for (uint16_t k = 0; k < n->item_cand_count; ++k) ls_mark_tree_overlap_item(n->item_cands[k], tree);
        for (uint16_t k = 0; k < n->data_cand_count; ++k) ls_mark_tree_overlap(n->data_cands[k], tree);
    }
    return 0;
}

// The factor starts at 1, meaning no collision, and grows with each pick the box hits. Tables are
// matched by node index, so position i must mean the same node in a, inner and c.
uint32_t ls_position_penalty(uint32_t box1, uint32_t box2, const LsWork* a, const LsWork* inner, int32_t inner_count,
                             const LsWork* c, float* factor) {
    if (!factor) return kLsMissing;
    *factor = 1.0f;
    if (!a || !a->nodes) return 0;
    for (uint16_t i = 0; i < a->node_count; ++i) {
        const LsNodeWork* n = a->nodes[i];
        if (!n) continue;
        if (n->state == kLsNodeFixed) {
            if (const uint32_t r = PoPenaltyOfPicks(n, box1, box2, factor)) return r;
        } else if (n->state != 0) {
            // The inner tables are asked only where the node of a has a non-zero state but is not
            // fixed; a fixed node has already counted its own picks.
            for (int32_t t = 0; inner && t < inner_count; ++t) {
                const LsNodeWork* m = inner[t].nodes && i < inner[t].node_count ? inner[t].nodes[i] : nullptr;
                if (m && m->state == kLsNodeFixed)
                    if (const uint32_t r = PoPenaltyOfPicks(m, box1, box2, factor)) return r;
            }
        }
        // Checked in addition to the tests above, whatever the state of the node in a, but with
        // data picks alone and the weaker factor.
        const LsNodeWork* cn = c && c->nodes && i < c->node_count ? c->nodes[i] : nullptr;
        if (cn && cn->state == kLsNodeFixed)
            for (uint16_t k = 0; cn->data_picks && k < cn->data_pick_count; ++k) {
                bool hit = false;
                if (const uint32_t r = PoHits(cn->data_picks[k], box1, box2, &hit)) return r;
                if (hit) *factor *= kPoDataHere;
            }
    }
    return 0;
}

// Characters of zero width or height enter neither the sums nor the count. The area is the mean of
// the products, not the product of the means: 10 x 10 and 20 x 20 give width 15, height 15 and
// area 250. Without usable characters the results are 0; each output may be null.
uint32_t ls_mean_char_size(const LsExtract* hit, int32_t* width, int32_t* height, int32_t* area) {
    int64_t w = 0, h = 0, s = 0, n = 0;
    for (int32_t i = 0; hit && hit->chars && i < hit->num; ++i) {
        const DocChar* c = hit->chars[i];
        if (!c) continue;
        const int32_t cw = std::abs(static_cast<int32_t>(c->box.x2) - c->box.x1);
        const int32_t chh = std::abs(static_cast<int32_t>(c->box.y2) - c->box.y1);
        if (!cw || !chh) continue;
        w += cw;
        h += chh;
        s += static_cast<int64_t>(cw) * chh;
        ++n;
    }
    if (width) *width = n ? static_cast<int32_t>(w / n) : 0;
    if (height) *height = n ? static_cast<int32_t>(h / n) : 0;
    if (area) *area = n ? static_cast<int32_t>(s / n) : 0;
    return 0;
}

uint32_t ls_anchor_point(uint32_t c1, uint32_t c2, uint16_t* x, uint16_t* y, float* spread_x, float* spread_y,
                         uint32_t flags) {
    // Corners are packed with x in the low and y in the high 16 bits. In a box narrower than 60
    // the margins cross, yet the centre stays in the middle: 0 to 40 gives 30 and 10, centre 20.
    const int32_t x1 = static_cast<int32_t>(c1 & 0xFFFF) + kPoPageMargin, y1 = static_cast<int32_t>(c1 >> 16) + kPoPageMargin;
    const int32_t x2 = static_cast<int32_t>(c2 & 0xFFFF) - kPoPageMargin, y2 = static_cast<int32_t>(c2 >> 16) - kPoPageMargin;
    const int32_t xc = x1 + (x2 - x1) / 2, yc = y1 + (y2 - y1) / 2;
    // The spread is the squared extent; dividing it by 4 below equals squaring half the extent. A
    // width of 1000 gives 1000000, then 250000.
    float sx = static_cast<float>(x2 - x1) * static_cast<float>(x2 - x1);
    float sy = static_cast<float>(y2 - y1) * static_cast<float>(y2 - y1);
    struct Anchor {
        uint32_t bit;
        int32_t ax, ay;
        bool band;
    };
    // Each hex digit of the flags describes one height: the lowest the top, the next the middle,
    // the third the bottom. Within a digit 2, 4 and 8 choose left, centre and right, while 1
    // chooses a band that fixes the height alone and sits at a quarter, half or three quarters.
    const Anchor anchors[] = {
        {0x002, x1, y1, false}, {0x004, xc, y1, false}, {0x008, x2, y1, false},
        {0x020, x1, yc, false}, {0x040, xc, yc, false}, {0x080, x2, yc, false},
        {0x200, x1, y2, false}, {0x400, xc, y2, false}, {0x800, x2, y2, false},
        {0x001, xc, y1 + (y2 - y1) / 4, true}, {0x010, xc, yc, true}, {0x100, xc, y1 + (y2 - y1) * 3 / 4, true},
    };
    int32_t px = xc, py = yc;
    if (flags != 0) {
        int32_t g = 0, b = 0, gx = 0, gy = 0, bx = 0, by = 0;
        for (const Anchor& a : anchors) {
            if (!(flags & a.bit)) continue;
            if (a.band) {
                ++b;
                bx += a.ax;
                by += a.ay;
            } else {
                ++g;
                gx += a.ax;
                gy += a.ay;
            }
        }
        // Flags are set, but none of them is in the table: the position becomes 0, 0, unlike flags
        // of 0, which keep the centre and the full spread.
        if (g == 0 && b == 0) {
            px = py = 0;
            sx /= 4.0f;
            sy /= 4.0f;
        } else if (b == 0) {
            px = gx / g;
            py = gy / g;
            sx /= 4.0f;
            sy /= 4.0f;
        } else if (g > 0 && (gx || gy)) {
            // Points outweigh bands five to one. A point average of 100 and a band average of 400
            // give (400 + 500) / 6 = 150.
            px = (bx / b + gx * 5 / g) / 6;
            py = (by / b + gy * 5 / g) / 6;
            sx /= 4.0f;
            sy /= 4.0f;
        } else {
            // Bands alone leave the spread undivided, since they say nothing about the horizontal
            // position.
            px = bx / b;
            py = by / b;
        }
    }
    if (x) *x = static_cast<uint16_t>(px);
    if (y) *y = static_cast<uint16_t>(py);
    if (spread_x) *spread_x = sx;
    if (spread_y) *spread_y = sy;
    return 0;
}

uint32_t ls_area_all_listed(const LsWork* t, uint32_t first, uint32_t end, LsCell* const* cells, int32_t count,
                            int32_t* flag) {
    if (!flag) return kLsMissing;
    *flag = 0;
    if (!t) return kLsMissing;
    const int32_t c0 = first & 0xFFFF, r0 = first >> 16, c1 = end & 0xFFFF, r1 = end >> 16;
    // An empty range contains no foreign cell, so it counts as fully listed.
    if (c0 >= c1 || r0 >= r1) {
        *flag = 1;
        return 0;
    }
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c) {
            const LsCell* s = PoOwnerAt(t, r, c);
            // The flag is still 0 here, so this return means "no" and not an error; callers must
            // read the flag, not the return value.
            if (!s || !s->doc_cell || !PoListedCell(s, cells, count)) return 0;
        }
    *flag = 1;
    return 0;
}

// Scans the whole table except the given range for listed cells. With an empty range nothing is
// excepted, so one listed cell anywhere in the table clears the flag.
uint32_t ls_area_none_outside(const LsWork* t, uint32_t first, uint32_t end, LsCell* const* cells, int32_t count,
                              int32_t* flag) {
    if (!flag) return kLsMissing;
    *flag = 1;
    if (!t) return kLsMissing;
    const int32_t c0 = first & 0xFFFF, r0 = first >> 16, c1 = end & 0xFFFF, r1 = end >> 16;
    for (int32_t r = t->row_first; r < t->row_end; ++r)
        for (int32_t c = t->col_first; c < t->col_end; ++c) {
            if (r >= r0 && r < r1 && c >= c0 && c < c1) continue;
            const LsCell* s = PoOwnerAt(t, r, c);
            if (s && PoListedCell(s, cells, count)) {
                *flag = 0;
                return 0;
            }
        }
    return 0;
}
