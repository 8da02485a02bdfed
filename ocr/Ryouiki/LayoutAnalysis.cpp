/*
 * Turns a page image into a list of blocks, passing one LayoutWork record through a preparing step
 * and three numbered steps. Step 1 and step 2 segment the page in two ways and may run at the same
 * time; step 3 needs the results of both, splits the page into regions, segments these again and
 * adds the blocks found. Black-and-white and colour pages have separate step bodies with the same
 * flags. Everything is measured at 400 dpi until the entry function scales the blocks back to page
 * pixels, clips them to the page's region and sorts them.
 */
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/base/EngineDrivers.h"

#include "imaging/binarizer/Binarizer.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/Ryouiki/LayoutRegions.h"
#include "ocr/Ryouiki/LayoutServices.h"
#include "ocr/Ryouiki/LayoutSupport.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/Ryouiki/LayoutRegionSegment.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/PageImage.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The state of one analysis, on the caller's stack. Step1 and Step2 write
// disjoint members; Step3 reads them all.
struct LayoutWork {
    // The page and the options are borrowed from the caller and never freed here.
    const ColorPageRecord* page;
    const LayoutOptions* options;
    // Owned by the analysis until success, when it goes to the caller with the blocks inside.
    DocumentStructure* doc;
    int colour;
    // Made by bitmap2myimg and given back through bitmap2myimg_free, which also needs the page.
    void* work_dib;
    double resolution;
    // Component lists (free component records) and region groups.
    PtrList* first_components;
    // Filled only on the colour road, as reverse_components is only on the 1-bit road.
    PtrList* binary_components;
    PtrList* reverse_components;
    PtrList* region_groups;
    int region_count;
    PtrList first_groups, binary_groups, discriminated, reverse_text, final_blocks;
    // Images: the 400-dpi work-scale image and the 400-dpi binary image
    // (rows of width / 8 bytes, 32-bit aligned).
    uint8_t* scaled;
    // The width is a multiple of 32, so width / 8 is the exact row length in bytes.
    int scaled_width, scaled_height;
    uint8_t* binary;
    int binary_width, binary_height;
    // Labels of the inverted image (white areas) and their containment.
    LabelRect* labels;
    uint16_t label_count;
    ContainList* contain;
    int contain_count;
    // The blocks.
    DocBlock** blocks;
    // Kept apart from the document until the very end, so that a failed run frees the blocks
    // exactly once.
    uint32_t block_count;
};

namespace layout_analysis_detail {

// The argument of a step, also when it runs as a thread, so it must outlive that thread.
struct StepRequest {
    LayoutWork* work;
    int slot;
    uint8_t flags;
};

// A view into the bitmap that owns nothing; it is valid only while the bitmap lives.
struct WorkImage {
    const uint8_t* bits;
    int width, height, row_bytes, bit_count;
};

WorkImage ImageOf(void* dib) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    return {dib_bits(dib), h->biWidth, std::abs(h->biHeight), static_cast<int>(dib_row_bytes(dib)), h->biBitCount};
}

uint32_t Fold(int rc, uint32_t category) {
    uint32_t status = static_cast<uint32_t>(rc);
    return merge_error_code(&status, category);
}

// A 1-bit image scaled to 400 dpi into a new buffer (width rounded up to 32).
int ScaleTo400(const uint8_t* bits, int width, int height, int row_bytes, double resolution, uint8_t** out,
               int* out_width, int* out_height) {
    // A 200-dpi page of 1654 by 2339 pixels has factor 2: the width 3308 is rounded up to 3328,
    // the height becomes 4678.
    const float s = static_cast<float>(400.0 / resolution);
    const int w = (static_cast<int>(static_cast<float>(width) * s) + 31) / 32 * 32;
    const int h = static_cast<int>(s * static_cast<float>(height));
    // The check follows the rounding, so the widest image accepted is 32736 pixels; the next
    // multiple of 32 is 32768.
    if (w > 32767 || h > 32767) return 8;
    if (w <= 0 || h <= 0) return 8;
    // The scaler reads rows 32-bit aligned: repack a source that is not.
    const int aligned = (width + 31) / 32 * 4;
    uint8_t* packed = nullptr;
    // A row of 100 pixels needs 16 bytes here but may come with 13. The smaller of both lengths is
    // copied, so neither buffer is overrun, and the rest of the row stays zero.
    if (row_bytes != aligned) {
        packed = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(aligned) * height, 1));
        if (!packed) return 1;
        for (int y = 0; y < height; ++y)
            std::memcpy(packed + static_cast<size_t>(y) * aligned, bits + static_cast<size_t>(y) * row_bytes,
                        std::min(aligned, row_bytes));
        bits = packed;
    }
    auto* dst = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(w / 8) * h, 1));
    if (!dst) {
        OCR_FREE(packed);
        return 1;
    }
    const int rc = bitimage_scale_nearest(bits, width, height, 1, s, dst, w, h, 1);
    OCR_FREE(packed);
    // The output pointers are set only on success, so after a failure the work record still holds
    // null and nothing is freed twice.
    if (rc) {
        OCR_FREE(dst);
        return rc;
    }
    *out = dst;
    *out_width = w;
    *out_height = h;
    return 0;
}

// A private plane of the document structure: a copy of the bits.
OcrBitImage* MakePlane(int resolution, int row_bytes, int height, int width, const uint8_t* bits) {
    auto* plane = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(std::max<size_t>(static_cast<size_t>(row_bytes) * height, 1)));
    // Either allocation may have failed alone, so both pointers are released.
    if (!plane || !copy) {
        OCR_FREE(plane);
        OCR_FREE(copy);
        return nullptr;
    }
    std::memcpy(copy, bits, static_cast<size_t>(row_bytes) * height);
    // Resolution sits in the low 16 bits and row bytes in the high 16: 400 dpi with 416-byte rows
    // gives 0x01A00190.
    plane->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    plane->rows = static_cast<uint32_t>(height);
    plane->pixels = copy;
    plane->region_start = 0;
    // The last column and row are stored inclusively, x in the low half: 1654 by 2339 pixels give
    // 0x09220675.
    plane->region_end = static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16;
    return plane;
}

// The layout segmentation of a whole 400-dpi image.
uint32_t Segment(const uint8_t* image, int width, int height, uint8_t mode, PtrList** components, PtrList* groups,
                 int control1, int control2) {
    // The window spans the whole image with inclusive corners. The row length of width / 8 relies
    // on the rounding done in ScaleTo400.
    const LayoutSegmentRequest r{400, width / 8, image, height, 0, 0, static_cast<uint16_t>(width - 1),
                                 static_cast<uint16_t>(height - 1), nullptr, 0, mode, components, groups, control1,
                                 control2, nullptr, 0};
    return ocr_segment_region_for_layout(r);
}

// Figures of the list that look like text, as text-block copies.
int DiscriminateFigures(const PtrList& groups, const uint8_t* image, int width, PtrList* out) {
    for (int i = 0; i < groups.count; ++i) {
        const LineGroup* g = group_at(groups, i);
        // Kind 0x20 marks a figure; records of other kinds are passed over.
        if (g->kind != 0x20) continue;
        int verdict = 0;
        if (discriminate_textblock(image, width, g->x1, g->y1, g->x2, g->y2, &verdict)) return 1;
        if (verdict != 1) continue;
        // The figure stays in its own list and a copy becomes the text block, so each list can
        // free its own records.
        LineGroup* copy = layout_copy_record(g);
        if (!copy) return 1;
        copy->kind = kGroupBlock;
        if (ptrlist_push(out, copy)) {
            // No list owns the copy yet, so it has to be freed here. Copies pushed earlier stay in
            // the output list for the caller to free.
            group_free(copy);
            return 1;
        }
    }
    return 0;
}

// Frees the records, then the list object itself, and clears the pointer so that a second call
// does nothing.
void FreeComponentList(PtrList** list) {
    if (!*list) return;
    free_line_groups(*list);
    OCR_FREE(*list);
    *list = nullptr;
}

// Releases everything except the document and the blocks. A failed run can come through here
// twice, first at the end of step 3 and then from the entry function, so pointers are cleared and
// counts set to zero.
void FreeWork(LayoutWork* w) {
    FreeComponentList(&w->first_components);
    FreeComponentList(&w->binary_components);
    FreeComponentList(&w->reverse_components);
    divide_base_groups_free(w->region_groups, w->region_count);
    w->region_groups = nullptr;
    w->region_count = 0;
    for (PtrList* l : {&w->first_groups, &w->binary_groups, &w->discriminated, &w->reverse_text, &w->final_blocks})
        free_line_groups(l);
    OCR_FREE(w->scaled);
    w->scaled = nullptr;
    OCR_FREE(w->binary);
    w->binary = nullptr;
    OCR_FREE(w->labels);
    w->labels = nullptr;
    w->label_count = 0;
    free_contain(w->contain, w->contain_count);
    w->contain = nullptr;
    w->contain_count = 0;
    // The pointer is null when the conversion failed, and then there is nothing to hand back.
    if (w->work_dib) bitmap2myimg_free(w->page, w->work_dib);
    w->work_dib = nullptr;
}

// Separate from FreeWork because the blocks are the result and must survive a successful step 3.
void FreeBlocks(LayoutWork* w) {
    for (uint32_t i = 0; i < w->block_count; ++i) OCR_FREE(w->blocks[i]);
    OCR_FREE(w->blocks);
    w->blocks = nullptr;
    w->block_count = 0;
}

// Regions: the white areas of the page wider and taller than twice the
// character height, and the components of each that lie in none of the
// areas it contains.
int Regions(LayoutWork* w) {
    // The character height starts at 55, and divide_base_size may replace it.
    int size = 55;
    if (divide_base_size(w->first_components, &size)) return 1;
    // Without white areas the containment stays null with a count of zero, and the grouping below
    // still runs.
    if (w->labels && w->label_count) {
        const uint32_t rc = make_contain(w->labels, &w->label_count, size, &w->contain, &w->contain_count);
        if (rc) return static_cast<int>(rc);
    }
    return divide_base_groups(w->first_components, w->contain, w->labels, w->label_count, 1.0, &w->region_count,
                              &w->region_groups);
}

int AppendFinal(LayoutWork* w) {
    // Adds to the blocks already made in step 1 or step 2, so those must exist first.
    return layout_append_blocks(&w->block_count, w->final_blocks.count,
                                reinterpret_cast<LineGroup* const*>(w->final_blocks.items), 1.0, &w->blocks);
}

// The records change owner. Only the source's pointer array is released, not its records; leaving
// them in both lists would make FreeWork free them twice.
int MoveInto(PtrList* from, PtrList* to) {
    if (ptrlist_append_missing(from, to)) return 1;
    ptrlist_free(from);
    return 0;
}

}  // namespace layout_analysis_detail

// The 1-bit road. The flags choose one step or all of them; a later step runs only if the earlier
// ones in the same call succeeded. Run singly, the order must be prepare, then steps 1 and 2 in
// either order, then step 3.
int layout_steps_binary(LayoutWork* w, uint8_t flags) {
    using namespace layout_analysis_detail;
    const uint8_t mode = w->options->mode;
    int rc = 0;
    if (flags & kLayoutPrepare) {
        const WorkImage img = ImageOf(w->work_dib);
        rc = ScaleTo400(img.bits, img.width, img.height, img.row_bytes, w->resolution, &w->scaled, &w->scaled_width,
                        &w->scaled_height);
        // A failure here returns without cleaning up; the entry function frees the work record.
        if (rc || flags == kLayoutPrepare) return rc;
    }
    if (flags & kLayoutStep1) {
        rc = static_cast<int>(Segment(w->scaled, w->scaled_width, w->scaled_height, mode, &w->first_components,
                                      &w->first_groups, 2, 1));
        // Must come before step 3, which moves the text copies found here into the final blocks.
        if (rc == 0) rc = DiscriminateFigures(w->first_groups, w->scaled, w->scaled_width, &w->discriminated);
        if (rc == 0)
            rc = layout_make_blocks(w->first_groups.count, reinterpret_cast<LineGroup* const*>(w->first_groups.items),
                                    &w->blocks, &w->block_count);
    }
    if (rc == 0 && (flags & kLayoutStep2)) {
        // White print on black becomes black on white in the inverted copy, so it can be searched
        // like ordinary text. The same pass yields the labels of the white areas that step 3
        // builds its regions from.
        uint8_t* inverted = nullptr;
        rc = static_cast<int>(invert_bits(w->scaled, w->scaled_width / 8, w->scaled_height, &inverted));
        if (rc == 0) {
            rc = layout_find_reverse_text(&w->reverse_components, &w->reverse_text, inverted, w->scaled_width,
                                          w->scaled_height, w->scaled_width / 8, mode, &w->labels, &w->label_count);
            OCR_FREE(inverted);
        }
    }
    if (rc == 0 && (flags & kLayoutStep3)) {
        rc = Regions(w);
        // The list can be null, and then there is nothing to distribute over the regions.
        if (rc == 0 && w->reverse_components) {
            rc = layout_assign_segments_to_regions(w->reverse_components, w->region_count, w->labels, w->contain,
                                                   w->region_groups);
            FreeComponentList(&w->reverse_components);
        }
        if (rc == 0)
            rc = layout_resegment_regions(w->region_groups, w->region_count, &w->first_groups, w->labels, w->contain,
                                          &w->final_blocks);
        // Both lists must be moved before AppendFinal, which reads final_blocks only.
        if (rc == 0) rc = MoveInto(&w->discriminated, &w->final_blocks);
        if (rc == 0) rc = MoveInto(&w->reverse_text, &w->final_blocks);
        if (rc == 0) rc = AppendFinal(w);
        // Reads the scaled image, so it has to run before FreeWork below.
        if (rc == 0)
            layout_block_colours(w->block_count, w->blocks, w->scaled, w->scaled_width, w->scaled_height,
                                 w->scaled_width / 8);
    }
    // Step 3 is the last user of the working data. On success the blocks stay for the caller;
    // after an error they go too. A step 1 or step 2 run on its own leaves its data in place for
    // step 3.
    if (flags == kLayoutAllSteps || (flags & kLayoutStep3)) {
        FreeWork(w);
        if (rc) FreeBlocks(w);
    }
    return rc;
}

// The colour road. Step 1 works on a text image and step 2 on a binarised page; step 3 takes its
// figures from the first and its components and groups from the second.
int layout_steps_colour(LayoutWork* w, uint8_t flags) {
    using namespace layout_analysis_detail;
    // There is no shared preparation: steps 1 and 2 each make their own 400-dpi image, so the
    // preparing call returns at once.
    if (flags < kLayoutStep1) return 0;
    const uint8_t mode = w->options->mode;
    const WorkImage img = ImageOf(w->work_dib);
    int rc = 0;
    if (flags & kLayoutStep1) {
        // The text image of the page, brought to 400 dpi and segmented.
        TextImgPara para{};
        uint32_t tw = 0, th = 0, size = 0;
        rc = static_cast<int>(run_text_image_para(static_cast<uint32_t>(w->resolution), img.width, img.height,
                                                       &para, &tw, &th, &size));
        if (rc == 0) {
            // The threshold factor depends on the enlargement: 0 at scale 1, 0.1 above it. At
            // other scales the value from run_text_image_para stands.
            if (para.scale == 1) para.niblack_k = 0.0;
            if (para.scale > 1) para.niblack_k = 0.1;
            auto* text = static_cast<uint8_t*>(OCR_CALLOC(std::max<uint32_t>(size, 1), 1));
            if (!text) rc = 1;
            if (rc == 0) rc = static_cast<int>(run_bitmap_to_text_image(w->work_dib, img.bits, 12, para, text));
            // Enlarging raises the resolution with it: a 200-dpi page at scale 2 is a 400-dpi
            // image, which ScaleTo400 then takes at factor 1.
            const int text_res = static_cast<int>(para.scale * w->resolution);
            // The row length comes from the total size; the test avoids a division by zero for an
            // image without rows, which ScaleTo400 then refuses with 8.
            const int text_row = th ? static_cast<int>(size / th) : 0;
            if (rc == 0) {
                // The document gets its own copy, as the text buffer is freed at the end of this
                // block.
                w->doc->text_image = MakePlane(text_res, text_row, static_cast<int>(th), static_cast<int>(tw), text);
                if (!w->doc->text_image) rc = 1;
            }
            if (rc == 0)
                rc = ScaleTo400(text, static_cast<int>(tw), static_cast<int>(th), text_row, text_res, &w->scaled,
                                &w->scaled_width, &w->scaled_height);
            OCR_FREE(text);
        }
        if (rc == 0)
            rc = static_cast<int>(Segment(w->scaled, w->scaled_width, w->scaled_height, mode, &w->first_components,
                                          &w->first_groups, 0, 0));
        if (rc == 0) rc = DiscriminateFigures(w->first_groups, w->scaled, w->scaled_width, &w->discriminated);
    }
    if (rc == 0 && (flags & kLayoutStep2)) {
        // The binarised page, brought to 400 dpi and segmented.
        using NiblackFn = int (*)(BinHeader, BinBits, int, float, float, float, int, uint8_t**, int*, int, int, int,
                                  int);
        using FreeFn = int (*)(uint8_t*);
        const auto niblack = reinterpret_cast<NiblackFn>(binarizer_binding.niblack_noise_remove_fast);
        const auto free_bin = reinterpret_cast<FreeFn>(binarizer_binding.free_bin_img);
        uint8_t* bin = nullptr;
        int stride = 0;
        // Both functions are needed: without the second the image made by the first could not be
        // released.
        if (!niblack || !free_bin) {
            rc = 0x1000E;
        } else {
            // The last four arguments are the inclusive corners of the whole page. The function
            // supplies both the image and its row length, which need not be the 32-bit aligned
            // one.
            const int brc = niblack(static_cast<BinHeader>(w->work_dib), img.bits, 7, -0.1f, 8.0f, 8.0f, 6, &bin,
                                    &stride, 0, 0, img.width - 1, img.height - 1);
            if (brc == kBinarizerNoMemory) rc = 0x10001;
            else if (brc) rc = 0x1000E;
        }
        if (rc == 0) {
            w->doc->bilevel_image = MakePlane(static_cast<int>(w->resolution), stride, img.height, img.width, bin);
            if (!w->doc->bilevel_image) rc = 1;
        }
        if (rc == 0)
            rc = ScaleTo400(bin, img.width, img.height, stride, w->resolution, &w->binary, &w->binary_width,
                            &w->binary_height);
        // The buffer came from the binariser, so its own function must free it, not OCR_FREE. This
        // runs after the plane and the scaled image have been made from it, and after a failure as
        // well.
        if (bin) free_bin(bin);
        if (rc == 0)
            rc = static_cast<int>(Segment(w->binary, w->binary_width, w->binary_height, mode, &w->binary_components,
                                          &w->binary_groups, 2, 0));
        // On this road the first blocks come from the binarised page, not from the text image of
        // step 1.
        if (rc == 0)
            rc = layout_make_blocks(w->binary_groups.count,
                                    reinterpret_cast<LineGroup* const*>(w->binary_groups.items), &w->blocks,
                                    &w->block_count);
        if (rc == 0) {
            uint8_t* inverted = nullptr;
            rc = static_cast<int>(invert_bits(w->binary, w->binary_width / 8, w->binary_height, &inverted));
            // Only the inverted copy and the stored width and height are needed from here on.
            OCR_FREE(w->binary);
            w->binary = nullptr;
            if (rc == 0) {
                const LabelWindow window{0, 0, static_cast<uint16_t>(w->binary_width - 1),
                                         static_cast<uint16_t>(w->binary_height - 1)};
                const int lc = clabel_label_window(&w->labels, &w->label_count, inverted, w->binary_width,
                                                   w->binary_height, w->binary_width / 8, nullptr, nullptr, &window);
                // Code 8 is not treated as an error. Regions copes with missing labels by skipping
                // the containment.
                if (lc && lc != 8) rc = static_cast<int>(Fold(lc, 0x20000));
                OCR_FREE(inverted);
            }
        }
    }
    if (rc == 0 && (flags & kLayoutStep3)) {
        rc = Regions(w);
        // Holds borrowed pointers to the figures in first_groups, which remains their owner.
        PtrList figures{};
        for (int i = 0; rc == 0 && i < w->first_groups.count; ++i)
            if (group_at(w->first_groups, i)->kind == 0x20) rc = ptrlist_push(&figures, w->first_groups.items[i]);
        PtrList* per_figure = nullptr;
        int per_figure_count = 0;
        if (rc == 0)
            rc = layout_group_segments_by_block(figures.count, reinterpret_cast<LineGroup* const*>(figures.items),
                                                w->binary_components, &per_figure, &per_figure_count);
        // Releases the pointer array only; freeing the records here would free them again in
        // FreeWork.
        ptrlist_free(&figures);
        for (int i = 0; rc == 0 && i < per_figure_count; ++i)
            rc = layout_assign_segments_to_regions(&per_figure[i], w->region_count, w->labels, w->contain,
                                                   w->region_groups);
        // Runs after errors too; if the grouping was never reached it gets null and zero.
        divide_base_groups_free(per_figure, per_figure_count);
        if (rc == 0)
            rc = layout_resegment_regions(w->region_groups, w->region_count, &w->binary_groups, w->labels, w->contain,
                                          &w->final_blocks);
        if (rc == 0) rc = MoveInto(&w->discriminated, &w->final_blocks);
        if (rc == 0) rc = AppendFinal(w);
    }
    // Same rule as on the 1-bit road: the working data ends with step 3, and the blocks are kept
    // only on success.
    if (flags == kLayoutAllSteps || (flags & kLayoutStep3)) {
        FreeWork(w);
        if (rc) FreeBlocks(w);
    }
    return rc;
}

namespace layout_analysis_detail {

// Runs the chosen steps for the page's kind and times them. The return value is the step's code,
// with 1 for exhausted memory.
int RunStep(StepRequest* r) {
    GlobalData* g = global_data_get();
    if (!g) return 1;
    // Steps 1 and 2 may run side by side, so RunThreaded gives them different slots, 1 and 0. Step
    // 3 leaves the slot as it is.
    if (r->flags & (kLayoutStep1 | kLayoutStep2)) g->worker_slot = static_cast<uint16_t>(r->slot);
    // A run of all steps has the step 1 bit set and is therefore timed under the Step1 label.
    const char* label = (r->flags & kLayoutStep1)   ? "ocr_layout_analysis_Step1"
                        : (r->flags & kLayoutStep2) ? "ocr_layout_analysis_Step2"
                                                    : "ocr_layout_analysis_Step3";
    profile_begin(label);
    profile_begin("ocr_layout_analysis_Sub");
    // No exception may leave a step: this is also a thread's start routine.
    // Whatever a step left in the work record is freed by the caller.
    int rc;
    try {
        rc = r->work->colour ? layout_steps_colour(r->work, r->flags) : layout_steps_binary(r->work, r->flags);
    } catch (const std::bad_alloc&) {
        rc = 1;
    }
    profile_end("ocr_layout_analysis_Sub");
    profile_end(label);
    return rc;
}

// The code travels inside the pointer value itself, so nothing has to be allocated or freed for
// it.
void* RunStepThread(void* argument) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(RunStep(static_cast<StepRequest*>(argument))));
}

// Step1 in a worker when no other engine worker runs, Step2 here, then Step3.
int RunThreaded(LayoutWork* w) {
    // On the 1-bit road both steps read the scaled image, so it must be finished before the worker
    // starts.
    StepRequest prep{w, 1, kLayoutPrepare};
    int rc = RunStep(&prep);
    if (rc) return rc;
    StepRequest step1{w, 1, kLayoutStep1};
    StepRequest step2{w, 0, kLayoutStep2};
    DynThreadId worker{};
    bool started = false;
    if (const int lock = global_lock_threads()) return lock;
    // The count is tested and raised under the lock, so two callers cannot both see zero and start
    // a worker.
    if (worker_thread_count == 0 && dyn_pthread_create(&worker, nullptr, RunStepThread, &step1) == 0) {
        started = true;
        ++worker_thread_count;
    }
    if (const int unlock = global_unlock_threads()) {
        // The worker uses step1 and the work record on this stack, so it must be joined before
        // returning, even on this error path.
        if (started) {
            void* ignored = nullptr;
            dyn_pthread_join(worker, &ignored);
            if (global_lock_threads() == 0) {
                --worker_thread_count;
                global_unlock_threads();
            }
        }
        return unlock;
    }
    // Without a worker step 1 runs here, before step 2, and gives the same result.
    int rc1 = started ? 0 : RunStep(&step1);
    const int rc2 = RunStep(&step2);
    if (started) {
        void* result = nullptr;
        // Step 1's own code is lost when the join fails, so 14 stands in for it.
        if (dyn_pthread_join(worker, &result)) rc1 = 14;
        else rc1 = static_cast<int>(reinterpret_cast<intptr_t>(result));
        if (global_lock_threads() == 0) {
            --worker_thread_count;
            global_unlock_threads();
        }
    }
    // Step 3 needs both results. If both steps failed, the code of step 1 wins; with 0 and 8 the
    // result is 8.
    if (rc1 || rc2) return rc1 ? rc1 : rc2;
    StepRequest step3{w, 0, kLayoutStep3};
    return RunStep(&step3);
}

// Boxes go from 400 dpi to page pixels. The right edge can fall outside because the work width was
// rounded up: on a 200-dpi page 1654 wide, x2 = 3327 becomes 1663 and is cut to 1653.
void ScaleBlocks(DocBlock** blocks, uint32_t n, int height, int width, int resolution) {
    const double f = resolution / 400.0;
    for (uint32_t i = 0; i < n; ++i) {
        OcrBox& b = blocks[i]->box;
        const int x1 = static_cast<int>(f * b.x1), y1 = static_cast<int>(f * b.y1);
        int x2 = static_cast<int>(f * b.x2), y2 = static_cast<int>(f * b.y2);
        if (x2 >= width) x2 = width - 1;
        if (y2 >= height) y2 = height - 1;
        b = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)};
    }
}

// Sorts by top edge, then by left edge. The array holds pointers, so each argument is a pointer to
// a block pointer. A block at y 100, x 900 comes before one at y 101, x 50.
int BlockOrder(const void* a, const void* b) {
    const DocBlock* p = *static_cast<DocBlock* const*>(a);
    const DocBlock* q = *static_cast<DocBlock* const*>(b);
    if (p->box.y1 != q->box.y1) return p->box.y1 < q->box.y1 ? -1 : 1;
    if (p->box.x1 != q->box.x1) return p->box.x1 < q->box.x1 ? -1 : 1;
    return 0;
}

}  // namespace layout_analysis_detail

uint32_t ocr_layout_analysis(const ColorPageRecord* page, const LayoutOptions* options, DocumentStructure** result) {
    using namespace layout_analysis_detail;
    // Cleared before any check, so every error return leaves a null result.
    if (result) *result = nullptr;
    if (!options || options->mode != 4) return 0x6000E;
    if (!page || !page->dib || !result) return 0x20002;
    // Zeroed, so the fail path can free it at any stage.
    LayoutWork w{};
    w.page = page;
    w.options = options;
    const auto* header = reinterpret_cast<const plat::BITMAPINFOHEADER*>(page->dib);
    // Any depth other than 1 bit takes the colour road.
    w.colour = header->biBitCount != 1;
    w.doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    if (!w.doc) return 0x20001;
    // The blocks are not yet attached to the document, so freeing them and the document separately
    // touches nothing twice.
    const auto fail = [&](uint32_t code) {
        FreeWork(&w);
        FreeBlocks(&w);
        run_free_document(w.doc, nullptr);
        return code;
    };
    if (const uint32_t rc = bitmap2myimg(page, &w.work_dib, &w.resolution, 7)) {
        // The pointer is dropped after a failed conversion, so FreeWork does not try to release
        // it.
        w.work_dib = nullptr;
        return fail(rc);
    }
    // The work image is a private top-down copy (rows in memory top row
    // first); its header keeps the page's sign of height, which the
    // conversions read as the row count.
    if (auto* wh = static_cast<plat::BITMAPINFOHEADER*>(w.work_dib); wh->biHeight < 0) wh->biHeight = -wh->biHeight;
    int rc;
    if (engine_param_UseThread() && dyn_pthread_available()) {
        rc = RunThreaded(&w);
    } else {
        // Without threads one call runs all steps in order on this thread.
        StepRequest all{&w, 0, kLayoutAllSteps};
        rc = RunStep(&all);
    }
    // The plain memory code 1 becomes 0x10001; other codes, such as 8, go out unchanged.
    if (rc) return fail(rc == 1 ? 0x10001u : static_cast<uint32_t>(rc));
    const int page_width = header->biWidth, page_height = std::abs(header->biHeight);
    ScaleBlocks(w.blocks, w.block_count, page_height, page_width, page->resolution);
    // The region is packed with x in the low 16 bits and y in the high 16: 0x09220675 is column
    // 1653, row 2338.
    const int rx1 = page->region_start & 0xFFFF, ry1 = page->region_start >> 16;
    const int rx2 = page->region_end & 0xFFFF, ry2 = page->region_end >> 16;
    for (uint32_t i = 0; i < w.block_count; ++i) {
        OcrBox& b = w.blocks[i]->box;
        // Clipping comes after scaling because the region is given in page pixels.
        b.x1 = static_cast<uint16_t>(std::max<int>(b.x1, rx1));
        b.y1 = static_cast<uint16_t>(std::max<int>(b.y1, ry1));
        b.x2 = static_cast<uint16_t>(std::min<int>(b.x2, rx2));
        b.y2 = static_cast<uint16_t>(std::min<int>(b.y2, ry2));
    }
    if (w.block_count >= 2) std::qsort(w.blocks, w.block_count, sizeof(DocBlock*), BlockOrder);
    // The document takes over the array and its blocks; the work record forgets them so that there
    // is one owner.
    w.doc->blocks = w.blocks;
    w.doc->block_count = w.block_count;
    w.blocks = nullptr;
    w.block_count = 0;
    // Step 3 has already released the working data, so this finds cleared pointers.
    FreeWork(&w);
    *result = w.doc;
    return 0;
}
