// The table export: a table region's cells extracted with the table code,
// the text of each cell recognised with the text export.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct GlobalData;
struct TableCellRecord;

// 0x10001 without thread state or memory for the page copy; the text
// export's argument check folded with 0x20000 (the mode's low 4 bits as the
// text mode); 0x20006 when the classifier part the category word asks for is
// not loaded; a failed table extraction folded with 0x50000. Exclusion boxes
// are erased in a copy of the page, never in the caller's. Past the checks
// the table is extracted on the region's window and its cells are read with
// table_recognize_cells: the table library's tables of the window (one per
// frame, nested ones merged, cells numbered by row and column), each cell's
// marks read as its text lines. A failed extraction (8: no table) is folded
// with 0x50000 and leaves no result.
// The thread's previous result is released in every case.
OCR_EXPORT uint32_t yobl_ocr_table(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts);
// The same for the stages (EngineDrivers).
uint32_t table_text_recognize(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts);

// The page the table export works on. Without exclusion boxes it is the
// caller's, *copy null. With them it is a copy of the whole page in which
// the boxes lying inside the region are erased, with no exclusion list left;
// *copy holds the copy, which the caller releases with OCR_FREE. False (and
// *copy null) when the copy cannot be allocated.
bool table_working_page(const OcrBitImage& image, OcrBitImage* page, uint8_t** copy);

// Reads the text of a table's cells (boxes in window coordinates, the window
// starting at origin_x, origin_y of the page) and leaves it as the thread's
// pending table result (kind 2): one line per text box of a cell (kind 3,
// the cell's row and column in its two cell words) and a terminator line
// after each cell; the characters of each line, read with the text export on
// the page with the mode's text mode (low 4 bits), the categories, list and
// callback, end with a cell-line end (code 11), the whole with the end
// record; the marks of a cell are its ruled lines, then each line's own
// ruled lines and a cell-line end mark (11), then a break, the whole closed
// with the end mark. A line's links hold the index of its first character
// and mark, -1 for none. With the language-model library bound and a
// language mode in bits 4-5 of the mode word the characters are corrected
// with it (failure 13, or 0x10001 when out of memory).
// The progress callback is asked (0, NULL) before each line with a proper
// box; a 0 answer, like a text run the callback stopped, ends the call with 0
// and no result. A line where nothing was read adds nothing; no character at
// all gives 0x30008; another failure of the text export is folded with
// 0x30000 (out of memory stays 0x10001). Every failure leaves no result and
// cleared counts.
uint32_t table_recognize_cells(const OcrBitImage& page, int origin_x, int origin_y, const TableCellRecord& cells,
                               uint32_t mode, uint32_t category, const uint16_t* list, OcrProgressFn callback,
                               OcrTextCounts* counts, GlobalData* g);
