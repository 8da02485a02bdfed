/*
 * Answers both services with fixed failure codes, reading neither pixels nor entries;
 * memo_extract's code depends on count alone.
 */
#include "ocr/kkcall/FieldServices.h"

int erase_ruled_line_window(int, uint8_t*, int, int, int, int, int, int, int, const int32_t*) { return 0; }

int memo_extract(int count, const MemoEntry*, void** items, int* item_count) {
    if (items) *items = nullptr;
    if (item_count) *item_count = 0;
    return count >= 2500 ? 16 : 14;
}
