#include "ocr/kkcall/TableResult.h"

#include "ocr/base/TrackedAlloc.h"

void table_result_init(TableResultList* list) {
    list->items = nullptr;
    list->count = 0;
}

void table_result_free(TableResultList* list) {
    if (!list) return;
    for (int32_t i = 0; list->items && i < list->count; ++i) OCR_FREE(list->items[i].cell_map);
    OCR_FREE(list->items);
    table_result_init(list);
}
