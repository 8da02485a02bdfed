/*
 * Keeps pointer arrays free of duplicates by a linear search before each append; both entry points
 * filter null arguments, then share one template.
 */
#include "ocr/kkcall/ColorTableLists.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

template <class T>
int add_unique(T*** list, uint32_t* count, T* item) {
    for (uint32_t i = 0; *list && i < *count; ++i)
        if ((*list)[i] == item) return 1;
    // Grows by one slot per new entry; the caller's pointer and count change after this succeeds,
    // so on failure the old array stays valid.
    auto* grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    if (!grown) return 0;
    grown[*count] = item;
    *list = grown;
    ++*count;
    return 1;
}

}  // namespace

int kkcall_color_add_table_unique(DocBlock*** tables, uint32_t* count, DocBlock* table) {
    if (!tables || !count || !table) return 1;
    return add_unique(tables, count, table);
}

int kkcall_color_add_cell_unique(DocRuledLine* line, DocCell* cell) {
    if (!line || !cell) return 1;
    return add_unique(&line->cells, &line->cell_count, cell);
}
