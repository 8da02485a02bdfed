/*
 * Releases the engine's nested result structures and merges pairs of layout results into one. The
 * release functions free what a record owns before the array that holds the record. A merge sums
 * the counts, allocates the destination arrays once, then copies pair by pair, turning the blocks'
 * pointers into pointers to the destination's arrays. Box lists are copied deeply, so sources and
 * destination can be released independently. When memory runs out, the merge relies on
 * free_segment_result to clear a partly filled destination.
 */
#include "ocr/base/ResultFree.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/TableResult.h"

#include <cstring>

void free_result_buffers(OcrResultSet* set, OcrTextCounts* counts) {
    if (set) {
        OCR_FREE(set->blocks);
        OCR_FREE(set->chars);
        OCR_FREE(set->lines);
        OCR_FREE(set->marks);
        std::memset(set, 0, sizeof(*set));
    }
    if (counts) std::memset(counts, 0, sizeof(*counts));
}

void free_linked_line_records(void* head, size_t record_size, const size_t* owned_offsets, int owned_count) {
    if (!head) return;
    // In a smaller block the link and the owned offsets could lie outside the allocation, so it is
    // not walked.
    if (OCR_MSIZE(head) >= record_size) {
        for (auto* rec = static_cast<uint8_t*>(head); rec;) {
            for (int i = 0; i < owned_count; ++i) {
                void* buffer = nullptr;
                // The records are untyped bytes here, so pointers are read with memcpy and not
                // through a cast.
                std::memcpy(&buffer, rec + owned_offsets[i], sizeof(buffer));
                OCR_FREE(buffer);
            }
            uint8_t* next = nullptr;
            std::memcpy(&next, rec, sizeof(next));
            rec = next;
        }
    }
    // Every node lies in the head's block, so this one call ends them all; it must follow the
    // walk, which reads the links from that block.
    OCR_FREE(head);
}

void free_text_lines(TextLineNode* head) {
    static constexpr size_t kOwned[] = {offsetof(TextLineNode, chars)};
    free_linked_line_records(head, sizeof(TextLineNode), kOwned, 1);
}

void free_line_candidates(TextLineNode* head) {
    static constexpr size_t kOwned[] = {offsetof(TextLineNode, chars), offsetof(TextLineNode, lattice),
                                        offsetof(TextLineNode, char_attr1), offsetof(TextLineNode, char_attr2)};
    free_linked_line_records(head, sizeof(TextLineNode), kOwned, 4);
}

void free_rect_array(void* rects, uint16_t) { OCR_FREE(rects); }

// A count of 0 leaves the array itself allocated, which is why free_segment_result handles that
// case on its own.
void free_block_array(LayoutCell* cells, int count) {
    if (!cells || count == 0) return;
    for (int i = 0; i < count; ++i) OCR_FREE(cells[i].boxes);
    OCR_FREE(cells);
}

void free_segment_result(OcrLayoutResult* result) {
    if (!result) return;
    OCR_FREE(result->blocks);
    free_block_array(result->cells, result->cell_count);
    if (result->cell_count == 0) OCR_FREE(result->cells);  // an empty but allocated array
    OCR_FREE(result->ruled_lines);
    OCR_FREE(result->figures);
    if (result->table) {
        OCR_FREE(result->table->buffer);
        OCR_FREE(result->table);
    }
    // Clears pointers and counts, so a second call finds nothing to release. The record itself
    // belongs to the caller.
    std::memset(result, 0, sizeof(*result));
}

void free_layout_result_pairs(OcrLayoutResult* first, OcrLayoutResult* second, int pair_count, LayoutCell* cells_a,
                              int count_a, LayoutCell* cells_b, int count_b, TableResultList* table_cells) {
    // The contents go first, since the results live inside the two arrays freed after the loop.
    for (int i = 0; i < pair_count; ++i) {
        if (first) free_segment_result(&first[i]);
        if (second) free_segment_result(&second[i]);
    }
    OCR_FREE(first);
    OCR_FREE(second);
    if (cells_a && count_a) free_block_array(cells_a, count_a);
    if (cells_b && count_b) free_block_array(cells_b, count_b);
    table_result_free(table_cells);
}

// Only computes addresses in the destination's arrays, so it may run before the cells, lines and
// figures are copied there. The block array must have room from index on.
int copy_layout_blocks(OcrLayoutResult* dest, int index, int cell_base, int line_base, int figure_base,
                       const OcrLayoutResult* source) {
    for (int i = 0; i < source->block_count; ++i) {
        LayoutBlock b = source->blocks[i];
        // A link becomes its position in the source array plus the base: with cell_base 5, a link
        // to source cell 2 becomes destination cell 7. Null links stay null.
        if (b.cell) b.cell = dest->cells + cell_base + (b.cell - source->cells);
        if (b.ruled_line) b.ruled_line = dest->ruled_lines + line_base + (b.ruled_line - source->ruled_lines);
        if (b.figure) b.figure = dest->figures + figure_base + (b.figure - source->figures);
        dest->blocks[index + i] = b;
    }
    return index + source->block_count;
}

int copy_layout_cells(LayoutCell* dest, int index, const LayoutCell* source, int count) {
    for (int i = 0; i < count; ++i) {
        // The copy still points to the source's box list, so it is stored only after that pointer
        // has been replaced; otherwise both results would free the same list.
        LayoutCell c = source[i];
        if (c.boxes && c.box_count) {
            auto* boxes = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * c.box_count));
            // Cells before this one are complete and this one is not yet written, so the caller
            // can release the destination array as it stands.
            if (!boxes) return -1;
            std::memcpy(boxes, source[i].boxes, sizeof(OcrBox) * c.box_count);
            c.boxes = boxes;
        } else {
            c.boxes = nullptr;
            c.box_count = 0;
        }
        dest[index + i] = c;
    }
    return index + count;
}

int copy_layout_lines(LayoutRuledLine* dest, int index, const LayoutRuledLine* source, int count) {
    // The test keeps memcpy away from the null source that an empty array may have.
    if (count > 0) std::memcpy(dest + index, source, sizeof(LayoutRuledLine) * count);
    return index + count;
}

int copy_layout_figures(LayoutFigure* dest, int index, const LayoutFigure* source, int count) {
    if (count > 0) std::memcpy(dest + index, source, sizeof(LayoutFigure) * count);
    return index + count;
}

int merge_layout_results(OcrLayoutResult* dest, const OcrLayoutResult* first, const OcrLayoutResult* second,
                         int pair_count) {
    std::memset(dest, 0, sizeof(*dest));
    if (!first || !second || pair_count <= 0) return 1;
    // Summed as int so that an excess shows: 40000 + 30000 blocks give 70000 here, where a 16-bit
    // count would hold 4464.
    int blocks = 0, cells = 0, lines = 0, figures = 0;
    for (int i = 0; i < pair_count; ++i) {
        blocks += first[i].block_count + second[i].block_count;
        cells += first[i].cell_count + second[i].cell_count;
        lines += first[i].ruled_line_count + second[i].ruled_line_count;
        figures += first[i].figure_count + second[i].figure_count;
    }
    // The counts are 16-bit: a merge that does not fit is refused like a
    // failed allocation rather than wrapped.
    if (blocks > 0xFFFF || cells > 0xFFFF || lines > 0xFFFF || figures > 0xFFFF) return 0;
    bool ok = true;
    if (blocks) ok = (dest->blocks = static_cast<LayoutBlock*>(OCR_CALLOC(blocks, sizeof(LayoutBlock)))) != nullptr;
    if (ok && cells) ok = (dest->cells = static_cast<LayoutCell*>(OCR_CALLOC(cells, sizeof(LayoutCell)))) != nullptr;
    if (ok && lines)
        ok = (dest->ruled_lines = static_cast<LayoutRuledLine*>(OCR_CALLOC(lines, sizeof(LayoutRuledLine)))) !=
             nullptr;
    if (ok && figures)
        ok = (dest->figures = static_cast<LayoutFigure*>(OCR_CALLOC(figures, sizeof(LayoutFigure)))) != nullptr;
    if (!ok) {
        // The counts are still 0 at this point, so a cell array already allocated is released
        // through the empty-array case.
        free_segment_result(dest);
        return 0;
    }
    // Set before the copying, because the release after a failed copy walks cell_count cells to
    // find their box lists.
    dest->block_count = static_cast<uint16_t>(blocks);
    dest->cell_count = static_cast<uint16_t>(cells);
    dest->ruled_line_count = static_cast<uint16_t>(lines);
    dest->figure_count = static_cast<uint16_t>(figures);
    // The cell array is zero-filled, so a failed deep copy releases exactly
    // the box lists made so far.
    int b = 0, c = 0, f = 0, block = 0;
    // b, c and f are the destination positions where the current pair's cells, lines and figures
    // begin. If the first pair has 3 and 2 cells, cell 1 of its second result lands at 0 + 3 + 1 =
    // 4, and the next pair begins at 5.
    for (int i = 0; i < pair_count; ++i) {
        // The second result's cells, lines and figures follow the first's, so
        // its links are rebased past them.
        block = copy_layout_blocks(dest, block, b, c, f, &first[i]);
        block = copy_layout_blocks(dest, block, b + first[i].cell_count, c + first[i].ruled_line_count,
                                   f + first[i].figure_count, &second[i]);
        // Must follow the block copies, which need b as it was at the start of the pair. The
        // order, first then second, is the one their bases assume.
        for (const OcrLayoutResult* src : {&first[i], &second[i]}) {
            b = copy_layout_cells(dest->cells, b, src->cells, src->cell_count);
            if (b < 0) {
                free_segment_result(dest);
                return 0;
            }
        }
        c = copy_layout_lines(dest->ruled_lines, c, first[i].ruled_lines, first[i].ruled_line_count);
        c = copy_layout_lines(dest->ruled_lines, c, second[i].ruled_lines, second[i].ruled_line_count);
        f = copy_layout_figures(dest->figures, f, first[i].figures, first[i].figure_count);
        f = copy_layout_figures(dest->figures, f, second[i].figures, second[i].figure_count);
    }
    return 1;
}
