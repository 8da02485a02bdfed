// Text blocks from given characters.
#include "ocr/RecognizeDocument/TextBlocksFromChars.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/RegroupChars.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace text_blocks_from_chars_impl {

// Turns given characters into text blocks of a document node by way of the segmentation code. The
// characters are copied into recognition records whose distance field holds their index in the
// input array; the segmentation groups these, and the index leads each grouped record back to its
// source for the colours. ocr_textblock_emf_for_document sets the consumed flag of what it places,
// and group_unconsumed_characters takes the characters whose flag is not 1. Both append through
// add_text_blocks_from_segments. The finished blocks own newly allocated characters, so the input
// characters are only read.
inline bool is_mark(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 32 || code == 0x8140 || code >= 0xFFFD;
}

}  // namespace text_blocks_from_chars_impl

int char_results_from_doc_chars(DocChar* const* chars, uint32_t count, OcrCharResult** out, uint32_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    // At least one record is requested, because a zero-size allocation may return null and would
    // then pass for out of memory.
    auto* r = static_cast<OcrCharResult*>(OCR_CALLOC(count ? count : 1, sizeof(OcrCharResult)));
    if (!r) return 1;
    for (uint32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        // A null entry leaves its record zeroed but keeps its slot, so record i still stands for
        // chars[i].
        if (!c) continue;
        r[i].candidates[0].code = c->result[0];
        r[i].candidates[0].distance = static_cast<uint16_t>(i);
        r[i].confidence = static_cast<int32_t>(c->result_word);
        r[i].box = c->box;
    }
    *out = r;
    *out_count = count;
    return 0;
}

// Releases a block at any stage of building, hence the null tests on both lists. Characters are
// freed once, through the block's list; a line's array only borrows the same pointers, so just the
// array goes.
void free_text_block(DocBlock* block) {
    if (!block) return;
    for (uint32_t i = 0; block->lines && i < block->line_count; ++i) {
        if (!block->lines[i]) continue;
        OCR_FREE(block->lines[i]->chars);
        OCR_FREE(block->lines[i]);
    }
    OCR_FREE(block->lines);
    for (uint32_t i = 0; block->chars && i < block->char_count; ++i) OCR_FREE(block->chars[i]);
    OCR_FREE(block->chars);
    OCR_FREE(block);
}

// Removes the node's text blocks and closes the gaps in place, keeping the order of the rest:
// text, other, text becomes one entry, the other block. Null entries count as kept.
int free_textblock_emf_list(DocNode* node) {
    if (!node || !node->blocks) return 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (b && b->kind == kDocBlockText) free_text_block(b);
        else node->blocks[k++] = b;
    }
    for (uint32_t i = k; i < node->block_count; ++i) node->blocks[i] = nullptr;
    node->block_count = k;
    // With nothing left the array goes too, and the null pointer lets a later append start afresh.
    if (!k) {
        OCR_FREE(node->blocks);
        node->blocks = nullptr;
    }
    return 0;
}

// Copies a segment's records into new characters. The records must end with code 12, the only
// thing that stops the count; the terminator is copied as well, so codes A, 10, 12 give three
// characters. On failure everything allocated here is freed and the outputs stay null and 0.
int block_chars_from_results(const OcrCharResult* results, DocChar* const* chars, DocChar*** out, uint32_t* out_count) {
    using text_blocks_from_chars_impl::is_mark;
    *out = nullptr;
    *out_count = 0;
    uint32_t n = 0;
    while (results[n].candidates[0].code != 12) ++n;
    ++n;
    auto** list = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
    if (!list) return 1;
    for (uint32_t i = 0; i < n; ++i) {
        const OcrCharResult& r = results[i];
        auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        if (!c) {
            for (uint32_t k = 0; k < i; ++k) OCR_FREE(list[k]);
            OCR_FREE(list);
            return 1;
        }
        const uint16_t code = r.candidates[0].code;
        c->result[0] = code;
        c->result_word = static_cast<uint32_t>(r.confidence);
        c->box = r.box;
        c->extent_box = r.second_box;
        if (!is_mark(code)) {
            c->result[1] = 1;
            // Distance is used as an index only for non-mark codes. Without a source character the
            // colours stay zeroed and are not flagged valid.
            const DocChar* from = chars ? chars[r.candidates[0].distance] : nullptr;
            if (from) {
                std::memcpy(&c->text_color.measured, &from->text_color.measured, sizeof(ColorEntry));
                std::memcpy(&c->background_color.measured, &from->background_color.measured, sizeof(ColorEntry));
                c->text_color.valid = 1;
                c->background_color.valid = 1;
            }
        }
        list[i] = c;
    }
    *out = list;
    *out_count = n;
    return 0;
}

// Fills a line from a run of the block's characters and points them back at it. The box is the
// union of the non-mark boxes; the first one seeds it, since a union with the zeroed box would
// pull the corner to 0,0. An empty or all-mark run leaves the box zero.
int line_from_chars(DocChar* const* chars, uint32_t count, DocBlock* block, DocLine* line) {
    using text_blocks_from_chars_impl::is_mark;
    line->block = block;
    line->direction = block->direction;
    bool first = true;
    for (uint32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        if (is_mark(c->result[0])) continue;
        if (first) {
            line->box = c->box;
            first = false;
            continue;
        }
        line->box.x1 = std::min(line->box.x1, c->box.x1);
        line->box.y1 = std::min(line->box.y1, c->box.y1);
        line->box.x2 = std::max(line->box.x2, c->box.x2);
        line->box.y2 = std::max(line->box.y2, c->box.y2);
    }
    if (count) {
        line->chars = static_cast<DocChar**>(OCR_MALLOC(count * sizeof(DocChar*)));
        if (!line->chars) return 1;
        std::memcpy(line->chars, chars, count * sizeof(DocChar*));
    }
    line->char_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        chars[i]->line = line;
        chars[i]->direction = line->direction;
    }
    return 0;
}

int text_block_from_segment(const TextBlockEntry& segment, DocChar* const* chars, DocNode* node, DocBlock** out) {
    *out = nullptr;
    auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    if (!block) return 1;
    block->node = node;
    block->kind = kDocBlockText;
    block->box = OcrBox{segment.x1, segment.y1, segment.x2, segment.y2};
    block->direction = segment.dir;
    if (block_chars_from_results(segment.chars, chars, &block->chars, &block->char_count)) {
        // A plain free is enough here: the failed call left no characters behind and no lines
        // exist yet.
        OCR_FREE(block);
        return 1;
    }
    uint32_t ends = 0;
    for (uint32_t i = 0; i < block->char_count; ++i) {
        block->chars[i]->block = block;
        ends += block->chars[i]->result[0] == 10;
    }
    if (ends) {
        block->lines = static_cast<DocLine**>(OCR_CALLOC(ends, sizeof(DocLine*)));
        if (!block->lines) {
            free_text_block(block);
            return 1;
        }
        // Each code 10 closes a line and belongs to none. Codes A, B, 10, C, 10, 12 give lines of
        // two and one characters; two 10s in a row give an empty line. Whatever follows the last
        // 10, such as the 12, stays in the block's list only.
        uint32_t start = 0;
        for (uint32_t i = 0; i < block->char_count; ++i) {
            if (block->chars[i]->result[0] != 10) continue;
            auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            if (!line) {
                free_text_block(block);
                return 1;
            }
            // The line is entered before it is filled, so that free_text_block also reaches it if
            // filling fails.
            block->lines[block->line_count++] = line;
            if (line_from_chars(block->chars + start, i - start, block, line)) {
                free_text_block(block);
                return 1;
            }
            start = i + 1;
        }
    }
    *out = block;
    return 0;
}

// Appends one block per segment. A failure removes all text blocks of the node, including those
// present before the call, and keeps the other kinds.
int add_text_blocks_from_segments(const TextBlockEntry* segments, int count, DocChar* const* chars, DocNode* node) {
    if (count <= 0) return 0;
    auto** grown = static_cast<DocBlock**>(OCR_REALLOC(node->blocks, (node->block_count + count) * sizeof(DocBlock*)));
    if (!grown) {
        free_textblock_emf_list(node);
        return 1;
    }
    node->blocks = grown;
    for (int i = 0; i < count; ++i) {
        DocBlock* block = nullptr;
        const int rc = text_block_from_segment(segments[i], chars, node, &block);
        if (rc) {
            free_textblock_emf_list(node);
            return rc;
        }
        // The count grows only once a block is complete, so the cleanup above never reads the
        // unset tail of the enlarged array.
        node->blocks[node->block_count++] = block;
    }
    return 0;
}

int group_unconsumed_characters(DocChar* const* chars, uint32_t count, const uint32_t* consumed, DocNode* root) {
    bool any = false;
    // A null consumed array means that no character has been taken yet.
    for (uint32_t i = 0; i < count && !any; ++i) any = !consumed || consumed[i] != 1;
    if (!any) return 0;
    OcrCharResult* results = nullptr;
    uint32_t n = 0;
    if (char_results_from_doc_chars(chars, count, &results, &n)) return 1;
    Segment4Result segs{};
    int rc = segline_regroup_chars_to_lines(results, static_cast<int>(n), consumed, &segs);
    // The full array goes in, not a filtered one, because the records' indexes refer to it.
    if (!rc) rc = add_text_blocks_from_segments(segs.blocks, segs.block_count, chars, root);
    segment4_free_blocks(segs.blocks, segs.block_count);
    OCR_FREE(results);
    return rc;
}

int ocr_textblock_emf_for_document(const OcrBitImage& image, DocChar* const* chars, uint32_t count, int direction,
                                   uint32_t* consumed, DocNode* node) {
    // The limit keeps every index within the 16-bit distance field.
    if (count > 60000) return 14;
    OcrCharResult* results = nullptr;
    uint32_t n = 0;
    if (char_results_from_doc_chars(chars, count, &results, &n)) return 1;
    // Filtering shifts positions but not the stored index: with flags 1, 0, 0 the first record
    // taken still has distance 1, which finds the right character and flag later.
    std::vector<OcrCharResult> taken;
    for (uint32_t i = 0; i < n; ++i)
        if (!consumed || consumed[i] != 1) taken.push_back(results[i]);
    OCR_FREE(results);
    if (taken.empty()) return 0;
    // Corners are packed with x in the low and y in the high 16 bits: 0x00200010 is x 16, y 32.
    // Both corners are inclusive, hence the + 1 in the sizes below.
    const uint16_t x1 = static_cast<uint16_t>(image.region_start & 0xFFFF), y1 = static_cast<uint16_t>(image.region_start >> 16);
    const uint16_t x2 = static_cast<uint16_t>(image.region_end & 0xFFFF), y2 = static_cast<uint16_t>(image.region_end >> 16);
    std::vector<ObstacleRect> obstacles;
    const int ex = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    for (int i = 0; i < ex && image.exclusions; ++i)
        obstacles.push_back(ObstacleRect{image.exclusions[i].x1, image.exclusions[i].y1, image.exclusions[i].x2,
                                         image.exclusions[i].y2});
    // The region borrows the vector's storage, so obstacles must stay unchanged until the build
    // returns.
    const ClipRegion region{x1, y1, x2, y2, obstacles.data(), static_cast<int16_t>(obstacles.size())};
    Segment4Result segs{};
    int rc = textblock_emf_build(nullptr, x2 - x1 + 1, y2 - y1 + 1, taken.data(), static_cast<int>(taken.size()),
                                 direction, &segs, &region);
    if (!rc) {
        for (int b = 0; b < segs.block_count; ++b) {
            // Direction 2 becomes 1 and all others 0. This has to precede the append, which copies
            // the value unchanged into the block and its lines.
            segs.blocks[b].dir = segs.blocks[b].dir == 2 ? 1 : 0;
            for (const OcrCharResult* r = segs.blocks[b].chars; r && r->candidates[0].code != 12; ++r)
                if (consumed && !text_blocks_from_chars_impl::is_mark(r->candidates[0].code) &&
                    r->candidates[0].distance < count)
                    consumed[r->candidates[0].distance] = 1;
        }
        rc = add_text_blocks_from_segments(segs.blocks, segs.block_count, chars, node);
    }
    segment4_free_blocks(segs.blocks, segs.block_count);
    return rc;
}
