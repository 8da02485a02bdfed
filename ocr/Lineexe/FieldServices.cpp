#include "ocr/Lineexe/FieldServices.h"

int erase_ruled_line_window(int, uint8_t*, int, int, int, int, int, int, int, const int32_t*) { return 0; }

int memo_extract(int count, MemoComponent*, MemoLine** lines, int* line_count) {
    if (lines) *lines = nullptr;
    if (line_count) *line_count = 0;
    return count >= 2500 ? 16 : 14;
}
