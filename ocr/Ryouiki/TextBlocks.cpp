/*
 * Turns recognised characters into text block entries, each with a box and a character list that
 * has spaces inserted and a closing 0x0C record. On the main path the character boxes become group
 * records in region coordinates, are gathered into a tree of wrappers, lines and blocks, and each
 * block is regrouped from copies of its characters into runs and blocks of runs before it is
 * written out. A second path makes one entry per character. On both, mark ties a group record to
 * its index in the input characters. Failures travel up as codes, such as 1 for lack of memory and
 * 14 for inconsistent data.
 */
#include "ocr/Ryouiki/TextBlocks.h"

#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kRunKind = 48;
constexpr uint16_t kObstacleKind = 32;

bool IsSpace(uint16_t code) { return code == 0x20 || code == 0x8140; }
// Records with these codes are copied to the output without a box and use up no character of the
// block, so inserted spaces and breaks do not shift the matching of records to characters.
bool IsControl(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || IsSpace(code) || code == 0xFFFD || code == 0xFFFE ||
           code == 0xFFFF;
}

// Calls f(character) for every character of a block of the tree (lines,
// wrappers, characters).
template <class F>
void ForTreeChars(const LineGroup* block, F f) {
    for (int l = 0; l < block->members.count; ++l) {
        const LineGroup* line = group_at(block->members, l);
        for (int w = 0; w < line->members.count; ++w) {
            const LineGroup* wrapper = group_at(line->members, w);
            for (int c = 0; c < wrapper->members.count; ++c) f(group_at(wrapper->members, c));
        }
    }
}

// Appends `more` entries to the result's array (grown by copy).
int AppendEntries(Segment4Result* result, TextBlockEntry* more, int n) {
    if (n == 0) return 0;
    const int old = std::max<int>(result->block_count, 0);
    auto* grown = static_cast<TextBlockEntry*>(OCR_CALLOC(static_cast<size_t>(old) + n, sizeof(TextBlockEntry)));
    if (!grown) return 1;
    if (old) std::memcpy(grown, result->blocks, sizeof(TextBlockEntry) * old);
    // Entries are copied flat, so their chars pointers pass to the result: after success the
    // caller frees only its own array. On failure the result is unchanged and the caller still
    // owns the entries with their chars.
    std::memcpy(grown + old, more, sizeof(TextBlockEntry) * n);
    OCR_FREE(result->blocks);
    result->blocks = grown;
    result->block_count = static_cast<int16_t>(old + n);
    return 0;
}

// A record copied whole, its lists left empty so that freeing it leaves the
// original's alone.
LineGroup* CopyRecord(const LineGroup* g) {
    auto* c = static_cast<LineGroup*>(OCR_MALLOC(sizeof(LineGroup)));
    if (!c) return nullptr;
    *c = *g;
    ptrlist_init(&c->members);
    ptrlist_init(&c->touching);
    ptrlist_init(&c->owners);
    return c;
}

}  // namespace

void segment4_free_blocks(TextBlockEntry* entries, int count) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) OCR_FREE(entries[i].chars);
    OCR_FREE(entries);
}

int chars_to_groups(const OcrCharResult* chars, int count, int width, int height, const ClipRegion* region,
                    const PtrList* separators, PtrList* out) {
    for (int i = 0; i < count; ++i) {
        if (IsSpace(chars[i].candidates[0].code)) continue;
        const OcrBox& b = chars[i].box;
        const uint16_t box[4] = {b.x1, b.y1, b.x2, b.y2};
        uint16_t clipped[4];
        box_clip_to_region(region, box, clipped);
        // Only a box reduced to a single point is dropped here. One that is thin along a single
        // axis still takes part in the overlap resolution and is removed after it.
        if (clipped[0] == clipped[2] && clipped[1] == clipped[3]) continue;
        // Coordinates become relative to the region: with region x1 = 100, a clipped x of 130 is
        // stored as 30. The offset is added back when the entries are written.
        LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, static_cast<uint16_t>(clipped[0] - region->x1),
                                        static_cast<uint16_t>(clipped[1] - region->y1),
                                        static_cast<uint16_t>(clipped[2] - region->x1),
                                        static_cast<uint16_t>(clipped[3] - region->y1));
        if (!g) return 1;
        // The index into chars is the only link back to the character's code and page box, so
        // later steps must carry mark along.
        g->mark = static_cast<uint16_t>(i);
        g->lim_x2 = g->free_x2 = static_cast<uint16_t>(width - 1);
        g->lim_y2 = g->free_y2 = static_cast<uint16_t>(height - 1);
        if (ptrlist_push(out, g)) {
            group_free(g);
            return 1;
        }
    }
    if (int rc = groups_resolve_overlaps(out)) return rc;
    // Records cut down to a line one pixel thin go.
    PtrList kept{};
    // The survivors are listed before anything is freed. If a push fails, out still holds every
    // record and the caller can free it as usual.
    for (int i = 0; i < out->count; ++i) {
        LineGroup* g = group_at(*out, i);
        if (g->x1 == g->x2 || g->y1 == g->y2) continue;
        if (ptrlist_push(&kept, g)) {
            ptrlist_free(&kept);
            return 1;
        }
    }
    for (int i = 0; i < out->count; ++i) {
        LineGroup* g = group_at(*out, i);
        if (g->x1 == g->x2 || g->y1 == g->y2) group_free(g);
    }
    ptrlist_free(out);
    *out = kept;
    for (int i = 0; i < out->count; ++i)
        for (int s = 0; separators && s < separators->count; ++s)
            group_clip_by_separator(group_at(*out, i), group_at(*separators, s));
    return 0;
}

// Finds the wrapper, line and block that hold g by searching the member lists, and creates
// whichever level is missing with the box of the level below. New records belong to W, L or B once
// pushed there; until then a failure frees them here.
int group_place_in_hierarchy(LineGroup* g, PtrList* W, PtrList* L, PtrList* B) {
    const auto holds = [](const LineGroup* r, const LineGroup* e) {
        for (int i = 0; i < r->members.count; ++i)
            if (r->members.items[i] == e) return true;
        return false;
    };
    LineGroup* wrapper = nullptr;
    for (int i = 0; i < W->count && !wrapper; ++i)
        if (holds(group_at(*W, i), g)) wrapper = group_at(*W, i);
    LineGroup* line = nullptr;
    if (wrapper) {
        for (int i = 0; i < L->count && !line; ++i)
            if (holds(group_at(*L, i), wrapper)) line = group_at(*L, i);
    } else {
        wrapper = group_create(kGroupCharacter, kGroupFree, 0);
        if (!wrapper) return 1;
        group_copy_rects(g, wrapper);
        if (ptrlist_push(&wrapper->members, g) || ptrlist_push(W, wrapper)) {
            group_free(wrapper);
            return 1;
        }
    }
    if (!line) {
        line = group_create(kGroupLine, kGroupFree, 0);
        if (!line) return 1;
        group_copy_rects(wrapper, line);
        if (ptrlist_push(&line->members, wrapper) || ptrlist_push(L, line)) {
            group_free(line);
            return 1;
        }
    }
    // A line that already sits in a block needs no placing, so the call ends without touching any
    // box.
    for (int i = 0; i < B->count; ++i)
        if (holds(group_at(*B, i), line)) return 0;
    // The line joins the first block that covers at least 75 percent of its area, and that block's
    // box grows to hold it. A line of 100 by 20 has area 2000 and needs an overlap of 1500. If no
    // block qualifies, the line gets a block of its own.
    const double line_area = static_cast<double>(line->y2 - line->y1) * (line->x2 - line->x1);
    for (int i = 0; i < B->count; ++i) {
        LineGroup* b = group_at(*B, i);
        OverlapRecord o;
        group_intersection(&o, b, line);
        if (o.area < 0.75 * line_area) continue;
        if (ptrlist_push(&b->members, line)) return 1;
        group_box_union(b, b, line);
        return 0;
    }
    LineGroup* block = group_create(kGroupBlock, kGroupFree, 1);
    if (!block) return 1;
    group_copy_rects(line, block);
    if (ptrlist_push(&block->members, line) || ptrlist_push(B, block)) {
        group_free(block);
        return 1;
    }
    return 0;
}

// Uses order as a temporary flag: 0 for every character, then 1 for those reached through the
// block tree. This works because the tree points at the records of C themselves. Whatever is still
// 0 gets placed, and count tells the caller how many there were.
int groups_place_leftovers(PtrList* C, PtrList* W, PtrList* L, PtrList* B, int* count) {
    *count = 0;
    for (int i = 0; i < C->count; ++i) group_at(*C, i)->order = 0;
    for (int i = 0; i < B->count; ++i)
        ForTreeChars(group_at(*B, i), [](const LineGroup* c) { const_cast<LineGroup*>(c)->order = 1; });
    for (int i = 0; i < C->count; ++i) {
        LineGroup* c = group_at(*C, i);
        if (c->order != 0) continue;
        ++*count;
        if (int rc = group_place_in_hierarchy(c, W, L, B)) return rc;
    }
    return 0;
}

// Gives each record the next number once no unnumbered record starts at or before its end on both
// axes; the initial sort decides between several candidates. For a 2 by 2 grid, dir 1 sorts by y1
// and numbers the top right box second, while dir 2 sorts by x1 and numbers the bottom left box
// second. The list is left sorted by number.
int groups_number_reading_order(PtrList* list, int dir) {
    const int n = list->count;
    if (n == 0) return 0;
    std::qsort(list->items, n, sizeof(void*), dir == 1 ? group_cmp_y1 : group_cmp_x1);
    for (int i = 0; i < n; ++i) group_at(*list, i)->order = 0;
    for (int number = 1; number <= n; ++number) {
        bool numbered = false;
        for (int i = 0; i < n && !numbered; ++i) {
            LineGroup* r = group_at(*list, i);
            if (r->order) continue;
            bool eligible = true;
            for (int j = 0; j < n && eligible; ++j) {
                const LineGroup* o = group_at(*list, j);
                // Two records that overlap or share a border block each other for good, so no
                // number can be given and the function returns 14. Overlaps must therefore be
                // resolved before the call.
                if (j != i && !o->order && o->x1 <= r->x2 && o->y1 <= r->y2) eligible = false;
            }
            if (!eligible) continue;
            r->order = static_cast<uint16_t>(number);
            numbered = true;
        }
        if (!numbered) return 14;
    }
    std::qsort(list->items, n, sizeof(void*), group_cmp_order);
    return 0;
}

// Joins neighbours of an already ordered list into runs: along a row for dir 1, along a column for
// dir 2. With another dir each record becomes its own run. The runs only point at the list's
// records, which must outlive them. After a failure, runs already in out are left for the caller
// to free.
int groups_merge_runs(const PtrList* list, PtrList* out, int dir) {
    const int n = list->count;
    if (n == 0) return 0;
    int* label = static_cast<int*>(OCR_CALLOC(n, sizeof(int)));
    if (!label) return 1;
    int current = 1;
    label[0] = current;
    LineGroup box = *group_at(*list, 0);
    for (int i = 1; i < n; ++i) {
        const LineGroup* r = group_at(*list, i);
        bool joins = false;
        // The record must share rows with the run so far and must not end left of its start; dir 2
        // applies the same test with the axes swapped.
        if (dir == 1) joins = r->y1 <= box.y2 && box.y1 <= r->y2 && r->x2 >= box.x1;
        else if (dir == 2) joins = r->x1 <= box.x2 && box.x1 <= r->x2 && r->y2 >= box.y1;
        if (joins) {
            LineGroup grown = box;
            group_box_union(&grown, &grown, r);
            // The grown box may not cover a record outside the run. Records not yet reached have
            // label 0 and count as outsiders, so a run cannot swallow something that comes later
            // in the order.
            for (int j = 0; j < n && joins; ++j)
                if (j != i && label[j] != current && group_boxes_overlap(&grown, group_at(*list, j))) joins = false;
            if (joins) {
                box = grown;
                label[i] = current;
                continue;
            }
        }
        label[i] = ++current;
        box = *r;
    }
    int rc = 0;
    for (int i = 0; i < n && rc == 0;) {
        int j = i;
        LineGroup* run = group_create(kRunKind, kGroupTaken, static_cast<uint16_t>(dir));
        if (!run) {
            rc = 1;
            break;
        }
        group_copy_rects(group_at(*list, i), run);
        // Labels never decrease along the list, so each run is one unbroken stretch: labels 1, 1,
        // 2 give a run of two records and a run of one.
        for (; j < n && label[j] == label[i]; ++j) {
            group_box_union(run, run, group_at(*list, j));
            if (ptrlist_push(&run->members, list->items[j])) rc = 1;
        }
        if (rc == 0 && ptrlist_push(out, run)) rc = 1;
        if (rc) group_free(run);
        i = j;
    }
    OCR_FREE(label);
    return rc;
}

// The nodes are elements of one array linked through next. The walk frees what each node owns and
// the array goes once, so the pointer passed must be the first node.
void text_line_list_free(TextLineNode* lines) {
    if (!lines) return;
    for (TextLineNode* l = lines; l; l = l->next) {
        OCR_FREE(l->chars);
        OCR_FREE(l->cands);
    }
    OCR_FREE(lines);
}

// Expects two levels below the block: its members are taken as text lines and their members as
// characters, each with a valid index in mark. This differs from the tree of lines, wrappers and
// characters that ForTreeChars walks. An empty block gives 0 and a null list.
int block_to_text_lines(const LineGroup* block, int dir, const OcrCharResult* chars, TextLineNode** out) {
    *out = nullptr;
    const int n = block->members.count;
    if (n == 0) return 0;
    auto* lines = static_cast<TextLineNode*>(OCR_CALLOC(n, sizeof(TextLineNode)));
    if (!lines) return 1;
    for (int i = 0; i < n; ++i) {
        const LineGroup* run = group_at(block->members, i);
        TextLineNode& l = lines[i];
        // The link is set before the allocations, so on failure the free routine can walk from the
        // head over every node that already owns memory.
        l.next = i + 1 < n ? &lines[i + 1] : nullptr;
        l.dir = static_cast<int16_t>(dir);
        l.x1 = static_cast<int16_t>(run->x1), l.y1 = static_cast<int16_t>(run->y1);
        l.x2 = static_cast<int16_t>(run->x2), l.y2 = static_cast<int16_t>(run->y2);
        const int k = run->members.count;
        l.count = static_cast<int16_t>(k);
        l.chars = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(k, 1), sizeof(CharBoxNode)));
        l.cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(k, 1), sizeof(CandidateNode)));
        if (!l.chars || !l.cands) {
            text_line_list_free(lines);
            return 1;
        }
        for (int c = 0; c < k; ++c) {
            const LineGroup* ch = group_at(run->members, c);
            CharBoxNode& box = l.chars[c];
            box.next = c + 1 < k ? &l.chars[c + 1] : nullptr;
            box.prev = c > 0 ? &l.chars[c - 1] : nullptr;
            box.x = static_cast<int16_t>(ch->x1), box.y = static_cast<int16_t>(ch->y1);
            // Width and height are plain differences of inclusive edges, so x + width gives x2
            // again. Code that needs a pixel count has to add 1.
            box.width = static_cast<int16_t>(ch->x2 - ch->x1), box.height = static_cast<int16_t>(ch->y2 - ch->y1);
            box.spare = static_cast<uint32_t>(dir);
            l.cands[c].pairs[0] = {chars[ch->mark].candidates[0].code, chars[ch->mark].candidates[0].distance};
        }
    }
    *out = lines;
    return 0;
}

int text_lines_set_frames(TextLineNode* lines) {
    for (TextLineNode* l = lines; l; l = l->next) {
        if (l->dir != 1 && l->dir != 2) return 14;
        int size = 0;
        // The reference size is the largest extent across the line: heights for dir 1, widths for
        // dir 2. It has to be known before the first frame is computed, hence two loops.
        for (int k = 0; k < l->count; ++k) size = std::max<int>(size, l->dir == 1 ? l->chars[k].height : l->chars[k].width);
        for (int k = 0; k < l->count; ++k) {
            CharBoxNode& c = l->chars[k];
            // Each character is presented as a hypothesis that starts and ends at itself, so
            // hyp_frame works out the frame of that one box within its line.
            CutHypothesis hyp{};
            hyp.first = hyp.last = static_cast<int16_t>(k);
            hyp.x1 = c.x, hyp.y1 = c.y;
            hyp.x2 = static_cast<int16_t>(c.x + c.width), hyp.y2 = static_cast<int16_t>(c.y + c.height);
            int16_t frame[4];
            hyp_frame(hyp, *l, size, frame);
            c.fx1 = frame[0], c.fy1 = frame[1], c.fx2 = frame[2], c.fy2 = frame[3];
        }
    }
    return 0;
}

// Estimates a typical character width and height over all lines of the block and passes them to
// the space insertion. The lines must already have their frames. The records returned in out are
// the caller's to free.
int text_lines_insert_spaces(SpaceRecordSet* out, const TextLineNode* lines, const LineGroup* block, int dir) {
    *out = SpaceRecordSet{};
    int n = 0;
    for (const TextLineNode* l = lines; l; l = l->next) n += std::max<int>(l->count, 0);
    auto* rects = static_cast<LabelRect*>(OCR_CALLOC(std::max(n, 1), sizeof(LabelRect)));
    if (!rects) return 1;
    int k = 0, widest = 0, highest = 0;
    for (const TextLineNode* l = lines; l; l = l->next)
        for (int c = 0; c < l->count; ++c, ++k) {
            const CharBoxNode& b = l->chars[c];
            rects[k].id = static_cast<uint16_t>(k + 1);
            rects[k].x1 = static_cast<uint16_t>(b.x), rects[k].y1 = static_cast<uint16_t>(b.y);
            rects[k].x2 = static_cast<uint16_t>(b.x + b.width), rects[k].y2 = static_cast<uint16_t>(b.y + b.height);
            widest = std::max(widest, b.width + 1);
            highest = std::max(highest, b.height + 1);
        }
    int estimates[2] = {0, 0};  // width, height
    const int modes[2] = {2, kHistogramHeights};
    const int largest[2] = {widest, highest};
    for (int m = 0; m < 2; ++m) {
        uint16_t* histogram = nullptr;
        uint16_t top = 0, peak = 0, lower = 0, upper = 0;
        int rc = n ? size_histogram_rects_min8(rects, n, &histogram, &top, &peak, modes[m]) : 0;
        int dominant = 0;
        if (rc == 0 && histogram) dominant = histogram_dominant_size(histogram, top, peak, &lower, &upper, &rc);
        OCR_FREE(histogram);
        if (rc) {
            OCR_FREE(rects);
            uint32_t status = static_cast<uint32_t>(rc);
            // The failing code is folded with 0x30000, the same base as the 0x30008 returned below
            // when no size could be estimated.
            return static_cast<int>(merge_error_code(&status, 0x30000));
        }
        // The dominant size may not fall below three quarters of the largest: with a dominant
        // width of 24 and a widest box of 40 the estimate is max(24, 30) = 30.
        estimates[m] = std::max(dominant, largest[m] * 3 / 4);
    }
    OCR_FREE(rects);
    if (estimates[0] == 0 || estimates[1] == 0) return 0x30008;
    // Corners are packed with x in the low and y in the high 16 bits: x = 0x10 and y = 0x20 give
    // 0x200010.
    const uint32_t start = block->x1 | static_cast<uint32_t>(block->y1) << 16;
    const uint32_t end = block->x2 | static_cast<uint32_t>(block->y2) << 16;
    // The height estimate goes before the width estimate here, the reverse of their order in the
    // array.
    return spaceins_insert_spaces(lines, out, start, end, dir, estimates[1], estimates[0], 0, 0);
}

// Builds one entry per block: text lines, then frames, then spaces, each step needing the one
// before. The resulting records are matched again with the block's characters to recover their
// page boxes. The outputs are set only if all blocks succeed.
int blocks_to_textblock_entries(const PtrList* blocks, const OcrCharResult* chars, int dir, int ox, int oy,
                                TextBlockEntry** entries, int* entry_count) {
    *entries = nullptr;
    *entry_count = 0;
    const int n = blocks->count;
    if (n == 0) return 0;
    auto* out = static_cast<TextBlockEntry*>(OCR_CALLOC(n, sizeof(TextBlockEntry)));
    if (!out) return 1;
    int rc = 0;
    for (int b = 0; b < n && rc == 0; ++b) {
        const LineGroup* block = group_at(*blocks, b);
        TextLineNode* lines = nullptr;
        SpaceRecordSet set{};
        rc = block_to_text_lines(block, dir, chars, &lines);
        if (rc == 0) rc = text_lines_set_frames(lines);
        if (rc == 0) rc = text_lines_insert_spaces(&set, lines, block, dir);
        OcrCharResult* records = nullptr;
        if (rc == 0) {
            // One record more than the insertion produced, for the closing 0x0C record written
            // after the loop.
            records = static_cast<OcrCharResult*>(OCR_CALLOC(static_cast<size_t>(set.record_count) + 1,
                                                             sizeof(OcrCharResult)));
            if (!records) rc = 1;
        }
        // The block's characters in order: runs in order, characters in order.
        int run = 0, member = 0;
        for (int i = 0; rc == 0 && i < set.record_count; ++i) {
            const SpaceRecord& s = set.records[i];
            OcrCharResult& r = records[i];
            r.candidates[0] = s.r.candidates[0];
            r.confidence = s.r.confidence;
            // The code and confidence are already copied, but the boxes stay zero and member does
            // not advance, as no input character stands behind this record.
            if (IsControl(s.r.candidates[0].code)) continue;
            // Moves past finished runs and empty ones, so member always points at a real character
            // when it is used.
            while (run < block->members.count && member >= group_at(block->members, run)->members.count)
                ++run, member = 0;
            if (run >= block->members.count) {
                rc = 14;
                break;
            }
            const LineGroup* ch = group_at(group_at(block->members, run)->members, member++);
            // The first box is taken unchanged from the input and is in page coordinates. The
            // second comes from the insertion in region coordinates and needs the offset: 30 with
            // ox = 100 becomes 130.
            r.box = chars[ch->mark].box;
            r.second_box = {static_cast<uint16_t>(s.r.second_box.x1 + ox), static_cast<uint16_t>(s.r.second_box.y1 + oy),
                            static_cast<uint16_t>(s.r.second_box.x2 + ox), static_cast<uint16_t>(s.r.second_box.y2 + oy)};
        }
        if (rc == 0) {
            records[set.record_count].candidates[0].code = 0x0C;
            records[set.record_count].confidence = 1;
            TextBlockEntry& e = out[b];
            e.x1 = static_cast<uint16_t>(block->x1 + ox), e.y1 = static_cast<uint16_t>(block->y1 + oy);
            e.x2 = static_cast<uint16_t>(block->x2 + ox), e.y2 = static_cast<uint16_t>(block->y2 + oy);
            e.dir = static_cast<uint8_t>(dir);
            e.chars = records;
        } else {
            OCR_FREE(records);
        }
        OCR_FREE(set.records);
        text_line_list_free(lines);
    }
    if (rc) {
        // Blocks not reached, and the failing one, still have the zeroed chars they were allocated
        // with, so all n entries can be handed over.
        segment4_free_blocks(out, n);
        return rc;
    }
    *entries = out;
    *entry_count = n;
    return 0;
}

int block_to_textblock_entries(const LineGroup* block, const OcrCharResult* chars, int count, int ox, int oy,
                               TextBlockEntry** entries, int* entry_count) {
    *entries = nullptr;
    *entry_count = 0;
    PtrList X{}, R{}, K{};
    int rc = 0;
    ForTreeChars(block, [&](const LineGroup* c) {
        if (rc) return;
        // The index is checked before any later step uses mark to read from chars. The callback
        // cannot stop the walk, so after an error it returns at once for the remaining characters.
        if (c->mark >= count) {
            rc = 14;
            return;
        }
        // Numbering overwrites order, so it is done on copies and the records of the tree keep
        // theirs.
        LineGroup* copy = CopyRecord(c);
        if (!copy || ptrlist_push(&X, copy)) {
            OCR_FREE(copy);
            rc = 1;
        }
    });
    // Any direction other than 2 is treated as 1.
    const int dir = block->dir == 2 ? 2 : 1;
    const int other = dir == 1 ? 2 : 1;
    if (rc == 0 && X.count > 0) {
        // Two rounds of the same steps: characters are ordered and merged into runs along the text
        // direction, then the runs are ordered and merged along the other one. For dir 1 this
        // gives rows first and then stacks of rows, where rows standing side by side can end up in
        // separate blocks. One block of the tree may thus yield several entries.
        rc = groups_number_reading_order(&X, dir);
        if (rc == 0) rc = groups_merge_runs(&X, &R, dir);
        if (rc == 0) rc = groups_resolve_overlaps(&R);
        if (rc == 0) rc = groups_number_reading_order(&R, other);
        if (rc == 0) rc = groups_merge_runs(&R, &K, other);
        if (rc == 0) rc = blocks_to_textblock_entries(&K, chars, dir, ox, oy, entries, entry_count);
    }
    // R points into X and K into R, but each record is listed in just one of the three, so each
    // list is freed once.
    free_line_groups(&K);
    free_line_groups(&R);
    free_line_groups(&X);
    return rc;
}

// Runs the main path: obstacles to separators, characters to records, records to a tree, leftover
// characters into that tree, and finally each block to entries. The result is all or nothing: on
// failure the entries gathered so far are freed and the result is reset.
int textblock_emf_build(const uint8_t* /*image*/, int width, int height, const OcrCharResult* chars, int count,
                        int /*mode*/, Segment4Result* result, const ClipRegion* region) {
    *result = Segment4Result{};
    PtrList C{}, W{}, L{}, B{}, S{};
    int rc = 0;
    // The obstacles as separators in region coordinates (parts left of or
    // above the origin cut off at 0).
    for (int i = 0; i < region->obstacle_count && rc == 0; ++i) {
        const ObstacleRect& o = region->obstacles[i];
        const auto shift = [](int v, int origin) { return static_cast<uint16_t>(std::max(v - origin, 0)); };
        LineGroup* s = group_create_box(kObstacleKind, kGroupTaken, 0, shift(o.x1, region->x1), shift(o.y1, region->y1),
                                        shift(o.x2, region->x1), shift(o.y2, region->y1));
        if (!s || ptrlist_push(&S, s)) {
            group_free(s);
            rc = 1;
        }
    }
    if (rc == 0) rc = chars_to_groups(chars, count, width, height, region, &S, &C);
    if (rc == 0) rc = tree_lines_extract_v(&C, &W, &L, &B, &S);
    int leftovers = 0;
    if (rc == 0) rc = groups_place_leftovers(&C, &W, &L, &B, &leftovers);
    // Only the placing of leftovers calls for a second overlap resolution. It can shrink records
    // to nothing, and these are marked with state -1 so that wrappers and C agree on which ones
    // go.
    if (rc == 0 && leftovers > 0) {
        rc = groups_resolve_overlaps(&C);
        if (rc == 0) {
            // Degenerate records leave C and the wrappers that hold them.
            for (int i = 0; i < C.count; ++i) {
                LineGroup* g = group_at(C, i);
                g->state = (g->x1 == g->x2 || g->y1 == g->y2) ? -1 : g->state;
            }
            // A wrapper that could not let go of one keeps it: nothing is
            // freed then, and the build reports the lack of memory.
            for (int i = 0; i < W.count && rc == 0; ++i) {
                PtrList& m = group_at(W, i)->members;
                // Walks backwards so that a removal does not disturb the positions still to be
                // visited. The wrappers must let go before the records are freed, or the tree
                // would later be followed to freed memory.
                for (int k = m.count - 1; k >= 0 && rc == 0; --k)
                    if (group_at(m, k)->state == -1 && ptrlist_remove(&m, m.items[k])) rc = 1;
            }
            PtrList kept{};
            // The new list is completed first, and records are freed only when nothing can fail
            // any more. Otherwise C stays whole for the common clean-up.
            for (int i = 0; i < C.count && rc == 0; ++i)
                if (group_at(C, i)->state != -1 && ptrlist_push(&kept, C.items[i])) rc = 1;
            if (rc == 0) {
                for (int i = 0; i < C.count; ++i)
                    if (group_at(C, i)->state == -1) group_free(group_at(C, i));
                ptrlist_free(&C);
                C = kept;
            } else {
                ptrlist_free(&kept);
            }
        }
    }
    for (int b = 0; b < B.count && rc == 0; ++b) {
        TextBlockEntry* entries = nullptr;
        int n = 0;
        rc = block_to_textblock_entries(group_at(B, b), chars, count, region->x1, region->y1, &entries, &n);
        if (rc == 0 && AppendEntries(result, entries, n)) {
            segment4_free_blocks(entries, n);
            rc = 1;
            break;
        }
        // The chars now belong to the result, so only the array that carried the entries is freed.
        OCR_FREE(entries);
    }
    free_line_groups(&C);
    free_line_groups(&W);
    free_line_groups(&L);
    free_line_groups(&B);
    free_line_groups(&S);
    if (rc) {
        segment4_free_blocks(result->blocks, result->block_count);
        *result = Segment4Result{};
    }
    return rc;
}

// Makes a separate entry for each character whose flag is 0. Spaces get flag 1 in the caller's
// array, so that change remains visible after the call. Entries already in the result are kept,
// and the new ones are added only when all have been made.
int segline_chars_to_block_entries(const OcrCharResult* chars, uint16_t count, uint32_t* flags,
                                   Segment4Result* result) {
    int counted = 0;
    for (int i = 0; i < count; ++i) {
        if (IsSpace(chars[i].candidates[0].code)) flags[i] = 1;
        if (flags[i] == 0) ++counted;
    }
    if (counted == 0) return 0;
    auto* made = static_cast<TextBlockEntry*>(OCR_CALLOC(counted, sizeof(TextBlockEntry)));
    if (!made) return 1;
    int n = 0, rc = 0;
    for (int i = 0; i < count && rc == 0; ++i) {
        if (flags[i] != 0) continue;  // any flag but 0 skips the character
        if (n >= counted) {
            rc = 14;
            break;
        }
        const OcrBox& b = chars[i].box;
        LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, b.x1, b.y1, b.x2, b.y2);
        if (!g) {
            rc = 1;
            break;
        }
        g->mark = static_cast<uint16_t>(i);
        // Fresh lists for each character make sure it cannot join the line or block of a previous
        // one; exactly one line and one block must come out.
        PtrList W{}, L{}, B{};
        rc = group_place_in_hierarchy(g, &W, &L, &B);
        if (rc == 0 && (L.count != 1 || B.count != 1)) rc = 14;
        TextBlockEntry* entry = nullptr;
        int entries = 0;
        if (rc == 0) {
            // The run's character is the wrapper: it carries the index too.
            group_at(L, 0)->mark = group_at(W, 0)->mark = static_cast<uint16_t>(i);
            // The boxes were taken straight from the input without a region shift, so the offsets
            // are 0.
            rc = blocks_to_textblock_entries(&B, chars, 1, 0, 0, &entry, &entries);
            if (rc == 0 && entries != 1) rc = 14;
        }
        // The entry moves into made together with its chars, and only the emptied array is freed
        // afterwards. After an error the entry is freed whole instead.
        if (rc == 0) made[n++] = entry[0];
        else segment4_free_blocks(entry, entries);
        if (rc == 0) OCR_FREE(entry);
        free_line_groups(&B);
        free_line_groups(&L);
        free_line_groups(&W);
        group_free(g);
    }
    if (rc == 0 && n != counted) rc = 14;
    if (rc == 0 && AppendEntries(result, made, n)) rc = 1;
    if (rc) {
        // Nothing was handed to the result, so the chars of the n finished entries are still owned
        // here. After success they belong to the result and only the array is released.
        for (int i = 0; i < n; ++i) OCR_FREE(made[i].chars);
    }
    OCR_FREE(made);
    return rc;
}
