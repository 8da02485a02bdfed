// Steps of the document recognition flow that the colour-adding flow uses
// too: the checked copies of the caller's records, the prepared page and
// its binarisation.
#pragma once

#include "ocr/RecognizeDocument/DocumentStructure.h"

#include <cstdint>
#include <vector>

struct TextImgPara;

namespace document_flow_impl {

struct WorkingInput {
    DocumentImage image{};
    DocumentOptions options{};
    std::vector<OcrBox> exclusions;
};

// 0, or the input error code (2, 8, 9, 10, 11, 12, 14).
uint32_t check_document_input(const DocumentInput* input, const DocumentOptions* options, WorkingInput* w);
// The page reduced by the scale, rows stored from the top; null out of memory.
void* prepare_dib(const void* dib, int scale);
// The bi-level, text and contrast-free images of the prepared page: 0, 1,
// 8 or a code. A null bilevel is not made (the given-image route); the
// contrast-free image is made only when asked for with subpixel set.
uint32_t binarize_page(const WorkingInput& w, const void* dib, int resolution, OcrBitImage** bilevel,
                       OcrBitImage** text_image, TextImgPara* para, int* text_flag,
                       OcrBitImage** contrast_free = nullptr, int subpixel = 0, int full_mode = 0);
// The given bi-level page resampled (nearest neighbour) to the working
// resolution onto a page of the prepared DIB's size. 0 or 1.
uint32_t resample_given_bilevel_image(const WorkingInput& w, const void* dib, int resolution,
                                      const OcrBitImage& given, OcrBitImage** out);
// The region of the prepared page as a text image at the text scale, on a
// text image of the whole page. 0, 1 or the conversion's code.
uint32_t make_subpixel_text_image(const WorkingInput& w, const void* dib, int resolution, int full_mode,
                                  OcrBitImage** out);
// Binarises the node boxes inside the table cells of the node again into
// the target (Niblack, or text-image conversion at scale 1 for the
// contrast-free target); the sub-pixel image, when given, gets the same
// boxes at its scale. 0, 1 or 8.
uint32_t rebinarize_cells(const DocNode* node, const void* dib, int resolution, OcrBitImage* target,
                          bool contrast_free_target, OcrBitImage* subpixel);
void free_image(OcrBitImage*& image);
// Reduces the region and exclusions of the working input to the scale for
// a page of the given size.
void reduce_working_input(WorkingInput& w, int scale, int width, int height);
int dib_depth_of(const void* dib);

}  // namespace document_flow_impl
