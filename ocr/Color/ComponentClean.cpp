/*
 * Filters a 1-bit mask by its list of labelled boxes, working throughout on inclusive box
 * coordinates that must lie inside the image. Both small-label entry points run one shared routine
 * and differ only in the contrast test they pass in and in a few flags; it decides a status for
 * each box, clears the dropped boxes from a copy of the mask, then gathers the survivors by that
 * status. Line removal first gives each pixel to one box, derives its length limits from the mean
 * box size, and then scans the rows and columns of the large boxes. In both paths decisions read
 * the input mask and erasures go to the copy, so the order of the boxes does not change what is
 * measured.
 */
#include "ocr/Color/ComponentClean.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

inline bool bit_at(const uint8_t* mask, int row_bytes, int x, int y) {
    // The row offset is computed in 64 bits so that it cannot overflow int on a very large mask.
    return (mask[static_cast<int64_t>(y) * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void clear_bit(uint8_t* mask, int row_bytes, int x, int y) {
    mask[static_cast<int64_t>(y) * row_bytes + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

// Masks of the bits x0..x1 (inclusive) within their first and last bytes.
inline uint8_t first_byte_mask(int x0) { return static_cast<uint8_t>(0xFF >> (x0 & 7)); }
// The shift is done in int and the cast drops what passes bit 7: for x1 = 5 it is 0xFF << 2 =
// 0x3FC, cut to 0xFC, which covers bits 0 to 5.
inline uint8_t last_byte_mask(int x1) { return static_cast<uint8_t>(0xFF << (7 - (x1 & 7))); }

int count_bits_in_box(const uint8_t* mask, int row_bytes, const LabelRect& r) {
    const int b0 = r.x1 >> 3, b1 = r.x2 >> 3;
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint8_t* row = mask + static_cast<int64_t>(y) * row_bytes;
        // A box within one byte needs both masks at once, or that byte would be counted twice. For
        // x 2 to 5 the masks 0x3F and 0xFC leave 0x3C, four pixels.
        if (b0 == b1) {
            n += __builtin_popcount(row[b0] & first_byte_mask(r.x1) & last_byte_mask(r.x2));
            continue;
        }
        n += __builtin_popcount(row[b0] & first_byte_mask(r.x1));
        for (int b = b0 + 1; b < b1; ++b) n += __builtin_popcount(row[b]);
        n += __builtin_popcount(row[b1] & last_byte_mask(r.x2));
    }
    return n;
}

void clear_box(uint8_t* mask, int row_bytes, const LabelRect& r) {
    const int b0 = r.x1 >> 3, b1 = r.x2 >> 3;
    for (int y = r.y1; y <= r.y2; ++y) {
        uint8_t* row = mask + static_cast<int64_t>(y) * row_bytes;
        if (b0 == b1) {
            // Only the bits inside the box go; neighbours sharing its first or last byte keep
            // theirs.
            row[b0] &= static_cast<uint8_t>(~(first_byte_mask(r.x1) & last_byte_mask(r.x2)));
            continue;
        }
        row[b0] &= static_cast<uint8_t>(~first_byte_mask(r.x1));
        if (b1 > b0 + 1) std::memset(row + b0 + 1, 0, b1 - b0 - 1);
        row[b1] &= static_cast<uint8_t>(~last_byte_mask(r.x2));
    }
}

// Difference between the lightest and darkest pixel of the whole box, background included, not
// only of the pixels set in the mask.
int grey_spread(const uint8_t* plane, int width, const LabelRect& r) {
    uint8_t lo = 255, hi = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint8_t* row = plane + static_cast<int64_t>(y) * width;
        for (int x = r.x1; x <= r.x2; ++x) {
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
    }
    return hi - lo;
}

inline int extent(const LabelRect& r) { return std::max(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }

// The mask without its isolated pixels (no set 4-neighbour).
void drop_isolated_pixels(const uint8_t* in, uint8_t* out, int row_bytes, int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + static_cast<int64_t>(y) * row_bytes;
        const uint8_t* up = y > 0 ? row - row_bytes : nullptr;
        const uint8_t* down = y + 1 < height ? row + row_bytes : nullptr;
        uint8_t* o = out + static_cast<int64_t>(y) * row_bytes;
        for (int b = 0; b < row_bytes; ++b) {
            const uint8_t prev = b > 0 ? row[b - 1] : 0;
            const uint8_t next = b + 1 < row_bytes ? row[b + 1] : 0;
            // Shifting the row by one lines up each pixel with its left and right neighbours, and
            // the adjoining bytes supply the bit that crosses the byte edge. 00011000 gives
            // 00111100, so both pixels survive the AND; a lone 00010000 gives 00101000 and
            // vanishes.
            uint8_t nb = static_cast<uint8_t>((row[b] >> 1) | (prev << 7)) | static_cast<uint8_t>((row[b] << 1) | (next >> 7));
            if (up) nb |= up[b];
            if (down) nb |= down[b];
            // Neighbours are read from the input, so removing one pixel never isolates another in
            // the same pass.
            o[b] = row[b] & nb;
        }
    }
}

// Copies the kept boxes (status 1) into a new array numbered 1..n.
int collect_kept(const LabelRect* rects, uint16_t count, LabelRect** out_rects, uint16_t* out_count) {
    // Relies on the status of every box having been set beforehand. At least one element is
    // allocated, so keeping nothing still yields an array, with a count of 0.
    uint16_t kept = 0;
    for (int i = 0; i < count; ++i) kept += rects[i].spare32 == 1;
    *out_rects = static_cast<LabelRect*>(OCR_CALLOC(kept ? kept : 1, sizeof(LabelRect)));
    if (!*out_rects) return 1;
    uint16_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (rects[i].spare32 != 1) continue;
        LabelRect r{};
        // Ids are renumbered without gaps in input order, so they need not match the ids of the
        // input boxes.
        r.id = static_cast<uint16_t>(n + 1);
        r.x1 = rects[i].x1;
        r.y1 = rects[i].y1;
        r.x2 = rects[i].x2;
        r.y2 = rects[i].y2;
        (*out_rects)[n++] = r;
    }
    *out_count = n;
    return 0;
}

// Tests run from cheap to costly: the extent alone settles single pixels and large boxes, then the
// set pixels are counted, and spread_above reads grey values only for boxes still undecided. With
// size 10, an 8 by 5 box holding 12 set pixels is kept by its count, while one holding 9 depends
// on its contrast.
template <class SpreadAbove>
int clean_small(const uint8_t* mask, int width, int height, LabelRect* rects, uint16_t count, int size,
                uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count, bool drop_isolated, bool clear_dots,
                SpreadAbove spread_above, bool report) {
    *out_rects = nullptr;
    *out_count = 0;
    const int row_bytes = (width + 7) / 8;
    const size_t bytes = static_cast<size_t>(row_bytes) * height;
    *out_mask = static_cast<uint8_t*>(OCR_CALLOC(bytes ? bytes : 1, 1));
    if (!*out_mask) {
        if (report) std::printf("binary data buffer allocation error.\n");
        return 1;
    }
    if (drop_isolated)
        drop_isolated_pixels(mask, *out_mask, row_bytes, height);
    else if (bytes)
        std::memcpy(*out_mask, mask, bytes);
    for (int i = 0; i < count; ++i) {
        LabelRect& r = rects[i];
        // The longer side, so a thin stroke longer than size is kept whatever its pixel count.
        const int e = extent(r);
        uint32_t status;
        if (e < 2)
            status = 0;
        else if (e > size)
            status = 1;
        else if (count_bits_in_box(mask, row_bytes, r) > size)
            status = 1;
        else
            status = spread_above(r) ? 1 : 0;
        r.spare32 = status;
        // The whole rectangle is cleared, including pixels of other components that reach into it.
        // A single-pixel box gets status 0 either way, but its pixel is erased here only with
        // clear_dots.
        if (status == 0 && (e >= 2 || clear_dots)) clear_box(*out_mask, row_bytes, r);
    }
    // Must follow the loop above, which writes the statuses it selects by. On failure the statuses
    // stay written in rects.
    if (collect_kept(rects, count, out_rects, out_count)) {
        OCR_FREE(*out_mask);
        *out_mask = nullptr;
        return 1;
    }
    return 0;
}

}  // namespace

int remove_small_labels(const uint8_t* grey, const uint8_t* mask, int width, int height, LabelRect* rects,
                        uint16_t count, int size, int contrast, uint8_t** out_mask, LabelRect** out_rects,
                        uint16_t* out_count, int drop_isolated) {
    return clean_small(
        mask, width, height, rects, count, size, out_mask, out_rects, out_count, drop_isolated != 0, true,
        [&](const LabelRect& r) { return grey_spread(grey, width, r) > contrast; }, false);
}

int remove_small_labels_colour(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3,
                               const uint8_t* mask, int width, int height, LabelRect* rects, uint16_t count,
                               int size, int contrast, uint8_t** out_mask, LabelRect** out_rects,
                               uint16_t* out_count) {
    return clean_small(
        mask, width, height, rects, count, size, out_mask, out_rects, out_count, false, false,
        [&](const LabelRect& r) {
            // One plane with enough spread keeps the component; the comparison is strict, so a
            // spread equal to contrast does not.
            return grey_spread(plane1, width, r) > contrast || grey_spread(plane2, width, r) > contrast ||
                   grey_spread(plane3, width, r) > contrast;
        },
        true);
}

namespace {

// One row or column scan of remove_long_lines: runs of pixels owned by the
// component, surviving one hole, are erased when at least t2 long.
struct RunScanner {
    const uint8_t* in;
    uint8_t* out;
    const uint16_t* owner;
    int width, row_bytes, t2;
    uint16_t id;

    // Owner values are box index plus one; 0 marks a pixel outside all boxes.
    bool owned(int x, int y) const { return owner[static_cast<int64_t>(y) * width + x] == id; }

    // Walks one line at the fixed coordinate, along x when Rows is true and along y otherwise. The
    // hole allowance is for the whole run and is reset only when a new run opens.
    template <bool Rows>
    void scan(int fixed, int from, int to) const {
        bool open = false;
        int start = 0, end = 0, gaps = 0;
        auto pos = [&](int v, int& x, int& y) {
            if (Rows) {
                x = v;
                y = fixed;
            } else {
                x = fixed;
                y = v;
            }
        };
        auto close = [&]() {
            if (end - start + 1 >= t2)
                for (int v = start; v <= end; ++v) {
                    int x, y;
                    pos(v, x, y);
                    if (owned(x, y) && bit_at(in, row_bytes, x, y)) clear_bit(out, row_bytes, x, y);
                }
            open = false;
        };
        for (int v = from; v <= to; ++v) {
            int x, y;
            pos(v, x, y);
            const bool own = owned(x, y);
            const bool set = own && bit_at(in, row_bytes, x, y);
            if (!open) {
                if (set) {
                    open = true;
                    start = end = v;
                    gaps = 0;
                }
            } else if (own) {
                if (set)
                    end = v;
                else if (++gaps >= 2)
                    close();
            } else {
                // A pixel owned by another box ends the run at once, with no allowance.
                close();
            }
        }
        // A run that reaches the end of the range has met nothing to close it.
        if (open) close();
    }
};

}  // namespace

int remove_long_lines(const uint8_t* mask, int width, int height, const LabelRect* rects, uint16_t count,
                      double f1, double f2, uint8_t** out_mask) {
    const int row_bytes = (width + 7) / 8;
    const size_t bytes = static_cast<size_t>(row_bytes) * height;
    *out_mask = static_cast<uint8_t*>(OCR_CALLOC(bytes ? bytes : 1, 1));
    if (!*out_mask) return 1;
    if (bytes) std::memcpy(*out_mask, mask, bytes);
    // With no boxes the result is a plain copy, and the division by count below is not reached.
    if (count == 0) return 0;
    const size_t pixels = static_cast<size_t>(width) * height;
    uint16_t* owner = static_cast<uint16_t*>(OCR_CALLOC(pixels ? pixels : 1, sizeof(uint16_t)));
    int* row_counts = static_cast<int*>(OCR_CALLOC(height + 1, sizeof(int)));
    int* col_counts = static_cast<int*>(OCR_CALLOC(width + 1, sizeof(int)));
    int* min_side = static_cast<int*>(OCR_CALLOC(count, sizeof(int)));
    if (!owner || !row_counts || !col_counts || !min_side) {
        OCR_FREE(owner);
        OCR_FREE(row_counts);
        OCR_FREE(col_counts);
        OCR_FREE(min_side);
        OCR_FREE(*out_mask);
        *out_mask = nullptr;
        return 1;
    }
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        min_side[i] = std::min(rects[i].x2 - rects[i].x1 + 1, rects[i].y2 - rects[i].y1 + 1);
        // Short sides below 10 count as 10, which keeps specks from pulling the mean down. Sides
        // 4, 20 and 30 give 60 / 3 = 20; with f1 = 3 and f2 = 1.5, t1 is 60 and t2 is 30.
        total += std::max(min_side[i], 10);
    }
    const int64_t mean = total / count;
    const int t1 = static_cast<int>(mean * f1), t2 = static_cast<int>(mean * f2);
    for (int i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        // Where boxes overlap, the pixel goes to the one with the smallest short side, and on a
        // tie to the earlier one. All boxes must be entered before any scan, or a large box could
        // erase pixels of a small one inside it.
        for (int y = r.y1; y <= r.y2; ++y) {
            uint16_t* o = owner + static_cast<int64_t>(y) * width;
            for (int x = r.x1; x <= r.x2; ++x)
                if (o[x] == 0 || min_side[i] < min_side[o[x] - 1]) o[x] = static_cast<uint16_t>(i + 1);
        }
    }
    RunScanner scanner{mask, *out_mask, owner, width, row_bytes, t2, 0};
    for (int i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        // Compares width plus height with twice t1: for t1 = 60 a 100 by 20 box is skipped and a
        // 100 by 21 box is scanned.
        if ((r.x2 - r.x1 + 1) + (r.y2 - r.y1 + 1) <= 2 * t1) continue;
        scanner.id = static_cast<uint16_t>(i + 1);
        // The counters are shared by all boxes, so the range this box uses is reset first.
        std::fill(row_counts + r.y1, row_counts + r.y2 + 1, 0);
        std::fill(col_counts + r.x1, col_counts + r.x2 + 1, 0);
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (scanner.owned(x, y) && bit_at(mask, row_bytes, x, y)) {
                    ++row_counts[y];
                    ++col_counts[x];
                }
        // The counts hold set pixels only, so a line is scanned when it has at least t2 of them; a
        // run that reaches t2 just by spanning a hole does not qualify its line. Columns are
        // counted and scanned on the input too, so pixels erased by the row scans still count
        // where lines cross.
        for (int y = r.y1; y <= r.y2; ++y)
            if (row_counts[y] >= t2) scanner.scan<true>(y, r.x1, r.x2);
        for (int x = r.x1; x <= r.x2; ++x)
            if (col_counts[x] >= t2) scanner.scan<false>(x, r.y1, r.y2);
    }
    OCR_FREE(owner);
    OCR_FREE(row_counts);
    OCR_FREE(col_counts);
    OCR_FREE(min_side);
    return 0;
}
