// The caller's node definitions of the first generation of the
// logical-structure recognition: read by the recognition and by the keyword
// definitions made from them for the word extraction.
#pragma once

#include "ocr/base/LsParamBlocks.h"

#include <cstdint>

struct LsNodeDef;

struct LsCheckList {
    LsStringGroup* context_groups;  // looked for around a candidate
    int32_t context_group_count;
    LsStringGroup* own_groups;  // required in a candidate's own text
    int32_t own_group_count;
};

// A piece of a data pattern: its text ("*" any character), then the
// character conditions of its wildcards as the word extraction reads them:
// the character kinds allowed (1 digits ... 8 every character, see
// DataCharInfo), single codes allowed besides, and the length limits (a
// minimum below 1 counts as 1, a maximum of 0 or below is no limit).
struct LsPatternPiece {
    char* text;
    uint8_t* kinds;
    int32_t kind_count;
    uint16_t* codes;
    int32_t code_count;
    int32_t min_length;
    int32_t max_length;
};
struct LsPatternDef {
    LsPatternPiece* pieces;
    int32_t piece_count;
};

inline constexpr uint32_t kLsStringInOneCell = 0x1, kLsStringOneLine = 0x10, kLsStringExtend = 0x20;

struct LsStringDef {
    uint32_t flags;
    LsPatternDef* patterns;
    int32_t pattern_count;
    char** texts;  // the item texts (variants)
    int32_t text_count;
    uint16_t max_char_no, min_char_no, fixed_char_no;
    uint32_t data_merge_param;  // the percentage, 100 by default
    uint32_t prior;             // the string's weight in per mille
};

// An extra definition: its identifier and name.
struct LsExtraDef {
    int32_t id;
    char* name;
};

struct LsNodeDef {
    uint32_t node_type;
    uint32_t kind;  // 0 item node, 1 data node
    uint32_t id;    // the node identifier word
    char* name;
    LsExtraDef* extra;
    LsNodeDef* parent;
    LsNodeDef** child_defs;
    int32_t child_count;
    LsStringDef* strings;
    int32_t string_count;
    LsCheckList* check_lists;
    int32_t check_list_count;
    uint16_t max_str_no;
    int32_t forward_no;
    LsNodeDef** forwards;
    int32_t backward_no;
    LsNodeDef** backwards;
    int32_t eliminate_no;
    LsNodeDef** eliminates;
    int32_t extra_no;
    LsNodeDef** extra_links;
    LsNodeDef* link;
    uint32_t clique_flag, matrix_flag, upper_item;  // 16-bit values
    uint32_t position_flag;
    uint32_t independent_flag;
};

struct LsNodeDefSet {
    uint32_t string_total;
    LsNodeDef** nodes;
    int32_t node_count;
    LsExtraDef** extras;
    int32_t extra_count;
};
