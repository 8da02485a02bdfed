#include "ocr/Color/TextImage.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/FigureContours.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include <cstring>

namespace {

constexpr uint32_t kTextImageConversion = 0x60000;
constexpr double kTextImageShift = 0.15;

// Frees what the pipeline holds on every return.
struct TextImageHeld {
    uint8_t* work = nullptr;
    uint8_t* mask = nullptr;
    LabelRect* rects = nullptr;
    ~TextImageHeld() {
        OCR_FREE(work);
        OCR_FREE(mask);
        OCR_FREE(rects);
    }
    void replace_mask(uint8_t* m) {
        OCR_FREE(mask);
        mask = m;
    }
    void replace_rects(LabelRect* r) {
        OCR_FREE(rects);
        rects = r;
    }
};

// Labels the mask over the whole image; no component is success.
int text_image_label_mask(const uint8_t* mask, int width, int height, LabelRect** rects, uint16_t* count) {
    const LabelWindow window{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    const int rc = clabel_label_window_keep_dots(rects, count, mask, width, height, (width + 7) / 8, nullptr, nullptr,
                                                 &window);
    if (rc == 8 && *count == 0) return 0;
    return rc;
}

}  // namespace

uint32_t yobl_ocr_ExtractTextPara(uint32_t resolution, uint32_t width, uint32_t height, TextImgPara* para,
                                  uint32_t* text_width, uint32_t* text_height, uint32_t* buffer_size) {
    const int scale = resolution <= 125 ? 3 : (resolution <= 275 ? 2 : 1);
    para->scale = scale;
    para->spare = 0;
    para->window_factor = 1.0;
    para->niblack_k = -0.1;
    // An empty image has an empty text image (no wrap-around of width - 1).
    const uint32_t tw = width && height ? (width - 1) * scale + 1 : 0;
    const uint32_t th = width && height ? (height - 1) * scale + 1 : 0;
    *text_width = tw;
    *text_height = th;
    *buffer_size = th * static_cast<uint32_t>(text_image_row_bytes(static_cast<int>(tw)));
    return 0;
}

uint32_t yobl_ocr_GrayToTextImg(const uint8_t* grey, int32_t width, int32_t height, uint32_t flags, TextImgPara para,
                                uint8_t* text) {
    return gray_to_text_image(grey, width, height, flags, para, text, nest2d_merge_nested);
}

uint32_t gray_to_text_image(const uint8_t* grey, int32_t width, int32_t height, uint32_t flags, const TextImgPara& para,
                            uint8_t* text, NestedMergeFn nest) {
    if (!grey) return kTextImageConversion | 2;
    if (!text || width <= 0 || height <= 0 || para.scale < 1) return kTextImageConversion | 2;
    const int s = para.scale;
    const int tw = (width - 1) * s + 1, th = (height - 1) * s + 1;
    std::memset(text, 0, static_cast<size_t>(th) * text_image_row_bytes(tw));
    TextImageHeld held;
    const size_t pixels = static_cast<size_t>(width) * height;
    held.work = static_cast<uint8_t*>(OCR_MALLOC(pixels));
    if (!held.work) return kTextImageConversion | 1;
    const int stride = (width + 3) & ~3;
    for (int y = 0; y < height; ++y)
        std::memcpy(held.work + static_cast<size_t>(y) * width, grey + static_cast<size_t>(y) * stride, width);

    // Edges (of a smoothed copy with flag 0x10), their threshold and mask.
    uint8_t* edge = nullptr;
    {
        uint8_t* smooth = nullptr;
        if ((flags & 0x10) && median_cross5(held.work, width, height, &smooth)) return kTextImageConversion | 1;
        int word = 0;
        const int rc = edge_operator_for_flags(flags)(smooth ? smooth : held.work, width, height, &edge, &word);
        OCR_FREE(smooth);
        if (rc) return kTextImageConversion | rc;
    }
    int t = otsu_threshold_image(edge, width, height, nullptr, nullptr);
    if (t < 100) t = 100;
    const int rc_mask = binarize_at_least(edge, width, height, t, &held.mask);
    OCR_FREE(edge);
    if (rc_mask) return kTextImageConversion | rc_mask;

    uint16_t count = 0;
    if (int rc = text_image_label_mask(held.mask, width, height, &held.rects, &count)) return kTextImageConversion | rc;
    auto clean = [&](int size, int contrast) -> int {
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        const int rc = remove_small_labels(held.work, held.mask, width, height, held.rects, count, size, contrast, &m,
                                           &r, &n, 0);
        if (rc) return rc;
        held.replace_mask(m);
        held.replace_rects(r);
        count = n;
        return 0;
    };
    if (int rc = clean(20, 50)) return kTextImageConversion | rc;

    auto merge_nested = [&]() -> uint32_t {
        LabelRect* merged_into = static_cast<LabelRect*>(OCR_CALLOC(count ? count : 1, sizeof(LabelRect)));
        if (!merged_into) return 0x10001;
        // The merge writes the outer boxes into the array given to it.
        LabelRect* merged = merged_into;
        uint16_t n = 0;
        if (count > 0) {
            const int rc = nest(held.rects, count, &merged, &n);
            if (rc) {
                OCR_FREE(merged_into);
                return kTextImageConversion | rc;
            }
        }
        for (int i = 0; i < n; ++i) {
            merged_into[i].id = static_cast<uint16_t>(i + 1);
            merged_into[i].spare32 = 0;
        }
        held.replace_rects(merged_into);
        count = n;
        return 0;
    };

    if (flags & 0x01) {
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        const int rc = remove_figure_contours(held.work, width, height, held.mask, held.rects, count, s, kTextImageShift,
                                              para.window_factor, para.niblack_k, &m, &r, &n);
        OCR_FREE(m);
        if (rc) {
            OCR_FREE(r);
            return kTextImageConversion | rc;
        }
        held.replace_rects(r);
        count = n;
        if (uint32_t rc2 = merge_nested()) return rc2;
    } else {
        uint8_t* lines_out = nullptr;
        if (int rc = remove_long_lines(held.mask, width, height, held.rects, count, 4.0, 4.0, &lines_out))
            return kTextImageConversion | rc;
        held.replace_mask(lines_out);
        held.replace_rects(nullptr);
        count = 0;
        if (int rc = text_image_label_mask(held.mask, width, height, &held.rects, &count)) return kTextImageConversion | rc;
        if (int rc = clean(100, 70)) return kTextImageConversion | rc;
        if (uint32_t rc2 = merge_nested()) return rc2;
        if (int rc = clean(200, 50)) return kTextImageConversion | rc;
    }
    if (binarize_regions_to_text(held.work, width, height, kTextImageShift, s, held.rects, count, para.window_factor,
                                 para.niblack_k, text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return kTextImageConversion | 1;
    return 0;
}

uint32_t yobl_ocr_BitmapToTextImg(const void* bitmap_info, const uint8_t* bits, uint32_t flags, TextImgPara para,
                                  uint8_t* text) {
    if (!bitmap_info || !bits || !text || para.scale < 1) return kTextImageConversion | 2;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int32_t width = h->biWidth, height = h->biHeight;
    const int depth = h->biBitCount;
    if (width > 0 && height > 0) {
        const int s = para.scale;
        std::memset(text, 0, static_cast<size_t>((height - 1) * s + 1) * text_image_row_bytes((width - 1) * s + 1));
    }
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return kTextImageConversion | 8;
    if (width <= 0 || height <= 0) return kTextImageConversion | 2;
    if (!(flags & 0x02)) return bitmap_to_text_image(bitmap_info, bits, flags, para, text, 1, 1);
    uint8_t* grey = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>((width + 31) & ~31) * height, 1));
    if (!grey) return kTextImageConversion | 1;
    yobl_ocr_BitmapToGrayImg(bitmap_info, bits, grey);
    const uint32_t rc = yobl_ocr_GrayToTextImg(grey, width, height, flags, para, text);
    OCR_FREE(grey);
    return rc;
}
