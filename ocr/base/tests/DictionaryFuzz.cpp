// Fuzz target for the dictionary readers: the first byte chooses the reader
// (management file, basic or user dictionary, category index), the rest is
// the file. Every reader must answer one of its codes without reading or
// writing outside what it allocated, and leave nothing allocated on failure
// or once its release has run: the driver counts the engine allocator's
// blocks held after each input (FuzzHeldBlocks.h).
#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/FuzzHeldBlocks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "dictionary fuzz: %s\n", what);
    std::abort();
}

void CheckCode(uint32_t r) {
    if (r != 0 && r != 1 && r != 5 && r != 6) Fail("unexpected code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int reader = data[0] % 4;
    // The dictionary readers take their record count from the second byte.
    const size_t skip = (reader == 1 || reader == 2) && size > 1 ? 2 : 1;
    std::vector<uint8_t> body(data + skip, data + size);
    body.push_back(0);  // fmemopen wants a non-empty buffer
    std::FILE* f = fmemopen(body.data(), body.size() - 1 ? body.size() - 1 : 1, "rb");
    if (!f) return 0;
    if (reader == 0) {
        uint16_t block[kCategoryBlockWords];
        CheckCode(read_management_file(f, (size & 1) != 0, block));
    } else if (reader == 1 || reader == 2) {
        // A set with room for a few records, as the loader sizes it from the
        // management files; the file decides how many it tries to hold.
        DictionarySet set{};
        const uint16_t count = skip == 2 ? data[1] % 8 : 0;
        set.code_count = 4;
        set.code_list = static_cast<uint16_t*>(OCR_CALLOC(4, sizeof(uint16_t)));
        set.coarse_features = static_cast<int8_t*>(OCR_ALIGNED_CALLOC(4, kCoarseBytes));
        set.detail_features = static_cast<uint8_t*>(OCR_ALIGNED_CALLOC(4, kDetailBytes));
        set.record_buffer = static_cast<uint8_t*>(OCR_MALLOC(kDictionaryRecordBytes));
        set.basic_index = static_cast<BasicIndexEntry**>(OCR_CALLOC(count + 1u, sizeof(BasicIndexEntry*)));
        uint32_t next = 0;
        CheckCode(read_dictionary_records(f, reader == 1, count, &set, &next));
        if (next > set.code_count) Fail("records past the set");
        release_dictionary_set(&set);
    } else {
        DictionarySet set{};
        const uint32_t r = read_category_index(f, &set);
        CheckCode(r);
        if (r != 0 && (set.index_table_1[0] || set.index_table_2[0])) Fail("index kept after a failure");
        release_category_index(&set);
    }
    std::fclose(f);
    return 0;
}
