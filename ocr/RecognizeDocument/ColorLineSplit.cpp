/*
 * Cuts the lines of a text block where the colours of its characters change, then rebuilds the
 * block's line and character lists. The tree walk descends through table cells and hands text
 * blocks to the block splitter, which finds the parts of a line, builds a new line for each, fills
 * in missing colours and adds line-end marks. The old lines and the block's own lists stay in
 * place until all memory has been obtained; until then a failure is rolled back through a record
 * of what was made. Colours are links into the palette and are unlinked before their owner is
 * freed.
 */
#include "ocr/RecognizeDocument/ColorLineSplit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace color_line_split_impl {

bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }
bool has_both(const DocChar* c) { return c->text_color.color && c->background_color.color; }
// Compares RGB values rather than entry addresses, so two palette entries with equal components
// match. A missing colour matches nothing, not even another missing one.
bool same(const ColorEntry* a, const ColorEntry* b) {
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue;
}
bool same_colours(const DocChar* a, const DocChar* b) {
    return same(a->text_color.color, b->text_color.color) && same(a->background_color.color, b->background_color.color);
}
bool is_space(const DocChar* c) { return c->result[0] == 0x20 || c->result[0] == 0x8140; }
bool is_mark(const DocChar* c) {
    const uint16_t k = c->result[0];
    return k == 10 || k == 11 || k == 12 || k == kDocCodeEndOfList;
}

ColorSlot* slot(ColorRef& r) { return reinterpret_cast<ColorSlot*>(&r); }

// Gives `to` the colour of `from` (joining its palette cluster).
bool copy_colour(ColorRef& to, const ColorRef& from, ColorPalette* palette) {
    // A source without a colour counts as success and leaves the target as it was.
    if (!from.color) return true;
    to.valid = from.valid;
    to.measured = from.measured;
    // The entry pointer is not copied: the target's slot is registered with the palette itself, so
    // it has to be unlinked before its owner is freed.
    return color_clusters_add_rgb(palette, slot(to), from.color->red, from.color->green, from.color->blue) != 0;
}

void release_char(DocChar* c, ColorPalette* palette) {
    color_clusters_unlink_color(palette, slot(c->text_color));
    color_clusters_unlink_color(palette, slot(c->background_color));
    OCR_FREE(c);
}

// Frees the line and its pointer array but not the characters, which other lines still hold or the
// caller releases.
void release_line(DocLine* l, ColorPalette* palette) {
    color_clusters_unlink_color(palette, slot(l->text_color));
    color_clusters_unlink_color(palette, slot(l->background_color));
    OCR_FREE(l->chars);
    OCR_FREE(l);
}

// The memory is zeroed, so the mark has no box and no colours, and both the colour cut and the box
// union pass over it. Null when memory runs out.
DocChar* new_mark(DocBlock* block, DocLine* line) {
    auto* m = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    if (!m) return nullptr;
    m->block = block;
    m->line = line;
    m->result[0] = 10;
    m->result[1] = 1;
    m->result_word = 999;
    return m;
}

void line_box(DocLine* line, const DocBlock* block) {
    bool any = false;
    OcrBox u{};
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const OcrBox& b = line->chars[i]->extent_box;
        if (!box_set(b)) continue;
        // Unset boxes are skipped above because their zeros would pull the union to the page
        // origin. Example: (10,5,20,30) and (22,4,40,28) give (10,4,40,30), and a block box ending
        // at x 35 then cuts that to (10,4,35,30).
        u = any ? OcrBox{std::min(u.x1, b.x1), std::min(u.y1, b.y1), std::max(u.x2, b.x2), std::max(u.y2, b.y2)} : b;
        any = true;
    }
    if (any && box_set(block->box))
        u = {std::max(u.x1, block->box.x1), std::max(u.y1, block->box.y1), std::min(u.x2, block->box.x2),
             std::min(u.y2, block->box.y2)};
    // With no character box set the line keeps the box it had.
    if (any) line->box = u;
}

// The parts of a line: index ranges cut where the colours change.
std::vector<std::pair<uint32_t, uint32_t>> parts_of(const DocLine* line) {
    // The ranges are half open, follow each other without gaps and cover the whole line. Example:
    // red, uncoloured space, blue, blue gives [0,2) and [2,4). A line of one colour gives a single
    // range, which the caller takes as nothing to cut.
    std::vector<std::pair<uint32_t, uint32_t>> parts;
    const DocChar* ref = nullptr;
    uint32_t start = 0;
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const DocChar* c = line->chars[i];
        // Characters without a box or without both colours never start a part; they stay with the
        // part before them, or with the first part when they lead the line.
        if (!box_set(c->box) || !has_both(c)) continue;
        if (!ref) {
            ref = c;
            continue;
        }
        if (!same_colours(ref, c)) {
            parts.push_back({start, i});
            start = i;
            // The new part is compared with its own first coloured character from here on.
            ref = c;
        }
    }
    parts.push_back({start, line->char_count});
    return parts;
}

// Makes a line of chars[from, to): spaces at its ends dropped (into
// `dropped`), a line-end mark appended when it has none (*fresh then holds
// it). The characters are pointed at the line only once it is complete;
// null without memory (nothing made is left behind).
DocLine* part_line(DocBlock* block, DocChar* const* chars, uint32_t from, uint32_t to, uint8_t direction,
                   std::vector<DocChar*>& dropped, ColorPalette* palette, DocChar** fresh) {
    *fresh = nullptr;
    uint32_t end = to;
    DocChar* mark = nullptr;
    // The mark is set aside first, so that spaces standing just before it count as trailing and
    // are dropped too.
    if (end > from && is_mark(chars[end - 1])) mark = chars[--end];
    uint32_t b = from;
    // Remembered so that a failure can take back just the spaces this call added to the shared
    // list.
    const size_t dropped_before = dropped.size();
    while (b < end && is_space(chars[b])) dropped.push_back(chars[b++]);
    while (end > b && is_space(chars[end - 1])) dropped.push_back(chars[--end]);
    auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
    // One place more than the characters left, for the mark. A part of spaces alone ends up as a
    // line holding only its mark.
    auto* list = line ? static_cast<DocChar**>(OCR_CALLOC(end - b + 1, sizeof(DocChar*))) : nullptr;
    if (!mark && list) mark = *fresh = new_mark(block, line);
    if (!list || !mark) {
        OCR_FREE(list);
        OCR_FREE(line);
        dropped.resize(dropped_before);
        return nullptr;
    }
    line->block = block;
    line->direction = direction;
    line->chars = list;
    for (uint32_t i = b; i < end; ++i) list[line->char_count++] = chars[i];
    list[line->char_count++] = mark;
    for (uint32_t i = 0; i < line->char_count; ++i)
        if (has_both(line->chars[i])) {
            // The line takes its colours from its first character that has both.
            if (!copy_colour(line->text_color, line->chars[i]->text_color, palette) ||
                !copy_colour(line->background_color, line->chars[i]->background_color, palette)) {
                release_line(line, palette);  // unlinks what was linked
                OCR_FREE(*fresh);
                *fresh = nullptr;
                dropped.resize(dropped_before);
                return nullptr;
            }
            break;
        }
    // Past the last point of failure: until here the characters still point at their old line, so
    // the error returns need not restore them.
    for (uint32_t i = 0; i < line->char_count; ++i) line->chars[i]->line = line;
    // A mark follows the block of the character before it; a line holding only the mark leaves
    // that field alone.
    if (line->char_count > 1) mark->block = line->chars[line->char_count - 2]->block;
    line_box(line, block);
    return line;
}

// What a split of a block made, undone when a later step runs out of memory.
struct SplitWork {
    std::vector<std::pair<DocLine*, DocLine*>> made;  // new line, the line it came from
    std::vector<DocChar*> fresh;                      // line-end marks made here
    // Points the characters back at their old lines before the new lines go. The marks are freed
    // last, because the loop above still writes to them through the new lines. Colours already
    // given to spaces and uncut lines stay.
    void undo(ColorPalette* palette) {
        for (auto& [line, old] : made) {
            for (uint32_t i = 0; i < line->char_count; ++i) line->chars[i]->line = old;
            release_line(line, palette);
        }
        for (DocChar* m : fresh) OCR_FREE(m);
        made.clear();
        fresh.clear();
    }
};

}  // namespace color_line_split_impl

int split_block_lines_by_color(DocBlock* block, ColorPalette* palette) {
    using namespace color_line_split_impl;
    if (!block || block->kind != kDocBlockText) return 1;
    SplitWork work;
    try {
        std::vector<DocLine*> lines;
        std::vector<DocLine*> replaced;  // released once everything is in place
        std::vector<DocChar*> dropped;
        for (uint32_t l = 0; l < block->line_count; ++l) {
            DocLine* line = block->lines[l];
            if (!line) continue;
            const auto parts = line->char_count >= 2 ? parts_of(line) : std::vector<std::pair<uint32_t, uint32_t>>{};
            // An uncut line is reused as the same object, so it is neither in the undo record nor
            // in the list of replaced lines.
            if (parts.size() < 2) {
                lines.push_back(line);
                continue;
            }
            for (const auto& p : parts) {
                // Room first, so that nothing made below is lost to a throw.
                work.made.reserve(work.made.size() + 1);
                work.fresh.reserve(work.fresh.size() + 1);
                lines.reserve(lines.size() + 1);
                DocChar* fresh = nullptr;
                DocLine* n = part_line(block, line->chars, p.first, p.second, line->direction, dropped, palette, &fresh);
                if (!n) {
                    work.undo(palette);
                    return 0;
                }
                work.made.push_back({n, line});
                if (fresh) work.fresh.push_back(fresh);
                lines.push_back(n);
            }
            // The old line must outlive the loop: its character array is the source of the parts,
            // and an undo points characters back at it.
            replaced.push_back(line);
        }
        // Every line has colours and spaces take them.
        for (DocLine* line : lines) {
            // Mostly for uncut lines, since a new part already took its colours when it was made.
            // A line with no fully coloured character stays without, and its spaces are then
            // passed over below.
            if (!line->text_color.color)
                for (uint32_t i = 0; i < line->char_count; ++i)
                    if (has_both(line->chars[i])) {
                        if (!copy_colour(line->text_color, line->chars[i]->text_color, palette) ||
                            !copy_colour(line->background_color, line->chars[i]->background_color, palette)) {
                            work.undo(palette);
                            return 0;
                        }
                        break;
                    }
            for (uint32_t i = 0; i < line->char_count; ++i) {
                DocChar* c = line->chars[i];
                if (!is_space(c) || !line->text_color.color) continue;
                if (!copy_colour(c->text_color, line->text_color, palette) ||
                    !copy_colour(c->background_color, line->background_color, palette)) {
                    work.undo(palette);
                    return 0;
                }
            }
        }
        // A line-end mark for every line without one: made first, put in
        // place once nothing more can fail.
        std::vector<std::pair<DocLine*, DocChar**>> grown;
        std::vector<DocChar*> kept;
        uint32_t total = 0;
        for (DocLine* line : lines) total += line->char_count;
        // An upper bound, as a line gains at most one mark. The reserves here keep the later
        // push_back and assign calls from allocating, so none of them can throw while a mark or
        // array is held by a raw pointer or the lists are being swapped.
        kept.reserve(total + lines.size());
        grown.reserve(lines.size());
        work.fresh.reserve(work.fresh.size() + lines.size());
        // Frees the new arrays only; the marks in them are on the undo record and go with it.
        const auto drop_grown = [&] {
            for (auto& [line, array] : grown) OCR_FREE(array);
        };
        for (DocLine* line : lines) {
            // Parts made above already end with a mark, so only uncut lines can get one here.
            if (line->char_count && is_mark(line->chars[line->char_count - 1])) continue;
            DocChar* m = new_mark(block, line);
            auto* array = m ? static_cast<DocChar**>(OCR_CALLOC(line->char_count + 1, sizeof(DocChar*))) : nullptr;
            if (!array) {
                // This mark is not yet on the undo record, so it is freed by hand.
                OCR_FREE(m);
                drop_grown();
                work.undo(palette);
                return 0;
            }
            work.fresh.push_back(m);
            if (line->char_count) std::memcpy(array, line->chars, line->char_count * sizeof(DocChar*));
            array[line->char_count] = m;
            grown.push_back({line, array});
        }
        // The block's characters: those of its lines in order; the rest released.
        total += static_cast<uint32_t>(grown.size());
        // Sized exactly: lines of 3 and 4 characters with one missing mark give 7 + 1 = 8. At
        // least one element is requested, so a null result means lack of memory and not an empty
        // block.
        auto* chars = static_cast<DocChar**>(OCR_CALLOC(total ? total : 1, sizeof(DocChar*)));
        auto* list = static_cast<DocLine**>(OCR_CALLOC(lines.empty() ? 1 : lines.size(), sizeof(DocLine*)));
        if (!chars || !list) {
            OCR_FREE(chars);
            OCR_FREE(list);
            drop_grown();
            work.undo(palette);
            return 0;
        }
        // From here on nothing can fail, and the undo record must no longer be used: the old lines
        // and arrays are about to be freed.
        for (auto& [line, array] : grown) {
            OCR_FREE(line->chars);
            line->chars = array;
            ++line->char_count;
        }
        for (DocLine* old : replaced) release_line(old, palette);
        uint32_t k = 0;
        for (DocLine* line : lines)
            for (uint32_t i = 0; i < line->char_count; ++i) chars[k++] = line->chars[i];
        // Sorted by address so that the membership test below is a binary search.
        kept.assign(chars, chars + k);
        std::sort(kept.begin(), kept.end());
        const auto listed = [&](const DocChar* c) { return std::binary_search(kept.begin(), kept.end(), c); };
        // Releases what no line holds any more, including dropped spaces that the block listed.
        for (uint32_t i = 0; i < block->char_count; ++i) {
            DocChar* c = block->chars[i];
            if (c && !listed(c)) release_char(c, palette);
        }
        // Handles dropped spaces the block did not list. The listed ones were released just above
        // and are recognised by address alone, without being read, so the old array must survive
        // until this loop ends.
        for (DocChar* c : dropped)
            if (std::find(block->chars, block->chars + block->char_count, c) == block->chars + block->char_count &&
                !listed(c))
                release_char(c, palette);
        std::copy(lines.begin(), lines.end(), list);
        OCR_FREE(block->chars);
        OCR_FREE(block->lines);
        block->chars = chars;
        block->char_count = k;
        block->lines = list;
        block->line_count = static_cast<uint32_t>(lines.size());
        return 1;
    } catch (const std::bad_alloc&) {
        // Reached only from the steps before the swap, so the old lines are still there to go back
        // to.
        work.undo(palette);
        return 0;
    }
}

// A missing node counts as done. The first failure ends the walk; blocks split before it keep
// their new lines.
int split_lines_by_color(DocNode* node, ColorPalette* palette) {
    if (!node) return 1;
    for (uint32_t b = 0; b < node->block_count; ++b) {
        DocBlock* block = node->blocks[b];
        if (!block) continue;
        if (block->kind == kDocBlockText) {
            if (!split_block_lines_by_color(block, palette)) return 0;
        } else if (block->kind == kDocBlockTable) {
            for (uint32_t c = 0; c < block->cell_count; ++c)
                for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                    if (!split_lines_by_color(block->cells[c]->nodes[n], palette)) return 0;
        }
    }
    return 1;
}
