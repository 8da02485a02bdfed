/*
 * Frees tables from the inside out, because the lists hanging off segments and cells can be
 * reached only through the arrays that hold them.
 */
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/gen1/TableWork.h"

void S_FreeHYOU(HyouWork* tables, int count) {
    if (!tables) return;
    for (int t = 0; t < count; ++t) {
        HyouWork& h = tables[t];
        // The array test in the loop condition skips a missing array, whatever its count says.
        for (int i = 0; h.hSegs && i < h.hSegCount; ++i) OCR_FREE(h.hSegs[i].pieces);
        for (int i = 0; h.vSegs && i < h.vSegCount; ++i) OCR_FREE(h.vSegs[i].pieces);
        for (int i = 0; h.cells && i < h.cellCount; ++i) OCR_FREE(h.cells[i].rects);
        OCR_FREE(h.hSegs);
        OCR_FREE(h.vSegs);
        OCR_FREE(h.cells);
        OCR_FREE(h.corners);
    }
    OCR_FREE(tables);
}
