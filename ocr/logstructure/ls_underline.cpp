// Page services of the table steps: the ruled line under a keyword hit, and
// whether a box lies in the text-bearing cells of the inner tables.
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Finds the nearest ruled line below a box with no text in between, and measures how far a box
// falls in table cells outside their blocks. The item and data variants pass the match's area on
// to ls_find_underline. The constant bounds the cells tested in one table.
constexpr int32_t kUlInnerCellMax = 2000;

// Only a character wholly inside the rectangle counts, and one that names no block is ignored.
bool UlCharBetween(const DocStructure* doc, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        if (c->box.x1 >= left && c->box.x2 <= right && c->box.y1 >= top && c->box.y2 <= bottom) return true;
    }
    return false;
}

}  // namespace

uint32_t ls_find_underline(const uint16_t* box, const DocStructure* doc, const DocRegion** line,
                           const LsParams* params) {
    // Cleared before the arguments are checked, so a caller that passed line reads null after an
    // error too.
    if (line) *line = nullptr;
    if (!box || !doc || !line) return kLsMissing;
    const int32_t reach = params ? params->area.underline_distance : 200;
    int32_t best_top = 0;
    for (uint32_t i = 0; doc->blocks && i < doc->block_count; ++i) {
        const DocRegion* r = doc->blocks[i];
        if (!r || r->kind != kLsRegionRuledLine) continue;
        const int32_t rx1 = r->box.x1, rx2 = r->box.x2;
        // The two y values may come in either order.
        const int32_t top = std::min(r->box.y1, r->box.y2), bottom = std::max(r->box.y1, r->box.y2);
        // Strict on both sides: a rule that merely touches the box's edge column does not count.
        if (!(rx1 < box[2] && box[0] < rx2)) continue;
        // With a box bottom of 300 and a reach of 200, tops from 300 to 499 pass and 500 does not.
        if (top < box[3] || top - box[3] >= reach) continue;
        // The strip searched is as wide as box and rule together, so text beside the box but above
        // the rule also rules it out.
        if (UlCharBetween(doc, std::min<int32_t>(box[0], rx1), std::max<int32_t>(box[2], rx2), box[3], bottom)) continue;
        // The highest rule wins; on equal tops the earlier block stays.
        if (!*line || top < best_top) {
            *line = r;
            best_top = top;
        }
    }
    return 0;
}

uint32_t ls_underline_of_item(const LsCandidate* item, const DocStructure* doc, const DocRegion** line,
                              const LsParams* params) {
    // Needed here as well, because the early return does not reach ls_find_underline.
    if (line) *line = nullptr;
    if (!item || !item->extract) return kLsMissing;
    return ls_find_underline(item->extract->area, doc, line, params);
}

uint32_t ls_underline_of_data(const LsCandidate* data, const DocStructure* doc, const DocRegion** line,
                              const LsParams* params) {
    return ls_underline_of_item(data, doc, line, params);
}

uint32_t ls_in_inner_tables(const LsWork* tables, int32_t count, uint32_t corner1, uint32_t corner2,
                            int32_t* found) {
    if (!found) return kLsMissing;
    *found = 0;
    for (int32_t t = 0; tables && t < count; ++t) {
        const LsWork& table = tables[t];
        // Both start afresh for each table, so shares in different tables do not add up.
        int32_t tested = 0, sum = 0;
        for (uint16_t g = 0; table.groups && g < table.group_count; ++g)
            for (uint16_t h = 0; table.groups[g] && table.cell_counts && h < table.cell_counts[g]; ++h) {
                const LsCell& s = table.groups[g][h];
                const DocNode* cell = s.doc_cell;
                if (!s.used || !cell || !cell->blocks || !cell->block_count) continue;
                // The 2000th tested cell ends the call with an error and *found still 0; skipped
                // cells are not counted.
                if (++tested >= kUlInnerCellMax) return kLsMissing;
                int16_t share = 0, other = 0;
                if (const uint32_t r = ls_rect_overlap_permille(corner1, corner2, ls_pack(cell->box.x1, cell->box.y1),
                                                                ls_pack(cell->box.x2, cell->box.y2), &share, &other))
                    return r;
                sum += share;
                {
                    const DocNode* node = cell;
                    for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
                        const DocBlock* block = node->blocks[b];
                        if (!block) continue;
                        if (const uint32_t r = ls_rect_overlap_permille(
                                corner1, corner2, ls_pack(block->box.x1, block->box.y1),
                                ls_pack(block->box.x2, block->box.y2), &share, &other))
                            return r;
                        // Blocks take their share off again. A cell share of 900 with a block
                        // share of 300 leaves 600, which passes the limit of 500; a block share of
                        // 400 leaves exactly 500, which does not.
                        sum -= share;
                    }
                }
            }
        if (sum > 500) {
            *found = 1;
            return 0;
        }
    }
    return 0;
}
