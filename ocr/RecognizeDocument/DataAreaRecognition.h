// The data-area recognition of a recognised form: every data area (the box
// where a value of the form stands, linked to nodes of its logical
// structure) is read again with the characters its item allows, after the
// ruled lines of the surrounding cells are erased, and its text, characters
// and lines are stored in the area.
#pragma once

#include <cstdint>

struct DocChar;
struct DocLine;
struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;
struct DocRuledLine;
struct OcrBitImage;

// A logical node linked to a data area: its type (0 item, 1 data) and the
// identifier of its meta node.
struct DataAreaLink {
    uint32_t type;
    int32_t meta_node_id;
};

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
    DataAreaLink** links;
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

// The character rules of the meta logical structure: an entry holds a
// literal string (null: none), category bytes and explicit 16-bit codes.
struct DataCharEntry {
    const char* literal;
    const uint8_t* categories;
    int32_t category_count;
    const uint16_t* codes;
    int32_t code_count;
};
// The plain request holds its entries in place, the grouped one reaches
// them through pointers.
struct DataCharRule {
    const DataCharEntry* entries;
    int32_t entry_count;
};
struct DataCharRule2 {
    const DataCharEntry* const* entries;
    int32_t entry_count;
};
struct DataMetaNode {
    int32_t id;
    const DataCharRule* rules;
    int32_t rule_count;
};
struct DataMetaNode2 {
    int32_t id;
    const DataCharRule2* rules;
    int32_t rule_count;
};
struct DataMetaStructure {
    const DataMetaNode* nodes;
    int32_t node_count;
};
struct DataMetaStructure2 {
    const DataMetaNode2* nodes;
    int32_t node_count;
};

// The codes an area may take: an empty list means no restriction (also
// when a list cannot grow). meta2 is used when meta is null.
struct DataAllowedCodes {
    uint16_t* codes;  // tracked block, null when empty
    int32_t count;
};
DataAllowedCodes data_area_allowed_codes(const DataArea* area, const DataMetaStructure* meta,
                                         const DataMetaStructure2* meta2);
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
