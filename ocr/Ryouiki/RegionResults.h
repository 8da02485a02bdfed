// Region records of the segmentations: one per text block, table, figure,
// framed text area and separator line, written into the caller's list; and
// the text blocks cut from a region's ordered text lines in reading order.
#pragma once

#include <cstdint>

#include "ocr/Ryouiki/LineGroup.h"

struct AreaSet;
struct LabelRect;
struct LineOrder;
struct SeparatorSet;
struct TextLineNode;

inline constexpr uint16_t kRegionText = 0;
inline constexpr uint16_t kRegionTable = 1;
inline constexpr uint16_t kRegionFigure = 2;
inline constexpr uint16_t kRegionFramedText = 3;
inline constexpr uint16_t kRegionHorizontalRule = 4;
inline constexpr uint16_t kRegionVerticalRule = 5;
inline constexpr uint16_t kRegionHandText = 6;

#pragma pack(push, 1)
struct RegionLineRecord {
    uint16_t x1, y1, x2, y2;
    uint8_t vertical;  // 1 when the line reads vertically
    uint8_t reserved;
};
static_assert(sizeof(RegionLineRecord) == 10);

// 16 bytes and the line pointer (20 on a 32-bit build).
struct RegionRecord {
    uint16_t kind;
    uint16_t x1, y1, x2, y2;
    uint8_t direction;  // text blocks: 0 horizontal, 1 vertical; others 255
    uint8_t subkind;    // 255; 15 for separators and blocks from lines; a framed area's flags
    uint32_t line_count;
    RegionLineRecord* lines;  // owned by the record (tracked), or null
};
#pragma pack(pop)
static_assert(sizeof(RegionRecord) == 16 + sizeof(void*));

// The caller allocates the records zeroed for `capacity` and sets count 0;
// the writers append and skip what would not fit.
struct RegionResultList {
    RegionRecord* records;
    uint16_t capacity;
    uint16_t count;
};

// Appends figures (2), tables (1), ruled lines (4), separators (4 for a
// node of kind 64, else 5), framed text areas (3, subkind = kind & 15) and
// text blocks (0, or 6 for a hand-text node), each from its node's box;
// with `want_lines` a text block gets one line record per child. Any list
// may be null. 0, or 1 when a line array cannot be made (the line arrays
// written so far are then freed).
int ryouiki_res(RegionResultList* out, const PtrList* texts, const PtrList* figures, const PtrList* tables,
                const PtrList* separators, const PtrList* framed, const PtrList* ruled, bool want_lines);

// Appends the areas of the set (list 2 figures, 0 tables, 3 framed text),
// the ruled lines and separators, then the text blocks cut from the lines
// (count lines chained from `lines`, in the order given) where a block would
// meet another record or a later group's line; merges overlapping blocks
// when the region has no figures, framed areas or separators; and sorts
// the records into reading order (direction 1 horizontal, 2 vertical).
// Returns 0.
int region_results_from_lines(RegionResultList* out, const TextLineNode* lines, int count, const LineOrder* order,
                              const AreaSet* areas, int direction, const SeparatorSet* separators,
                              const LabelRect* ruled, int ruled_count);

// Frees the line arrays of the list's records (the records stay).
void region_results_free_lines(RegionResultList* list);
