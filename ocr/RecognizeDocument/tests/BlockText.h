// Frees what a text block's lines and characters hold, for the tests that
// build or recognise blocks; the block is left empty.
#pragma once

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace rdtest {

inline void FreeBlockText(DocBlock& b) {
    for (uint32_t l = 0; l < b.line_count; ++l) {
        OCR_FREE(b.lines[l]->chars);
        OCR_FREE(b.lines[l]);
    }
    for (uint32_t c = 0; c < b.char_count; ++c) OCR_FREE(b.chars[c]);
    OCR_FREE(b.lines);
    OCR_FREE(b.chars);
    b = DocBlock{};
}

}  // namespace rdtest
