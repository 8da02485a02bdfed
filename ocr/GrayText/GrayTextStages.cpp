/*
 * Cuts one character's box from a packed DIB, turns it into unpadded 8-bit grey rows and lends
 * that image, with the caller's 1-bit image, to the classifier. The images pass through the
 * process-wide gray_text_current_set, so they must be in place before the classify call and
 * withdrawn before the set is freed. Candidates go through a local list and come back into the
 * caller's result afterwards.
 */
#include "ocr/GrayText/GrayTextStages.h"

#include "ocr/GrayText/GrayClassify.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// The colour (R, G, B) of pixel x of a decoded row.
struct GrayRgb {
    int r, g, b;
};

// An index at or beyond the palette count gives black, so a pixel value without an entry never
// reads past the table.
GrayRgb GrayPaletteColour(const uint8_t* palette, int count, uint32_t index) {
    if (static_cast<int>(index) >= count) return {0, 0, 0};
    const uint8_t* q = palette + 4 * index;  // B, G, R, reserved
    return {q[2], q[1], q[0]};
}

// The average is an integer division: (30, 60, 91) sums to 181 and gives 60.
int GrayOf(const GrayRgb& c, int type) {
    switch (type) {
        case 1: return c.r;
        case 2: return c.g;
        case 3: return c.b;
        default: return (c.r + c.g + c.b) / 3;
    }
}

}  // namespace

// Frees the grey pixels only; `second` is borrowed from the caller and stays untouched.
void gray_image_set_free(GreyImageSet* set) {
    if (!set) return;
    OCR_FREE(set->grey);
    OCR_FREE(set);
}

// Writes (x2 - x1) * (y2 - y1) bytes one after another, so `out` must have room for the whole
// window.
int dib_window_to_gray(uint8_t* out, const void* dib, int type, const int32_t* window) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    if (!h || h->biWidth <= 0) return -1;
    const int width = h->biWidth, height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    const int depth = h->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) return -1;
    int x1 = 0, y1 = 0, x2 = width, y2 = height;
    if (window) {
        x1 = window[0], y1 = window[1], x2 = window[2], y2 = window[3];
        // An empty window (x1 == x2 or y1 == y2) passes: nothing is written and the result is 0.
        if (x1 < 0 || y1 < 0 || x2 > width || y2 > height || x1 > x2 || y1 > y2) return -1;
    }
    const auto* palette = static_cast<const uint8_t*>(dib) + h->biSize;
    const int colours = bmi_palette_count(dib);
    for (int y = y1; y < y2; ++y) {
        const uint8_t* row = bmi_row(dib, y);
        for (int x = x1; x < x2; ++x) {
            GrayRgb c{};
            switch (depth) {
                // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
                case 1: c = GrayPaletteColour(palette, colours, row[x >> 3] >> (7 - (x & 7)) & 1); break;
                case 4: c = GrayPaletteColour(palette, colours, (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4); break;
                case 8: c = GrayPaletteColour(palette, colours, row[x]); break;
                case 24: c = {row[3 * x + 2], row[3 * x + 1], row[3 * x]}; break;
                default: c = {row[4 * x + 2], row[4 * x + 1], row[4 * x]}; break;
            }
            *out++ = static_cast<uint8_t>(GrayOf(c, type));
        }
    }
    return 0;
}

int gray_window_from_dib(const GreySourceRecord* source, GreyImageSet** out) {
    *out = nullptr;
    if (!source || !source->dib) return 1;
    const int x1 = source->box_start & 0xFFFF, y1 = source->box_start >> 16;
    const int x2 = source->box_end & 0xFFFF, y2 = source->box_end >> 16;
    // The stored corners are inclusive, the crop's right and bottom exclusive, hence the + 1.
    void* cut = bmi_crop(source->dib, x1, y1, x2 + 1, y2 + 1);
    if (!cut) return 1;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(cut);
    const int width = h->biWidth, height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    auto* grey = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(std::max(width, 1)) * std::max(height, 1), 1));
    // The size is tested before the conversion; the raised minimum of 1 above only keeps the
    // allocation from being empty.
    if (!grey || width <= 0 || height <= 0 || dib_window_to_gray(grey, cut, 0, nullptr) != 0) {
        OCR_FREE(grey);
        OCR_FREE(cut);
        return 1;
    }
    OCR_FREE(cut);
    // Only the grey image is filled in here; ocr_gray_text_recognize adds the 1-bit image, box and
    // window.
    auto* set = static_cast<GreyImageSet*>(OCR_CALLOC(1, sizeof(GreyImageSet)));
    if (!set) {
        OCR_FREE(grey);
        return 1;
    }
    set->grey = grey;
    set->width = width;
    set->height = height;
    *out = set;
    return 0;
}

void char_box_downscale(uint16_t box[4], uint32_t f) {
    const int w = box[2] - box[0] + 1;
    if (w <= 0) return;
    // With f = 3, width 2 gives 3 - 1 = 2, width 1 gives 3 - 3 + 1 = 1, and width 4 or more gives
    // 3. The x width alone sets the divisor for all four coordinates.
    const int64_t divisor = static_cast<int64_t>(f) - f / static_cast<uint32_t>(w) + (w == 1 ? 1 : 0);
    if (divisor < 1) return;
    for (int i = 0; i < 4; ++i) box[i] = static_cast<uint16_t>(box[i] / divisor);
}

uint32_t ocr_gray_text_recognize(const uint8_t* pixels, uint16_t row_bits, uint16_t height, int left, int top,
                                 int right, int bottom, GreySourceRecord* source, uint16_t, int gx1, int gy1, int gx2,
                                 int gy2, OcrCharResult* result, int count, int32_t* status, const void* mqdf,
                                 float unused2, RecognitionWork* work) {
    int32_t scratch = 0;
    int32_t* st = status ? status : &scratch;
    const int n = std::clamp(count, 0, 10);
    // 1. The caller's candidates into the local list.
    CandidatePair local[70] = {};
    for (int i = 0; i < n; ++i) local[i] = {result->candidates[i].code, result->candidates[i].distance};
    // 2. The grey box into the source record.
    source->box_start = static_cast<uint32_t>(gx1 & 0xFFFF) | static_cast<uint32_t>(gy1 & 0xFFFF) << 16;
    // Exclusive ends become inclusive: gx1 = 10 and gx2 = 20 store 10 and 19, which the crop turns
    // back into ten columns.
    source->box_end = static_cast<uint32_t>((gx2 - 1) & 0xFFFF) | static_cast<uint32_t>((gy2 - 1) & 0xFFFF) << 16;
    // 3. The grey window.
    GreyImageSet* set = nullptr;
    // Leaves before the mode, the current set or the candidates are touched, though the source's
    // box has already been overwritten.
    if (gray_window_from_dib(source, &set) != 0) return kGrayWindowFailed;
    // 4. The hand-over to the classifier is on while this character is read.
    gray_text_mode = 1;
    gray_text_current_set = set;
    set->second = pixels;
    set->second_width = row_bits;
    set->second_height = height;
    set->box[0] = left;
    set->box[1] = top;
    set->box[2] = right;
    set->box[3] = bottom;
    set->window[0] = 0;
    set->window[1] = 0;
    set->window[2] = set->width;
    set->window[3] = set->height;
    // 5. Classify; 6. the candidates back.
    const uint16_t r = gray_text_classify_graybin(local, n, st, mqdf, unused2, work);
    // Copied back on failure too, which changes nothing because the classifier then leaves the
    // local list as it was.
    for (int i = 0; i < n; ++i) result->candidates[i] = {local[i].code, local[i].dist};
    // 7. Off again; the set goes.
    gray_text_mode = 0;
    // Cleared before the free so that the global never points to released memory.
    gray_text_current_set = nullptr;
    gray_image_set_free(set);
    return r;
}
