// Field tagging: value fields collect the recognised characters whose
// centre lies inside them, and every other field gets a text composed from
// the texts of up to five linked fields with configurable separators. Texts
// are multibyte strings (a code of 256 or more high byte first) of at most
// 256 bytes. The same rules serve a caller's field table (tag_run, behind
// yobl_ocr_tag) and the nodes of one table cell (tag_cells).
#pragma once

#include <cstdint>

struct DocChar;
struct DocNode;
struct OcrCharResult;

// The caller's settings.
struct TagSettings {
    uint16_t second_separator;  // between the texts of the second list; 0 none
    uint16_t join_separator;    // between the two composed texts; 0 none
    uint16_t first_separator;   // between the texts of the first list; 0 none
    uint16_t order;             // 0 first text then second, 1 the other way
    int32_t second_limit;       // links used of the second list; -1 all
    int32_t first_limit;        // links used of the first list; -1 all
    int32_t link_direction;     // 1 the last links, 0 the first
};
static_assert(sizeof(TagSettings) == 20);

// One 360-byte record of the caller's field table.
struct TagField {
    uint16_t x1, y1, x2, y2;  // inclusive
    int16_t id;               // -1: free entry
    uint8_t unused1[8];
    int16_t kind;  // 3: value field
    uint8_t unused2[24];
    int32_t first_links[5];  // 1-based field numbers, 0 ends the list
    uint8_t unused3[4];
    int32_t second_links[5];
    uint8_t unused4[4];
    char text[257];
    uint8_t unused5[11];
};
static_assert(sizeof(TagField) == 360);
static_assert(__builtin_offsetof(TagField, kind) == 18 && __builtin_offsetof(TagField, first_links) == 44 &&
              __builtin_offsetof(TagField, second_links) == 68 && __builtin_offsetof(TagField, text) == 92);

// The field table of yobl_ocr_tag.
struct TagFieldTable {
    TagField* fields;
    uint16_t count;
};

inline constexpr int16_t kTagFieldValue = 3;
inline constexpr int kTagTextMax = 256;

// Tags the characters into the table's fields (mode must be 1). 0, or with
// 0x20000 merged in: 2 (null settings or table), 3 (no fields), 14 (order or
// link direction not 0 or 1), 19 (mode); 0x10001 out of memory. With no
// characters or both limits 0: 0 and nothing changes.
uint32_t tag_run(uint32_t mode, const TagSettings* settings, TagFieldTable* table, const OcrCharResult* chars,
                 uint32_t char_count);
// Tags the characters into the tag information of the nodes of one cell.
// 0, or 0x10001 out of memory (no text changed).
uint32_t tag_cells(uint32_t char_count, const TagSettings* settings, DocNode* const* nodes, uint32_t node_count,
                   DocChar* const* chars);
