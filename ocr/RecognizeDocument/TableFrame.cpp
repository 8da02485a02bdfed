// Table frames of colour-page candidates and selection cut-outs.
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/ColorTableRecords.h"
#include "ocr/base/TableResult.h"
#include "ocr/tableocr/TableRecords.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>

namespace table_frame_impl {

// A corner word carries x in its low half and y in its high half: 0x00200010 gives x 16, y 32.
// pack builds the same layout.
inline OcrBox box_of(uint32_t c1, uint32_t c2) {
    return OcrBox{static_cast<uint16_t>(c1 & 0xFFFF), static_cast<uint16_t>(c1 >> 16), static_cast<uint16_t>(c2 & 0xFFFF),
                  static_cast<uint16_t>(c2 >> 16)};
}
// Keeps only the low 16 bits of each value, so a coordinate outside 0 to 65535 wraps instead of
// spilling into the other half.
inline uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// Multiplies in 64 bits, since two 16-bit extents can exceed an int. The extents are plain
// differences without the +1 of an inclusive box, so a box one pixel wide has area 0; the shares
// in make_table_frame_records use this measure on both sides.
int64_t area_of(const OcrBox& b) { return static_cast<int64_t>(b.x2 - b.x1) * (b.y2 - b.y1); }

// Shared edges count as inside, so a box lies inside itself. The classification relies on that
// when it tests the largest node against itself.
bool inside(const OcrBox& in, const OcrBox& out) {
    return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2;
}

// The exclusion lists hang off the nodes, so they go before the node array. Pointers and counts
// are cleared afterwards, which lets the same record be released again or reused.
void release_record(TableFrameRecord& r) {
    for (uint32_t i = 0; r.nodes && i < r.node_count; ++i) kkcall_free_block(const_cast<OcrBox*>(r.nodes[i].exclusions));
    kkcall_free_block(r.nodes);
    kkcall_free_block(r.lines);
    kkcall_free_block(r.cells);
    r.nodes = nullptr;
    r.lines = nullptr;
    r.cells = nullptr;
    r.node_count = r.line_count = r.cell_count = 0;
}

// Copies one result into the record; false when memory runs out (the
// record then holds what it took, for release_record).
bool copy_result(TableFrameRecord& r, const ColorTableResult& t) {
    r.kind = kTableFrameTable;
    r.region = t.region;
    r.corner1 = t.corner1;
    r.corner2 = t.corner2;
    if (t.node_count) {
        r.nodes = static_cast<DocNode*>(kkcall_alloc_block(t.node_count * sizeof(DocNode)));
        if (!r.nodes) return false;
        for (uint32_t i = 0; i < t.node_count; ++i) {
            r.nodes[i] = *t.nodes[i];
            // The struct copy brings along the result's own exclusion pointer. It is dropped
            // before the node is counted, so that a failed allocation further down never lets
            // release_record free a list the record does not own.
            r.nodes[i].exclusions = nullptr;
            ++r.node_count;
            // The count is the low 16 bits read as signed: 0x8000 and above come out negative and
            // copy nothing.
            const int n = static_cast<int16_t>(t.nodes[i]->exclusion_count & 0xFFFF);
            if (n > 0 && t.nodes[i]->exclusions) {
                auto* ex = static_cast<OcrBox*>(kkcall_alloc_block(static_cast<uint32_t>(n * sizeof(OcrBox))));
                if (!ex) return false;
                std::memcpy(ex, t.nodes[i]->exclusions, n * sizeof(OcrBox));
                r.nodes[i].exclusions = ex;
            }
        }
    }
    // Both line groups end up in one array, the first group ahead of the second, the same order
    // add_table_blocks uses.
    const uint32_t lines = t.line1_count + t.line2_count;
    if (lines) {
        r.lines = static_cast<DocRuledLine*>(kkcall_alloc_block(lines * sizeof(DocRuledLine)));
        if (!r.lines) return false;
        for (uint32_t i = 0; i < t.line1_count; ++i) r.lines[r.line_count++] = *t.lines1[i];
        for (uint32_t i = 0; i < t.line2_count; ++i) r.lines[r.line_count++] = *t.lines2[i];
    }
    if (t.cell_count) {
        r.cells = static_cast<DocCell*>(kkcall_alloc_block(t.cell_count * sizeof(DocCell)));
        if (!r.cells) return false;
        for (uint32_t i = 0; i < t.cell_count; ++i) r.cells[r.cell_count++] = *t.cells[i];
    }
    return true;
}

// Keeps a coordinate inside [margin, size - margin - 1].
inline void clip_coord(uint16_t& v, int margin, int size) {
    // With margin 8 and size 100 the allowed range is 8 to 91: 3 becomes 8, and 92 or more becomes
    // 91.
    if (v < margin) v = static_cast<uint16_t>(margin);
    else if (v >= size - margin) v = static_cast<uint16_t>(size - margin - 1);
}
inline void clip_box(HyouBox& b, int mx, int my, int w, int h) {
    clip_coord(b.x1, mx, w);
    clip_coord(b.x2, mx, w);
    clip_coord(b.y1, my, h);
    clip_coord(b.y2, my, h);
}

}  // namespace table_frame_impl

// Returns an image owning its own copy of the pixels. Null means out of memory and nothing else:
// with no pixels or a size of zero or less the result is a zeroed, empty image, so
// add_table_blocks can treat null as failure.
OcrBitImage* table_frame_create(const uint8_t* pixels, int row_bytes, int rows) {
    auto* image = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
    if (!image) return nullptr;
    const int64_t size = static_cast<int64_t>(row_bytes) * rows;
    if (size <= 0 || !pixels) return image;
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(size)));
    if (!copy) {
        OCR_FREE(image);
        return nullptr;
    }
    std::memcpy(copy, pixels, static_cast<size_t>(size));
    // The row length sits in the upper 16 bits and the lower half is left 0: 100 bytes per row
    // give 0x00640000.
    image->resolution_rowbytes = static_cast<uint32_t>(row_bytes) << 16;
    image->rows = static_cast<uint32_t>(rows);
    image->pixels = copy;
    return image;
}

// Appends one table block per result to the root and moves the result's coordinates to page
// positions. The blocks take the result's line, node and cell pointers, not copies, so the shifts
// show in the results too; the image is copied for each block. Returns 1, also for a count of 0,
// or 0 when memory runs out, with the blocks already appended left on the root.
int add_table_blocks(DocNode* root, ColorTableResult* results, uint32_t count, const ColorTableImage& image,
                     int x_offset, int y_offset) {
    using namespace table_frame_impl;
    for (uint32_t t = 0; t < count; ++t) {
        ColorTableResult& r = results[t];
        auto* block = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        auto** grown = block ? static_cast<DocBlock**>(OCR_REALLOC(root->blocks, (root->block_count + 1) * sizeof(DocBlock*)))
                             : nullptr;
        // Stored at once, even if another allocation of this round failed, because the
        // reallocation may have moved the array and the old pointer would then be dead. The block
        // count is unchanged, so the extra slot is not yet seen.
        if (grown) root->blocks = grown;
        const uint32_t lines = r.line1_count + r.line2_count;
        auto** line_array = lines ? static_cast<DocRuledLine**>(OCR_CALLOC(lines, sizeof(DocRuledLine*))) : nullptr;
        auto** node_array = r.node_count ? static_cast<DocNode**>(OCR_CALLOC(r.node_count, sizeof(DocNode*))) : nullptr;
        auto** cell_array = r.cell_count ? static_cast<DocCell**>(OCR_CALLOC(r.cell_count, sizeof(DocCell*))) : nullptr;
        OcrBitImage* img = block ? table_frame_create(image.pixels, image.row_bytes, image.height) : nullptr;
        // Everything is allocated before the first line, node or cell is touched, so a failure
        // here leaves this table's objects unlinked and unshifted. A null array is an error only
        // when its count is not zero.
        if (!block || !grown || (lines && !line_array) || (r.node_count && !node_array) ||
            (r.cell_count && !cell_array) || !img) {
            OCR_FREE(line_array);
            OCR_FREE(node_array);
            OCR_FREE(cell_array);
            if (img) {
                OCR_FREE(const_cast<uint8_t*>(img->pixels));
                OCR_FREE(img);
            }
            OCR_FREE(block);
            return 0;
        }
        block->node = root;
        block->kind = kDocBlockTable;
        block->box = box_of(r.corner1, r.corner2);
        rect_offset_nonempty(&block->box, x_offset, y_offset);
        block->direction = 2;
        uint32_t k = 0;
        for (uint32_t i = 0; i < r.line1_count; ++i) line_array[k++] = r.lines1[i];
        for (uint32_t i = 0; i < r.line2_count; ++i) line_array[k++] = r.lines2[i];
        for (uint32_t i = 0; i < lines; ++i) {
            line_array[i]->block = block;
            rect_offset(&line_array[i]->box, x_offset, y_offset);
        }
        for (uint32_t i = 0; i < r.node_count; ++i) {
            DocNode* n = r.nodes[i];
            node_array[i] = n;
            n->owner = block;
            // A node whose flags are exactly this value is linked to the block but keeps its
            // coordinates and exclusions as they are. The test is for equality, so a node with
            // further bits set is shifted.
            if (n->flags == 0x80000000u) continue;
            rect_offset(&n->box, x_offset, y_offset);
            const int ex = static_cast<int16_t>(n->exclusion_count & 0xFFFF);
            for (int e = 0; e < ex && n->exclusions; ++e) rect_offset(const_cast<OcrBox*>(&n->exclusions[e]), x_offset, y_offset);
        }
        for (uint32_t i = 0; i < r.cell_count; ++i) {
            cell_array[i] = r.cells[i];
            r.cells[i]->block = block;
            rect_offset(&r.cells[i]->box, x_offset, y_offset);
        }
        block->ruled_lines = line_array;
        block->ruled_line_count = lines;
        block->sub_nodes = node_array;
        block->sub_node_count = r.node_count;
        block->cells = cell_array;
        block->cell_count = r.cell_count;
        block->image = img;
        // The block enters the root's list last, when all its fields are filled.
        root->blocks[root->block_count++] = block;
    }
    return 1;
}

void free_table_frame_records(uint32_t count, TableFrameRecord* records) {
    if (!records) return;
    for (uint32_t i = 0; i < count; ++i) table_frame_impl::release_record(records[i]);
    kkcall_free_block(records);
}

// Builds records that are deep copies, independent of the results, to be freed with
// free_table_frame_records. Returns 0 only when memory runs out; 1 with a null array and count 0
// means there was nothing to report. With classify set, records without nodes are dropped and the
// others may change from table to frame or small, judged by how much of the given region they
// cover.
int make_table_frame_records(uint32_t* record_count, TableFrameRecord** records, const ColorTableResult* results,
                             uint32_t count, uint32_t corner1, uint32_t corner2, int classify) {
    using namespace table_frame_impl;
    *record_count = 0;
    *records = nullptr;
    if (!count) return 1;
    // copy_result counts upwards from what it finds in the record, and the failure path below
    // releases all count records, including those not reached. Both rely on the block allocator
    // handing out zeroed memory.
    auto* recs = static_cast<TableFrameRecord*>(kkcall_alloc_block(count * sizeof(TableFrameRecord)));
    if (!recs) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!copy_result(recs[i], results[i])) {
            free_table_frame_records(count, recs);
            return 0;
        }
    }
    uint32_t n = count;
    if (classify) {
        const OcrBox region = box_of(corner1, corner2);
        const int64_t r_area = static_cast<int64_t>(region.y2 - region.y1) * (region.x2 - region.x1);
        // No increment here: dropping a record moves the next one into slot i, which must then be
        // examined itself.
        for (uint32_t i = 0; i < n;) {
            TableFrameRecord& rec = recs[i];
            if (!rec.node_count) {
                release_record(rec);
                // With n 3 and i 0, two records move down and n becomes 2. Slot 2 is then cleared,
                // as it still holds the pointers now owned by slot 1.
                std::memmove(recs + i, recs + i + 1, (n - i - 1) * sizeof(TableFrameRecord));
                --n;
                std::memset(recs + n, 0, sizeof(TableFrameRecord));
                continue;
            }
            // A degenerate region box gives no share to judge by.
            if (r_area <= 0) {
                ++i;
                continue;
            }
            uint32_t largest = 0;
            for (uint32_t k = 1; k < rec.node_count; ++k)
                if (area_of(rec.nodes[k].box) > area_of(rec.nodes[largest].box)) largest = k;
            const OcrBox l = rec.nodes[largest].box;
            bool all_inside = true;
            for (uint32_t k = 0; k < rec.node_count; ++k) all_inside = all_inside && inside(rec.nodes[k].box, l);
            const int64_t share = 100 * area_of(l) / r_area;
            // The share is a truncated percentage. For a region of 100 by 100, a single node of 84
            // by 84 gives 70 and stays a table, while 85 by 84 gives 71 and becomes a frame. With
            // several nodes the largest must contain all the others and reach 86.
            if (all_inside && share > (rec.node_count == 1 ? 70 : 85)) {
                // A frame record keeps nothing but its kind and direction. Its node count is now
                // 0, so it adds nothing to the union built for later records.
                release_record(rec);
                std::memset(&rec, 0, sizeof(rec));
                rec.kind = kTableFrameFrame;
                rec.direction = 15;
                ++i;
                continue;
            }
            OcrBox u = rec.nodes[0].box;
            const auto widen = [&u](const OcrBox& b) {
                u.x1 = std::min(u.x1, b.x1), u.y1 = std::min(u.y1, b.y1);
                u.x2 = std::max(u.x2, b.x2), u.y2 = std::max(u.y2, b.y2);
            };
            for (uint32_t k = 0; k < rec.node_count; ++k) widen(rec.nodes[k].box);
            // Records sharing this one's region value are measured together, so several pieces
            // that jointly cover much of the region are not each marked small.
            for (uint32_t j = 0; j < n; ++j)
                if (j != i && recs[j].region == rec.region)
                    for (uint32_t k = 0; k < recs[j].node_count; ++k) widen(recs[j].nodes[k].box);
            // Again truncated: a union of 80 by 80 in a region of 100 by 100 gives 64 and is
            // small, 81 by 81 gives 65 and is not.
            if (100 * static_cast<int64_t>(u.y2 - u.y1) * (u.x2 - u.x1) / r_area <= 64) rec.kind = kTableFrameSmall;
            ++i;
        }
    }
    if (!n) {
        kkcall_free_block(recs);
        return 1;
    }
    *record_count = n;
    *records = recs;
    return 1;
}

void free_colour_table_result(ColorTableExtraction* result) { run_color_free_tables(result); }

// Runs the table extraction on the given box, adds the blocks to the root, appends the image to
// the cell list if there is one, and last copies the results into records. Returns 0 on success,
// kTableFrameNoFreeGrid, the extraction's own code, or 1 for an unusable box and for failures in
// the later steps.
uint32_t get_table_frame(const void* dib, const uint8_t* bits, int width, int height, int resolution, uint32_t corner1,
                         uint32_t corner2, uint32_t* record_count, TableFrameRecord** records, int classify,
                         int x_offset, int y_offset, DocNode* root, TableResultList* cells, int engine,
                         const DocumentOptions* options) {
    using namespace table_frame_impl;
    *record_count = 0;
    *records = nullptr;
    FreeGridFn free_grid = nullptr;
    GridInfo grid{};
    // The release function is looked up before anything is extracted, so no grid is ever filled
    // that could not be freed.
    if (engine == 1) {
        free_grid = tableocr_module ? reinterpret_cast<FreeGridFn>(plat::GetProcAddress(tableocr_module, "FreeGrid"))
                                    : nullptr;
        if (!free_grid) return kTableFrameNoFreeGrid;
    }
    OcrBox box = box_of(corner1, corner2);
    // Only the right and bottom edges are pulled in to the page. A box lying wholly beyond them
    // ends up with x1 above x2 or y1 above y2 and is refused.
    box.x2 = static_cast<uint16_t>(std::min<int>(box.x2, width - 1));
    box.y2 = static_cast<uint16_t>(std::min<int>(box.y2, height - 1));
    if (box.x1 > box.x2 || box.y1 > box.y2 || !bits) return 1;
    const int stride = (width + 7) / 8;
    // The image handed over starts at the byte that holds x1. For width 100, x1 21 and y1 10 the
    // stride is 13 and the offset 130 + 2, so its first pixel is page column 16.
    const uint8_t* first = bits + static_cast<size_t>(box.y1) * stride + box.x1 / 8;
    ColorTableExtraction result{};
    const int rc = run_color_table_extract(tableocr_module, dib, first, width, box.y2 - box.y1 + 1, resolution, nullptr,
                                           0, 0, 0, &result, &result.image, pack(box.x1, box.y1), pack(box.x2, box.y2),
                                           x_offset, y_offset, engine == 1 ? &grid : nullptr,
                                           options ? options->flags : 0);
    if (rc) {
        run_color_free_tables(&result);
        if (free_grid) free_grid(&grid);
        return static_cast<uint32_t>(rc);
    }
    // Results are counted from that byte boundary, so x1 is rounded down to a multiple of 8 before
    // the offset is added: x1 21 with x_offset 32 gives 48.
    const int ox = (box.x1 & ~7) + x_offset, oy = box.y1 + y_offset;
    if (engine == 1) {
        const bool ok = run_new_table_extract(root, &grid, &result, ox, oy) != 0;
        // Freed before the outcome is looked at, so both ways out of this branch release the grid.
        free_grid(&grid);
        if (!ok) {
            run_color_free_tables(&result);
            return 1;
        }
    } else if (!add_table_blocks(root, result.tables, result.count, result.image, ox, oy)) {
        run_color_free_tables(&result);
        return 1;
    }
    // The list takes the horizontal position in bytes: x1 21 and x_offset 32 give 4 + 2 = 6, which
    // is pixel 48, in step with ox.
    if (cells && !kkcall_append_cells(cells, result.image.pixels, result.image.row_bytes, result.image.height,
                                      x_offset / 8 + box.x1 / 8, box.y1 + y_offset)) {
        run_color_free_tables(&result);
        return 1;
    }
    const uint32_t c1 = pack(box.x1, box.y1), c2 = pack(box.x2, box.y2);
    // Must come before the results are freed, since they are the source of the copies. After
    // add_table_blocks the node boxes already hold shifted positions; the classification compares
    // only extents and containment, so the region's corners can stay unshifted.
    const int made = make_table_frame_records(record_count, records, result.tables, result.count, c1, c2, classify);
    run_color_free_tables(&result);
    return made ? 0 : 1;
}

// Forces the coordinates of cells, their rectangles and the three side lists into the range from
// the margin to size - margin - 1, x and y each with its own margin. Null arrays are skipped
// whatever their count says.
void clip_table_results(HYOU* tables, int count, int margin_x, int margin_y, int width, int height) {
    using table_frame_impl::clip_box;
    using table_frame_impl::clip_coord;
    for (int t = 0; tables && t < count; ++t) {
        HYOU& h = tables[t];
        for (int c = 0; h.cells && c < h.cell_count; ++c) {
            clip_box(h.cells[c].box, margin_x, margin_y, width, height);
            for (int r = 0; h.cells[c].rects && r < h.cells[c].rect_count; ++r)
                clip_box(h.cells[c].rects[r], margin_x, margin_y, width, height);
        }
        for (int i = 0; h.side1 && i < h.side1_count; ++i) clip_box(h.side1[i].box, margin_x, margin_y, width, height);
        for (int i = 0; h.side2 && i < h.side2_count; ++i) clip_box(h.side2[i].box, margin_x, margin_y, width, height);
        for (int i = 0; h.side3 && i < h.side3_count; ++i) {
            clip_box(h.side3[i].box, margin_x, margin_y, width, height);
            // The corners are eight x, y pairs: even indexes are clipped against the width, odd
            // ones against the height.
            for (int k = 0; k < 8; ++k) {
                clip_coord(h.side3[i].corners[2 * k], margin_x, width);
                clip_coord(h.side3[i].corners[2 * k + 1], margin_y, height);
            }
        }
    }
}

// Copies a box of a DIB with a 40-byte header and 3 bytes per pixel into a new DIB, with margins
// around it; top is used above and below. Four zero corners mean the whole page, and the margins
// are then ignored. Returns 0, or 1 with *out null for an empty size or lack of memory. The caller
// owns the image.
int cut_out_color_image(const void* dib, int x1, int y1, int x2, int y2, int top, int left, int right, int top_down,
                        void** out) {
    *out = nullptr;
    const auto* src = static_cast<const uint8_t*>(dib);
    int32_t sw, sh;
    std::memcpy(&sw, src + 4, 4);
    std::memcpy(&sh, src + 8, 4);
    // A DIB height may be negative to mark top-down rows, so the row count is its absolute value.
    // Which way the rows are read is decided by top_down, not by this sign.
    const int page_h = sh < 0 ? -sh : sh;
    const bool whole = !x1 && !y1 && !x2 && !y2;
    const int w = whole ? sw : (x2 - x1 + 1) + left + right;
    const int h = whole ? page_h : (y2 - y1 + 1) + 2 * top;
    if (w <= 0 || h <= 0) return 1;
    // DIB rows are padded to 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const int64_t stride = (static_cast<int64_t>(w) * 3 + 3) & ~3;
    const int64_t src_stride = (static_cast<int64_t>(sw) * 3 + 3) & ~3;
    auto* img = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(40 + stride * h)));
    if (!img) return 1;
    std::memcpy(img, src, 40);
    // A whole-page copy keeps the page's header sizes (and so its row order flag).
    if (!whole) {
        std::memcpy(img + 4, &w, 4);
        const int32_t hh = h;
        std::memcpy(img + 8, &hh, 4);
    }
    const uint32_t image_size = static_cast<uint32_t>(stride * h);
    std::memcpy(img + 20, &image_size, 4);
    uint8_t* pixels = img + 40;
    // White fill, so the margins, the row padding and any part of the box outside the page need no
    // further work.
    std::memset(pixels, 255, static_cast<size_t>(stride * h));
    const uint8_t* src_pixels = src + 40;
    if (whole) {
        for (int y = 0; y < h; ++y) {
            const int sy = top_down ? y : page_h - 1 - y;
            std::memcpy(pixels + y * stride, src_pixels + sy * src_stride, static_cast<size_t>(sw) * 3);
        }
    } else {
        // The box may reach past the page; only the overlap is copied, at its proper place. With
        // x1 -5 and left 10 the copy starts at page column 0 and lands in column 15. The cx1 <=
        // cx2 test keeps a box beside the page from giving a negative length.
        const int cx1 = std::max(x1, 0), cx2 = std::min(x2, sw - 1);
        for (int y = std::max(y1, 0); y <= std::min(y2, page_h - 1) && cx1 <= cx2; ++y) {
            // Row y is counted from the top of the page; in a bottom-up page of 100 rows, row 0 is
            // stored as row 99.
            const int sy = top_down ? y : page_h - 1 - y;
            std::memcpy(pixels + static_cast<int64_t>(top + y - y1) * stride + static_cast<int64_t>(left + cx1 - x1) * 3,
                        src_pixels + sy * src_stride + static_cast<int64_t>(cx1) * 3, static_cast<size_t>(cx2 - cx1 + 1) * 3);
        }
    }
    *out = img;
    return 0;
}

// The 1-bit counterpart, returning 0 or 1 in the same way. Here the source is not clipped and its
// height is not known, so the box must lie on the page. The output sizes are set only on success.
int cut_out_bin_image(const uint8_t* bits, int width, int x1, int y1, int x2, int y2, int top, int left, int right,
                      uint8_t** out, int* out_width, int* out_height) {
    *out = nullptr;
    // Both sizes are rounded up to multiples of 8: without margins, x 10 to 25 is 16 pixels and
    // gives 16, while x 10 to 26 is 17 and gives 24. The added pixels stay 0.
    const int w = ((x2 + left + right - x1) & ~7) + 8;
    const int h = ((2 * top + y2 - y1 + 8) / 8) * 8;
    if (w <= 0 || h <= 0 || x2 < x1 || y2 < y1) return 1;
    const int stride = (w + 7) / 8, src_stride = (width + 7) / 8;
    auto* dst = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(stride) * h, 1));
    if (!dst) return 1;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* srow = bits + static_cast<size_t>(y) * src_stride;
        const int ty = y - y1 + top;
        if (ty < 0 || ty >= h) continue;
        uint8_t* drow = dst + static_cast<size_t>(ty) * stride;
        for (int x = x1; x <= x2; ++x) {
            // The highest bit is the leftmost pixel: x 10 is read from byte 1 with mask 0x20. Only
            // set bits are carried over, as the target starts out zeroed.
            if (!((srow[x >> 3] >> (7 - (x & 7))) & 1)) continue;
            const int tx = x - x1 + left;
            if (tx >= 0 && tx < w) drow[tx >> 3] |= static_cast<uint8_t>(0x80 >> (tx & 7));
        }
    }
    *out = dst;
    *out_width = w;
    *out_height = h;
    return 0;
}
