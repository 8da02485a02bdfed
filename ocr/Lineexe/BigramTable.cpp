#include "ocr/Lineexe/BigramTable.h"

#include "ocr/base/OcrExport.h"
#include "ocr/base/TrackedAlloc.h"

BigramTable* bigram_forward_table = nullptr;
BigramTable* bigram_backward_table = nullptr;

void bigram_free_table(BigramTable* table) {
    if (!table) return;
    for (uint16_t i = 0; table->entries && i < table->entry_count; ++i) OCR_FREE(table->entries[i].successors);
    OCR_FREE(table->entries);
    OCR_FREE(table);
}

OCR_EXPORT int yobl_ocr_end_bigram() {
    bigram_free_table(bigram_forward_table);
    bigram_free_table(bigram_backward_table);
    bigram_forward_table = nullptr;
    bigram_backward_table = nullptr;
    return 0;
}
