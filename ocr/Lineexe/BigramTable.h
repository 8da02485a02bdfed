// The two process-wide bigram table slots of the line post-processing.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct BigramSuccessor {
    uint16_t code;
    double probability;
};

struct BigramEntry {
    uint16_t code;
    double probability;
    uint16_t successor_count;
    BigramSuccessor* successors;
};

struct BigramTable {
    uint32_t header_word;
    char version_tag[8];
    uint16_t entry_count;
    double header_probability[2];
    BigramEntry* entries;
};

// The slots: empty (null) or one table each.
extern BigramTable* bigram_forward_table;
extern BigramTable* bigram_backward_table;

// Releases one table with its entries and successors (null accepted).
void bigram_free_table(BigramTable* table);

// Export: releases both tables and empties both slots; 0.
OCR_EXPORT int yobl_ocr_end_bigram();
