// The colour table extraction's records and their release.
#include "ocr/kkcall/ColorTableExtract.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <cstring>

int kkcall_color_table_extract(plat::HMODULE library, const void*, const uint8_t*, int, int, int, int, GridInfo* grid,
                               ColorTableExtraction* out) {
    if (out) std::memset(out, 0, sizeof(*out));
    const auto has = [library](const char* name) { return library && plat::GetProcAddress(library, name); };
    if (!has("TableMain") || !has("FreeHYOUALL") || (grid && !has("TableMain2"))) return kColorTableNoLibrary;
    // Turning the library's tables into layout records is not built yet.
    return 14;
}

int call_new_table_extract(void*, GridInfo*, ColorTableExtraction*, int, int) { return 0; }

namespace color_table_extract_impl {

void free_node_record(DocNode* n) {
    if (!n) return;
    OCR_FREE(n->exclusions);
    OCR_FREE(n);
}
void free_line_record(DocRuledLine* l) {
    if (!l) return;
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}
void free_cell_record(DocCell* c) {
    if (!c) return;
    OCR_FREE(c->nodes);
    OCR_FREE(c->cell_lines);
    OCR_FREE(c);
}

}  // namespace color_table_extract_impl

void kkcall_color_free_tables(ColorTableExtraction* result) {
    namespace impl = color_table_extract_impl;
    if (!result) return;
    for (uint32_t t = 0; result->tables && t < result->count; ++t) {
        ColorTableResult& r = result->tables[t];
        if (!r.taken) {
            for (uint32_t i = 0; r.nodes && i < r.node_count; ++i) impl::free_node_record(r.nodes[i]);
            for (uint32_t i = 0; r.lines1 && i < r.line1_count; ++i) impl::free_line_record(r.lines1[i]);
            for (uint32_t i = 0; r.lines2 && i < r.line2_count; ++i) impl::free_line_record(r.lines2[i]);
            for (uint32_t i = 0; r.cells && i < r.cell_count; ++i) impl::free_cell_record(r.cells[i]);
        }
        OCR_FREE(r.nodes);
        OCR_FREE(r.lines1);
        OCR_FREE(r.lines2);
        OCR_FREE(r.cells);
    }
    OCR_FREE(result->tables);
    OCR_FREE(result->image.pixels);
    std::memset(result, 0, sizeof(*result));
}
