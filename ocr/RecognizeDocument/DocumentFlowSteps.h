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
// The bi-level and text images of the prepared page: 0, 1, 8 or a code.
uint32_t binarize_page(const WorkingInput& w, const void* dib, int resolution, OcrBitImage** bilevel,
                       OcrBitImage** text_image, TextImgPara* para, int* text_flag);
void free_image(OcrBitImage*& image);
// Reduces the region and exclusions of the working input to the scale for
// a page of the given size.
void reduce_working_input(WorkingInput& w, int scale, int width, int height);
int dib_depth_of(const void* dib);

}  // namespace document_flow_impl
