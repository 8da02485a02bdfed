/*
 * Sorts table cells into blank, partly filled and filled, then links each cell that is not filled
 * to the filled cells heading its row and column. The frames entry works in passes over all
 * frames: check limits, give every cell a fresh tag record, classify each cell from its characters
 * or its colour, and finally search for heads. That order matters, because the head search reads
 * the kind of neighbouring cells and so needs the classification finished. Neighbours are found
 * through shared border lines, with box coordinates used where a head spans several rows or
 * columns. Results live in the tag record on each cell node, and single-frame calls are wrapped
 * into a one-entry list.
 */
#include "ocr/RecognizeDocument/CellTagging.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace cell_tagging_color_impl {

constexpr int32_t kBlank = 0, kOneSide = 1, kFilled = 3;
constexpr uint32_t kMaxCells = 5999;
// The link arrays in the tag record have a fixed length, and this is the most heads either may
// take.
constexpr int kMaxHeads = kDocTagLinks;

// The same line: both none, one record, or one identity (0 is none).
bool same_line(const DocRuledLine* a, const DocRuledLine* b) {
    // Two missing borders compare equal here, so cells open on the same side can still match.
    // Distinct records match only through a shared non-zero number.
    if (a == b) return true;
    return a && b && a->number != 0 && a->number == b->number;
}

// A cell without a tag record counts as not filled.
bool filled(const DocNode* n) { return n->aux && n->aux->kind == kFilled; }

// Characters that are no marks: line ends, separators and empty results.
bool is_mark(const DocChar& c) {
    const uint16_t code = c.result[0];
    if (code == 10 || code == 11 || code == 12 || code >= 0xFFFD) return false;
    // More than 3 pixels in one direction is enough: a 3 by 3 speck is ignored, a 2 by 4 stroke
    // counts.
    return c.box.x2 - c.box.x1 + 1 > 3 || c.box.y2 - c.box.y1 + 1 > 3;
}

// The tag of a cell from its characters; false when memory runs out.
bool tag_from_chars(DocNode* n) {
    DocNodeAux* aux = n->aux;
    const OcrBox& b = n->box;
    bool any = false;
    int mx0 = 0x7FFFFFFF, my0 = 0x7FFFFFFF, mx1 = -1, my1 = -1;
    for (uint32_t k = 0; n->blocks && k < n->block_count; ++k) {
        const DocBlock* block = n->blocks[k];
        if (!block || block->kind != kDocBlockText) continue;
        for (uint32_t i = 0; block->chars && i < block->char_count; ++i) {
            const DocChar* c = block->chars[i];
            if (!c) continue;
            any = true;
            if (!is_mark(*c)) continue;
            mx0 = std::min<int>(mx0, c->box.x1), my0 = std::min<int>(my0, c->box.y1);
            mx1 = std::max<int>(mx1, c->box.x2), my1 = std::max<int>(my1, c->box.y2);
        }
    }
    // No characters, or none that is a mark: blank, the whole cell blank.
    if (!any || mx1 < 0) {
        aux->kind = kBlank;
        if (!(aux->objects = cell_tagging_color_make_item(n))) return false;
        aux->object_count = 1;
        return true;
    }
    const int x0 = b.x1, y0 = b.y1, x1 = b.x2, y1 = b.y2;
    const int W = x1 - x0 + 1, H = y1 - y0 + 1;
    // The marks must start before the last third and end beyond the first third, both across and
    // down. For x from 0 to 89 that means starting at 59 or less and ending at 30 or more.
    // Position decides, not coverage, so a small mark in the middle makes the cell filled.
    if ((x1 - mx0) * 3 >= W && (mx1 - x0) * 3 >= W && (y1 - my0) * 3 >= H && (my1 - y0) * 3 >= H) {
        aux->kind = kFilled;
        if (!(aux->values = cell_tagging_color_make_data(n))) return false;
        aux->value_count = 1;
        aux->values[0]->kind = 2;
        return true;
    }
    aux->kind = kOneSide;
    if (!(aux->objects = cell_tagging_color_make_item(n))) return false;
    aux->object_count = 1;
    if (!(aux->values = cell_tagging_color_make_data(n))) return false;
    aux->value_count = 1;
    // Blank margins between the marks and each side, held at zero when marks reach past the cell.
    const int gl = std::max(mx0 - x0 + 1, 0), gr = std::max(x1 - mx1 + 1, 0);
    const int gt = std::max(my0 - y0 + 1, 0), gb = std::max(y1 - my1 + 1, 0);
    const int gx = std::max(gl, gr), gy = std::max(gt, gb);
    OcrBox& item = aux->objects[0]->box;
    OcrBox& data = aux->values[0]->box;
    // Cuts stay inside the cell, also for marks that reach past it.
    const auto cx = [x0, x1](int v) { return static_cast<uint16_t>(std::clamp(v, x0, x1)); };
    const auto cy = [y0, y1](int v) { return static_cast<uint16_t>(std::clamp(v, y0, y1)); };
    // Compares gx / W with gy / H by cross-multiplying, which avoids division. In a 200 by 50 cell
    // with gx = 120 and gy = 40, 6000 <= 8000 cuts the cell into upper and lower parts; a tie does
    // so too.
    if (H * gx <= gy * W) {
        aux->values[0]->kind = 1;
        // The blank object takes the larger margin and the value the rest. With y from 100 to 149
        // and marks from 140 to 147, the object becomes 100 to 139 and the value 140 to 149. Equal
        // margins put the blank part below.
        if (gb < gt) item.y2 = cy(my0 - 1), data.y1 = cy(my0);
        else item.y1 = cy(my1 + 1), data.y2 = cy(my1);
    } else if (gr < gl) {
        // Value kind 0 goes with marks at the right and a blank left part, kind 3 with the
        // reverse; equal side margins also end in kind 3.
        aux->values[0]->kind = 0;
        item.x2 = cx(mx0 - 1), data.x1 = cx(mx0);
    } else {
        aux->values[0]->kind = 3;
        item.x1 = cx(mx1 + 1), data.x2 = cx(mx1);
    }
    return true;
}

// The tag of a cell from its colour; false when memory runs out.
bool tag_from_colour(DocNode* n) {
    DocNodeAux* aux = n->aux;
    const ColorRef& c = n->background_color;
    // The assigned palette colour takes precedence over the raw measurement when there is one.
    const ColorEntry& e = c.color ? *c.color : c.measured;
    // Only exact white is blank; a single channel at 0xFE already makes the cell filled.
    const bool white = e.red == 0xFF && e.green == 0xFF && e.blue == 0xFF;
    aux->kind = white ? kBlank : kFilled;
    if (white) {
        if (!(aux->objects = cell_tagging_color_make_item(n))) return false;
        aux->object_count = 1;
    }
    // In colour mode a white cell gets a value as well as its blank object, both covering the
    // whole cell, whereas a blank cell found from characters has the object only.
    if (!(aux->values = cell_tagging_color_make_data(n))) return false;
    aux->value_count = 1;
    aux->values[0]->kind = 2;
    return true;
}

// Appends to a link array inside the tag record. The add method does no bounds check, so full must
// be tested first.
struct Heads {
    DocNode** list;
    int count = 0;
    bool full() const { return count >= kMaxHeads; }
    void add(DocNode* n) { list[count++] = n; }
};

// The row and column heads of one cell that is not filled.
void find_heads(DocNode* const* cells, uint32_t n, DocNode* start) {
    const auto find = [&](const DocNode* cur, auto&& fits) -> DocNode* {
        // The first fitting cell in list order wins. The starting cell and the current one are
        // excluded, and the walks below take at most n steps, so they end even if border matches
        // form a loop.
        for (uint32_t o = 0; o < n; ++o)
            if (cells[o] != start && cells[o] != cur && fits(*cells[o], *cur)) return cells[o];
        return nullptr;
    };
    // Another cell whose top (left) line is o's bottom (right) line and
    // that shares o's given side.
    const auto beside = [&](const DocNode* o, bool below, auto side) {
        for (uint32_t p = 0; p < n; ++p) {
            const DocNode& c = *cells[p];
            if (&c == o) continue;
            if (below ? same_line(c.border_top, o->border_bottom) : same_line(c.border_left, o->border_right))
                if (same_line(c.*side, o->*side)) return true;
        }
        return false;
    };
    DocNodeAux* aux = start->aux;
    // 1. Column heads straight up.
    Heads column{aux->second_links};
    const DocNode* cur = start;
    bool added = false;
    // Unfilled cells met before the first head are stepped over. After that, heads must follow one
    // another directly, and the next unfilled cell ends the walk without moving cur onto it.
    for (uint32_t step = 0; step < n; ++step) {
        DocNode* o = find(cur, [](const DocNode& c, const DocNode& at) {
            return same_line(c.border_bottom, at.border_top) && same_line(c.border_left, at.border_left) &&
                   same_line(c.border_right, at.border_right);
        });
        if (!o) break;
        if (filled(o)) {
            if (column.full()) break;
            column.add(o);
            added = true;
        } else if (added) {
            break;
        }
        cur = o;
    }
    // 2. Column heads spanning several columns.
    if (!added || filled(cur)) {
        // Continues upward from where the straight walk stopped, now accepting wider cells.
        for (uint32_t step = 0; step < n; ++step) {
            DocNode* o = find(cur, [](const DocNode& c, const DocNode& at) {
                // Allows 10 pixels of slack at each end: above a cell from 200 to 300, a head must
                // start at 210 or less and reach at least 290.
                return same_line(c.border_bottom, at.border_top) && c.box.x2 >= at.box.x2 - 10 &&
                       c.box.x1 <= at.box.x1 + 10;
            });
            if (!o || !filled(o)) break;
            // A spanning head counts only if cells below it line up with both its left and its
            // right border. One cell that shares both borders satisfies the two checks.
            if (!beside(o, true, &DocNode::border_left) || !beside(o, true, &DocNode::border_right) || column.full())
                break;
            column.add(o);
            cur = o;
        }
    }
    // 3. Row heads straight to the left; after a head, the first cell that
    // is not filled stops the additions.
    Heads row{aux->first_links};
    // The row search begins again at the starting cell, not where the column search ended.
    cur = start;
    added = false;
    bool adding = true;
    for (uint32_t step = 0; step < n; ++step) {
        DocNode* o = find(cur, [](const DocNode& c, const DocNode& at) {
            return same_line(c.border_right, at.border_left) && same_line(c.border_top, at.border_top) &&
                   same_line(c.border_bottom, at.border_bottom);
        });
        if (!o) break;
        if (adding && filled(o)) {
            if (!row.full()) row.add(o);
            added = true;
        } else if (added) {
            // Unlike the column walk, this one keeps moving left after the additions stop, so the
            // spanning search below starts from the far end of the row.
            adding = false;
        }
        cur = o;
    }
    // 4. Row heads spanning several rows.
    for (uint32_t step = 0; step < n; ++step) {
        DocNode* o = find(cur, [](const DocNode& c, const DocNode& at) {
            // Besides the 10 pixel slack, the head must be at least 20 pixels taller: next to a
            // cell with a height difference of 40 it needs 60. This keeps neighbours of about the
            // same height from passing as spanning heads.
            return same_line(c.border_right, at.border_left) && c.box.y2 >= at.box.y2 - 10 &&
                   c.box.y1 <= at.box.y1 + 10 && (c.box.y2 - c.box.y1) - (at.box.y2 - at.box.y1) >= 20;
        });
        if (!o || !filled(o)) break;
        if (!beside(o, false, &DocNode::border_top) || !beside(o, false, &DocNode::border_bottom) || row.full()) break;
        row.add(o);
        cur = o;
    }
}

}  // namespace cell_tagging_color_impl

DocTagObject** cell_tagging_color_make_item(DocNode* cell) {
    auto** list = static_cast<DocTagObject**>(OCR_CALLOC(1, sizeof(DocTagObject*)));
    // Each allocation is tried only if the one before it succeeded, so the single check on text
    // covers all three, and whatever was made is released.
    auto* object = list ? static_cast<DocTagObject*>(OCR_CALLOC(1, sizeof(DocTagObject))) : nullptr;
    char* text = object ? static_cast<char*>(OCR_CALLOC(257, 1)) : nullptr;
    if (!text) {
        OCR_FREE(object);
        OCR_FREE(list);
        return nullptr;
    }
    object->text = text;
    object->owner = cell;
    // The box is a copy, so tag_from_chars can cut the object's area without changing the cell.
    object->box = cell->box;
    list[0] = object;
    return list;
}

// Builds the value in the same way as cell_tagging_color_make_item builds the object; the array,
// the record and the text are three separate allocations.
DocTagValue** cell_tagging_color_make_data(DocNode* cell) {
    auto** list = static_cast<DocTagValue**>(OCR_CALLOC(1, sizeof(DocTagValue*)));
    auto* value = list ? static_cast<DocTagValue*>(OCR_CALLOC(1, sizeof(DocTagValue))) : nullptr;
    char* text = value ? static_cast<char*>(OCR_CALLOC(257, 1)) : nullptr;
    if (!text) {
        OCR_FREE(value);
        OCR_FREE(list);
        return nullptr;
    }
    value->text = text;
    value->owner = cell;
    value->box = cell->box;
    list[0] = value;
    return list;
}

int cell_tagging_color_frames(uint32_t frame_count, DocCell* const* frames, int colour_mode) {
    using namespace cell_tagging_color_impl;
    // No frame list means nothing to tag and counts as success.
    if (!frames) return 0;
    // 1. Limits, before anything changes.
    for (uint32_t f = 0; f < frame_count; ++f) {
        const DocCell* fr = frames[f];
        if (!fr) continue;
        // All frames are checked before the first tag record is replaced, so one frame over the
        // limit refuses the whole call with the cells untouched. 5999 cells still pass, 6000 do
        // not.
        if (fr->nodes && fr->node_count > kMaxCells) return 14;
        if (fr->flags == 0 && (!fr->nodes || fr->node_count == 0)) return 14;
    }
    // 2. A new tag record on every cell.
    for (uint32_t f = 0; f < frame_count; ++f)
        for (uint32_t i = 0; frames[f] && frames[f]->nodes && i < frames[f]->node_count; ++i) {
            DocNode* n = frames[f]->nodes[i];
            if (!n) continue;
            detach_node_tag_info(n);
            // Every listed cell gets its zeroed record before classification starts, because both
            // tagging functions write through aux without testing it.
            if (!(n->aux = static_cast<DocNodeAux*>(OCR_CALLOC(1, sizeof(DocNodeAux))))) return 1;
        }
    // 3, 4. What each cell holds.
    for (uint32_t f = 0; f < frame_count; ++f)
        for (uint32_t i = 0; frames[f] && frames[f]->nodes && i < frames[f]->node_count; ++i) {
            DocNode* n = frames[f]->nodes[i];
            if (n && !(colour_mode ? tag_from_colour(n) : tag_from_chars(n))) return 1;
        }
    // 5. The heads of the cells that are not filled.
    for (uint32_t f = 0; f < frame_count; ++f) {
        const DocCell* fr = frames[f];
        if (!fr || !fr->nodes) continue;
        bool whole = true;
        // The head search dereferences every entry of the list, so one null cell rules the frame
        // out; its cells keep the kinds already assigned.
        for (uint32_t i = 0; i < fr->node_count; ++i) whole = whole && fr->nodes[i];
        if (!whole) continue;  // a frame with holes in its list is not walked
        for (uint32_t i = 0; i < fr->node_count; ++i) {
            DocNode* n = fr->nodes[i];
            // Cells with flag bit 2 set get no heads of their own but can still serve as a head
            // for others.
            if (n->aux->kind != kFilled && !(n->flags & 2)) find_heads(fr->nodes, fr->node_count, n);
        }
    }
    return 0;
}

int cell_tagging_color(int frame_count, DocCell* frame, int colour_mode) {
    if (frame_count == 0) return 0;
    if (frame_count != 1) return kCellTaggingNotSupported;
    DocCell* const frames[1] = {frame};
    // A null frame is passed on as a null list and so returns 0, not the unsupported code.
    return cell_tagging_color_frames(1, frame ? frames : nullptr, colour_mode);
}
