/*
 * Supplies the steps shared by the text image conversions: polarity votes, histograms and
 * thresholds for a single region, and the labelling, cleaning and merging that turn a mask into
 * region boxes. In text_image_line_steps the contents of TextImageRegions are replaced stage by
 * stage, and the labelling must follow the line removal so that the boxes describe the current
 * mask. A failing step returns early, and the destructor releases what the structure holds at that
 * moment.
 */
#include "ocr/Color/TextImageSteps.h"

#include "ocr/Color/ComponentClean.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace {

constexpr uint32_t kTextImageStepCode = 0x60000;

}  // namespace

void text_image_draw_threshold_cells(const TextImageTarget& out, const uint8_t* plane, int width, int x0, int y0,
                                     int x1, int y1, int s, int t, bool inverse) {
    // A cell needs its right and lower neighbours, so the last row and column serve just as
    // corners: a box 5 pixels wide has 4 cells across, and a box one pixel wide or high draws
    // nothing.
    for (int y = y0; y < y1; ++y) {
        const uint8_t* r0 = plane + static_cast<int64_t>(y) * width;
        const uint8_t* r1 = r0 + width;
        for (int x = x0; x < x1; ++x)
            text_image_draw_cell(out, s, x, y, r0[x], r0[x + 1], r1[x], r1[x + 1], t, inverse);
    }
}

bool text_image_border_inverse(const uint8_t* plane, int width, int x0, int y0, int x1, int y1, int t) {
    auto px = [&](int x, int y) { return static_cast<int>(plane[static_cast<int64_t>(y) * width + x]); };
    int bright = 0, dark = 0;
    // The columns and rows both include the corners, which therefore vote twice: a 3 x 3 box casts
    // 12 votes from 8 border pixels.
    for (int y = y0; y <= y1; ++y) {
        (px(x0, y) > t ? bright : dark)++;
        (px(x1, y) > t ? bright : dark)++;
    }
    for (int x = x0; x <= x1; ++x) {
        (px(x, y0) > t ? bright : dark)++;
        (px(x, y1) > t ? bright : dark)++;
    }
    // A tie counts as inverse, so 6 bright against 6 dark votes returns true.
    return !(bright > dark);
}

void text_image_box_histogram(const uint8_t* plane, int width, int x0, int y0, int x1, int y1, uint32_t hist[256]) {
    for (int i = 0; i < 256; ++i) hist[i] = 0;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = plane + static_cast<int64_t>(y) * width;
        for (int x = x0; x <= x1; ++x) ++hist[row[x]];
    }
}

void text_image_shifted_thresholds(const double p[256], int t, double k_shift, int* upper, int* lower) {
    double wu = 0, mu_u = 0, wl = 0, mu_l = 0;
    for (int i = 0; i < 256; ++i) {
        // Level t itself belongs to the upper class.
        if (i >= t) {
            wu += p[i];
            mu_u += i * p[i];
        } else {
            wl += p[i];
            mu_l += i * p[i];
        }
    }
    // Dividing by the class weight means p need not sum to 1. With t = 100, k_shift = 0.25 and
    // class means 200 and 40, the results are 75 + 50 = 125 and 75 + 10 = 85.
    const double upper_mean = wu > 0 ? mu_u / wu : 255.0;
    const double lower_mean = wl > 0 ? mu_l / wl : 0.0;
    *upper = static_cast<int>((1 - k_shift) * t + k_shift * upper_mean);
    *lower = static_cast<int>((1 - k_shift) * t + k_shift * lower_mean);
}

int text_image_label_mask(const uint8_t* mask, int width, int height, LabelRect** rects, uint16_t* count) {
    // The window is inclusive and held in 16 bits, so neither side may exceed 65536 pixels.
    const LabelWindow window{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    const int rc = clabel_label_window_keep_dots(rects, count, mask, width, height, (width + 7) / 8, nullptr, nullptr,
                                                 &window);
    // Code 8 with a zero count means a blank mask, which the callers treat as a page without text
    // instead of a failure.
    if (rc == 8 && *count == 0) return 0;
    return rc;
}

TextImageRegions::~TextImageRegions() {
    OCR_FREE(mask);
    OCR_FREE(rects);
}

void TextImageRegions::replace_mask(uint8_t* m) {
    OCR_FREE(mask);
    mask = m;
}

void TextImageRegions::replace_rects(LabelRect* r) {
    OCR_FREE(rects);
    rects = r;
}

uint32_t TextImageRegions::merge_nested(TextImageNestFn nest, uint32_t no_memory) {
    // At least one entry is requested, so an empty region list still gets a real array and a null
    // result means lack of memory.
    LabelRect* merged_into = static_cast<LabelRect*>(OCR_CALLOC(count ? count : 1, sizeof(LabelRect)));
    if (!merged_into) return no_memory;
    // The merge writes the outer boxes into the array given to it.
    LabelRect* merged = merged_into;
    uint16_t n = 0;
    if (count > 0) {
        // The results are read from merged_into, not from merged, so the callback has to fill the
        // array it is given rather than substitute its own. It must also write no more than count
        // boxes.
        if (int rc = nest(rects, count, &merged, &n)) {
            OCR_FREE(merged_into);
            return kTextImageStepCode | rc;
        }
    }
    for (int i = 0; i < n; ++i) {
        merged_into[i].id = static_cast<uint16_t>(i + 1);
        merged_into[i].spare32 = 0;
    }
    replace_rects(merged_into);
    count = n;
    return 0;
}

uint32_t text_image_line_steps(TextImageRegions& regions, int width, int height, TextImageCleanFn clean,
                               void* context, TextImageNestFn nest, uint32_t no_memory) {
    uint8_t* lines_out = nullptr;
    if (int rc = remove_long_lines(regions.mask, width, height, regions.rects, regions.count, 4.0, 4.0, &lines_out))
        return kTextImageStepCode | rc;
    regions.replace_mask(lines_out);
    // The old boxes describe the mask before the lines went, and the labelling below stores its
    // array straight into regions.rects, so they have to be freed first.
    regions.replace_rects(nullptr);
    regions.count = 0;
    if (int rc = text_image_label_mask(regions.mask, width, height, &regions.rects, &regions.count))
        return kTextImageStepCode | rc;
    if (int rc = clean(context, regions, 100, 70)) return kTextImageStepCode | rc;
    if (uint32_t rc = regions.merge_nested(nest, no_memory)) return rc;
    if (int rc = clean(context, regions, 200, 50)) return kTextImageStepCode | rc;
    return 0;
}
