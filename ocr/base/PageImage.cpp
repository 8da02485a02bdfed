/*
 * Works on device-independent bitmaps held as one memory block of header, palette and rows, and on
 * the rectangles found in a page. The dib_ functions size, copy, flip and recode such a block in
 * place or as a clone. bitmap2myimg runs a page through optional reduction, 24-bit conversion and
 * a top-down copy; its result may be the page's own bitmap, so it has to be released through
 * bitmap2myimg_free with the same page. The invert_bits pair complements raw pixel words, and
 * make_contain builds, for each large enough rectangle, the list of those directly inside it.
 */
#include "ocr/base/PageImage.h"

#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Header = plat::BITMAPINFOHEADER;
// The dib_ functions place the palette right behind a header of this size and do not consult
// biSize, so they need a plain 40-byte header.
constexpr int kPageImageHeaderBytes = 40;

// Copies the header out, so the block needs no particular alignment.
Header PageImageRead(const void* p) {
    Header h;
    std::memcpy(&h, p, sizeof(h));
    return h;
}

// Negates in 64 bits because the lowest 32-bit height, -2147483648, has no positive 32-bit
// counterpart.
uint32_t AbsRows(const Header& h) {
    return h.biHeight < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(h.biHeight)) : static_cast<uint32_t>(h.biHeight);
}

// Header, palette and rows of a DIB (rows by the absolute height).
size_t CloneBytes(const void* dib) {
    // For two palette entries and 50 rows of 16 bytes this is 40 + 8 + 800 = 848.
    const Header h = PageImageRead(dib);
    return kPageImageHeaderBytes + 4 * static_cast<size_t>(dib_palette_size(dib)) +
           static_cast<size_t>(dib_row_bytes(dib)) * AbsRows(h);
}

// Allocation size of a copy that holds every row whatever its header's
// image size says: the packed size, at least the rows.
size_t SafePackedBytes(const void* dib) {
    const int64_t packed = bmi_packed_size(dib);
    const int64_t rows = bmi_image_size(dib);
    const Header h = PageImageRead(dib);
    // A negative image size counts as 0 here, so it cannot pull the minimum below header plus
    // palette.
    const int64_t at_least = h.biSize + 4 * static_cast<int64_t>(bmi_palette_count(dib)) + std::max<int64_t>(rows, 0);
    return static_cast<size_t>(std::max(packed, at_least));
}

}  // namespace

uint32_t dib_image_size(const void* dib) {
    if (!dib) return 0;
    return dib_row_bytes(dib) * AbsRows(PageImageRead(dib));
}

uint8_t* dib_bits(void* dib) {
    if (!dib) return nullptr;
    return static_cast<uint8_t*>(dib) + kPageImageHeaderBytes + 4 * static_cast<size_t>(dib_palette_size(dib));
}

void* dib_clone(const void* dib) {
    // A bitmap without pixel bytes, such as one of height 0, gives null just as a null input or a
    // failed allocation does.
    if (!dib || dib_image_size(dib) == 0) return nullptr;
    const size_t n = CloneBytes(dib);
    void* copy = OCR_MALLOC(n);
    if (copy) std::memcpy(copy, dib, n);
    return copy;
}

void dib_free(void* dib) {
    if (dib) OCR_FREE(dib);
}

// Reverses the order of the rows in memory and leaves the header alone, including the sign of the
// height. Returns 0 for null or when the one-row buffer cannot be allocated, else 1.
int dib_flip_rows(void* dib) {
    if (!dib) return 0;
    const size_t row = dib_row_bytes(dib);
    if (row == 0) return 1;
    auto* buffer = static_cast<uint8_t*>(OCR_MALLOC(row));
    if (!buffer) return 0;
    uint8_t* bits = dib_bits(dib);
    const uint32_t rows = AbsRows(PageImageRead(dib));
    // Swaps pairs from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (uint32_t i = 0; i < rows / 2; ++i) {
        uint8_t* a = bits + i * row;
        uint8_t* b = bits + (rows - 1 - i) * row;
        std::memcpy(buffer, a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, buffer, row);
    }
    OCR_FREE(buffer);
    return 1;
}

// Exchanges colour indexes 0 and 1 in the pixels and also swaps the two palette entries, so the
// picture looks the same while its bit meaning is reversed. Bitmaps that are not two-coloured are
// left untouched.
void dib_invert_bilevel(void* dib) {
    if (!dib) return;
    const Header h = PageImageRead(dib);
    // For 1-bit images a biClrUsed of 0 stands for the full palette of two; at 4 or 8 bits it
    // would mean 16 or 256 colours, so there an explicit 2 is required.
    const bool two_colours = (h.biBitCount == 1 && (h.biClrUsed == 0 || h.biClrUsed == 2)) ||
                             ((h.biBitCount == 4 || h.biBitCount == 8) && h.biClrUsed == 2);
    if (!two_colours || h.biWidth <= 0) return;
    const uint32_t width = static_cast<uint32_t>(h.biWidth);
    const uint32_t row_bytes = dib_row_bytes(dib);
    uint8_t* bits = dib_bits(dib);
    const uint32_t rows = AbsRows(h);
    if (h.biBitCount == 1) {
        // The last four bytes of a row keep only the pixels inside the width:
        // padding cleared, the last used byte cut to the width.
        const uint32_t used = (width + 7) / 8;
        uint8_t mask[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        for (uint32_t k = 0; k < 4; ++k) {
            // Offset in the row of the mask byte. With width 35 and 8 row bytes, 5 bytes are used:
            // offset 4 gets 0xFF << 5 = 0xE0, keeping three pixels, and offsets 5 to 7 get 0.
            const int64_t at = static_cast<int64_t>(row_bytes) - 4 + k;
            if (at < 0) continue;
            if (at >= used) mask[k] = 0;
            else if (at == used - 1) mask[k] = static_cast<uint8_t>(0xFF << (8 * used - width));
        }
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t* row = bits + static_cast<size_t>(y) * row_bytes;
            for (uint32_t x = 0; x < row_bytes; ++x) row[x] = static_cast<uint8_t>(~row[x]);
            for (uint32_t k = 0; k < 4 && k < row_bytes; ++k) row[row_bytes - 4 + k] &= mask[k];
        }
    } else {
        // Indexes 0 and 1 exchanged pixel by pixel; padding untouched.
        const bool nibbles = h.biBitCount == 4;
        const uint32_t used = nibbles ? width / 2 : width;
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t* row = bits + static_cast<size_t>(y) * row_bytes;
            // Flips the lowest bit of each index; at 4 bits a byte holds two pixels, so 0x01
            // becomes 0x10.
            for (uint32_t x = 0; x < used; ++x) row[x] ^= nibbles ? 0x11 : 0x01;
            // With an odd width the last pixel is the high nibble of one more byte, and the low
            // nibble is padding.
            if (nibbles && width % 2) row[used] ^= 0x10;
        }
    }
    uint8_t* palette = static_cast<uint8_t*>(dib) + kPageImageHeaderBytes;
    uint8_t entry[4];
    std::memcpy(entry, palette, 4);
    std::memcpy(palette, palette + 4, 4);
    std::memcpy(palette + 4, entry, 4);
}

uint32_t bitmap2myimg(const ColorPageRecord* page, void** image, double* resolution, uint32_t options) {
    if (!page || !page->dib || !image || !resolution) return kOcrCatArgs | kOcrNullArgument;
    const void* current = page->dib;
    void* reduced = nullptr;
    void* converted = nullptr;
    double r = page->resolution;
    const Header h = PageImageRead(current);

    // 1. Reduction by the resolution.
    if (options & kMyimgReduce) {
        const bool mono = h.biBitCount == 1;
        // Upper resolution limits for factors 1, 2 and 3. At 600 a 1-bit page is halved to 300,
        // while a colour page is divided by 3 to 200.
        const int b0 = mono ? 500 : 250, b1 = mono ? 900 : 500, b2 = mono ? 1320 : 660;
        const int res = page->resolution;
        int factor;
        // Nothing has been allocated yet, so this return needs no cleanup.
        if (res <= 0 || res > b2) return kOcrCatLayout | kOcrNothingFound;
        factor = res <= b0 ? 1 : res <= b1 ? 2 : 3;
        if (factor > 1) {
            reduced = bmi_reduce(current, factor, 0);
            if (!reduced) return kOcrCatArgs | kOcrNoMemory;
            current = reduced;
            r = static_cast<double>(res) / factor;
        }
    }
    // 2. Colour pages to 24 bits.
    if ((options & kMyimgTo24) && h.biBitCount != 1 && !(h.biBitCount == 24 && h.biClrUsed == 0)) {
        converted = bmi_to_24bit(current);
        // The conversion has finished reading the reduced bitmap, so it is released whether or not
        // the conversion succeeded.
        bmi_free(reduced);
        reduced = nullptr;
        if (!converted) return kOcrCatArgs | kOcrNoMemory;
        current = converted;
    }
    // 3. As it is.
    if (!(options & kMyimgTopDown)) {
        *image = const_cast<void*>(current);
        *resolution = r;
        return 0;
    }
    // 4. A top-down copy with set bits black.
    const Header c = PageImageRead(current);
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(SafePackedBytes(current), 1));
    if (!out) {
        bmi_free(reduced);
        bmi_free(converted);
        return kOcrCatLayout | kOcrNoMemory;
    }
    std::memcpy(out, current, kPageImageHeaderBytes);
    const int64_t stride = bmi_stride(current);
    const uint32_t rows = AbsRows(c);
    const uint8_t* src = bmi_bits(current);
    uint8_t* dst = out + c.biSize + 4 * static_cast<size_t>(bmi_palette_count(current));
    // Looks at the first byte of palette entry 0, its blue part. 0xFF is taken to mean that clear
    // bits are white and set bits already black; otherwise the bits are complemented.
    const bool invert = c.biBitCount == 1 && static_cast<const uint8_t*>(current)[c.biSize] != 0xFF;
    for (uint32_t y = 0; stride > 0 && y < rows; ++y) {
        // A positive height means the rows are stored bottom-up, so of 3 rows output row 0 reads
        // source row 2. Other heights are copied in order.
        const uint8_t* s = src + static_cast<size_t>(c.biHeight > 0 ? rows - 1 - y : y) * stride;
        uint8_t* d = dst + static_cast<size_t>(y) * stride;
        if (invert) {
            for (int64_t x = 0; x < stride; ++x) d[x] = static_cast<uint8_t>(~s[x]);
        } else {
            std::memcpy(d, s, static_cast<size_t>(stride));
        }
    }
    // Released only now because src points into one of them, or into the page, during the copy.
    bmi_free(reduced);
    bmi_free(converted);
    *image = out;
    *resolution = r;
    return 0;
}

uint32_t bitmap2myimg_free(const ColorPageRecord* page, void* image) {
    // Tells a borrowed bitmap from an allocated one by comparing addresses, so page->dib must not
    // have been replaced since bitmap2myimg. With a null page the image is freed.
    if (image && (!page || image != page->dib)) bmi_free(image);
    return 0;
}

uint32_t invert_bits(const uint8_t* pixels, int row_bytes, int rows, uint8_t** out) {
    *out = nullptr;
    const size_t bytes = static_cast<size_t>(std::max(row_bytes, 0)) * static_cast<size_t>(std::max(rows, 0));
    // Negative sizes count as 0, and an empty image still gets a one-byte block, so success comes
    // with a pointer the caller has to release.
    auto* block = static_cast<uint8_t*>(OCR_CALLOC(bytes ? bytes : 1, 1));
    if (!block) {
        uint32_t code = kOcrNoMemory;
        return merge_error_code(&code, kOcrCatArgs);
    }
    // Rows are processed as one continuous run of 32-bit words, which matches the rows when
    // row_bytes is a multiple of 4: 3 rows of 8 bytes make 6 words.
    const size_t words = static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(row_bytes, 0) / 4);
    for (size_t i = 0; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, pixels + 4 * i, 4);
        w = ~w;
        std::memcpy(block + 4 * i, &w, 4);
    }
    *out = block;
    return 0;
}

void invert_bits_in_place(uint8_t* pixels, int row_bytes, int rows) {
    // Counts words as invert_bits does; a second call restores the pixels.
    const size_t words = static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(row_bytes, 0) / 4);
    for (size_t i = 0; i < words; ++i) {
        uint32_t w;
        std::memcpy(&w, pixels + 4 * i, 4);
        w = ~w;
        std::memcpy(pixels + 4 * i, &w, 4);
    }
}

// count is the number of lists, as returned in list_count, not the number of members.
void free_contain(ContainList* lists, int count) {
    if (!lists) return;
    for (int i = 0; i < count; ++i) OCR_FREE(lists[i].members);
    OCR_FREE(lists);
}

uint32_t make_contain(LabelRect* regions, uint16_t* count, int size, ContainList** lists, int* list_count) {
    *lists = nullptr;
    *list_count = 0;
    uint32_t no_memory = kOcrNoMemory;
    no_memory = merge_error_code(&no_memory, kOcrCatArgs);
    // 1. Ids, then the large regions to the front.
    int n = 0;
    for (int i = 0; i < *count; ++i) {
        LabelRect r = regions[i];
        // Keeps the position in the caller's original array, because the compaction below moves
        // records. The member lists hold positions in the compacted array, not these ids.
        r.id = static_cast<uint16_t>(i);
        // Both sides must exceed twice the size: with size 10, 21 pixels pass and 20 do not. n
        // never overtakes i, so no unread record is overwritten.
        if (r.x2 - r.x1 + 1 > 2 * size && r.y2 - r.y1 + 1 > 2 * size) regions[n++] = r;
    }
    *count = static_cast<uint16_t>(n);
    auto* out = static_cast<ContainList*>(OCR_CALLOC(n ? n : 1, sizeof(ContainList)));
    if (!out) return no_memory;
    auto inside = [&](int k, int j) {
        const LabelRect &a = regions[k], &b = regions[j];
        // Shared edges count as inside.
        return a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
    };
    // 2. Every region inside each region.
    for (int j = 0; j < n; ++j) {
        int m = 0;
        // A first pass counts the members so the list can be allocated at its exact size; k != j
        // is needed because a region lies inside itself.
        for (int k = 0; k < n; ++k) m += k != j && inside(k, j);
        if (!m) continue;
        out[j].members = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * m));
        if (!out[j].members) {
            free_contain(out, n);
            return no_memory;
        }
        // count starts at 0 from the zeroed allocation and serves as the write position, leaving
        // the members in ascending order.
        for (int k = 0; k < n; ++k)
            if (k != j && inside(k, j)) out[j].members[out[j].count++] = k;
    }
    // 3. Direct containment: the members less their members' members.
    const size_t set_bytes = (static_cast<size_t>(n) + 7) / 8;
    std::vector<uint8_t> members, deeper;
    try {
        members.resize(set_bytes);
        deeper.resize(set_bytes);
    } catch (...) {
        // A failed vector allocation throws; catching it here frees the lists and turns it into
        // the error code.
        free_contain(out, n);
        return no_memory;
    }
    // Bit sets with the highest bit first: index 10 is byte 1, mask 0x20.
    auto set = [](std::vector<uint8_t>& s, int i) { s[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7)); };
    auto has = [](const std::vector<uint8_t>& s, int i) { return (s[i >> 3] & (0x80 >> (i & 7))) != 0; };
    for (int j = 0; j < n; ++j) {
        if (!out[j].count) continue;
        std::fill(members.begin(), members.end(), 0);
        std::fill(deeper.begin(), deeper.end(), 0);
        for (int i = 0; i < out[j].count; ++i) {
            const int k = out[j].members[i];
            set(members, k);
            // Lists handled earlier are already cut to direct members, yet nested chains still
            // work, because each level below is itself a member of j. If 0 holds 1 and 1 holds 2,
            // list 0 starts as {1, 2}, deeper becomes {2}, and {1} remains.
            for (int t = 0; t < out[k].count; ++t) set(deeper, out[k].members[t]);
        }
        int kept = 0;
        // Rewrites the list in place, which is possible because membership is now read from the
        // bit sets and kept cannot exceed the old count.
        for (int k = 0; k < n; ++k)
            if (has(members, k) && !has(deeper, k)) out[j].members[kept++] = k;
        out[j].count = kept;
    }
    *lists = out;
    *list_count = n;
    return 0;
}
