#include "ocr/Ryouiki/PhotoAreas.h"

#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/ByteRunTables.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstring>

namespace photo_areas_detail {

// The set bits of `width` columns from column c of a row of row_bytes bytes
// (columns past the row's end count as white). width <= 9.
inline int CountSpan(const uint8_t* row, int row_bytes, int c, int width) {
    const int byte = c >> 3;
    if (byte >= row_bytes) return 0;
    uint32_t word = static_cast<uint32_t>(row[byte]) << 8;
    if (byte + 1 < row_bytes) word |= row[byte + 1];
    const int shift = 16 - (c & 7) - width;
    const uint32_t bits = shift >= 0 ? (word >> shift) & ((1u << width) - 1)
                                     : (word << -shift) & ((1u << width) - 1);
    return kByteRunTables.bits[bits & 0xFF] + kByteRunTables.bits[bits >> 8];
}

}  // namespace photo_areas_detail

void pad_reduce_density(const uint8_t* src, int width, int height, uint8_t* dst, int out_width, int out_height,
                        int step) {
    using namespace photo_areas_detail;
    const int n = step;
    const uint8_t mask = n == 4 ? 0xF8 : n == 8 ? 0xFF : 0xE0;
    const int span = kByteRunTables.bits[mask];
    const int src_row = (width + 7) / 8, dst_row = (out_width + 7) / 8;
    const float window = static_cast<float>((n + 1) * (n + 1));
    for (int i = 0; i < out_height; ++i) {
        const int r0 = n * i;
        if (r0 >= height) break;
        const int r1 = std::min(r0 + n, height - 1);
        uint8_t* out = dst + static_cast<size_t>(i) * dst_row;
        for (int j = 0; j < out_width; ++j) {
            int count = 0;
            for (int r = r0; r <= r1; ++r) count += CountSpan(src + static_cast<size_t>(r) * src_row, src_row, n * j, span);
            if (static_cast<float>(count) / window > 0.2f) out[j >> 3] |= static_cast<uint8_t>(0x80 >> (j & 7));
        }
    }
}

uint8_t* pad_reduce_half(const uint8_t* image, int width, int height) {
    const int w = width / 2, h = height / 2;
    const int row = (w + 7) / 8;
    auto* half = static_cast<uint8_t*>(OCR_CALLOC(std::max<size_t>(static_cast<size_t>(row) * h, 1), 1));
    if (!half) return nullptr;
    pad_reduce_density(image, width, height, half, w, h, 2);
    return half;
}

void pad_fill_rects(const PhotoRect* rects, int count, uint8_t* image, int row_bytes, int height) {
    for (int k = 0; k < count; ++k) {
        const int x0 = std::max<int>(rects[k].x0, 0), y0 = std::max<int>(rects[k].y0, 0);
        const int x1 = std::min<int>(rects[k].x1, row_bytes * 8 - 1), y1 = std::min<int>(rects[k].y1, height - 1);
        if (x1 < x0 || y1 < y0) continue;
        const int b0 = x0 >> 3, b1 = x1 >> 3;
        const uint8_t first = static_cast<uint8_t>(0xFF >> (x0 & 7));
        const uint8_t last = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
        for (int y = y0; y <= y1; ++y) {
            uint8_t* row = image + static_cast<size_t>(y) * row_bytes;
            if (b0 == b1) {
                row[b0] |= first & last;
                continue;
            }
            row[b0] |= first;
            if (b1 > b0 + 1) std::memset(row + b0 + 1, 0xFF, b1 - b0 - 1);
            row[b1] |= last;
        }
    }
}

int pad_draw_black(uint8_t* image, int width, int height, int resolution) {
    if (!image || width <= 0 || height <= 0) return 8;
    AreaSet* kinds = area_set_new();
    uint8_t* half = kinds ? pad_reduce_half(image, width, height) : nullptr;
    LabelRect* labels = nullptr;
    LabelRect* copies = nullptr;
    int32_t* starts = nullptr;
    PhotoRect* rects = nullptr;
    const auto done = [&](int rc) {
        OCR_FREE(rects);
        OCR_FREE(starts);
        OCR_FREE(copies);
        OCR_FREE(labels);
        OCR_FREE(half);
        area_set_free(kinds);
        return rc;
    };
    if (!kinds || !half) return done(1);
    const int hw = width / 2, hh = height / 2;
    if (hw <= 0 || hh <= 0) return done(0);
    const int label_width = (hw + 7) / 8 * 8;
    const int half_row = (hw + 7) / 8;
    uint16_t count = 0;
    int32_t groups = 0;
    const LabelWindow window{0, 0, static_cast<uint16_t>(label_width - 1), static_cast<uint16_t>(hh - 1)};
    int rc = clabel_label_window(&labels, &count, half, label_width, hh, half_row, &groups, &starts, &window);
    if (rc == 8) return done(0);  // nothing black at half size: nothing to paint
    if (rc) return done(rc);
    copies = static_cast<LabelRect*>(OCR_MALLOC(static_cast<size_t>(std::max<int>(count, 1)) * sizeof(LabelRect)));
    if (!copies) return done(1);
    std::memcpy(copies, labels, static_cast<size_t>(count) * sizeof(LabelRect));
    rc = pad_judge_photographs_scaled(half, half_row, hh, labels, count, copies, count, resolution / 10, kinds,
                                      resolution / 2);
    if (rc) return done(rc);
    const AreaList& photos = kinds->lists[4];
    if (photos.count == 0) return done(0);
    rects = static_cast<PhotoRect*>(OCR_MALLOC(static_cast<size_t>(photos.count) * sizeof(PhotoRect)));
    if (!rects) return done(1);
    for (int k = 0; k < photos.count; ++k) {
        const AreaEntry& e = photos.entries[k];
        rects[k] = {static_cast<int16_t>(2 * e.x1 + 1), static_cast<int16_t>(2 * e.y1 + 1),
                    static_cast<int16_t>(2 * e.x2 - 1), static_cast<int16_t>(2 * e.y2 - 1)};
    }
    pad_fill_rects(rects, photos.count, image, (width + 7) / 8, height);
    return done(0);
}

int pad_row_stats(const uint8_t* image, int row_bytes, int height, int step, uint16_t** row_black,
                  uint16_t** row_runs) {
    using namespace photo_areas_detail;
    *row_black = nullptr;
    *row_runs = nullptr;
    if (!image || row_bytes <= 0 || height <= 0 || row_bytes >= 8192) return 8;
    auto* black = static_cast<uint16_t*>(OCR_CALLOC(height, sizeof(uint16_t)));
    auto* runs = static_cast<uint16_t*>(OCR_CALLOC(height, sizeof(uint16_t)));
    if (!black || !runs) {
        OCR_FREE(black);
        OCR_FREE(runs);
        return 1;
    }
    if (step < 1) step = 1;
    for (int y = step - 1; y < height; y += step) {
        const uint8_t* row = image + static_cast<size_t>(y) * row_bytes;
        uint32_t b = 0, r = 0;
        bool carry = false;
        for (int i = 0; i < row_bytes; ++i) {
            const uint8_t v = row[i];
            b += kByteRunTables.bits[v];
            r += kByteRunTables.runs[v] - ((carry && (v & 0x80)) ? 1 : 0);
            carry = v & 1;
        }
        black[y] = static_cast<uint16_t>(b);
        runs[y] = static_cast<uint16_t>(r);
    }
    *row_black = black;
    *row_runs = runs;
    return 0;
}

int pad_window_run_count(const uint8_t* image, int row_bits, int x0, int y0, int x1, int y1, uint32_t* runs,
                         uint32_t* pixels) {
    *runs = 0;
    *pixels = 0;
    if (!image || x1 < x0 || y1 < y0 || x0 < 0 || y0 < 0 || x1 >= row_bits) return 8;
    const int src_row = row_bits / 8;
    const int rb = x1 / 8 - x0 / 8 + 1, h = y1 - y0 + 1;
    if (rb >= 8192) return 8;
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(rb) * h));
    if (!copy) return 1;
    const uint8_t first = static_cast<uint8_t>(0xFF >> (x0 & 7));
    const uint8_t last = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
    for (int y = 0; y < h; ++y) {
        uint8_t* d = copy + static_cast<size_t>(y) * rb;
        std::memcpy(d, image + static_cast<size_t>(y + y0) * src_row + x0 / 8, rb);
        d[0] &= first;
        d[rb - 1] &= last;
    }
    uint16_t* black = nullptr;
    uint16_t* row_runs = nullptr;
    const int rc = pad_row_stats(copy, rb, h, 4, &black, &row_runs);
    OCR_FREE(copy);
    if (rc) return rc;
    uint32_t r = 0, p = 0;
    for (int y = 3; y < h; y += 4) {
        r += row_runs[y];
        p += black[y];
    }
    OCR_FREE(black);
    OCR_FREE(row_runs);
    *runs = r;
    *pixels = p;
    return 0;
}

int pad_count_runs(const uint8_t* image, int row_bits, int height, uint32_t* count) {
    *count = 0;
    if (!image || row_bits <= 0 || height <= 0) return 8;
    if (row_bits / 8 >= 8192) return 8;
    uint32_t pixels = 0;
    return pad_window_run_count(image, row_bits, 0, 0, row_bits - 1, height - 1, count, &pixels);
}

int pad_get_need_label_num(LabelRect** labels, uint16_t* count, const uint8_t* image, int width, int height,
                           int row_bytes, int32_t* word, int32_t** work, const LabelWindow* window) {
    *labels = nullptr;
    *word = 0;
    *work = nullptr;
    const uint16_t capacity = *count;
    auto* all = static_cast<LabelRect*>(OCR_CALLOC(std::max<int>(capacity, 1), sizeof(LabelRect)));
    if (!all) {
        *count = 0;
        return 1;
    }
    uint16_t found = capacity;
    const int rc = clabel_label_into(image, width, height, row_bytes, &found, all, word, work, window);
    if (rc) {
        OCR_FREE(all);
        OCR_FREE(*work);
        *work = nullptr;
        *word = 0;
        *count = 0;
        return rc;
    }
    if (found == 0) {
        OCR_FREE(all);
        OCR_FREE(*work);
        *work = nullptr;
        *word = 0;
        *count = 0;
        return 8;
    }
    auto* exact = static_cast<LabelRect*>(OCR_MALLOC(static_cast<size_t>(found) * sizeof(LabelRect)));
    if (!exact) {
        OCR_FREE(all);
        OCR_FREE(*work);
        *work = nullptr;
        *word = 0;
        *count = 0;
        return 1;
    }
    std::memcpy(exact, all, static_cast<size_t>(found) * sizeof(LabelRect));
    OCR_FREE(all);
    *labels = exact;
    *count = found;
    return 0;
}

void bitimage_resample_by_density(const uint8_t* src, int src_width, int src_height, int src_bilevel, uint8_t* dst,
                                  int dst_width, int dst_height, int dst_bilevel, float threshold) {
    using namespace photo_areas_detail;
    const int src_row = src_bilevel ? (src_width + 7) / 8 : src_width;
    const int dst_row = dst_bilevel ? (dst_width + 7) / 8 : dst_width;
    if (dst_width <= 0 || dst_height <= 0) return;
    std::memset(dst, 0, static_cast<size_t>(dst_row) * dst_height);
    if (!src || src_width <= 0 || src_height <= 0) return;
    const float sx = static_cast<float>(src_width) / static_cast<float>(dst_width);
    const float sy = static_cast<float>(src_height) / static_cast<float>(dst_height);
    // No work table: a box's right edge is the next box's left edge, carried
    // along the row (the routine has no way to report a failed allocation).
    for (int r = 0; r < dst_height; ++r) {
        const int y0 = std::min(static_cast<int>(static_cast<float>(r) * sy), src_height - 1);
        const int y1 = std::min(static_cast<int>(static_cast<float>(r + 1) * sy), src_height - 1);
        uint8_t* out = dst + static_cast<size_t>(r) * dst_row;
        int next_x0 = 0;
        for (int c = 0; c < dst_width; ++c) {
            const int x0 = next_x0;
            const int x1 = std::min(static_cast<int>(static_cast<float>(c + 1) * sx), src_width - 1);
            next_x0 = x1;
            int set = 0;
            for (int y = y0; y <= y1; ++y) {
                const uint8_t* row = src + static_cast<size_t>(y) * src_row;
                if (src_bilevel) {
                    for (int x = x0; x <= x1;) {
                        const int take = std::min(8, x1 - x + 1);
                        set += CountSpan(row, src_row, x, take);
                        x += take;
                    }
                } else {
                    for (int x = x0; x <= x1; ++x) set += row[x] >= 1 && row[x] <= 127;
                }
            }
            const float area = static_cast<float>((y1 - y0 + 1) * (x1 - x0 + 1));
            if (static_cast<float>(set) / area > threshold) {
                if (dst_bilevel)
                    out[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
                else
                    out[c] = 1;
            }
        }
    }
}
