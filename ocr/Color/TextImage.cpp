/*
 * Turns a grey page or a bitmap into a 1-bit text image: edges are thresholded into a mask, the
 * mask is labelled into boxes, the boxes are cleaned and merged, and the grey pixels inside the
 * remaining boxes are binarised at the text scale. yobl_ocr_ExtractTextPara comes first, because
 * it fills the parameters and gives the buffer size that the conversions clear and write. The
 * bitmap entry either converts to grey and joins the same path or hands over to
 * bitmap_to_text_image. Mask, boxes and count travel together in one TextImageRegions, which the
 * steps replace in turn.
 */
#include "ocr/Color/TextImage.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/FigureContours.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Color/TextImageSteps.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kTextImageConversion = 0x60000;
constexpr double kTextImageShift = 0.15;

// The grey copy the pipeline works on; freed on every return.
struct GreyWork {
    uint8_t* pixels = nullptr;
    ~GreyWork() { OCR_FREE(pixels); }
};

// The grey cleaning step over the pipeline's grey copy.
struct GreyClean {
    const uint8_t* grey;
    int width, height;
    static int run(void* context, TextImageRegions& regions, int size, int contrast) {
        const auto* c = static_cast<const GreyClean*>(context);
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        // A failing step returns before regions is touched, so the old mask, boxes and count still
        // belong together. On success regions takes ownership of both new buffers and frees the
        // old ones.
        if (int rc = remove_small_labels(c->grey, regions.mask, c->width, c->height, regions.rects, regions.count, size,
                                         contrast, &m, &r, &n, 0))
            return rc;
        regions.replace_mask(m);
        regions.replace_rects(r);
        regions.count = n;
        return 0;
    }
};

}  // namespace

uint32_t yobl_ocr_ExtractTextPara(uint32_t resolution, uint32_t width, uint32_t height, TextImgPara* para,
                                  uint32_t* text_width, uint32_t* text_height, uint32_t* buffer_size) {
    if (!para || !text_width || !text_height || !buffer_size) return kTextImageConversion | 2;
    // Low resolutions are enlarged more. At resolution 100 the scale is 3, so a 101 x 51 page
    // gives 301 x 151 text pixels, rows of 40 bytes and a buffer of 6040 bytes.
    const uint32_t scale = resolution <= 125 ? 3 : (resolution <= 275 ? 2 : 1);
    // An empty image has an empty text image (no wrap-around of width - 1).
    const uint64_t tw = width && height ? (uint64_t{width} - 1) * scale + 1 : 0;
    const uint64_t th = width && height ? (uint64_t{height} - 1) * scale + 1 : 0;
    // For extreme sizes this product can wrap even in 64 bits, but then tw and th are far above
    // the signed limit and the check below refuses them by themselves. The margin of 31 on tw
    // leaves room for the rounding in text_image_row_bytes.
    const uint64_t size = th * ((tw + 31) / 32 * 4);
    // The conversions take the sizes as signed 32-bit values.
    if (tw > INT32_MAX - 31 || th > INT32_MAX || size > UINT32_MAX) return kTextImageConversion | 9;
    para->scale = static_cast<int32_t>(scale);
    para->spare = 0;
    para->window_factor = 1.0;
    para->niblack_k = -0.1;
    *text_width = static_cast<uint32_t>(tw);
    *text_height = static_cast<uint32_t>(th);
    *buffer_size = static_cast<uint32_t>(size);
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
    // The last source pixel has no neighbour to interpolate towards, so a side of n pixels spans n
    // - 1 intervals: 10 pixels at scale 2 become 19.
    const int tw = (width - 1) * s + 1, th = (height - 1) * s + 1;
    // Clearing comes before the steps that can fail, so an error from here on does not leave the
    // caller's old pixels in the buffer. It also matters for the drawing, which sets bits in a
    // blank image.
    std::memset(text, 0, static_cast<size_t>(th) * text_image_row_bytes(tw));
    GreyWork held;
    TextImageRegions regions;
    const size_t pixels = static_cast<size_t>(width) * height;
    held.pixels = static_cast<uint8_t*>(OCR_MALLOC(pixels));
    if (!held.pixels) return kTextImageConversion | 1;
    uint8_t* const work = held.pixels;
    // The input rows are padded to 4 bytes, while the working copy is packed with a stride of
    // exactly width. A width of 10 is read with stride 12 and stored with stride 10.
    const int stride = (width + 3) & ~3;
    for (int y = 0; y < height; ++y)
        std::memcpy(work + static_cast<size_t>(y) * width, grey + static_cast<size_t>(y) * stride, width);

    // Edges (of a smoothed copy with flag 0x10), their threshold and mask.
    uint8_t* edge = nullptr;
    {
        uint8_t* smooth = nullptr;
        // The smoothed copy feeds the edge operator alone; cleaning and binarising below still use
        // the unsmoothed grey values. A median failure of whatever kind is reported as code 1.
        if ((flags & 0x10) && median_cross5(work, width, height, &smooth)) return kTextImageConversion | 1;
        int word = 0;
        const int rc = edge_operator_for_flags(flags)(smooth ? smooth : work, width, height, &edge, &word);
        OCR_FREE(smooth);
        if (rc) return kTextImageConversion | rc;
    }
    int t = otsu_threshold_image(edge, width, height, nullptr, nullptr);
    // The floor keeps weak edges out of the mask when the page has little contrast: an Otsu result
    // of 40 is raised to 100, one of 130 stays.
    if (t < 100) t = 100;
    const int rc_mask = binarize_at_least(edge, width, height, t, &regions.mask);
    OCR_FREE(edge);
    if (rc_mask) return kTextImageConversion | rc_mask;

    if (int rc = text_image_label_mask(regions.mask, width, height, &regions.rects, &regions.count))
        return kTextImageConversion | rc;
    GreyClean cleaner{work, width, height};
    if (int rc = GreyClean::run(&cleaner, regions, 20, 50)) return kTextImageConversion | rc;

    // The nesting merge's buffer failing is reported as the grey export's own code.
    constexpr uint32_t kNestNoMemory = 0x10001;
    if (flags & 0x01) {
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        const int rc = remove_figure_contours(work, width, height, regions.mask, regions.rects, regions.count, s,
                                              kTextImageShift, para.window_factor, para.niblack_k, &m, &r, &n);
        // The boxes are what the merge and the binarisation need from this branch, so the returned
        // mask is dropped, on success as on failure. regions keeps its earlier mask until the
        // destructor frees it.
        OCR_FREE(m);
        if (rc) {
            OCR_FREE(r);
            return kTextImageConversion | rc;
        }
        regions.replace_rects(r);
        regions.count = n;
        // The code is returned as it stands, because merge_nested has already added the conversion
        // base or chosen the no-memory code.
        if (uint32_t rc2 = regions.merge_nested(nest, kNestNoMemory)) return rc2;
    } else if (uint32_t rc = text_image_line_steps(regions, width, height, GreyClean::run, &cleaner, nest,
                                                   kNestNoMemory)) {
        return rc;
    }
    if (binarize_regions_to_text(work, width, height, kTextImageShift, s, regions.rects, regions.count, para.window_factor,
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
    // The size is tested here just to decide whether clearing is possible; refusal comes later. An
    // unsupported bit count with a valid size therefore still leaves a blank text image.
    if (width > 0 && height > 0) {
        const int s = para.scale;
        std::memset(text, 0, static_cast<size_t>((height - 1) * s + 1) * text_image_row_bytes((width - 1) * s + 1));
    }
    // The bit count is judged before the size, so a bitmap wrong in both respects reports 8. A
    // negative height, which marks a top-down bitmap, is refused with 2 on the next line.
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return kTextImageConversion | 8;
    if (width <= 0 || height <= 0) return kTextImageConversion | 2;
    if (!(flags & 0x02)) return bitmap_to_text_image(bitmap_info, bits, flags, para, text, 1, 1);
    // Rows are reserved at a multiple of 32 pixels, which is at least the 4-byte stride the grey
    // conversion reads: width 100 reserves 128 bytes a row.
    uint8_t* grey = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>((width + 31) & ~31) * height, 1));
    if (!grey) return kTextImageConversion | 1;
    yobl_ocr_BitmapToGrayImg(bitmap_info, bits, grey);
    const uint32_t rc = yobl_ocr_GrayToTextImg(grey, width, height, flags, para, text);
    OCR_FREE(grey);
    return rc;
}
