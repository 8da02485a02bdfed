// List data location: in a table laid out as a list (a header row of item
// labels above rows of data), the grid rows that hold the data and the
// columns under each header item are found from the rules of the grid,
// and those areas become the cells of the items' data nodes. Items below
// the list in the same table then get their data.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace fu_list {

constexpr uint16_t kU = kLsSideUp, kD = kLsSideDown, kL = kLsSideLeft, kR = kLsSideRight;

// The eight profiles in one block.
struct Profiles {
    // The pointers in p lead into block and are set by Make, so they live exactly as long as this
    // object. Copying it would free the block twice.
    LsRuleProfiles p{};
    uint16_t* block = nullptr;
    uint32_t Make(const LsWork* t) {
        // Grid lines are numbered up to and including row_end and col_end, hence the extra entry.
        // The block holds four row arrays followed by four column arrays.
        const size_t rows = t->row_end + 1u, cols = t->col_end + 1u;
        block = static_cast<uint16_t*>(OCR_CALLOC(4 * rows + 4 * cols, sizeof(uint16_t)));
        if (!block) return kLsNoMemory;
        uint16_t* at = block;
        auto take = [&at](size_t n) {
            uint16_t* r = at;
            at += n;
            return r;
        };
        p.through_rows = take(rows);
        p.cross_rows = take(rows);
        p.tees_down = take(rows);
        p.tees_up = take(rows);
        p.through_cols = take(cols);
        p.cross_cols = take(cols);
        p.tees_right = take(cols);
        p.tees_left = take(cols);
        return 0;
    }
    // Releasing here covers the early returns of fu_list_block and fu_list_columns.
    ~Profiles() { OCR_FREE(block); }
};

const LsCell* FirstSubCell(const LsCandidate* c) {
    return c && c->subcells && c->subcell_count > 0 ? c->subcells[0] : nullptr;
}

// The first entry of item_picks stands for the node's chosen place; null covers a missing node as
// well as one without picks.
const LsCandidate* FirstItemPick(const LsNodeWork* w) {
    return w && w->item_picks && w->item_pick_count > 0 ? w->item_picks[0] : nullptr;
}

// The position matters because t->nodes and tree->nodes run in parallel: entry i of both describes
// the same node. Work nodes and tree nodes have to keep the same order for TreeNodeOf to work.
int32_t IndexOf(const LsWork* t, const LsNodeWork* w) {
    for (uint16_t i = 0; t->nodes && i < t->node_count; ++i)
        if (t->nodes[i] == w) return i;
    return -1;
}

LogicalNode* TreeNodeOf(const LsWork* t, LogicalTree* tree, const LsNodeWork* w) {
    const int32_t i = IndexOf(t, w);
    return i >= 0 && tree->nodes && i < tree->node_count ? tree->nodes[i] : nullptr;
}

const LogicalString* FirstCell(const LogicalNode* n) { return n && n->connected && n->connected_count > 0 ? n->connected[0] : nullptr; }

bool Live(const DocChar* c) { return c && c->block; }

// The node's cell, made when it has none; the node becomes its one owner.
uint32_t OwnCell(LogicalTree* tree, LogicalNode* n, bool single_owner) {
    // A node without a cell gets one, and a new cell is given its owner whatever the caller asked
    // for. With an existing cell, single_owner false leaves the owners alone.
    if (n->connected_count == 0) {
        LogicalString** cells = nullptr;
        int32_t count = 0;
        if (const uint32_t r = ls_make_tree_append(tree, &n->candidates, &n->candidate_count, &cells, &count, 1)) return r;
        n->connected = cells;
        n->connected_count = count;
        single_owner = true;
    }
    if (!single_owner) return 0;
    LogicalString* c = n->connected[0];
    // The new array is allocated before the old one is freed, so a failure leaves the cell with
    // its former owners.
    auto* owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
    if (!owners) return kLsNoMemory;
    owners[0] = n;
    OCR_FREE(c->owners);
    c->owners = owners;
    c->owner_count = 1;
    return 0;
}

void SetBox(LogicalString* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c->box.x1 = static_cast<uint16_t>(x1);
    c->box.y1 = static_cast<uint16_t>(y1);
    c->box.x2 = static_cast<uint16_t>(x2);
    c->box.y2 = static_cast<uint16_t>(y2);
}

// The header items of the data range and their column boundaries.

// The data child of a header item: its tree node when the item has exactly
// one child and that child is a data node.
LogicalNode* DataChild(const LsWork* t, LogicalTree* tree, const LsNodeWork* w) {
    if (!w || w->child_count != 1 || !w->children || !w->children[0]) return nullptr;
    const LsNodeWork* c = w->children[0];
    if (!c->info || c->info->kind != 1) return nullptr;
    LogicalNode* n = TreeNodeOf(t, tree, c);
    return n && n->kind == 1 ? n : nullptr;
}

// False with state -1 means that there is no sub-cell or no owner at this place, which differs
// from an unused cell (true, state 0). Callers test the return value first. t->grid itself must be
// set.
bool UsedAt(const LsWork* t, int32_t r, int32_t c, int* state) {
    const LsSubCell* s = t->grid[r] ? t->grid[r][c] : nullptr;
    if (!s || !s->owner) {
        *state = -1;
        return false;
    }
    *state = s->owner->used ? 1 : 0;
    return true;
}

void ColumnBoundaries(const LsWork* t, const LsParams* params, const LsRuleProfiles& p, int32_t full, int32_t thr,
                      LsListHeader* h, bool* bad, int32_t* skipped) {
    // Works on neighbouring pairs, so the header items must come sorted from left to right. It
    // first sets the inner boundaries, then the outer left and right ends, and finally pulls
    // boundaries in to strong column lines closer to the item cells.
    int32_t n = h->count;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const LsCell* a = h->cells[k];
        const LsCell* b = h->cells[k + 1];
        int32_t edge = -1;
        if (a->col_end == b->col_first) {
            edge = a->col_end;
        } else if (a->col_first == b->col_first && a->col_end == b->col_end) {
            // Both labels stand in one cell, so the boundary is sought between the two texts: a
            // grid line right of the first label's end and left of the second's start, with at
            // least thr crossings. The last such line is used.
            const int32_t x1 = h->x2[k];
            const int32_t x2 = h->x1[k + 1];
            for (int32_t e = t->col_first; e <= t->col_end; ++e)
                if (t->x_lines[e] > x1 && t->x_lines[e] < x2 && p.cross_cols[e] >= thr) edge = e;
        } else {
            // With space between the cells the line with most crossings wins, the leftmost of
            // equals. If the first cell ends at column 3, the next starts at 5 and the counts
            // there are 4, 9 and 6, the edge is 4.
            int32_t best = 0;
            for (int32_t e = a->col_end; e <= b->col_first && e <= t->col_end; ++e)
                if (p.cross_cols[e] > best) {
                    best = p.cross_cols[e];
                    edge = e;
                }
        }
        if (edge >= 0) {
            h->right[k] = h->left[k + 1] = edge;
        } else {
            // No line parts the two, so they share the first cell's columns: the right end of one
            // and the left end of the other both come from a. The loops below look for such equal
            // boundaries.
            h->right[k] = a->col_end;
            h->left[k + 1] = a->col_first;
        }
    }
    if (n >= 2 && h->right[0] == 0) {
        // A caller that gives no skipped cannot be told that an item was dropped, so the header is
        // refused instead. Arrays kept beside h by a caller, such as works in fu_list_data_range,
        // do not move along with the shift below.
        if (!skipped) {
            *bad = true;
            return;
        }
        // The first item has no columns of its own: it is left out.
        for (int32_t k = 0; k + 1 < n; ++k) {
            h->cells[k] = h->cells[k + 1];
            h->x1[k] = h->x1[k + 1];
            h->x2[k] = h->x2[k + 1];
            h->left[k] = h->left[k + 1];
            h->right[k] = h->right[k + 1];
        }
        h->count = --n;
        *skipped = 1;
    }
    const LsCell* s0 = h->cells[0];
    // For several items the left end starts at least one column before the first boundary. With a
    // single item right[0] is not set yet, so only its cell counts. The walk then goes left to a
    // line with enough crossings or tees, or to column 0.
    int32_t l0 = n == 1 ? s0->col_first : (s0->col_first < h->right[0] - 1 ? s0->col_first : h->right[0] - 1);
    while (l0 > 0 && p.cross_cols[l0] < thr && p.tees_right[l0] < thr) --l0;
    h->left[0] = l0;
    const LsCell* sl = h->cells[n - 1];
    // This reads left[n - 1], which for a single item was stored just above, so the left end has
    // to be settled before the right one.
    int32_t rl = sl->col_end > h->left[n - 1] + 1 ? sl->col_end : h->left[n - 1] + 1;
    while (rl < t->col_end && p.cross_cols[rl] < thr && p.tees_left[rl] < thr) ++rl;
    h->right[n - 1] = rl;
    for (int32_t k = 0; k < n; ++k) {
        // When the item's cell touches the previous one, their common border is already exact and
        // must not move.
        if (k > 0 && h->cells[k]->col_first == h->cells[k - 1]->col_end) continue;
        const bool shared = k + 1 < n && h->left[k] == h->left[k + 1];
        for (int32_t e = h->left[k]; e <= h->cells[k]->col_first; ++e)
            if (p.cross_cols[e] > thr) h->left[k] = e;
        if (shared) {
            h->left[k + 1] = h->left[k];
            ++k;
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        if (k + 1 < n && h->cells[k]->col_end == h->cells[k + 1]->col_first) continue;
        const bool shared = k + 1 < n && h->right[k] == h->right[k + 1];
        // Mirrors the left side: the first strong line at or after the cell's end becomes the
        // right boundary. Here a line also passes by its share of the full rows, once there are at
        // least rule_min of them.
        for (int32_t e = h->cells[k]->col_end; e <= h->right[k]; ++e) {
            const bool share_ok = full >= params->match.rule_min &&
                                  static_cast<float>(p.cross_cols[e]) > params->match.rule_share * full;
            if (p.cross_cols[e] > thr || share_ok) {
                h->right[k] = e;
                break;
            }
        }
        if (shared) {
            h->right[k + 1] = h->right[k];
            ++k;
        }
    }
}

}  // namespace fu_list


// Counts, per grid row and column, the points where rules pass through, cross or end in a tee. The
// arrays are cleared over the whole table although only the given range is counted, so entries
// outside the range are 0. They must hold row_end + 1 and col_end + 1 values.
void fu_rule_profiles(const LsWork* t, const LsListRange* r, LsRuleProfiles* p) {
    using namespace fu_list;
    std::memset(p->through_rows, 0, (t->row_end + 1u) * sizeof(uint16_t));
    std::memset(p->cross_rows, 0, (t->row_end + 1u) * sizeof(uint16_t));
    std::memset(p->tees_down, 0, (t->row_end + 1u) * sizeof(uint16_t));
    std::memset(p->tees_up, 0, (t->row_end + 1u) * sizeof(uint16_t));
    std::memset(p->through_cols, 0, (t->col_end + 1u) * sizeof(uint16_t));
    std::memset(p->cross_cols, 0, (t->col_end + 1u) * sizeof(uint16_t));
    std::memset(p->tees_right, 0, (t->col_end + 1u) * sizeof(uint16_t));
    std::memset(p->tees_left, 0, (t->col_end + 1u) * sizeof(uint16_t));
    if (!t->points) return;
    for (int32_t y = r->row_first; y <= r->row_end; ++y)
        for (int32_t x = r->col_first; x <= r->col_end; ++x) {
            // The edges are those of the table, not of the range: a point on the first row of a
            // smaller range is judged like any inner point.
            const uint16_t s = t->points[y][x].sides & 15;
            const bool first_col = x == t->col_first, last_col = x == t->col_end;
            const bool first_row = y == t->row_first, last_row = y == t->row_end;
            if ((s & kL) && (s & kR)) ++p->through_rows[y];
            if ((s & kU) && (s & kD)) ++p->through_cols[x];
            // At the table's outer edge one side cannot exist, so a three-sided point there counts
            // as a full crossing. The same point may also count as a tee below: on the first row,
            // down, left and right adds to both cross_rows and tees_down.
            if (s == 15 || (first_col && s == (kU | kD | kR)) || (last_col && s == (kU | kD | kL)) ||
                (first_row && s == (kD | kL | kR)) || (last_row && s == (kU | kL | kR))) {
                ++p->cross_rows[y];
                ++p->cross_cols[x];
            }
            if (s == (kD | kL | kR) || (first_col && s == (kD | kR)) || (last_col && s == (kD | kL))) ++p->tees_down[y];
            if (s == (kU | kL | kR) || (first_col && s == (kU | kR)) || (last_col && s == (kU | kL))) ++p->tees_up[y];
            if (s == (kU | kD | kR) || (first_row && s == (kD | kR)) || (last_row && s == (kU | kR))) ++p->tees_right[x];
            if (s == (kU | kD | kL) || (first_row && s == (kD | kL)) || (last_row && s == (kU | kL))) ++p->tees_left[x];
        }
}

uint32_t fu_chars_in_box(const uint16_t* b, const DocStructure* doc, DocChar*** list, int32_t* count) {
    using namespace fu_list;
    *list = nullptr;
    *count = 0;
    // Counting first gives the exact size. Without a match the list stays null, the count 0, and
    // the result is still success; otherwise the caller owns the array and frees it.
    int32_t n = 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        // The comparison is strict, so a character touching the box is left out, as is one without
        // a block.
        if (Live(c) && c->box.x1 > b[0] && c->box.y1 > b[1] && c->box.x2 < b[2] && c->box.y2 < b[3]) ++n;
    }
    if (n == 0) return 0;
    auto* out = static_cast<DocChar**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(DocChar*)));
    if (!out) return kLsNoMemory;
    // By bottom edge, largest first; a character goes before the ones
    // collected earlier with the same bottom.
    int32_t k = 0;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!(Live(c) && c->box.x1 > b[0] && c->box.y1 > b[1] && c->box.x2 < b[2] && c->box.y2 < b[3])) continue;
        int32_t j = k++;
        for (; j > 0 && out[j - 1]->box.y2 <= c->box.y2; --j) out[j] = out[j - 1];
        out[j] = c;
    }
    *list = out;
    *count = n;
    return 0;
}

// Moves the end of the range up to the last grid line above the text that follows the widest
// vertical gap, if that gap is wide enough compared with the character height. The range is
// changed in place and otherwise stays as it was.
uint32_t fu_list_gap_end(const LsWork* t, const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                         LsListRange* r) {
    using namespace fu_list;
    const uint16_t box[4] = {t->x_lines[r->col_first], t->y_lines[r->row_first], t->x_lines[r->col_end],
                             t->y_lines[r->row_end]};
    DocChar** list = nullptr;
    int32_t n = 0;
    if (const uint32_t res = fu_chars_in_box(box, doc, &list, &n)) return res;
    const float ch = static_cast<float>(stats ? stats->char_height : 0u);
    const float min_h = ch * params->limits.min_height_ratio;
    int32_t m = 0;
    // Low marks such as dots would break up a gap, so characters not higher than the limit are
    // dropped; the list is compacted in place and keeps its order.
    for (int32_t i = 0; i < n; ++i)
        if (static_cast<float>(list[i]->box.y2 - list[i]->box.y1) > min_h) list[m++] = list[i];
    // The tops of the counting characters in ascending order: the nearest
    // top below a line's bottom is a binary search away.
    auto* tops = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(m ? m : 1) * sizeof(uint16_t)));
    // At least one element is requested above, since a zero-size allocation may return null and
    // would look like a lack of memory here. The character list has to be released on this path
    // too.
    if (!tops) {
        OCR_FREE(list);
        return kLsNoMemory;
    }
    for (int32_t i = 0; i < m; ++i) tops[i] = list[i]->box.y1;
    std::sort(tops, tops + m);
    int32_t best_gap = -1, closing_top = -1;
    for (int32_t i = 0; i < m; ++i) {
        int32_t b = list[i]->box.y2;
        // The list runs by bottom, largest first: only characters whose
        // bottom is still below b can reach over it.
        for (bool moved = true; moved;) {
            moved = false;
            for (int32_t j = i + 1; j < m && list[j]->box.y2 > b; ++j)
                if (list[j]->box.y1 < b) {
                    b = list[j]->box.y2;
                    moved = true;
                }
        }
        const uint16_t* next = std::upper_bound(tops, tops + m, static_cast<uint16_t>(b > 0xFFFF ? 0xFFFF : b));
        const bool found = next != tops + m;
        // When no top lies below b, the gap runs to the bottom of the box and closing_top stays
        // -1. If that is the widest gap, nothing is cut, as no text follows it.
        const int32_t gap = (found ? *next : box[3]) - b;
        if (gap > best_gap) {
            best_gap = gap;
            closing_top = found ? *next : -1;
        }
    }
    OCR_FREE(tops);
    OCR_FREE(list);
    if (closing_top >= 0 && static_cast<float>(best_gap) > ch * params->limits.sep_gap_factor) {
        // The search runs upward from the line above the present end. With lines at 100, 200, 300
        // and 400 and following text at 320, the range ends at the line at 300. The first line of
        // the range is never chosen, so at least one row is left.
        for (int32_t e = r->row_end - 1; e >= r->row_first + 1; --e)
            if (t->y_lines[e] < closing_top) {
                r->row_end = static_cast<uint16_t>(e);
                break;
            }
    }
    return 0;
}

uint32_t fu_list_gap_cut(const LsWork* t, const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                         const LsListRange* r, LogicalString* const* cells, int32_t cell_count) {
    using namespace fu_list;
    const uint16_t box[4] = {t->x_lines[r->col_first], t->y_lines[r->row_first], t->x_lines[r->col_end],
                             t->y_lines[r->row_end]};
    const int32_t height = box[3] - box[1];
    if (height <= 0) return 0;
    // Characters per pixel row, as a running sum of their tops and bottoms.
    auto* rows = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(height) + 1, sizeof(int32_t)));
    if (!rows) return kLsNoMemory;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        // Unlike fu_chars_in_box this goes by overlap, so characters that only partly reach into
        // the box count as well; those with a zero right or bottom edge are skipped.
        if (!c || c->box.x2 == 0 || c->box.y2 == 0) continue;
        const uint16_t cb[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
        int16_t own = 0, unused = 0;
        ls_box_overlap(cb, box, &own, &unused);
        if (own == 0) continue;
        // A character adds 1 at its top and takes it away at its bottom, clipped to the box. With
        // the box top at 100, one from 130 to 150 changes entries 30 and 50, and the running sum
        // is 1 for rows 30 to 49. A bottom at the box end uses entry height, hence the extra
        // element.
        const int32_t from = c->box.y1 > box[1] ? c->box.y1 - box[1] : 0;
        const int32_t to = c->box.y2 < box[3] ? c->box.y2 - box[1] : height;
        if (from >= to) continue;
        ++rows[from];
        --rows[to];
    }
    int32_t run = 0, best = 0, after = -1, level = 0;
    for (int32_t y = 0; y < height; ++y) {
        level += rows[y];
        if (level == 0) {
            ++run;
            continue;
        }
        // after is the page row where the text resumes, not where the gap starts. The comparison
        // is strict, so the upper of two equal gaps is kept.
        if (run > best) {
            best = run;
            after = box[1] + y;
        }
        run = 0;
    }
    // The gap that reaches the bottom is closed here, as no further text row ends it.
    if (run > best) {
        best = run;
        after = box[3];
    }
    OCR_FREE(rows);
    const uint32_t ch = stats ? stats->char_height : 0u;
    // The cells end half a character height above the place where the gap stops: text resuming at
    // 380 with a height of 24 gives 368. Only the boxes change, not the range.
    if (after >= 0 && static_cast<float>(best) > static_cast<float>(ch) * params->limits.sep_gap_factor)
        for (int32_t k = 0; k < cell_count; ++k)
            if (cells[k]) cells[k]->box.y2 = static_cast<uint16_t>(after - static_cast<int32_t>(ch / 2));
    return 0;
}

void fu_list_cell_span(const LsWork* t, const LsCell* s, uint32_t start, uint32_t end, int32_t limit,
                       LogicalString* cell) {
    using namespace fu_list;
    // When one of the tests here or below fails, the cell is left untouched, so the box and area
    // kind that the caller set beforehand remain.
    if (!s || !cell || !t->grid || !t->points) return;
    // The row sits in the upper 16 bits of start and end. The span is taken only if the found data
    // covers the same rows as the item's cell.
    if ((start >> 16) != s->row_first || (end >> 16) != s->row_end) return;
    int32_t e = limit > t->col_end ? t->col_end : limit;
    auto walk = [&](int32_t row, int32_t corner_row) {
        int32_t count = 0;
        // The walk goes right from the item's cell and stops at the first unused one, lowering e
        // for the caller as well, so the second walk cannot reach further than the first.
        for (int32_t c = s->col_end; c < e; ++c) {
            int state = 0;
            if (!UsedAt(t, row, c, &state)) continue;
            if (state == 0) {
                e = c;
                break;
            }
            if (t->points[corner_row][c].sides & kLsSideRight) ++count;
        }
        return count;
    };
    if (s->row_end <= s->row_first) return;
    // The first walk checks the rule along the top of the cell, the second the one along its
    // bottom, which is why the second takes the last row but the corner points of row_end.
    int32_t count = walk(s->row_first, s->row_first);
    // One column without a rule is tolerated. From column 2 to 6 there are four steps, so at least
    // three of them need a rule to the right.
    if (e - s->col_end > count + 1) return;
    count = walk(s->row_end - 1, s->row_end);
    if (e - s->col_end > count + 1) return;
    SetBox(cell, t->x_lines[s->col_end], t->y_lines[s->row_first], t->x_lines[e], t->y_lines[s->row_end]);
    cell->area_kind = kLogicalAreaCell;
}

uint32_t fu_list_block(const LsWork* t, const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                       const int32_t* hist, LsListRange* range, int32_t* head_first, int32_t* head_end) {
    using namespace fu_list;
    *range = LsListRange{};
    *head_first = *head_end = -1;
    Profiles prof;
    if (prof.Make(t)) return kLsNoMemory;
    const LsRuleProfiles& p = prof.p;
    const int32_t step = params->match.band_step;
    int32_t s = -1, e = -1, rise = 0, fall = 10000;
    // A header that begins in the first row has no rise in front of it, so its count stands in for
    // one.
    if (hist[t->row_first] != 0) {
        s = t->row_first;
        rise = hist[t->row_first];
    }
    for (int32_t r = t->row_first; r + 2 <= t->row_end; ++r) {
        // The header band starts after the steepest rise and ends after the steepest fall, each of
        // at least band_step. Counts 0, 4, 4, 0, 0 with a step of 2 give s = 1 and e = 3, that is
        // rows 1 and 2. The first of equal steps wins.
        const int32_t d = hist[r + 1] - hist[r];
        if (d > rise && d >= step) {
            s = r + 1;
            rise = d;
        }
        if (d < fall && d <= -step) {
            e = r + 1;
            fall = d;
        }
    }
    // Without both edges in this order there is no list; range stays cleared and head_first stays
    // -1, which callers read as "nothing found" and not as an error.
    if (s < 0 || e < 0 || e - s < 1) return 0;
    double sum = 0;
    for (int32_t r = s; r < e; ++r) sum += hist[r];
    // The average number of items per header row serves as the expected number of columns when the
    // end of the data is sought below.
    const double avg = sum / (e - s);
    LsListRange g{t->col_first, static_cast<uint16_t>(e), t->col_end, t->row_end};
    fu_rule_profiles(t, &g, &prof.p);
    for (int32_t r = g.row_first + 1; r <= g.row_end; ++r) {
        // The data ends at a rule where about as many column lines stop or start as there are
        // header items, with one allowed to be missing: an average of 4 needs 3 tees.
        bool end = p.tees_down[r] + p.tees_up[r] >= avg - 1;
        for (int32_t c = t->col_first; !end && r < g.row_end - 1 && c < t->col_end; ++c) {
            int above = 0, here = 0;
            // A used cell directly above an unused one also ends the data at this line.
            if (UsedAt(t, r - 1, c, &above) && UsedAt(t, r, c, &here)) end = above == 1 && here == 0;
        }
        if (end) {
            g.row_end = static_cast<uint16_t>(r);
            break;
        }
    }
    // The gap search comes last, so it measures white space only within the rows that the rules
    // left.
    if (const uint32_t r = fu_list_gap_end(t, doc, params, stats, &g)) return r;
    *range = g;
    *head_first = s;
    *head_end = e;
    return 0;
}

uint32_t fu_list_columns(const LsWork* t, const LsParams* params, const LsListRange* range, LsListHeader* h,
                         int32_t* skipped) {
    using namespace fu_list;
    if (h->count <= 0) return 0;
    Profiles prof;
    if (prof.Make(t)) return kLsNoMemory;
    const LsRuleProfiles& p = prof.p;
    fu_rule_profiles(t, range, &prof.p);
    uint16_t max_cross = 0;
    for (int32_t r = range->row_first; r <= range->row_end; ++r)
        if (p.cross_rows[r] > max_cross) max_cross = p.cross_rows[r];
    int32_t full = 0;
    // Points at both ends of a rule have only one horizontal side, hence the 2. A full rule over
    // six columns of points has 4 points passed through, while its crossings include the two edge
    // tees and make 6; 4 + 2 reaches 6.
    for (int32_t r = range->row_first; r < range->row_end; ++r)
        if (p.through_rows[r] + 2 >= max_cross) ++full;
    // thr is the number of crossings expected on a real column line, less the slack: 12 full rows
    // and a slack of 2 give 10. With fewer full rows than the slack it becomes INT_MAX, which no
    // count reaches, so the outer walks run to the table's edge.
    const int32_t thr = full < params->match.rule_slack ? INT_MAX : full - params->match.rule_slack;
    bool bad = false;
    if (skipped) *skipped = 0;
    ColumnBoundaries(t, params, p, full, thr, h, &bad, skipped);
    return bad ? kLsMissing : 0;
}

// Sums the item rows into a histogram, lets fu_list_block find the header band and data rows,
// gathers the header items, gets their columns from fu_list_columns and writes the areas to the
// data nodes. A cleared range with result 0 means that the table holds no list.
uint32_t fu_list_data_range(const LsWork* t, const DocStructure* doc, LogicalTree* tree, const LsParams* params,
                            const LsBooking* stats, LsListRange* range) {
    using namespace fu_list;
    *range = LsListRange{};
    if (!t->grid || !t->x_lines || !t->y_lines || t->row_end <= t->row_first) return 0;
    auto* hist = static_cast<int32_t*>(OCR_CALLOC(t->row_end + 1u, sizeof(int32_t)));
    if (!hist) return kLsNoMemory;
    for (int32_t i = 0; tree->nodes && i < tree->node_count && i < t->node_count; ++i) {
        if (!tree->nodes[i] || tree->nodes[i]->attribute != 1) continue;
        const LsNodeWork* w = t->nodes[i];
        for (uint16_t k = 0; w && w->children && k < w->child_count; ++k) {
            const LsNodeWork* x = w->children[k];
            if (!x || !(x->state & 0x10) || (x->state & 8) || x->item_cand_count == 0) continue;
            for (uint16_t q = 0; x->item_picks && q < x->item_pick_count; ++q) {
                const LsCell* s = FirstSubCell(x->item_picks[q]);
                // Each item pick adds 1 to every row of its first cell, so a row with four labels
                // side by side reaches 4.
                for (int32_t r = s ? s->row_first : 0; s && r < s->row_end && r < t->row_end; ++r) ++hist[r];
            }
        }
    }
    LsListRange g{};
    int32_t s = -1, e = -1;
    const uint32_t made = fu_list_block(t, doc, params, stats, hist, &g, &s, &e);
    // The histogram is released before the result is looked at, so the error path does not leak
    // it.
    OCR_FREE(hist);
    if (made) return made;
    if (s < 0) return 0;

    LsListHeader h{};
    const LsNodeWork* works[kLsListItemMax];
    for (uint16_t i = 0; t->nodes && i < t->node_count && h.count < kLsListItemMax; ++i) {
        const LsNodeWork* w = t->nodes[i];
        if (!w || !(w->state & 1) || (w->state & 8) || w->item_cand_count == 0) continue;
        const LsCandidate* pick = FirstItemPick(w);
        const LsCell* sc = FirstSubCell(pick);
        // Only items whose cell lies wholly within the header band are taken. The loop stops at
        // kLsListItemMax because works and the arrays in h have a fixed size.
        if (!sc || !pick->extract || sc->row_first < s || sc->row_end > e) continue;
        works[h.count] = w;
        h.x1[h.count] = pick->extract->area[0];
        h.x2[h.count] = pick->extract->area[2];
        h.cells[h.count++] = sc;
    }
    // ColumnBoundaries compares each item with the next, so the order must follow the left edges.
    // works is swapped along, as it later leads from a column to its data node.
    for (int32_t a = 0; a < h.count; ++a)
        for (int32_t b = a + 1; b < h.count; ++b)
            if (h.x1[b] < h.x1[a]) {
                std::swap(works[a], works[b]);
                std::swap(h.cells[a], h.cells[b]);
                std::swap(h.x1[a], h.x1[b]);
                std::swap(h.x2[a], h.x2[b]);
            }
    if (const uint32_t r = fu_list_columns(t, params, &g, &h)) return r;

    // The data ends above an item whose own data lies elsewhere.
    for (int32_t r = g.row_end; r >= g.row_first + 1; --r)
        for (int32_t i = 0; tree->nodes && i < tree->node_count && i < t->node_count; ++i) {
            const LogicalString* c = FirstCell(tree->nodes[i]);
            // Only items strictly within the list's columns and above its present end count. An
            // item from 320 to 350 first matches at the line at 300; once row_end has moved there,
            // its bottom lies past the end, and it is not used again for higher lines.
            if (!c || c->box.y1 < t->y_lines[r] || c->box.x1 <= t->x_lines[g.col_first] || c->box.x2 >= t->x_lines[g.col_end] ||
                c->box.y2 > t->y_lines[g.row_end])
                continue;
            const LsNodeWork* w = t->nodes[i];
            const LsCandidate* pick = FirstItemPick(w);
            const LsCell* sc = FirstSubCell(pick);
            if (!sc || !w->children || w->child_count == 0 || !w->children[0]) continue;
            const LsNodeWork* child = w->children[0];
            const LsCandidate* data = child->data_picks && child->data_pick_count ? child->data_picks[0] : nullptr;
            // An item whose picked data sits in its own cell can stand among the data rows. One
            // with no data pick, or with data in another cell, begins something new, and the list
            // stops above it.
            if (!data || FirstSubCell(data) != sc) g.row_end = static_cast<uint16_t>(r);
        }

    LogicalString* data_cells[kLsListItemMax];
    int32_t data_cell_count = 0;
    for (int32_t k = 0; k < h.count; ++k) {
        LogicalNode* child = DataChild(t, tree, works[k]);
        if (!child) continue;
        // The area is about to be overwritten, so the cell must belong to this data node alone.
        if (const uint32_t r = OwnCell(tree, child, true)) return r;
        if (child->connected_count != 1) return kLsMissing;
        LogicalString* c = child->connected[0];
        SetBox(c, t->x_lines[h.left[k]], t->y_lines[g.row_first], t->x_lines[h.right[k]], t->y_lines[g.row_end]);
        c->area_kind = kLogicalAreaCell;
        data_cells[data_cell_count++] = c;
    }
    const int32_t ch = static_cast<int32_t>(stats ? stats->char_height : 0u);
    // A single row has no inner grid line where the range could be cut, so when it is higher than
    // eight characters the cells are shortened at a wide white gap instead.
    if (g.row_end - g.row_first == 1 && t->y_lines[g.row_end] - t->y_lines[g.row_first] > 8 * ch)
        if (const uint32_t r = fu_list_gap_cut(t, doc, params, stats, &g, data_cells, data_cell_count)) return r;
    *range = g;
    return 0;
}

// One call applies one way of finding data: kind 1 takes candidates on the same text line, kind 2
// those in cells of the same rows, and kind 4 uses no candidates but the grid area to the right of
// the item.
uint32_t fu_list_data_below(const LsWork* t, const DocStructure*, LogicalTree* tree, const LsParams*,
                            const LsBooking*, const LsListRange* range, int32_t kind) {
    using namespace fu_list;
    for (int32_t i = 0; tree->nodes && i < tree->node_count && i < t->node_count; ++i) {
        LogicalNode* node = tree->nodes[i];
        LogicalString* c = node && node->connected && node->connected_count > 0 ? node->connected[0] : nullptr;
        if (!c || !node->parent || node->parent->attribute != 2) continue;
        // The item has to lie between the end of the list and the bottom of the table, strictly
        // within the list's columns.
        if (c->box.y1 < t->y_lines[range->row_end] || c->box.y2 > t->y_lines[t->row_end] ||
            c->box.x1 <= t->x_lines[range->col_first] || c->box.x2 >= t->x_lines[range->col_end])
            continue;
        const LsNodeWork* w = t->nodes[i];
        const LsCandidate* pick = FirstItemPick(w);
        const LsCell* ps = FirstSubCell(pick);
        if (!ps || w->mode == 16 || w->mode == 2 || w->child_count != 1 || !w->children || !w->children[0]) continue;
        const LsNodeWork* d = w->children[0];
        if (d->data_pick_count > 0 && c->text) continue;
        const LsCandidate* win = nullptr;
        for (uint16_t k = 0; kind != 4 && d->data_cands && k < d->data_cand_count; ++k) {
            const LsCandidate* x = d->data_cands[k];
            if (!x || x->flags != 0 || !x->extract) continue;
            const uint16_t* a = x->extract->area;
            bool takes = false;
            if (kind == 1) {
                // The candidate has to overlap the item's height and start at or after its right
                // edge.
                takes = a[1] < c->box.y2 && a[3] > c->box.y1 && a[0] >= c->box.x2;
            } else if (kind == 2) {
                const LsCell* xs = FirstSubCell(x);
                takes = xs && xs->row_first == ps->row_first && xs->row_end == ps->row_end && a[0] >= c->box.x2;
            }
            for (int32_t j = 0; takes && j < tree->node_count; ++j) {
                const LogicalString* other = FirstCell(tree->nodes[j]);
                if (!other) continue;
                const uint16_t ob[4] = {static_cast<uint16_t>(other->box.x1), static_cast<uint16_t>(other->box.y1),
                                        static_cast<uint16_t>(other->box.x2), static_cast<uint16_t>(other->box.y2)};
                int16_t sa = 0, sb = 0;
                ls_box_overlap(a, ob, &sa, &sb);
                // A candidate that overlaps the first cell of any tree node is already spoken for
                // and is refused, so one text does not serve two nodes.
                if (sa > 0 && sb > 0) takes = false;
            }
            // Of the candidates that remain, the one with the smallest left edge, hence nearest to
            // the item, wins; equal edges keep the earlier one.
            if (takes && (!win || a[0] < win->extract->area[0])) win = x;
        }
        if (!win && kind != 4) continue;
        LogicalNode* dn = TreeNodeOf(t, tree, d);
        if (!dn) continue;
        // With false an existing cell keeps its owners; only a newly made one gets this node as
        // owner.
        if (const uint32_t r = OwnCell(tree, dn, false)) return r;
        LogicalString* dc = dn->connected[0];
        if (win) {
            SetBox(dc, win->extract->area[0], win->extract->area[1], win->extract->area[2], win->extract->area[3]);
        } else {
            SetBox(dc, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);  // no hit: the all-ones box
        }
        // This is the preset: fu_list_cell_span replaces both the box and the kind when the rules
        // confirm a cell area, and otherwise leaves them.
        dc->area_kind = kLogicalAreaChars;
        if (kind == 4) {
            // Row and column are packed as row << 16 | column, so row 3 and column 5 make 0x30005.
            // Both rows come from the item's own cell here, so the row test in fu_list_cell_span
            // holds by construction.
            fu_list_cell_span(t, ps, ps->col_end | static_cast<uint32_t>(ps->row_first) << 16,
                              range->col_end | static_cast<uint32_t>(ps->row_end) << 16, range->col_end, dc);
            continue;
        }
        // The cell takes the winner's text and document cells afresh.
        OCR_FREE(dc->text);
        OCR_FREE(dc->cells);
        // The pointers are cleared right after the release because ls_make_tree_cell_data may
        // fail, and the cell would then still point at freed memory.
        dc->text = nullptr;
        dc->cells = nullptr;
        dc->cell_count = 0;
        if (const uint32_t r = ls_make_tree_cell_data(dc, win)) return r;
        const LsCell* ws = FirstSubCell(win);
        if (ws)
            fu_list_cell_span(t, ps, ws->col_first | static_cast<uint32_t>(ws->row_first) << 16,
                              ws->col_end | static_cast<uint32_t>(ws->row_end) << 16, range->col_end, dc);
    }
    return 0;
}

uint32_t fu_list_data_location(const LsWork* t, const DocStructure* doc, LogicalTree* tree, const LsNodeDefSet*,
                               const LsParams* params, const LsBooking* stats) {
    using namespace fu_list;
    if (!t || !doc || !tree || !params) return kLsMissing;
    LsListRange range{};
    if (const uint32_t r = fu_list_data_range(t, doc, tree, params, stats, &range)) return r;
    // fu_list_data_range leaves the range cleared when it finds no list; there is then no lower
    // edge from which items below could be sought.
    if (range.col_end == 0 || range.row_end == 0) return 0;
    for (int32_t kind : {1, 2, 4})
        if (const uint32_t r = fu_list_data_below(t, doc, tree, params, stats, &range, kind)) return r;
    return 0;
}
