/*
 * Recognises text lines by painting each line into its own bitmap, having a loaded cutter module
 * split it into characters, and reading those one by one. lcut_recognize_line drives this:
 * PaintLine makes the bitmaps, the module's cut function returns character records, and ReadPiece
 * turns each record into a small glyph image for the character driver. Boxes and candidates gather
 * in a PerLine and move into the lines in a last pass that cannot fail. The line bitmaps stay in
 * the caller's list after success and failure alike, until lcut_free_result releases them.
 */
#include "ocr/LineCut/LineCutter.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/base/LineRecords.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Also reported when the direction is not 1, even though a cutter was found.
constexpr int kStatusNoCutter = 0x3FFFF;
constexpr int kStatusNoLine = 0x30003;
constexpr int kStatusNoMemory = 0x30001;

// The per-line results made so far; freed unless handed to the lines.
struct PerLine {
    // Stays 0 until all three arrays exist; the destructor then walks every slot, and slots not
    // yet reached are still null.
    int count = 0;
    int16_t* counts = nullptr;
    CharBoxNode** boxes = nullptr;
    CandidateNode** cands = nullptr;
    ~PerLine() {
        for (int k = 0; k < count; ++k) {
            if (boxes) OCR_FREE(boxes[k]);
            if (cands) OCR_FREE(cands[k]);
        }
        OCR_FREE(counts);
        OCR_FREE(boxes);
        OCR_FREE(cands);
    }
};

// The pixels of the line's character boxes at their page positions.
void PaintLine(const TextLineNode& line, const uint8_t* window, int width, int rows, int row_bytes, uint8_t* out,
               int stride) {
    // Boxes are clipped to the window and ORed in, so overlapping boxes merge and ink outside
    // every box stays out of the line image.
    for (int c = 0; c < line.count; ++c) {
        const CharBoxNode& b = line.chars[c];
        const int x1 = std::max<int>(b.x, 0), y1 = std::max<int>(b.y, 0);
        const int x2 = std::min(b.x + b.width - 1, width - 1), y2 = std::min(b.y + b.height - 1, rows - 1);
        if (x1 > x2) continue;
        // Whole bytes between the box's first and last byte, those two masked.
        const int first = x1 >> 3, last = x2 >> 3;
        // The leftmost pixel is a byte's top bit. For x1 = 10 and x2 = 20 the bytes are 1 and 2,
        // head is 0x3F and tail is 0xF8.
        const auto head = static_cast<uint8_t>(0xFF >> (x1 & 7)), tail = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
        for (int y = y1; y <= y2; ++y) {
            const uint8_t* src = window + static_cast<size_t>(y) * row_bytes;
            uint8_t* dst = out + static_cast<size_t>(y) * stride;
            // With both ends in one byte the two masks must apply together, or pixels beside the
            // box would leak in.
            if (first == last) {
                dst[first] |= src[first] & head & tail;
                continue;
            }
            dst[first] |= src[first] & head;
            for (int b = first + 1; b < last; ++b) dst[b] |= src[b];
            dst[last] |= src[last] & tail;
        }
    }
}

// Recognises one cut character into `cands`. 0 or the recogniser's code.
uint32_t ReadPiece(const CutCharRecord& rec, const OcrBitImage& image, uint32_t mode, uint32_t category,
                   uint32_t /*language*/, const CutterRequest& options, CandidateNode* cands, bool* no_memory) {
    // dx and dy are the offset of the record's image from its glyph box. Rows can move by any dy,
    // but columns move only by whole bytes, so m rounds dx up and the leftover bits go into the
    // box's left edge later.
    const int dx = rec.x - rec.box_x1, dy = rec.y - rec.box_y1;
    const int m = dx > 0 ? (dx + 7) / 8 : 0;
    const int gw = rec.box_x2 - rec.box_x1 + 1, gh = rec.box_y2 - rec.box_y1 + 1;
    // An empty glyph box counts as success; the caller's zeroed candidates stay as they are.
    if (gw <= 0 || gh <= 0) return 0;
    const int src_bytes = rec.bytes_per_row * 8 > gw ? rec.bytes_per_row : (gw + 7) / 8;
    // Room for the shifted row, rounded up to four bytes: 3 source bytes with m = 1 give a stride
    // of 4.
    const int stride = (src_bytes + m + 3) / 4 * 4;
    auto* glyph = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(stride) * gh, 1));
    auto* copy = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(std::max<int>(rec.bytes_per_row, 1)) *
                                                      std::max<int>(rec.height, 1),
                                                  1));
    if (!glyph || !copy) {
        OCR_FREE(glyph);
        OCR_FREE(copy);
        *no_memory = true;
        return 0;
    }
    // The record's pixels, byte pairs swapped back when it says so.
    const size_t bytes = static_cast<size_t>(std::max<int>(rec.bytes_per_row, 0)) * std::max<int>(rec.height, 0);
    if (rec.pixels && bytes) std::memcpy(copy, rec.pixels, bytes);
    // The swap works on the private copy, so the cutter's record is left unchanged. An odd last
    // byte stays in place.
    if (rec.swapped == 1)
        for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(copy[i], copy[i + 1]);
    // Image rows moved by dy and right by m bytes, so that the glyph box
    // (page coordinates) starts at row 0; rows and bytes that would fall
    // outside the glyph buffer are dropped, which clips a box that reaches
    // past its image.
    const int n = std::min<int>(rec.bytes_per_row, stride - m);
    for (int r = rec.height - 1; r >= 0 && n > 0; --r) {
        const int to = r + dy;
        if (to < 0 || to >= gh) continue;
        std::memcpy(glyph + static_cast<size_t>(to) * stride + m, copy + static_cast<size_t>(r) * rec.bytes_per_row,
                    static_cast<size_t>(n));
    }
    OCR_FREE(copy);
    // The glyph poses as a page of its own: it keeps the page's resolution in the low half but
    // carries its own row length, and its region runs from 0,0 to the last bit and row.
    OcrBitImage piece{(image.resolution_rowbytes & 0xFFFF) | static_cast<uint32_t>(stride) << 16,
                      static_cast<uint32_t>(gh),
                      glyph,
                      0,
                      static_cast<uint32_t>(stride * 8 - 1) | static_cast<uint32_t>(gh - 1) << 16,
                      nullptr,
                      0};
    // Left edge of the glyph box inside the buffer. With dx = 3, m is 1 and bx is 5, so the
    // image's first column sits at bit 8, three to the right of the box. With dx = -3, m is 0 and
    // bx is 3.
    const int bx = m * 8 - dx;
    const int right = std::min(bx + gw - 1, stride * 8 - 1);
    // Reached when the box starts beyond the buffer's last column; like an empty box it leaves the
    // candidates zeroed.
    if (bx < 0 || right < bx) {
        OCR_FREE(glyph);
        return 0;
    }
    const OcrBox box{static_cast<uint16_t>(bx), 0, static_cast<uint16_t>(right), static_cast<uint16_t>(gh - 1)};
    OcrCandidate found[kLineCandidates] = {};
    OcrCharRequest request{};
    request.count = kLineCandidates;
    request.candidates = found;
    const uint32_t r = run_char_driver_keeping(
        CharDriverArgs{piece, mode, category, &box, &request, options.list, options.list_count, 0, nullptr});
    // All slots are copied; those the driver did not fill carry the zeros set above.
    for (int k = 0; k < kLineCandidates; ++k) cands->pairs[k] = {found[k].code, found[k].distance};
    OCR_FREE(glyph);
    return r;
}

}  // namespace

bool lcut_mode_allowed(uint32_t mode, uint32_t category) {
    const uint8_t low = mode & 0xFF;
    // Low byte 0 or 2 passes, provided category bits 26 and 27 are both clear.
    return (low == 0 || low == 2) && !(category & 0x0C000000);
}

int lcut_free_result(CharCutList* list) {
    if (!list) return 0;
    // The list owns the pixels despite the const pointer. Clearing entries and count afterwards
    // makes a second call harmless; the list record itself remains the caller's.
    for (uint16_t k = 0; list->entries && k < list->count; ++k) OCR_FREE(const_cast<uint8_t*>(list->entries[k].image.pixels));
    OCR_FREE(list->entries);
    list->entries = nullptr;
    list->count = 0;
    return 0;
}

int lcut_recognize_line(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t language, void*,
                        TextLineNode* lines, int direction, const uint8_t* window, int width, int rows,
                        int row_bytes, void* options_block, void* list_block, int* status) {
    int dummy = 0;
    int* st = status ? status : &dummy;
    *st = 0;
    CharCutFn cut = nullptr;
    CharCutFreeFn release = nullptr;
    {
        // The lock covers reading the module handle and looking up both functions, so the two come
        // from the same module.
        std::lock_guard<std::mutex> lock(cutter_lock());
        if (cutter_module) {
            cut = reinterpret_cast<CharCutFn>(plat::GetProcAddress(cutter_module, "yobl_ocr_CharCut"));
            release = reinterpret_cast<CharCutFreeFn>(plat::GetProcAddress(cutter_module, "yobl_ocr_CharCutMemoryFree"));
        }
    }
    auto* options = static_cast<const CutterRequest*>(options_block);
    auto* list = static_cast<CharCutList*>(list_block);
    if (!cut || !release || !options || !list) {
        *st = kStatusNoCutter;
        return 0;
    }
    int n = 0;
    for (const TextLineNode* l = lines; l; l = l->next) ++n;
    if (n == 0) {
        *st = kStatusNoLine;
        return 0;
    }
    // Whatever entries held before is overwritten, so an earlier result has to go through
    // lcut_free_result first.
    list->entries = static_cast<LineImageEntry*>(OCR_CALLOC(n, sizeof(LineImageEntry)));
    if (!list->entries) {
        *st = kStatusNoMemory;
        return 0;
    }
    // Set before any bitmap exists, so that a failure further on leaves a list lcut_free_result
    // can release; unpainted entries have null pixels.
    list->count = static_cast<uint16_t>(n);
    if (direction != 1) {
        list->mode = direction == 2 ? 3 : 1;
        *st = kStatusNoCutter;
        return 0;
    }
    list->mode = 2;

    // The line images.
    const int stride = (row_bytes + 3) / 4 * 4;
    int k = 0;
    for (TextLineNode* l = lines; l; l = l->next, ++k) {
        LineImageEntry& e = list->entries[k];
        // Each bitmap spans the whole window, so boxes and corners keep their page coordinates
        // without any shift.
        auto* pixels = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(stride) * std::max(rows, 1), 1));
        if (!pixels) {
            *st = kStatusNoMemory;
            return 0;
        }
        PaintLine(*l, window, width, rows, row_bytes, pixels, stride);
        const int16_t c[8] = {l->x1, l->y1, l->x2, l->y1, l->x1, l->y2, l->x2, l->y2};
        std::memcpy(e.corners, c, sizeof c);
        // The request's descriptor whole, then the line image in place of the page.
        if (options->image) e.image = *options->image;
        e.image.pixels = pixels;
        e.image.width = static_cast<int16_t>(width);
        e.image.height = static_cast<int16_t>(rows);
        e.image.stride = static_cast<int16_t>(stride);
        e.image.zero = 0;
    }

    // Cut and read every line; the lines take the results only when all succeeded.
    PerLine work;
    work.counts = static_cast<int16_t*>(OCR_CALLOC(n, sizeof(int16_t)));
    work.boxes = static_cast<CharBoxNode**>(OCR_CALLOC(n, sizeof(CharBoxNode*)));
    work.cands = static_cast<CandidateNode**>(OCR_CALLOC(n, sizeof(CandidateNode*)));
    if (!work.counts || !work.boxes || !work.cands) {
        *st = kStatusNoMemory;
        return 0;
    }
    work.count = n;
    for (k = 0; k < n; ++k) {
        const LineImageEntry& e = list->entries[k];
        CharCutRequest request{};
        std::memcpy(request.corners, e.corners, sizeof request.corners);
        std::memcpy(request.reserved, options->reserved, sizeof request.reserved);
        request.params[0] = static_cast<uint16_t>(options->constant >> 16);
        request.params[1] = options->one;
        request.params[2] = options->category_flags;
        request.params[3] = options->zero;
        // Fixed at 2, whatever mode the options block carries.
        request.mode = 2;
        request.image = &e.image;
        request.list = options->list;
        request.list_count = options->list_count;
        CharCutResult result{};
        // From this call on, every way out of the loop body releases the result, including the one
        // where the cutter itself reports an error.
        if (const int r = cut(&request, &result)) {
            *st = r;
            release(&result);
            return 0;
        }
        const int m = result.chars ? result.count : 0;
        work.counts[k] = static_cast<int16_t>(m);
        // A line without characters still gets one zeroed element, so null here can only mean that
        // memory ran out.
        work.boxes[k] = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(m, 1), sizeof(CharBoxNode)));
        work.cands[k] = static_cast<CandidateNode*>(OCR_CALLOC(std::max(m, 1), sizeof(CandidateNode)));
        if (!work.boxes[k] || !work.cands[k]) {
            release(&result);
            *st = kStatusNoMemory;
            return 0;
        }
        for (int j = 0; j < m; ++j) {
            const CutCharRecord& rec = result.chars[j];
            CharBoxNode& b = work.boxes[k][j];
            // The nodes are neighbours in one block, linked in cutter order with null at both
            // ends; freeing the block frees the whole chain.
            b.next = j + 1 < m ? &work.boxes[k][j + 1] : nullptr;
            b.prev = j ? &work.boxes[k][j - 1] : nullptr;
            b.x = rec.x;
            b.y = rec.y;
            b.width = rec.width;
            b.height = rec.height;
            bool no_memory = false;
            const uint32_t r = ReadPiece(rec, image, mode, category, language, *options, &work.cands[k][j],
                                         &no_memory);
            // One failed character abandons the whole call, and all lines keep their former boxes
            // and candidates.
            if (no_memory || r) {
                *st = no_memory ? kStatusNoMemory : static_cast<int>(r);
                release(&result);
                return 0;
            }
        }
        release(&result);
    }
    k = 0;
    for (TextLineNode* l = lines; l; l = l->next, ++k) {
        // The old boxes could not go earlier, since PaintLine reads them and a failure must leave
        // them intact.
        l->count = work.counts[k];
        OCR_FREE(l->chars);
        OCR_FREE(l->cands);
        // An empty line ends with null chars but keeps its one zeroed candidate node; its unused
        // box block is freed below.
        l->chars = work.counts[k] ? work.boxes[k] : nullptr;
        l->cands = work.cands[k];
        if (!work.counts[k]) OCR_FREE(work.boxes[k]);
        // Clearing the slots passes ownership to the line; otherwise the PerLine destructor would
        // free the same blocks on return.
        work.boxes[k] = nullptr;
        work.cands[k] = nullptr;
    }
    return 1;
}
