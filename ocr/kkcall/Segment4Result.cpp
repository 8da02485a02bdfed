/*
 * Frees segment4 results and merges several of them into one whose internal references stay valid.
 * The merge counts everything first and allocates each array once at full size, so addresses into
 * the merged arrays hold while later results are appended. Each result then goes through
 * AppendBlocks and AppendTables, which share the running counts of the output record as offsets. A
 * failure part way releases the partial output and leaves the inputs untouched.
 */
#include "ocr/kkcall/Segment4Result.h"

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/TableSet.h"

#include <cstring>

void segment4_free_cells(int count, LinkedCell* cells) {
    if (!cells) return;
    for (int i = 0; i < count; ++i) OCR_FREE(cells[i].boxes);
    OCR_FREE(cells);
}

void segment4_free_result_arrays(Segment4Result* result) {
    if (!result) return;
    OCR_FREE(result->blocks);
    segment4_free_cells(result->cell_count, result->cells);
    OCR_FREE(result->lines);
    OCR_FREE(result->frames);
    if (result->table_image) {
        OCR_FREE(result->table_image->buffer);
        OCR_FREE(result->table_image);
    }
    *result = Segment4Result{};
}

void free_segment4_result(Segment4Result* result) {
    if (!result) return;
    // The character lists are reachable only through the block array, so they go before the array
    // itself is freed.
    for (int i = 0; result->blocks && i < result->block_count; ++i) OCR_FREE(result->blocks[i].chars);
    segment4_free_result_arrays(result);
}

uint32_t segment4_release(Segment4Result* result) {
    // A segment4 result's blocks own no characters; a metafile-style result
    // handed here by mistake still loses none of its memory.
    free_segment4_result(result);
    return kOcrOk;
}

bool center_within_span(const OcrBox& box, const OcrBox& other) {
    // Halving in floating point keeps half pixels: x1 = 10 and x2 = 15 give 12.5, which lies
    // outside a box ending at x2 = 12.
    const double x = (other.x2 - other.x1) * 0.5 + other.x1, y = (other.y2 - other.y1) * 0.5 + other.y1;
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

namespace {

// Appends the blocks of one result behind *next, re-pointing their links
// from the source arrays to the same elements of the merged ones.
void AppendBlocks(const Segment4Result& from, Segment4Result* out, int cell_base, int line_base, int frame_base,
                  int* next) {
    for (int i = 0; from.blocks && i < from.block_count; ++i) {
        // This copies the chars pointer, not the list, so source and merged block share it. Only
        // one of them may be released with its characters.
        Segment4Block b = from.blocks[i];
        // The offset within the source array is kept: a link to source cell 2 with cell_base 5
        // becomes merged cell 7. Only the address is computed, so that cell need not be filled
        // yet.
        if (b.cell) b.cell = out->cells + cell_base + (b.cell - from.cells);
        if (b.line) b.line = out->lines + line_base + (b.line - from.lines);
        if (b.frame) b.frame = out->frames + frame_base + (b.frame - from.frames);
        out->blocks[(*next)++] = b;
    }
}

// Appends the cells, lines and frames of one result; false without memory.
bool AppendTables(const Segment4Result& from, Segment4Result* out) {
    const int cell_base = out->cell_count, line_base = out->line_count;
    for (int i = 0; from.cells && i < from.cell_count; ++i) {
        LinkedCell c = from.cells[i];
        // The copied pointer still belongs to the source; clearing it keeps a later release from
        // freeing the same boxes twice.
        c.boxes = nullptr;
        if (from.cells[i].boxes && c.box_count > 0) {
            c.boxes = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(c.box_count)));
            // This cell is not counted yet and owns nothing, so the caller's cleanup through
            // cell_count covers exactly the finished cells.
            if (!c.boxes) return false;
            std::memcpy(c.boxes, from.cells[i].boxes, sizeof(OcrBox) * static_cast<size_t>(c.box_count));
        }
        // Links are treated as numbers here, not addresses, and 0 means none and stays 0. Heads
        // work alike: head 3 behind 10 merged cells becomes 13.
        for (uintptr_t& link : c.links)
            if (link) link += static_cast<uintptr_t>(line_base);
        for (int32_t& h : c.row_heads)
            if (h) h += cell_base;
        for (int32_t& h : c.column_heads)
            if (h) h += cell_base;
        out->cells[out->cell_count++] = c;
    }
    for (int i = 0; from.lines && i < from.line_count; ++i) out->lines[out->line_count++] = from.lines[i];
    for (int i = 0; from.frames && i < from.frame_count; ++i) out->frames[out->frame_count++] = from.frames[i];
    return true;
}

}  // namespace

int segment4_merge_pairs(const Segment4Result* texts, const Segment4Result* classes, int pairs, Segment4Result* out) {
    *out = Segment4Result{};
    if (pairs <= 0) return 0;
    int blocks = 0, cells = 0, lines = 0, frames = 0;
    for (int p = 0; p < pairs; ++p)
        for (const Segment4Result* r : {&texts[p], &classes[p]}) {
            blocks += r->block_count;
            cells += r->cell_count;
            lines += r->line_count;
            frames += r->frame_count;
        }
    // The counts of the record are 16-bit.
    if (blocks > 0x7FFF || cells > 0x7FFF || lines > 0x7FFF || frames > 0x7FFF) return 1;
    // A count of zero yields null without being a failure, hence the check below pairs each null
    // with a nonzero count.
    const auto alloc = [](int n, size_t size) { return n > 0 ? OCR_CALLOC(static_cast<size_t>(n), size) : nullptr; };
    out->blocks = static_cast<Segment4Block*>(alloc(blocks, sizeof(Segment4Block)));
    out->cells = static_cast<LinkedCell*>(alloc(cells, sizeof(LinkedCell)));
    out->lines = static_cast<KkLine*>(alloc(lines, sizeof(KkLine)));
    out->frames = static_cast<KkFrame*>(alloc(frames, sizeof(KkFrame)));
    if ((blocks && !out->blocks) || (cells && !out->cells) || (lines && !out->lines) || (frames && !out->frames)) {
        segment4_free_result_arrays(out);
        return 1;
    }
    int next = 0;
    for (int p = 0; p < pairs; ++p) {
        for (const Segment4Result* r : {&texts[p], &classes[p]}) {
            // Blocks must be appended before the tables: AppendTables raises the counts passed
            // here as bases.
            AppendBlocks(*r, out, out->cell_count, out->line_count, out->frame_count, &next);
            out->block_count = static_cast<int16_t>(next);
            if (!AppendTables(*r, out)) {
                // Only the arrays are freed, since the character lists still belong to the inputs.
                segment4_free_result_arrays(out);
                return 1;
            }
        }
    }
    return 0;
}
