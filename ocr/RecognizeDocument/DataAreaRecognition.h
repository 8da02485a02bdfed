// The data-area recognition of a recognised form: every data area (the box
// where a value of the form stands, linked to nodes of its logical
// structure) is read again with the characters its item allows, after the
// ruled lines of the surrounding cells are erased, and its text, characters
// and lines are stored in the area.
#pragma once

#include <cstdint>
#include <vector>

struct DataCharInfo;
struct DocChar;
struct DocLine;
struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;
struct DocRuledLine;
struct LogicalNode;
struct MemoComponent;
struct MemoLine;
struct MetaLogicalStructure;
struct OcrBitImage;

// One data area. Text, characters and lines are blocks of the engine's
// tracked allocator owned by the area: the text replaced here, the
// characters one array (coordinates of the recognised image), the lines one
// block holding the line records followed by their character pointers
// (into the area's characters).
struct DataArea {
    uint16_t x1, y1, x2, y2;  // page coordinates, inclusive
    char* text;
    DocChar* chars;
    int32_t char_count;
    DocLine* lines;
    int32_t line_count;
    LogicalNode** links;  // the linked nodes of the logical tree (kind 0 item, 1 data)
    int32_t link_count;
};
struct DataAreaSet {
    DataArea** areas;
    int32_t count;
};
struct DataAreaGroup {
    DataArea** areas;
    int32_t count;
};
struct DataAreaGroupSet {
    DataAreaGroup** groups;
    int32_t count;
};

// The character rules of the plain request's meta logical structure, held
// in place: a meta node (named by a linked node's meta-node identifier) has
// rules, a rule has entries, each entry the pattern text (a literal; null:
// none), the kind bytes and the explicit codes of a data pattern. The
// grouped request carries the second-generation structure instead
// (MetaLogicalStructure: the data patterns of every data record of every
// string of the meta node, reached through pointers).
struct DataCharRule {
    const DataCharInfo* entries;
    int32_t entry_count;
};
struct DataMetaNode {
    int32_t id;
    const DataCharRule* rules;
    int32_t rule_count;
};
struct DataMetaStructure {
    const DataMetaNode* nodes;
    int32_t node_count;
};

// The codes an area may take: an empty list means no restriction (also
// when a list cannot grow). meta2 is used when meta is null.
struct DataAllowedCodes {
    uint16_t* codes;  // tracked block, null when empty
    int32_t count;
};
DataAllowedCodes data_area_allowed_codes(const DataArea* area, const DataMetaStructure* meta,
                                         const MetaLogicalStructure* meta2);
// The result codes as a NUL-terminated string (tracked block): breaks (10,
// 11, 12) and codes from 0xFFFD up left out, codes below 256 one byte,
// others two bytes, high byte first. Null when memory runs out.
struct OcrCharResult;
char* result_codes_to_text(const OcrCharResult* results, int count);

// Recognises one area (page corners inclusive) with the allowed codes,
// erasing the given ruled lines first: the new text (tracked block), its
// characters and lines; null when the area cannot be read (*no_memory set
// when only the copy of the text failed).
char* recognize_one_data_area(const DocumentStructure* doc, const DocumentInput* input, const DocumentOptions* options,
                              const uint16_t corners[4], const DataAllowedCodes& allowed, DocRuledLine* const* lines,
                              int line_count, bool handwriting, DocChar** chars, int32_t* char_count,
                              DocLine** out_lines, int32_t* out_line_count, bool* no_memory);

// The ruled lines around the text blocks (kind 0) of the structure that lie
// inside the area (inclusive): the left, top, right and bottom borders of
// each block's node that are set, each line once, added to lines. False
// (lines emptied) when the list cannot grow.
bool collect_area_ruled_lines(const DocumentStructure* doc, const uint16_t area[4], std::vector<DocRuledLine*>& lines);

// The memo entries of the handwriting check: element 0 unused, then every
// character of the structure whose box lies inside the area (inclusive),
// numbered from 1 and its own line, its box in image coordinates (scale g
// from the origin, limited to max_x, max_y), its code, candidates and
// result word. Throws std::bad_alloc.
std::vector<MemoComponent> area_memo_components(const DocumentStructure* doc, const uint16_t area[4], int g,
                                                int origin_x, int origin_y, int max_x, int max_y);
// True when a memo line has a kind other than 0 and 1.
bool memo_lines_have_handwriting(const MemoLine* lines, int count);
