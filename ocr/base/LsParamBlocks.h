// The seven blocks of a second-generation parameter record (LsParams2):
// every threshold of logical-structure recognition. Each block is owned by
// its record and made zeroed with the defaults written in; words without a
// named use carry their defaults all the same. Pixel values hold at
// `base_dpi` and are scaled to the page by resolution / base_dpi. Strings
// are owned three-byte buffers (one or two Shift_JIS bytes and a zero).
#pragma once

#include <cstdint>

struct MetaNode;

// A group of strings (owned texts) of a check list.
struct LsStringGroup {
    char** strings;
    int32_t string_count;
};

struct LsParams2Chars {
    int32_t base_dpi;      // 400
    int32_t stroke_count;  // 14
    char** stroke_chars;   // characters a misread ruled line produces
    float stroke_ratio;    // 0.7: a noise line has more than this share of stroke characters ...
    int32_t stroke_min;    // 10: ... and more than this many
    int32_t stroke_floor;  // 0: lines of at most this many characters are never noise lines
    int32_t spare[10];
};

struct LsParams2Mode {
    int32_t words[4];  // 1, 0, 3, 0; words[1] is read by the second-generation driver
};

struct LsParams2Text {
    // Per string definition, set by the caller.
    int32_t max_char_no, min_char_no, fix_char_no;
    int32_t data_merge_param;  // 100
    int32_t mode_rate;         // 1000, chosen from the mode block
    int32_t word6;             // 500
    int32_t prior;             // the string's weight
    LsStringGroup* groups;     // string groups and their count
    int32_t group_count;
    LsStringGroup* groups2;    // a second list of string groups
    int32_t group2_count;
    float item_share;            // 0.33
    int32_t booking_min_height;  // 10, at base_dpi
    int32_t booking_bins;        // 150
    float min_height;            // 0.5: a keyword match lower than this share of the booking height is dropped
    float height_limit;          // 5.0
    int32_t cands;               // 4: recognition candidates examined per character
    int32_t booking_confidence;  // 700
    int32_t noise_dist_max;      // 1500: candidate score limit of the noise-line test
    int32_t dist_max;            // 1700: candidate score limit of the character test
    int32_t word21, word22;      // 5, 5
    float gap_factor;            // 1.5
    float alignment_factor;      // 1.3
    float distance_scale;        // 48.0
    int32_t word26, word27;      // 3, 5
    int32_t separator_count;     // 5
    char** separators;
    int32_t counter_count;  // 12
    char** counter_chars;
    int32_t gap_v_max, gap_v_min, gap_h_max, gap_h_min;  // 40, 0, 400, 0
    int32_t word36, word37, word38;                      // 10, 10, 10
    int32_t spare[6];
};

struct LsParams2Geometry {
    int32_t grouping;        // 0
    int32_t gap_limit;       // 100
    int32_t edge_tolerance;  // 50
    int32_t row_tolerance;   // 10
    int32_t below_distance;  // 200
    int32_t col_merge_gap;   // 15: grid lines closer than this are merged
    int32_t join_share;      // 800 per mille
    int32_t word8;           // 900
    int32_t word9;           // 3
    int32_t row_merge_gap;   // 0
    int32_t spare[5];
};

// A list of definition nodes: the array is the record's, the nodes are not.
struct LsNodeList {
    int32_t count;
    MetaNode** nodes;
};

struct LsParams2Match {
    // Per definition node, set by the caller.
    LsNodeList forwards, backwards, eliminates, extras;  // forward_no, backward_no, eliminate_no and a fourth
    MetaNode* link;
    int32_t clique_flag, matrix_flag, upper_item, position_flag;
    int32_t independent_flag;  // set to 2, levels becomes 1
    int32_t word15, word16, word17;  // 20, 500, 700
    int32_t rule_kind;               // 0
    int32_t levels;                  // 2
    int32_t trim_share;              // 250 per mille
    int32_t word21, word22, word23;  // 500, 50, 50
    int32_t dx_min, dy_min, dx_max, dy_max;  // -500, -100, 1000, 400
    int32_t word28, word29, word30, word31;  // 0, 0, 5, 5
    int32_t closing_char_limit;              // 3
    int32_t word33;                          // 1
    int32_t spare[6];
};

struct LsParams2Fix {
    int32_t max_str_no;  // per definition node, 0
    int32_t word2, word3, word4;  // 3, 2, 15
    float word5;                  // 0.7
    int32_t spare[6];
};

struct LsParams2Spare {
    int32_t words[6];
};
