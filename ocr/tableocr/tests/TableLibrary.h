// The table library loaded from the build's bin folder and bound by name as
// the OCR engine binds it, for the tests that drive its exports.
#pragma once

#include "ocr/tableocr/gen1/HyouRecords.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <string>
#include <vector>

namespace tabletest {

using TableMain1Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                 int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t,
                                 int32_t);
using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using FreeHYOUALLFn = void (*)(HyouResultSet);

struct TableLibrary {
    TableMain1Fn main1 = nullptr;
    TableMainFn main = nullptr;
    FreeHYOUALLFn freeAll = nullptr;
    void* (*lookup)(const char*) = nullptr;
    // The library once per process; null members when it cannot be loaded.
    static const TableLibrary& Get();
    void* Entry(const char* name) const;
};

// One page through TableMain1: a copy of the page is the working page.
struct Extraction {
    int rc = -1;
    HyouResultSet result{};
    Bitmap working;
};
Extraction Extract(const Bitmap& page, int dpi, int keepEmpty = 0, int method = 0, int mode = 0);
void Release(Extraction& e);

// The box TableMain1 reports for a cell with that interior at stretch f: the
// labelling pixels free of line pixels, inset by one labelling pixel.
HyouBox ExpectedBox(const TruthCell& cell, int f);

}  // namespace tabletest
