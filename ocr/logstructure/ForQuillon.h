// The list-form variant of the second-generation recognition: a caller that
// already holds the recognised characters and the ruled lines of a list form
// has them assembled into a document (the ruled lines become tables and cells
// through the table library, the characters the cells' text and the page's
// text lines) and recognised by ls_main2 over its meta logical structure.
#pragma once

#include "ocr/base/OcrExport.h"
#include "platform/module/Module.h"

#include <cstdint>

struct DocChar;
struct DocRuledLine;
struct DocumentStructure;
struct GridInfo;
struct HyouLine;
struct HyouResultSet;

// page (DocPageImage) and options as for the other recognition entries; the
// page's recognition area becomes the document page's area. ruled_lines and
// chars are the caller's records, only read. keyword_areas / keyword_area_count,
// the tree array and count, request (a LogicalTreeRequest, whose meta must be
// set) and pass_flag go to ls_main2 unchanged; its result is not passed on:
// the trees show what was recognised. 0x10000 without a page, a tree array or
// count output, or a meta logical structure; 0x10001 when the document cannot
// be assembled (no memory, the table library's entries missing, its cell
// extraction or the table conversion failing); else 0.
OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree_for_quillon(void* page, void* options,
                                                                 DocRuledLine* const* ruled_lines,
                                                                 int32_t ruled_line_count, DocChar* const* chars,
                                                                 int32_t char_count, const uint16_t* keyword_areas,
                                                                 int32_t keyword_area_count, void** trees,
                                                                 int32_t* tree_count, const void* request,
                                                                 int32_t pass_flag);

namespace for_quillon_impl {
// The table library's entries the assembly calls.
struct TableEntries {
    using CellMainFn = int32_t (*)(const HyouLine*, int32_t, const HyouLine*, int32_t, HyouResultSet*, GridInfo*);
    using FreeGridFn = void (*)(GridInfo*);
    using FreeAllFn = void (*)(HyouResultSet);
    CellMainFn cell_main;
    FreeGridFn free_grid;
    FreeAllFn free_all;
};
// The document of the pieces: the page root with the area (x1, y1, x2, y2),
// the text regions, then the table regions, and the flat lists. library is
// the table library's module (null when there is none). Null when it cannot
// be assembled; nothing of the caller's is changed.
DocumentStructure* assemble_document(plat::HMODULE library, const uint16_t area[4], DocRuledLine* const* lines,
                                     int32_t line_count, DocChar* const* chars, int32_t char_count);
// The same with the library's entries given (any of them null: ruled lines
// cannot be assembled).
DocumentStructure* assemble_document(const TableEntries& library, const uint16_t area[4], DocRuledLine* const* lines,
                                     int32_t line_count, DocChar* const* chars, int32_t char_count);
}  // namespace for_quillon_impl
