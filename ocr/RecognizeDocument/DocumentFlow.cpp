// Document recognition flow of the layout-structure exports.
#include "ocr/RecognizeDocument/DocumentFlow.h"

#include "ocr/RecognizeDocument/DocumentChecks.h"
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/ColorChange.h"
#include "ocr/RecognizeDocument/ColorClustIsNear.h"
#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/DocumentFlowColor.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/NodeRecognition.h"
#include "ocr/RecognizeDocument/TableFigureColor.h"
#include "ocr/RecognizeDocument/TextBlocksFromChars.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "ocr/base/TableResult.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace document_flow_impl {

struct DibInfo {
    int32_t header_size, width, height;
    int depth, compression;
};
DibInfo dib_info(const void* dib) {
    DibInfo d{};
    const auto* h = static_cast<const uint8_t*>(dib);
    std::memcpy(&d.header_size, h, 4);
    std::memcpy(&d.width, h + 4, 4);
    std::memcpy(&d.height, h + 8, 4);
    uint16_t depth = 0;
    std::memcpy(&depth, h + 14, 2);
    d.depth = depth;
    uint32_t comp = 0;
    std::memcpy(&comp, h + 16, 4);
    d.compression = static_cast<int>(comp);
    return d;
}

inline uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

uint32_t check_document_input(const DocumentInput* input, const DocumentOptions* options, WorkingInput* w) {
    if (!input || !input->image || !options) return 2;
    if (input->image->size == 0 || input->image->size > sizeof(DocumentImage) || options->size == 0 ||
        options->size > sizeof(DocumentOptions))
        return 14;
    document_image_read(input->image, &w->image);
    document_options_read(options, &w->options);
    const DocumentImage& im = w->image;
    if (const uint32_t rc = check_document_image(&im)) return rc;
    if (im.exclusion_count > 0) w->exclusions.assign(im.exclusions, im.exclusions + im.exclusion_count);
    const int kept = clamp_document_region(&w->image, w->exclusions.data(), static_cast<int>(w->exclusions.size()));
    if (kept < 0) return 9;
    w->exclusions.resize(static_cast<size_t>(kept));
    if (const uint32_t rc = check_document_options(&w->options)) return rc;
    return 0;
}

// A packed copy of the page reduced by the scale, its rows stored from the
// top (header height positive). Null when memory runs out.
void* prepare_dib(const void* dib, int scale) {
    void* copy = scale >= 2 ? bmi_reduce(dib, scale, 0) : nullptr;
    if (scale < 2) {
        const int64_t size = bmi_packed_size(dib);
        copy = size > 0 ? OCR_MALLOC(static_cast<size_t>(size)) : nullptr;
        if (copy) std::memcpy(copy, dib, static_cast<size_t>(size));
    }
    if (!copy) return nullptr;
    bmi_rows_from_top(copy);
    return copy;
}

OcrBitImage* new_image(int resolution, int row_bytes, int rows, uint8_t* pixels, const WorkingInput& w, int scale) {
    auto* r = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
    if (!r) return nullptr;
    r->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    r->rows = static_cast<uint32_t>(rows & 0xFFFF);
    r->pixels = pixels;
    const uint16_t* g = w.image.region;
    r->region_start = pack(g[0] * scale, g[1] * scale);
    r->region_end = pack(g[2] * scale, g[3] * scale);
    if (!w.exclusions.empty()) {
        auto* ex = static_cast<OcrBox*>(OCR_MALLOC(w.exclusions.size() * sizeof(OcrBox)));
        if (!ex) {
            OCR_FREE(r);
            return nullptr;
        }
        for (size_t i = 0; i < w.exclusions.size(); ++i) {
            const OcrBox& e = w.exclusions[i];
            ex[i] = OcrBox{static_cast<uint16_t>(e.x1 * scale), static_cast<uint16_t>(e.y1 * scale),
                           static_cast<uint16_t>(e.x2 * scale), static_cast<uint16_t>(e.y2 * scale)};
        }
        r->exclusions = ex;
        r->exclusion_count = static_cast<uint32_t>(w.exclusions.size());
    }
    return r;
}

void free_image(OcrBitImage*& image) {
    if (!image) return;
    OCR_FREE(const_cast<uint8_t*>(image->pixels));
    OCR_FREE(const_cast<OcrBox*>(image->exclusions));
    OCR_FREE(image);
    image = nullptr;
}

// Copies a w x h bit image into the target at (ox, oy), clipped to the
// target; with overwrite the target's bits under the copy are cleared
// first, else the copy's set bits are added. The copy starts at column sx0
// of the source rows.
void blit_bits_flow(const uint8_t* src, int src_row, int w, int h, uint8_t* dst, int dst_row, int dst_rows, int ox,
                    int oy, bool overwrite, int sx0 = 0) {
    const int xw = std::min(w, dst_row * 8 - ox);
    for (int y = 0; y < h && oy + y < dst_rows; ++y) {
        if (oy + y < 0) continue;
        const uint8_t* srow = src + static_cast<size_t>(y) * src_row;
        uint8_t* drow = dst + static_cast<size_t>(oy + y) * dst_row;
        for (int x = 0; x < xw; ++x) {
            const int tx = ox + x;
            const int sx = sx0 + x;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (tx & 7));
            if ((srow[sx >> 3] >> (7 - (sx & 7))) & 1) drow[tx >> 3] |= bit;
            else if (overwrite) drow[tx >> 3] &= static_cast<uint8_t>(~bit);
        }
    }
}

// Page text parameters of the prepared page.
uint32_t page_text_para_flow(const void* dib, int resolution, TextImgPara* para, uint32_t* tw, uint32_t* th) {
    const DibInfo d = dib_info(dib);
    uint32_t size = 0;
    return yobl_ocr_ExtractTextPara(static_cast<uint32_t>(resolution), static_cast<uint32_t>(d.width),
                                    static_cast<uint32_t>(d.height < 0 ? -d.height : d.height), para, tw, th, &size);
}

// The box (inclusive, prepared-page coordinates) converted into a text
// image at the scale with the page's weights (flag value 16). *text is an
// OCR_CALLOC buffer of *row bytes a row; 0, 1 out of memory or 8.
uint32_t box_text_image_flow(const void* dib, const TextImgPara& page_para, int scale, const OcrBox& box,
                             int full_mode, uint8_t** text, int* width, int* height, int* row) {
    *text = nullptr;
    void* cut = bmi_crop_rect(dib, box.x1, box.y1, box.x2 + 1, box.y2 + 1, 1);  // storage rows from the top
    if (!cut) return 8;
    TextImgPara p = page_para;
    p.scale = scale;
    *width = (box.x2 - box.x1) * scale + 1;
    *height = (box.y2 - box.y1) * scale + 1;
    *row = text_image_row_bytes(*width);
    *text = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(*row) * *height + 4, 1));
    if (!*text) {
        bmi_free(cut);
        return 1;
    }
    const uint32_t rc = bitmap_to_text_image_doc(cut, bmi_bits(cut), 16, p, *text, full_mode, 0, 0);
    bmi_free(cut);
    if (rc) {
        OCR_FREE(*text);
        *text = nullptr;
        return (rc & 0xFFFF) == 1 ? 1 : 8;  // out of memory, or a conversion failure
    }
    return 0;
}

using NiblackFnDoc = int (*)(const void*, const uint8_t*, int, float, float, float, int, uint8_t**, int*, int, int,
                             int, int);
using FreeBinFnDoc = int (*)(uint8_t*);

// The pixels of the page around a box that its Niblack binarisation reads
// besides the box: the library's window (5) and its edge test's pixel, with
// a box edge a few pixels inside a rule (a layout block's box on a reduced
// page lies so on its frame). Binarised from the box alone, the rule's part
// inside it had no paper on that side and was dropped as flat or noise: the
// table re-analysis of such a block lost the frame's top and split off the
// first row.
constexpr int kNiblackContext = 8;

// Niblack binarisation of the box by the binarisation library, drawn into
// the target at the box's place: the library binarises the box grown by
// kNiblackContext (within the page), and the box's part is drawn. 0, or 8
// when the library fails.
uint32_t niblack_box_into_flow(const void* dib, const OcrBox& box, uint8_t* target, int target_row, int target_rows,
                          bool overwrite) {
    const auto niblack = reinterpret_cast<NiblackFnDoc>(binarizer_binding.niblack_noise_remove_fast);
    const auto release = reinterpret_cast<FreeBinFnDoc>(binarizer_binding.free_bin_img);
    if (!niblack || !release) return 8;
    const DibInfo d = dib_info(dib);
    const int height = d.height < 0 ? -d.height : d.height;
    const int x1 = std::max(0, box.x1 - kNiblackContext), y1 = std::max(0, box.y1 - kNiblackContext);
    const int x2 = std::min(d.width - 1, box.x2 + kNiblackContext);
    const int y2 = std::min(height - 1, box.y2 + kNiblackContext);
    uint8_t* bin = nullptr;
    int bin_stride = 0;
    if (niblack(dib, bmi_bits(dib), 5, -0.1f, 8.0f, 8.0f, 6, &bin, &bin_stride, x1, y1, x2, y2) || !bin) return 8;
    blit_bits_flow(bin + static_cast<size_t>(box.y1 - y1) * bin_stride, bin_stride, box.x2 - box.x1 + 1,
                   box.y2 - box.y1 + 1, target, target_row, target_rows, box.x1, box.y1, overwrite, box.x1 - x1);
    release(bin);
    return 0;
}

inline OcrBox region_box_flow(const WorkingInput& w) {
    const uint16_t* g = w.image.region;
    return OcrBox{g[0], g[1], g[2], g[3]};
}

// The bi-level, text and contrast-free images of the prepared page. 0, 1
// out of memory, 8 binarisation or conversion failure, or the text
// parameters' code.
uint32_t binarize_page(const WorkingInput& w, const void* dib, int resolution, OcrBitImage** bilevel,
                       OcrBitImage** text_image, TextImgPara* para, int* text_flag, OcrBitImage** contrast_free,
                       int subpixel, int full_mode) {
    if (bilevel) *bilevel = nullptr;
    *text_image = nullptr;
    if (contrast_free) *contrast_free = nullptr;
    *para = TextImgPara{};
    *text_flag = 0;
    const DibInfo d = dib_info(dib);
    const int height = d.height < 0 ? -d.height : d.height;
    const int row_bytes = (d.width + 7) / 8;
    if (d.depth == 1) {
        // A copy of the page for each record asked for, set bits black.
        const int64_t stride = bmi_stride(dib);
        const uint8_t* bits = bmi_bits(dib);
        const auto* palette = static_cast<const uint8_t*>(dib) + d.header_size;
        const bool invert = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
        for (OcrBitImage** target : {bilevel, text_image, subpixel ? contrast_free : nullptr}) {
            if (!target) continue;
            auto* px = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(stride) * height));
            if (!px) return 1;
            std::memcpy(px, bits, static_cast<size_t>(stride) * height);
            if (invert)
                for (int64_t i = 0; i < stride * height; ++i) px[i] = static_cast<uint8_t>(~px[i]);
            *target = new_image(resolution, static_cast<int>(stride), height, px, w, 1);
            if (!*target) {
                OCR_FREE(px);
                return 1;
            }
        }
        para->scale = 1;
        return 0;
    }
    const OcrBox region = region_box_flow(w);
    if (bilevel) {
        auto* px = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * height, 1));
        if (!px) return 1;
        if (const uint32_t rc = niblack_box_into_flow(dib, region, px, row_bytes, height, false)) {
            OCR_FREE(px);
            return rc;
        }
        *bilevel = new_image(resolution, row_bytes, height, px, w, 1);
        if (!*bilevel) {
            OCR_FREE(px);
            return 1;
        }
    }
    uint32_t tw = 0, th = 0;
    uint32_t rc = page_text_para_flow(dib, resolution, para, &tw, &th);
    if (rc) return rc;
    if (subpixel && contrast_free) {
        auto* px = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * height, 1));
        if (!px) return 1;
        if (engine_param_UseContrastFreeWithNewTB() || !bilevel || !*bilevel) {
            // The region as a text image at scale 1: the same geometry as
            // the bi-level image.
            uint8_t* text = nullptr;
            int cw = 0, ch = 0, crow = 0;
            rc = box_text_image_flow(dib, *para, 1, region, full_mode, &text, &cw, &ch, &crow);
            if (rc) {
                OCR_FREE(px);
                return rc;
            }
            blit_bits_flow(text, crow, cw, ch, px, row_bytes, height, region.x1, region.y1, false);
            OCR_FREE(text);
        } else {
            std::memcpy(px, (*bilevel)->pixels, static_cast<size_t>(row_bytes) * height);
        }
        *contrast_free = new_image(resolution, row_bytes, height, px, w, 1);
        if (!*contrast_free) {
            OCR_FREE(px);
            return 1;
        }
    }
    const int text_row = text_image_row_bytes(static_cast<int>(tw));
    auto* text = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(text_row) * th + 4, 1));
    if (!text) return 1;
    *text_image = new_image(para->scale * resolution, text_row, static_cast<int>(th), text, w, para->scale);
    if (!*text_image) {
        OCR_FREE(text);
        return 1;
    }
    *text_flag = 1;
    return 0;
}

uint32_t resample_given_bilevel_image(const WorkingInput& w, const void* dib, int resolution,
                                      const OcrBitImage& given, OcrBitImage** out) {
    *out = nullptr;
    const DibInfo d = dib_info(dib);
    const int height = d.height < 0 ? -d.height : d.height;
    const int row_bytes = (d.width + 7) / 8;
    auto* px = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * height + 1, 1));
    if (!px) return 1;
    const int given_res = static_cast<int16_t>(given.resolution_rowbytes & 0xFFFF);
    const int given_row = static_cast<int>(given.resolution_rowbytes >> 16);
    const int given_rows = static_cast<int16_t>(given.rows & 0xFFFF);
    const int gx1 = static_cast<int>(given.region_start & 0xFFFF), gy1 = static_cast<int>(given.region_start >> 16);
    const int gx2 = static_cast<int>(given.region_end & 0xFFFF), gy2 = static_cast<int>(given.region_end >> 16);
    if (given.pixels && given_res > 0 && resolution > 0 && gx2 >= gx1 && gy2 >= gy1) {
        // Nearest neighbour in 10-bit fixed point, the region placed at its
        // own position scaled to the working resolution.
        const int64_t step = static_cast<int64_t>(given_res) * 1024 / resolution;
        const int ox = static_cast<int>(static_cast<int64_t>(gx1) * resolution / given_res);
        const int oy = static_cast<int>(static_cast<int64_t>(gy1) * resolution / given_res);
        const auto target_size = [&](int n) {
            return static_cast<int>((static_cast<int64_t>(n) * resolution + given_res / 2) / given_res);
        };
        const int tw = std::min(target_size(gx2 - gx1 + 1), d.width - ox);
        const int th = std::min(target_size(gy2 - gy1 + 1), height - oy);
        for (int ty = 0; ty < th; ++ty) {
            const int sy = gy1 + static_cast<int>((ty * step) >> 10);
            if (sy > gy2 || sy >= given_rows) break;
            const uint8_t* srow = given.pixels + static_cast<size_t>(sy) * given_row;
            uint8_t* drow = px + static_cast<size_t>(oy + ty) * row_bytes;
            for (int tx = 0; tx < tw; ++tx) {
                const int sx = gx1 + static_cast<int>((tx * step) >> 10);
                if (sx > gx2 || sx >= given_row * 8) break;
                if ((srow[sx >> 3] >> (7 - (sx & 7))) & 1) {
                    const int x = ox + tx;
                    drow[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
            }
        }
    }
    *out = new_image(resolution, row_bytes, height, px, w, 1);
    if (!*out) {
        OCR_FREE(px);
        return 1;
    }
    return 0;
}

uint32_t make_subpixel_text_image(const WorkingInput& w, const void* dib, int resolution, int full_mode,
                                  OcrBitImage** out) {
    *out = nullptr;
    TextImgPara para{};
    uint32_t tw = 0, th = 0;
    uint32_t rc = page_text_para_flow(dib, resolution, &para, &tw, &th);
    if (rc) return rc;
    const int s = para.scale > 0 ? para.scale : 1;
    const int row = text_image_row_bytes(static_cast<int>(tw));
    auto* px = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row) * th + 4, 1));
    if (!px) return 1;
    const OcrBox region = region_box_flow(w);
    uint8_t* text = nullptr;
    int cw = 0, ch = 0, crow = 0;
    rc = box_text_image_flow(dib, para, s, region, full_mode, &text, &cw, &ch, &crow);
    if (rc) {
        OCR_FREE(px);
        return rc;
    }
    blit_bits_flow(text, crow, cw, ch, px, row, static_cast<int>(th), s * region.x1, s * region.y1, false);
    OCR_FREE(text);
    *out = new_image(s * resolution, row, static_cast<int>(th), px, w, s);
    if (!*out) {
        OCR_FREE(px);
        return 1;
    }
    return 0;
}

uint32_t rebinarize_cells(const DocNode* node, const void* dib, int resolution, OcrBitImage* target,
                          bool contrast_free_target, OcrBitImage* subpixel) {
    if (!node || !target || !target->pixels) return 0;
    TextImgPara para{};
    uint32_t tw = 0, th = 0;
    if (const uint32_t rc = page_text_para_flow(dib, resolution, &para, &tw, &th)) return rc;
    const bool with_subpixel = subpixel && subpixel->pixels && engine_param_UseContrastFreeWithNewTB();
    const int s = with_subpixel ? std::max(1, static_cast<int>(subpixel->resolution_rowbytes & 0xFFFF) /
                                                 std::max(1, resolution))
                                : 1;
    auto* target_px = const_cast<uint8_t*>(target->pixels);
    const int target_row = static_cast<int>(target->resolution_rowbytes >> 16);
    const int target_rows = static_cast<int16_t>(target->rows & 0xFFFF);
    const auto redo = [&](const auto& self, const DocNode* n) -> uint32_t {
        for (uint32_t i = 0; i < n->block_count; ++i) {
            const DocBlock* b = n->blocks[i];
            if (!b || b->kind != kDocBlockTable) continue;
            for (uint32_t c = 0; c < b->cell_count; ++c) {
                const DocCell* cell = b->cells[c];
                for (uint32_t k = 0; cell && k < cell->node_count; ++k) {
                    const DocNode* inner = cell->nodes[k];
                    if (!inner || inner->box.x1 == inner->box.x2 || inner->box.y1 == inner->box.y2) continue;
                    const OcrBox& box = inner->box;
                    uint32_t rc;
                    if (!contrast_free_target) {
                        rc = niblack_box_into_flow(dib, box, target_px, target_row, target_rows, true);
                    } else {
                        uint8_t* text = nullptr;
                        int cw = 0, ch = 0, crow = 0;
                        rc = box_text_image_flow(dib, para, 1, box, 0, &text, &cw, &ch, &crow);
                        if (!rc)
                            blit_bits_flow(text, crow, cw, ch, target_px, target_row, target_rows, box.x1, box.y1,
                                           true);
                        OCR_FREE(text);
                    }
                    if (rc) return rc;
                    if (with_subpixel) {
                        uint8_t* text = nullptr;
                        int cw = 0, ch = 0, crow = 0;
                        rc = box_text_image_flow(dib, para, s, box, 0, &text, &cw, &ch, &crow);
                        if (!rc)
                            blit_bits_flow(text, crow, cw, ch, const_cast<uint8_t*>(subpixel->pixels),
                                      static_cast<int>(subpixel->resolution_rowbytes >> 16),
                                      static_cast<int16_t>(subpixel->rows & 0xFFFF), s * box.x1, s * box.y1, true);
                        OCR_FREE(text);
                        if (rc) return rc;
                    }
                    if (const uint32_t inner_rc = self(self, inner)) return inner_rc;
                }
            }
        }
        return 0;
    };
    return redo(redo, node);
}

void reduce_working_input(WorkingInput& w, int scale, int width, int height) {
    const int rw = (width + scale - 1) / scale, rh = (height + scale - 1) / scale;
    const auto down = [&](uint16_t* b) {
        b[0] = static_cast<uint16_t>(b[0] / scale);
        b[1] = static_cast<uint16_t>(b[1] / scale);
        b[2] = static_cast<uint16_t>(std::min((b[2] + scale - 1) / scale, rw - 1));
        b[3] = static_cast<uint16_t>(std::min((b[3] + scale - 1) / scale, rh - 1));
    };
    down(w.image.region);
    for (OcrBox& e : w.exclusions) down(&e.x1);
}

int dib_depth_of(const void* dib) { return dib_info(dib).depth; }

// The grey of the binarisation library at a pixel of an 8-bit (the index)
// or 24-bit page ((306 R + 601 G + 117 B + 512) >> 10).
template <int Bytes>
inline unsigned grey_at(const uint8_t* p) {
    if constexpr (Bytes == 1) return p[0];
    else return (306u * p[2] + 601u * p[1] + 117u * p[0] + 512u) >> 10;
}

// The paper's grey of the region of the page: its commonest grey (a
// five-level window of a histogram of every fourth row).
template <int Bytes>
int paper_grey(const uint8_t* bits, int64_t stride, const OcrBox& region) {
    const int x1 = region.x1, x2 = region.x2, y1 = region.y1, y2 = region.y2;
    uint32_t histogram[256] = {};
    for (int y = y1; y <= y2; y += 4)  // every fourth row is enough for the paper
        for (const uint8_t *p = bits + y * stride + Bytes * x1, *end = p + Bytes * (x2 - x1 + 1); p < end; p += Bytes)
            ++histogram[grey_at<Bytes>(p)];
    uint64_t best = 0;
    int paper = 0;
    for (int v = 2; v < 254; ++v) {
        const uint64_t n = static_cast<uint64_t>(histogram[v - 2]) + histogram[v - 1] + histogram[v] +
                           histogram[v + 1] + histogram[v + 2];
        if (n > best) best = n, paper = v;
    }
    return paper;
}

// The squares `side` pixels across of the region whose greys all lie in
// [low, high): for every row y where such squares end, apply(first, y, b1,
// b2) with `mask` holding their columns from byte b1 to b2 (rows first..y).
// run: a byte a column of the region; mask: the region's row bytes.
template <int Bytes, typename Apply>
void for_each_square_rows(const uint8_t* bits, int64_t stride, const OcrBox& region, int side, unsigned low,
                          unsigned high, uint8_t* run, uint8_t* mask, Apply apply) {
    const int x1 = region.x1, x2 = region.x2, y1 = region.y1, y2 = region.y2;
    const int b1 = x1 >> 3, b2 = x2 >> 3;
    std::memset(run, 0, static_cast<size_t>(x2 - x1 + 1));
    const uint8_t white[3] = {255, 255, 255};
    const unsigned white_grey = grey_at<Bytes>(white);
    const bool white_in = white_grey >= low && white_grey < high;
    const auto all_white = [](const uint8_t* q) {
        uint64_t w[Bytes];
        std::memcpy(w, q, 8 * Bytes);
        uint64_t all = ~uint64_t{0};
        for (const uint64_t v : w) all &= v;
        return all == ~uint64_t{0};
    };
    for (int y = y1; y <= y2; ++y) {
        // run: the pixels in range down to this row in each column, up to
        // `side`; across: the columns side by side with `side`, so a square
        // ends at (x, y) once it reaches `side`.
        const uint8_t* p = bits + y * stride + Bytes * x1;
        bool any = false;
        int across = 0;
        for (int x = x1; x <= x2; ++x, p += Bytes) {
            // Eight white pixels out of the range end every column's run
            // and the squares across.
            if (!white_in && x + 8 <= x2 + 1 && all_white(p)) {
                std::memset(run + (x - x1), 0, 8);
                across = 0;
                x += 7, p += 7 * Bytes;
                continue;
            }
            uint8_t& r = run[x - x1];
            const unsigned v = grey_at<Bytes>(p);
            r = v >= low && v < high ? static_cast<uint8_t>(r < side ? r + 1 : side) : 0;
            across = r == side ? across + 1 : 0;
            if (across < side) continue;
            if (!any) {
                std::memset(mask + b1, 0, static_cast<size_t>(b2 - b1 + 1));
                any = true;
            }
            for (int c = across == side ? x - side + 1 : x; c <= x; ++c)
                mask[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
        }
        if (any) apply(y - side + 1, y, b1, b2);
    }
}

// Sets black, in the target (page-sized, rows of target_row bytes, the
// region at its own place), every pixel of the region of the page (rows
// from the top) that lies in a five-by-five square of pixels all darker
// than half the paper's level, the paper being the commonest grey of the
// region (a five-level window of its histogram). The Niblack call's window
// is five pixels wide: inside a dark area as wide it sees no contrast, so a
// solid rule thicker than the window came out as its two edges, hollow and
// broken where the edge check dropped pieces, and the 1-bit table reading
// lost the rows the rule bounds. Thinner marks (specks, dashes, most
// strokes) are left as the Niblack call gave them: setting every dark pixel
// black moved dashed rules by two or three pixels. A region whose
// commonest grey is itself dark (under the middle) has no paper to measure
// against and is left as it is. `run` holds a byte a region column, `mask`
// target_row bytes. A pass over every fourth row for the histogram, one
// over all rows for the squares.
template <int Bytes>
void set_dark_areas_black(const uint8_t* bits, int64_t stride, const OcrBox& region, uint8_t* target, int target_row,
                          uint8_t* run, uint8_t* mask) {
    const int paper = paper_grey<Bytes>(bits, stride, region);
    if (paper < 128) return;
    for_each_square_rows<Bytes>(bits, stride, region, 5, 0, static_cast<unsigned>(paper / 2), run, mask,
                                [&](int first, int last, int b1, int b2) {
                                    for (int row = first; row <= last; ++row) {
                                        uint8_t* out = target + static_cast<size_t>(row) * target_row;
                                        for (int b = b1; b <= b2; ++b) out[b] |= mask[b];
                                    }
                                });
}

// Sets black, in the target, every pixel of the region darker than half the
// paper's level that touches a black pixel of the target, side or corner,
// and lies in no two-by-two square of such dark pixels (a mark one pixel
// wide): a pass down the rows and one back up, each row swept left to right
// and back, so that a run of such pixels follows from the ink it touches at
// either of its ends. The Niblack call's noise removal takes components
// four-connected: a rule one pixel wide that slants (a cell's diagonal at
// 200 dpi) is a chain of short pieces touching only at their corners, and it
// dropped most of them, so that the table reading found no diagonal where
// the 1-bit page of the same ink gives it. A removed speck that touches no
// ink stays removed, and so do the removed pieces of wider strokes (a block
// letter's squares set back lost a sub-table's cell). A region whose paper
// is itself dark is left as it is. rows: the target's rows. Bytes with no
// ink in them or beside them are passed over.
template <int Bytes>
void set_touching_dark_black(const uint8_t* bits, int64_t stride, const OcrBox& region, uint8_t* target, int target_row,
                             int rows) {
    const int paper = paper_grey<Bytes>(bits, stride, region);
    if (paper < 128) return;
    const unsigned dark = static_cast<unsigned>(paper / 2);
    const int x1 = region.x1, x2 = region.x2, last = target_row * 8 - 1;
    const auto black = [](const uint8_t* r, int x) { return (r[x >> 3] >> (7 - (x & 7))) & 1; };
    const auto is_dark = [&](int x, int y) {
        return x >= x1 && x <= x2 && y >= region.y1 && y <= region.y2 &&
               grey_at<Bytes>(bits + y * stride + Bytes * x) < dark;
    };
    const auto pass = [&](int y) {
        uint8_t* row = target + static_cast<size_t>(y) * target_row;
        const uint8_t* above = y > 0 ? row - target_row : nullptr;
        const uint8_t* below = y + 1 < rows ? row + target_row : nullptr;
        // A byte not all black with ink in it or in the bytes beside it, on
        // its row or the rows next to it.
        const auto near_ink = [&](int b) {
            const int lo = std::max(b - 1, 0), hi = std::min(b + 1, target_row - 1);
            unsigned any = 0;
            for (int k = lo; k <= hi; ++k) any |= row[k] | (above ? above[k] : 0u) | (below ? below[k] : 0u);
            return any != 0 && row[b] != 0xFF;
        };
        const auto visit = [&](int x) {
            if (black(row, x) || !is_dark(x, y)) return;
            bool touch = (x > 0 && black(row, x - 1)) || (x < last && black(row, x + 1));
            for (const uint8_t* r : {above, below})
                if (r && !touch) touch = black(r, x) || (x > 0 && black(r, x - 1)) || (x < last && black(r, x + 1));
            if (!touch) return;
            // One pixel wide: in no two-by-two square of dark pixels.
            for (const int dx : {-1, 1})
                for (const int dy : {-1, 1})
                    if (is_dark(x + dx, y) && is_dark(x, y + dy) && is_dark(x + dx, y + dy)) return;
            row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        };
        // Eight bytes from b with no ink in them or the bytes beside them, on
        // the three rows: none of them is near ink.
        const auto blank8 = [&](int b) {
            const auto load = [b](const uint8_t* r) {
                uint64_t v = 0;
                if (r) std::memcpy(&v, r + b, 8);
                return v;
            };
            if (load(row) | load(above) | load(below)) return false;
            for (const int k : {b - 1, b + 8})
                if (k >= 0 && k < target_row && (row[k] | (above ? above[k] : 0u) | (below ? below[k] : 0u)))
                    return false;
            return true;
        };
        const int b1 = x1 >> 3, b2 = x2 >> 3;
        for (int b = b1; b <= b2;) {
            if (b + 7 <= b2 && blank8(b)) {
                b += 8;
                continue;
            }
            if (near_ink(b))
                for (int x = std::max(x1, 8 * b); x <= std::min(x2, 8 * b + 7); ++x) visit(x);
            ++b;
        }
        for (int b = b2; b >= b1;) {
            if (b - 7 >= b1 && blank8(b - 7)) {
                b -= 8;
                continue;
            }
            if (near_ink(b))
                for (int x = std::min(x2, 8 * b + 7); x >= std::max(x1, 8 * b); --x) visit(x);
            --b;
        }
    };
    for (int y = region.y1; y <= region.y2; ++y) pass(y);
    for (int y = region.y2; y >= region.y1; --y) pass(y);
}

// Sets white, in the target, every pixel of the region that lies in a
// square `side` pixels across whose greys all lie between half the
// paper's level and a sixteenth under it: a flat tint, such as a shaded
// header row's, neither ink nor paper. The Niblack call sets a band of
// such a tint black along its edge, where its window reaches the paper
// beside it; along a cell's rule (the tint stops a pixel short of it) the
// band and the rule made one thick line, whose middle the table reading
// took some three pixels off the rule's (shaded seed 938 at 200 dpi: the
// header row's top side). A rule, a word's strokes or a pale line thinner
// than the square keep their pixels; the square is a tenth of an inch
// (five pixels at least), wider than a thick rule. A region whose paper is
// itself dark is left as it is. `run` and `mask` as set_dark_areas_black's.
template <int Bytes>
void set_tint_areas_white(const uint8_t* bits, int64_t stride, const OcrBox& region, int side, uint8_t* target,
                          int target_row, uint8_t* run, uint8_t* mask) {
    const int paper = paper_grey<Bytes>(bits, stride, region);
    if (paper < 128) return;
    const unsigned low = static_cast<unsigned>(paper / 2), high = static_cast<unsigned>(paper - paper / 16);
    for_each_square_rows<Bytes>(bits, stride, region, std::clamp(side, 5, 255), low, high, run, mask,
                                [&](int first, int last, int b1, int b2) {
                                    for (int row = first; row <= last; ++row) {
                                        uint8_t* out = target + static_cast<size_t>(row) * target_row;
                                        for (int b = b1; b <= b2; ++b) out[b] &= static_cast<uint8_t>(~mask[b]);
                                    }
                                });
}

// The 1-bit form of the page at its input resolution for the table steps of
// a reduced page: its region binarised as the working page's is (the same
// Niblack call, on a copy with its rows from the top, released at once)
// into rows of (width + 7) / 8 bytes, and then every pixel much darker than
// the paper in an area at least the Niblack window across set black
// (set_dark_areas_black): the Niblack call leaves a rule thicker than its
// window hollow, and a hollow rule is not the rule drawn. The working page
// the text is read from is not changed. 0, 1 out of memory, 8 binarisation
// failure; the pixels are the caller's to free, on failure too.
uint32_t make_full_resolution_page(const void* page, int resolution, const OcrBox& region, OcrBitImage* bits) {
    *bits = OcrBitImage{};
    void* dib = prepare_dib(page, 1);
    if (!dib) return 1;
    const DibInfo d = dib_info(dib);
    const int row_bytes = (d.width + 7) / 8;
    auto* px = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * d.height, 1));
    if (!px) {
        OCR_FREE(dib);
        return 1;
    }
    bits->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    bits->rows = static_cast<uint32_t>(d.height & 0xFFFF);
    bits->pixels = px;
    const uint32_t rc = niblack_box_into_flow(dib, region, px, row_bytes, d.height, false);
    if (rc || (d.depth != 8 && d.depth != 24) || region.x2 >= d.width || region.y2 >= d.height ||
        region.x2 < region.x1 || region.y2 < region.y1) {
        OCR_FREE(dib);
        return rc;
    }
    auto* run = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(region.x2 - region.x1 + 1) + row_bytes, 1));
    if (!run) {
        OCR_FREE(dib);
        return 1;
    }
    uint8_t* mask = run + (region.x2 - region.x1 + 1);
    if (d.depth == 8) set_dark_areas_black<1>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, run, mask);
    else set_dark_areas_black<3>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, run, mask);
    OCR_FREE(run);
    OCR_FREE(dib);
    return 0;
}

// The table steps' 1-bit page of a grey or colour page the flow does not
// reduce (200 dpi and below): a copy of the working page's 1-bit image,
// which these steps read otherwise, with its dark areas set black
// (set_dark_areas_black) as on a reduced page's page at its input
// resolution. On the working page itself a rule thicker than the Niblack
// window is hollow too, and the 1-bit reading of a grey candidate lost the
// rows such a rule bounds. A slanting rule one pixel wide gets back the
// pieces the Niblack call's noise removal dropped (set_touching_dark_black).
// Its flat tints are set white (set_tint_areas_white): the band the Niblack
// call sets black along a tint's edge read as part of the rule beside it.
// The working page, which the text is read from, is not changed. `dib` is the working page (rows
// from the top). 0, 1 out of memory; the pixels are the caller's to free,
// on failure too.
uint32_t make_table_step_page(const void* dib, const OcrBitImage& bilevel, const OcrBox& region, OcrBitImage* bits) {
    *bits = OcrBitImage{};
    const DibInfo d = dib_info(dib);
    const int row_bytes = static_cast<int>(bilevel.resolution_rowbytes >> 16);
    const int rows = static_cast<int>(bilevel.rows & 0xFFFF);
    if (!bilevel.pixels || (d.depth != 8 && d.depth != 24) || row_bytes < (d.width + 7) / 8 || region.x2 >= d.width ||
        region.y2 >= rows || region.x2 < region.x1 || region.y2 < region.y1)
        return 0;
    const size_t size = static_cast<size_t>(row_bytes) * rows;
    auto* px = static_cast<uint8_t*>(OCR_MALLOC(size));
    if (!px) return 1;
    std::memcpy(px, bilevel.pixels, size);
    bits->resolution_rowbytes = bilevel.resolution_rowbytes;
    bits->rows = bilevel.rows;
    bits->pixels = px;
    auto* run = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(region.x2 - region.x1 + 1) + row_bytes, 1));
    if (!run) return 1;
    uint8_t* mask = run + (region.x2 - region.x1 + 1);
    if (d.depth == 8) set_dark_areas_black<1>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, run, mask);
    else set_dark_areas_black<3>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, run, mask);
    if (d.depth == 8) set_touching_dark_black<1>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, rows);
    else set_touching_dark_black<3>(bmi_bits(dib), bmi_stride(dib), region, px, row_bytes, rows);
    const int side = static_cast<int16_t>(bilevel.resolution_rowbytes & 0xFFFF) / 10;
    if (d.depth == 8) set_tint_areas_white<1>(bmi_bits(dib), bmi_stride(dib), region, side, px, row_bytes, run, mask);
    else set_tint_areas_white<3>(bmi_bits(dib), bmi_stride(dib), region, side, px, row_bytes, run, mask);
    OCR_FREE(run);
    return 0;
}

// Six page-edge strips of the root (corner squares, left and right strips).
bool add_edge_strips(DocNode* root) {
    const OcrBox b = root->box;
    const auto u = [](int v) { return static_cast<uint16_t>(v); };
    const OcrBox strips[6] = {{b.x1, b.y1, u(b.x1 + 15), u(b.y1 + 15)}, {u(b.x2 - 15), b.y1, b.x2, u(b.y1 + 15)},
                              {b.x1, u(b.y2 - 15), u(b.x1 + 15), b.y2}, {u(b.x2 - 15), u(b.y2 - 15), b.x2, b.y2},
                              {b.x1, b.y1, u(b.x1 + 10), b.y2},         {u(b.x2 - 10), b.y1, b.x2, b.y2}};
    const int n = root->exclusion_count;
    auto* grown = static_cast<OcrBox*>(OCR_REALLOC(root->exclusions, (n + 6) * sizeof(OcrBox)));
    if (!grown) return false;
    std::memcpy(grown + n, strips, sizeof strips);
    root->exclusions = grown;
    root->exclusion_count = n + 6;
    return true;
}

}  // namespace document_flow_impl

uint32_t recognize_document_run(const OcrBitImage* given, const DocumentInput* input, const DocumentOptions* options,
                                DocumentStructure** out, int second_generation) {
    using namespace document_flow_impl;
    layout_node_call_count() = 0;
    LayoutProcessTime& times = layout_process_time();
    times = LayoutProcessTime{};
    times.total_time = plat::GetTickCount();
    WorkingInput w;
    if (const uint32_t rc = check_document_input(input, options, &w)) return 0x20000 + rc;
    const DibInfo d = dib_info(w.image.dib);
    const int page_h = d.height < 0 ? -d.height : d.height;
    uint16_t* g = w.image.region;
    const bool whole_page = g[0] == 0 && g[1] == 0 && g[2] == d.width - 1 && g[3] == page_h - 1;
    const int input_resolution = w.image.resolution;
    const OcrBox input_region{g[0], g[1], g[2], g[3]};
    int scale = 1;
    int resolution = input_resolution;
    if (d.depth != 1) {
        if (!binarizer_binding.niblack_noise_remove_fast || !binarizer_binding.free_bin_img) return 0x20010;
        scale = input_resolution <= 200 ? 1 : input_resolution <= 400 ? 2 : 3;
        resolution = input_resolution / scale;
        reduce_working_input(w, scale, d.width, page_h);
    }
    void* dib = prepare_dib(w.image.dib, scale);
    if (!dib) return 0x10001;
    OcrBitImage* bilevel = nullptr;
    OcrBitImage* text_image = nullptr;
    OcrBitImage* contrast_free = nullptr;
    OcrBitImage* subpixel = nullptr;
    TextImgPara para{};
    int text_flag = 0;
    DocNode* root = nullptr;
    uint32_t* consumed = nullptr;
    TableResultList cells{};
    ColorPalette palette{};
    FrameColorContext* groups = nullptr;
    CellFrameColors* frames = nullptr;
    void* stamp_page = nullptr;
    DocumentStructure* doc = nullptr;
    const auto fail = [&](uint32_t rc) {
        // The colour groups let go of the tree's lines before the tree goes.
        if (groups) release_frame_context(groups, &palette, 0, root ? root : doc ? doc->root : nullptr);
        if (doc) free_document_structure(doc, nullptr);
        else if (root) free_layout_tree(nullptr, root);
        free_cell_frame_colors(frames);
        color_palette_free(&palette);
        table_result_free(&cells);
        OCR_FREE(consumed);
        free_image(bilevel);
        free_image(text_image);
        free_image(contrast_free);
        free_image(subpixel);
        if (stamp_page) bmi_free(stamp_page);
        OCR_FREE(dib);
        return rc;
    };
    const DocumentOptions& opts = w.options;
    const int with_subpixel = (opts.flags & 0x200) ? 1 : 0;
    const int full_mode = (opts.flags & 0x2C7) == 0x2C7 ? 1 : 0;
    profile_begin("２値化処理");
    uint32_t rc = 0;
    if (given && d.depth != 1) {
        // The caller's bi-level page stands in for the binarisation.
        rc = resample_given_bilevel_image(w, dib, resolution, *given, &bilevel);
        if (!rc)
            rc = binarize_page(w, dib, resolution, nullptr, &text_image, &para, &text_flag, &contrast_free,
                               with_subpixel, full_mode);
    } else {
        rc = binarize_page(w, dib, resolution, &bilevel, &text_image, &para, &text_flag, &contrast_free,
                           with_subpixel, full_mode);
    }
    profile_end("２値化処理");
    if (rc) return fail(rc == 1 ? 0x10001 : 0x60000 + rc);
    if (with_subpixel) {
        profile_begin("サブピクセル（TB抽出2値化）");
        rc = make_subpixel_text_image(w, dib, resolution, full_mode, &subpixel);
        profile_end("サブピクセル（TB抽出2値化）");
        if (rc) return fail(rc == 1 ? 0x10001 : 0x60000 + rc);
    }
    root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    if (!root) return fail(0x10001);
    root->box = OcrBox{g[0], g[1], g[2], g[3]};
    if (!w.exclusions.empty()) {
        root->exclusions = static_cast<OcrBox*>(OCR_MALLOC(w.exclusions.size() * sizeof(OcrBox)));
        if (!root->exclusions) return fail(0x10001);
        std::memcpy(root->exclusions, w.exclusions.data(), w.exclusions.size() * sizeof(OcrBox));
        root->exclusion_count = static_cast<int32_t>(w.exclusions.size());
    }
    if (g[2] - g[0] + 1 >= 32 && g[3] - g[1] + 1 >= 32 && whole_page && !second_generation && !add_edge_strips(root))
        return fail(0x10001);
    DocChar** chars = input->chars && input->char_count ? input->chars : nullptr;
    if (chars) {
        for (uint32_t i = 0; i < input->char_count; ++i) {
            OcrBox& b = chars[i]->box;
            b = OcrBox{static_cast<uint16_t>(b.x1 / scale), static_cast<uint16_t>(b.y1 / scale),
                       static_cast<uint16_t>((b.x2 + scale - 1) / scale), static_cast<uint16_t>((b.y2 + scale - 1) / scale)};
        }
        consumed = static_cast<uint32_t*>(OCR_CALLOC(input->char_count, sizeof(uint32_t)));
        if (!consumed) return fail(0x10001);
    }
    DocumentOptions& o = w.options;
    int32_t stop = 0;
    // A reduced page's table steps (the flow's own and node recognition's)
    // also get the page's 1-bit form at its input resolution, binarised
    // there as the working page is: on the working page a dotted rule's dots
    // are too small for a dotted line, so a grid of dots gave no table, and
    // the grey path's lines run from their boxes' top left to bottom right
    // whichever way the rules slope (TableFigureColor.cpp). It is held until
    // node recognition is done; out of memory fails the page as elsewhere.
    OcrBitImage full_bits{};
    struct FullHold {
        OcrBitImage& bits;
        void release() {
            OCR_FREE(const_cast<uint8_t*>(bits.pixels));
            bits = OcrBitImage{};
        }
        ~FullHold() { release(); }
    } full_hold{full_bits};
    // A grey or colour page that is not reduced gets its table steps' page
    // at the same resolution (scale 1): the working page's 1-bit image with
    // its thick rules filled (make_table_step_page). The 1-bit reading of a
    // grey candidate reads it, and the table step labels the page's
    // components on it (TableFigureColor.cpp).
    const bool table_lookup = (o.flags & 0x40) ? tableocr_module != nullptr : (o.flags & 0x1) != 0;
    if (scale >= 2 && table_lookup) {
        rc = make_full_resolution_page(w.image.dib, input_resolution, input_region, &full_bits);
        if (rc) return fail(rc == 1 ? 0x10001 : 0x60000 + rc);
    } else if (d.depth != 1 && table_lookup) {
        if (make_table_step_page(dib, *bilevel, input_region, &full_bits)) return fail(0x10001);
    }
    const FullResolutionPage full_page{&full_bits, scale, w.image.dib};
    const FullResolutionPage* full = full_bits.pixels ? &full_page : nullptr;
    if ((o.flags & 0x40) && tableocr_module) {
        profile_begin("表認識");
        rc = new_table_cell_step(dib, *bilevel, nullptr, &o, root, &stop, &cells, nullptr, 1, full);
        profile_end("表認識");
        if (rc) return fail(rc);
        if (stop) return fail(0);
    }
    if (d.depth != 1 && with_subpixel && engine_param_NewTBEveryCells()) {
        const bool into_contrast_free = engine_param_UseContrastFreeWithNewTB() && contrast_free;
        profile_begin("セル毎（TB抽出2値化）");
        rc = rebinarize_cells(root, dib, resolution, into_contrast_free ? contrast_free : bilevel, into_contrast_free,
                              subpixel);
        profile_end("セル毎（TB抽出2値化）");
        if (rc) return fail(rc == 1 ? 0x10001 : 0x60000 + rc);
    }
    const NodeRecognitionInput in{w.image.dib == input->image->dib ? input->image : input->image,
                                  dib,
                                  bilevel,
                                  text_image,
                                  &para,
                                  &o,
                                  chars,
                                  chars ? input->char_count : 0,
                                  consumed,
                                  &stop,
                                  &cells,
                                  text_flag,
                                  contrast_free,
                                  subpixel,
                                  second_generation,
                                  input_resolution,
                                  scale,
                                  &stamp_page,
                                  full};
    times.node_time = plat::GetTickCount();
    rc = recognize_node(in, root, 0);
    full_hold.release();
    free_image(contrast_free);
    free_image(subpixel);
    if (rc) return fail(rc);
    if (stop) return fail(0);
    times.node_time = plat::GetTickCount() - times.node_time;
    if (consumed) {
        rc = static_cast<uint32_t>(group_unconsumed_characters(chars, input->char_count, consumed, root));
        if (rc) return fail(0x20000 + rc);
    }
    profile_begin("色認識");
    times.color_time = plat::GetTickCount();
    if (!color_palette_init(&palette, o.color_limit, o.palette_count, o.palette)) return fail(0x10001);
    if (o.flags & 0x8) {
        if (set_default_colors(root, &palette)) return fail(0x10001);
    } else {
        rc = document_color_analysis(dib, bilevel, &o, root, resolution, &palette, &groups, &frames);
        if (rc) return fail(rc);
    }
    profile_end("色認識");
    times.color_time = plat::GetTickCount() - times.color_time;
    if (second_generation && !assign_adjacent_borders(root)) return fail(0x10001);
    doc = build_document_structure(root, scale, groups);
    if (!doc) return fail(0x10001);
    root = nullptr;
    *out = doc;
    if (groups) {
        // The runs are placed: the tree keeps its run lines.
        release_frame_context(groups, &palette, 1, doc->root);
        groups = nullptr;
    }
    free_cell_frame_colors(frames);
    frames = nullptr;
    if (palette.clusterCount) {
        ColorEntry** table = nullptr;
        uint32_t n = 0;
        if (!color_palette_list_entries(&palette, &table, &n)) {
            *out = nullptr;
            return fail(0x10001);
        }
        doc->colors = table;
        doc->color_count = n;
    }
    if (!(o.flags & 0x100)) {
        doc->bilevel_image = bilevel;
        doc->text_image = text_image;
        bilevel = text_image = nullptr;
        doc->text_para = static_cast<TextImgPara*>(OCR_CALLOC(1, sizeof(TextImgPara)));
        void* page = stamp_page ? stamp_page : dib;
        const int64_t size = bmi_packed_size(page);
        doc->page_dib = size > 0 ? OCR_MALLOC(static_cast<size_t>(size)) : nullptr;
        if (!doc->text_para || !doc->page_dib) {
            *out = nullptr;
            return fail(0x10001);
        }
        *doc->text_para = para;
        std::memcpy(doc->page_dib, page, static_cast<size_t>(size));
        doc->scale = scale ? scale : 1;
        doc->text_scale = static_cast<double>(para.scale ? para.scale : 1) / doc->scale;
    }
    for (uint32_t i = 0; i < doc->cell_count; ++i)
        if (doc->cells[i] && !doc->cells[i]->cell_color.color) doc->cells[i]->frame_weight = 0.0f;
    doc = nullptr;  // the caller's now
    fail(0);
    times.total_time = plat::GetTickCount() - times.total_time;
    return 0;
}

uint32_t recognize_layout_structure(const void* page, const void* options, DocumentStructure** doc) {
    const auto* input = static_cast<const DocumentInput*>(page);
    if (!doc) return 0x20002;
    if (!input || !input->image || !input->image->dib)
        return recognize_document_run(nullptr, input, static_cast<const DocumentOptions*>(options), doc, 0);
    const int depth = document_flow_impl::dib_info(input->image->dib).depth;
    if (depth == 24 || depth == 1)
        return recognize_document_run(nullptr, input, static_cast<const DocumentOptions*>(options), doc, 0);
    // Other depths run on a 24-bit copy handed to the flow in a copy of the
    // caller's records.
    void* wide = bmi_to_24bit(input->image->dib);
    if (!wide) return 0x10001;
    DocumentImage image{};
    document_image_read(input->image, &image);
    image.dib = wide;
    const DocumentInput copy{&image, input->chars, input->char_count};
    const uint32_t rc = recognize_document_run(nullptr, &copy, static_cast<const DocumentOptions*>(options), doc, 0);
    bmi_free(wide);
    return rc;
}

namespace document_flow_impl {

// The second-generation run on a 24-bit copy of pages of other depths
// than 24 and 1 bits.
uint32_t run_second_generation(const OcrBitImage* given, const void* page, const void* options,
                               DocumentStructure** doc) {
    const auto* input = static_cast<const DocumentInput*>(page);
    if (!doc) return 0x20002;
    if (!input || !input->image || !input->image->dib)
        return recognize_document_run(given, input, static_cast<const DocumentOptions*>(options), doc, 1);
    const int depth = dib_info(input->image->dib).depth;
    if (depth == 24 || depth == 1)
        return recognize_document_run(given, input, static_cast<const DocumentOptions*>(options), doc, 1);
    void* wide = bmi_to_24bit(input->image->dib);
    if (!wide) return 0x10001;
    DocumentImage image{};
    document_image_read(input->image, &image);
    image.dib = wide;
    const DocumentInput copy{&image, input->chars, input->char_count};
    const uint32_t rc = recognize_document_run(given, &copy, static_cast<const DocumentOptions*>(options), doc, 1);
    bmi_free(wide);
    return rc;
}

}  // namespace document_flow_impl

uint32_t recognize_layout_structure2(const void* page, const void* options, DocumentStructure** doc) {
    const int keisen = engine_param_KeisenHeightMax(), separator = engine_param_SeparatorHeightMax();
    engine_param_set("KeisenHeightMax", "20");
    engine_param_set("SeparatorHeightMax", "20");
    const uint32_t rc = document_flow_impl::run_second_generation(nullptr, page, options, doc);
    char text[16];
    std::snprintf(text, sizeof text, "%d", keisen);
    engine_param_set("KeisenHeightMax", text);
    std::snprintf(text, sizeof text, "%d", separator);
    engine_param_set("SeparatorHeightMax", text);
    return rc;
}

uint32_t recognize_layout_structure_given_image(const void* page, const void* options, const OcrBitImage* given,
                                                DocumentStructure** doc) {
    if (!given) return 0x20002;
    engine_param_set("KeisenHeightMax", "20");
    engine_param_set("SeparatorHeightMax", "20");
    const uint32_t rc = document_flow_impl::run_second_generation(given, page, options, doc);
    engine_param_set("KeisenHeightMax", nullptr);
    engine_param_set("SeparatorHeightMax", nullptr);
    return rc;
}
