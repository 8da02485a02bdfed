/*
 * Gives the layout and recognition exports their shared arithmetic on status codes, 1-bit page
 * images and 16-bit boxes. A region becomes a byte-aligned window pointing into the page's own
 * pixels, and the eraser clears boxes in such a window by recomputing the same byte-aligned
 * origin, so the two must stay in step. Cutting a rectangle instead yields a separate buffer whose
 * rows start exactly at the rectangle's first column. No function here keeps state between calls.
 */
#include "ocr/base/OcrStatus.h"

#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

// Meant for a failing code: 9 with category 0x20000 becomes 0x20009, but a status of 0 would come
// back as the bare category and read as a failure.
uint32_t merge_error_code(uint32_t* status, uint32_t category) {
    if (*status == kOcrNoMemory)
        *status = kOcrStatusNoMemory;
    else
        *status |= category;
    return *status;
}

int alloc_result_arrays(OcrTextCounts counts, OcrResultSet* set) {
    // Cleared before the first allocation so that, if a later one fails, the arrays not yet
    // reached are null when the set is released.
    std::memset(set, 0, sizeof(*set));
    const uint16_t chars = OcrCountChars(counts), lines = OcrCountLines(counts);
    const uint16_t marks = OcrCountMarks(counts), blocks = OcrCountBlocks(counts);
    bool ok = true;
    if (chars) ok = (set->chars = static_cast<OcrCharResult*>(OCR_CALLOC(chars, sizeof(OcrCharResult)))) != nullptr;
    if (ok && lines) ok = (set->lines = static_cast<OcrLineResult*>(OCR_CALLOC(lines, sizeof(OcrLineResult)))) != nullptr;
    if (ok && marks) ok = (set->marks = static_cast<OcrTextMark*>(OCR_CALLOC(marks, sizeof(OcrTextMark)))) != nullptr;
    if (ok && blocks)
        ok = (set->blocks = static_cast<OcrBlockResult*>(OCR_CALLOC(blocks, sizeof(OcrBlockResult)))) != nullptr;
    if (!ok) {
        free_result_buffers(set, nullptr);
        return 0;
    }
    // Counts are filled in only once all the arrays exist, so a failed call leaves them at zero.
    set->char_count = chars;
    set->line_count = lines;
    set->mark_count = marks;
    set->block_count = blocks;
    return 1;
}

// For x1 = 13 and x2 = 30 the window starts at byte 1, is 24 pixels wide and has origin_x 8, so
// page column 13 is window column 5.
OcrImageWindow bitimage_window(const OcrBitImage& image) {
    const int rowBytes = static_cast<int>(image.resolution_rowbytes >> 16);
    const int x1 = image.region_start & 0xFFFF, y1 = image.region_start >> 16;
    const int x2 = image.region_end & 0xFFFF, y2 = image.region_end >> 16;
    OcrImageWindow w{};
    // No pixels are copied: writing through the window changes the caller's page.
    w.first = const_cast<uint8_t*>(image.pixels) + static_cast<size_t>(rowBytes) * y1 + x1 / 8;
    w.width = (x2 / 8 - x1 / 8 + 1) * 8;
    w.rows = y2 - y1 + 1;
    w.row_bytes = rowBytes;
    w.origin_x = (x1 / 8) * 8;
    w.origin_y = y1;
    return w;
}

int bitimage_cut_window(const uint8_t* pixels, int row_bytes, int rows, int x0, int y0, int x1, int y1,
                        uint8_t** out, int* out_row_bytes, int* out_rows) {
    // Outputs are reset before any check, so every early return leaves them null and 0.
    if (out) *out = nullptr;
    if (out_row_bytes) *out_row_bytes = 0;
    if (out_rows) *out_rows = 0;
    if (!pixels || !out || !out_row_bytes || !out_rows || row_bytes <= 0 || rows <= 0) return 2;
    if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= row_bytes * 8 || y1 >= rows) return 9;
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    const int bytes = (width + 7) / 8;
    auto* buffer = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(bytes) * static_cast<size_t>(height), 1));
    if (!buffer) return 1;
    // Each output byte from two source bytes shifted by the start bit.
    const int shift = x0 % 8, first = x0 / 8, last = x1 / 8;
    // Keeps only the used bits of a row's last byte: a width of 11 leaves 3 bits there, giving
    // 0xE0.
    const uint8_t tail = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y0 + y) * static_cast<size_t>(row_bytes);
        uint8_t* dst = buffer + static_cast<size_t>(y) * static_cast<size_t>(bytes);
        if (shift == 0) {
            std::memcpy(dst, src + first, static_cast<size_t>(bytes));
        } else {
            for (int b = 0; b < bytes; ++b) {
                const int s = first + b;
                // Past the byte holding x1, zero bits are shifted in instead of reading on, which
                // on the image's last row could run beyond the buffer.
                const unsigned hi = src[s], lo = s + 1 <= last ? src[s + 1] : 0u;
                dst[b] = static_cast<uint8_t>((hi << shift | lo >> (8 - shift)) & 0xFF);
            }
        }
        dst[bytes - 1] &= tail;
    }
    *out = buffer;
    *out_row_bytes = bytes;
    *out_rows = height;
    return 0;
}

namespace {

// Clears columns [x1, x2] of one window row: whole bytes in one fill, the
// edge bytes by mask.
void ClearRowSpan(uint8_t* row, int x1, int x2) {
    const int b1 = x1 / 8, b2 = x2 / 8;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (x1 % 8));        // bits from x1 to the byte's end
    const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - x2 % 8));     // bits from the byte's start to x2
    // Both ends in one byte need the masks' overlap: columns 2 to 5 give 0x3F & 0xFC = 0x3C.
    if (b1 == b2) {
        row[b1] &= static_cast<uint8_t>(~(head & tail));
        return;
    }
    row[b1] &= static_cast<uint8_t>(~head);
    if (b2 > b1 + 1) std::memset(row + b1 + 1, 0, static_cast<size_t>(b2 - b1 - 1));
    row[b2] &= static_cast<uint8_t>(~tail);
}

}  // namespace

void erase_rects_in_bitimage(uint32_t region_start, uint32_t region_end, const OcrBox* boxes, int count,
                             uint8_t* window, int row_bytes) {
    const int rx1 = region_start & 0xFFFF, ry1 = region_start >> 16;
    const int rx2 = region_end & 0xFFFF, ry2 = region_end >> 16;
    const int originX = (rx1 / 8) * 8;
    for (int i = 0; boxes && i < count; ++i) {
        const OcrBox& b = boxes[i];
        // Containment also keeps the offsets below from going negative or past the window.
        if (b.x1 > b.x2 || b.y1 > b.y2 || b.x1 < rx1 || b.y1 < ry1 || b.x2 > rx2 || b.y2 > ry2) continue;
        for (int y = b.y1; y <= b.y2; ++y)
            ClearRowSpan(window + static_cast<size_t>(y - ry1) * row_bytes, b.x1 - originX, b.x2 - originX);
    }
}

int is_cancelled(OcrCancelFn cancel) { return cancel && cancel() == 0 ? 1 : 0; }

// Sums are narrowed to 16 bits, so a move below 0 wraps: 3 moved by -5 becomes 65534.
void rect_offset(OcrBox* box, int dx, int dy) {
    box->x1 = static_cast<uint16_t>(box->x1 + dx);
    box->x2 = static_cast<uint16_t>(box->x2 + dx);
    box->y1 = static_cast<uint16_t>(box->y1 + dy);
    box->y2 = static_cast<uint16_t>(box->y2 + dy);
}

// Leaves the empty box at all zeros; once shifted it would no longer be recognised as empty.
void rect_offset_nonempty(OcrBox* box, int dx, int dy) {
    if (!rect_is_empty(*box)) rect_offset(box, dx, dy);
}

int rect_is_empty(const OcrBox& box) { return box.x1 == 0 && box.y1 == 0 && box.x2 == 0 && box.y2 == 0; }

OcrBox rect_make(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { return OcrBox{x1, y1, x2, y2}; }

void trace_noop(const char*, uint32_t, int) {}

int compare_char_x1(const void* a, const void* b) {
    const auto& ca = *static_cast<const OcrCharResult*>(a);
    const auto& cb = *static_cast<const OcrCharResult*>(b);
    // Widened to int first, so the difference keeps its sign; equal values give 0, and qsort
    // promises no order among those.
    return static_cast<int>(ca.box.x1) - static_cast<int>(cb.box.x1);
}

int compare_char_y1(const void* a, const void* b) {
    const auto& ca = *static_cast<const OcrCharResult*>(a);
    const auto& cb = *static_cast<const OcrCharResult*>(b);
    return static_cast<int>(ca.box.y1) - static_cast<int>(cb.box.y1);
}
