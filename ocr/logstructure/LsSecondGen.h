// The second generation's definitions, extracts and node sets as the steps
// shared with the first generation read them, and those steps.
//
// The definitions are the meta logical structure: the definition set, its
// nodes, their keyword groups (meta strings) and the string definitions
// (data records). Each parameter record is seven blocks (LsParams2.h); a
// missing block reads as the defaults.
#pragma once

#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/logstructure/LsDocument.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsRecords.h"

#include <cstdint>

using LsNodeDefSet2 = MetaLogicalStructure;
using LsNodeDef2 = MetaNode;
using LsStringGroup2 = MetaString;
using LsStringDef2 = MetaLogicalData;

// The blocks of a parameter record, the defaults for a missing block.
const LsParams2Chars& ls_params2_chars(const LsParams2* p);
const LsParams2Text& ls_params2_text(const LsParams2* p);
const LsParams2Geometry& ls_params2_geometry(const LsParams2* p);
const LsParams2Match& ls_params2_match(const LsParams2* p);

struct LsStringHits2;

// One located item or data area of the second generation.
struct LsExtract2 {
    LsStringHits2* data_group;
    LsStringHits2* item_group;
    uint16_t area[4];
    uint16_t e_area[4];
    DocChar** chars;  // owned copies; a slot may be null
    int32_t* char_words;
    int32_t num;
    int32_t w_num;
    int32_t* marks;
    int32_t mark_count;
    int32_t* char_kinds;
    int32_t char_kind_count;
    float rate;
    int32_t lineage;
    int32_t cell_no;
    int32_t tate;
    int32_t flags;
    void** cell_tables;
    int32_t* cell_groups;
    DocNode** cells;
    LsCell** cell_extra;  // the work cell of each entry of cells (null until the cells are linked)
    int32_t cell_count;
    int32_t no_cell;
    int32_t origin;  // 0 keyword hit, 2 given area
    int32_t container_mode;  // how the set stage finds its containers: 0 by characters, 1 by box
};
inline constexpr int32_t kLsExtractEmptied = 0x400000;

struct LsStringHits2 {
    LsStringDef2* string;
    LsExtract2** extracts;
    int32_t count;
};

// One per node, then one per extra definition.
struct LsNodeSet2 {
    LsStringHits2** data_groups;
    int32_t data_group_count;
    LsStringHits2** item_groups;
    int32_t item_group_count;
    LsExtract2** extracts;
    int32_t extract_count;
};

// A record of the tree conversion: its second word is the extract.
struct LsExtractHolder {
    void* first;
    LsExtract2* extract;
};

// ---- Leave-out lines and wildcard trimming (ls_make_set2) ----
uint32_t ls_line_is_bar_text(DocChar* const* chars, int32_t count, const LsParams2* params, const LsBooking* stats,
                             uint16_t* verdict);
uint32_t ls_find_dotted_run(DocChar* const* chars, int32_t count, const LsParams2* params, const LsBooking* stats,
                            uint16_t* verdict, uint16_t* box);
uint32_t ls_collect_bar_lines(const DocStructure* doc, const LsParams2* params, LsBooking* stats);
uint32_t ls_collect_dotted_runs(const DocStructure* doc, const LsParams2* params, LsBooking* stats);
uint32_t ls_trim_wildcard_data2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                                LsNodeSet2** sets);
uint32_t ls_trim_wildcard_data_pair(LsExtractHolder* item, LsExtractHolder* data);

// ---- Keyword connection, second generation (ls_connecting_kwd) ----
uint32_t ls_connecting_kwd2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                            LsNodeSet2** sets);
uint32_t ls_drop_tall_chars2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets);
uint32_t ls_kwd2_prepend_region(LsExtract2* extract, const DocChar* c);
uint32_t ls_kwd2_append_region(LsExtract2* extract, const DocChar* c);
uint32_t ls_kwd2_remove_region(LsExtract2* extract, int32_t slot);

// ---- Table grouping, second generation (ls_cell_fill) ----
// Tables side by side with aligned top and bottom edges share a group; the
// groups go into the per-cell lists of the extracts. A resolution of 0 or
// less reads as the base resolution.
uint32_t ls_group_table2(const LsNodeDefSet2* defs, const LsParams2* params, const LsBooking* stats,
                         LsNodeSet2** sets, LsWork* tables, int32_t table_count, int32_t resolution);
