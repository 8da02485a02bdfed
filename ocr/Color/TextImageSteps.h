// Steps the grey and colour text images share: where a region's text pixels
// go, the polarity vote on a region's border, the interpolated threshold
// cells, the labelling of a mask and the region boxes a conversion holds
// with their nesting merge and the line-removal steps.
#pragma once

#include <cstdint>

struct LabelRect;

// Where a region's text pixels go: text pixel (X, Y) of the page is bit
// (X - origin_x) of row (Y - origin_y).
struct TextImageTarget {
    uint8_t* pixels;
    int row_bytes;
    int origin_x, origin_y;
    uint8_t* byte(int x, int y) const {
        return pixels + static_cast<int64_t>(y - origin_y) * row_bytes + ((x - origin_x) >> 3);
    }
    uint8_t bit(int x) const { return static_cast<uint8_t>(0x80 >> ((x - origin_x) & 7)); }
    void set(int x, int y) const { *byte(x, y) |= bit(x); }
    void clear(int x, int y) const { *byte(x, y) &= static_cast<uint8_t>(~bit(x)); }
    bool get(int x, int y) const { return *byte(x, y) & bit(x); }
};

// The text pixels of one cell at (x, y) of scale s whose corner values,
// bilinearly interpolated, pass: v <= limit (normal polarity) or v > limit
// (inverse).
inline void text_image_draw_cell(const TextImageTarget& out, int s, int x, int y, int c00, int c10, int c01, int c11,
                                 int limit, bool inverse) {
    const int s2 = s * s;
    for (int j = 0; j <= s; ++j)
        for (int i = 0; i <= s; ++i) {
            const int v = ((s - i) * (s - j) * c00 + i * (s - j) * c10 + (s - i) * j * c01 + i * j * c11) / s2;
            if (inverse ? v > limit : v <= limit) out.set(s * x + i, s * y + j);
        }
}

// Every cell of the inclusive box (x0, y0)-(x1, y1) of a plane (stride
// width) drawn against the one threshold t.
void text_image_draw_threshold_cells(const TextImageTarget& out, const uint8_t* plane, int width, int x0, int y0,
                                     int x1, int y1, int s, int t, bool inverse);

// Whether the region reads inverse (light text on dark): its border pixels
// above t are not the majority.
bool text_image_border_inverse(const uint8_t* plane, int width, int x0, int y0, int x1, int y1, int t);

// The grey-level histogram of the inclusive box of a plane (stride width).
void text_image_box_histogram(const uint8_t* plane, int width, int x0, int y0, int x1, int y1, uint32_t hist[256]);

// The thresholds moved k_shift from the Otsu threshold t toward the mean of
// the class above it (*upper; 255 for an empty class) and of the class below
// it (*lower; 0), from the level probabilities p.
void text_image_shifted_thresholds(const double p[256], int t, double k_shift, int* upper, int* lower);

// Labels the mask (1 byte a pixel) over the whole image; no component is
// success. 0 or the labelling's code.
int text_image_label_mask(const uint8_t* mask, int width, int height, LabelRect** rects, uint16_t* count);

using TextImageNestFn = int (*)(const LabelRect*, uint16_t, LabelRect**, uint16_t*);

// The component mask and region boxes a conversion holds, freed on every
// return.
struct TextImageRegions {
    uint8_t* mask = nullptr;
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    TextImageRegions() = default;
    TextImageRegions(const TextImageRegions&) = delete;
    TextImageRegions& operator=(const TextImageRegions&) = delete;
    ~TextImageRegions();
    void replace_mask(uint8_t* m);
    void replace_rects(LabelRect* r);
    // The boxes replaced by their outer boxes (nest), numbered from 1: 0,
    // no_memory when the new array cannot be had, 0x60000 | the merge's code.
    uint32_t merge_nested(TextImageNestFn nest, uint32_t no_memory);
};

// The component-cleaning step of a conversion: small labels of `size` and
// `contrast` removed from regions' mask and boxes. 0 or the step's code.
using TextImageCleanFn = int (*)(void* context, TextImageRegions& regions, int size, int contrast);

// The steps without figure removal: long lines out of the mask, the mask
// labelled again, cleaned (100, 70), nested boxes merged, cleaned again
// (200, 50). 0, or 0x60000 | a step's code (merge_nested's codes as given).
uint32_t text_image_line_steps(TextImageRegions& regions, int width, int height, TextImageCleanFn clean,
                               void* context, TextImageNestFn nest, uint32_t no_memory);
