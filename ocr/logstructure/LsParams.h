// The inputs of a first-generation logical-structure run besides the page:
// its parameters, the page statistics and the caller's node definitions.
#pragma once

#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/LsParamBlocks.h"

#include <cstdint>

// Parameters of a run, seven sub-records; ls_make_params gives the defaults.
// Pixel values hold at base_dpi.
struct LsParamsChars {
    int32_t base_dpi;         // 400
    char bar_strings[14][4];  // bar-like characters, zero-terminated
    float bar_ratio;          // share of bar-like characters that makes a bar line
    int32_t bar_min;          // a bar line needs more bar-like characters than this
    int32_t bar_line_min;     // lines of this many characters or fewer are not tested
};
struct LsParamsMode {
    int32_t words[4];  // 1, 0, 3, 0
};
struct LsParamsLimits {
    int32_t char_cands;       // candidates tried per character by the single-character tests
    int32_t own_check_cands;  // candidates tried by the own-text tests
    int32_t char_dist_max;    // candidates at this distance or above are not tried
    int32_t cand_dist_max;    // distance bound of ls_char_in_cell_text
    float min_height_ratio;
    float wide_char_ratio;
    float distance_scale;
    int32_t edge_slack;
    int32_t cell_rest_max;
    char separators[5][4];
    int32_t sep_scan_count;
    float sep_gap_factor;
    int32_t rescue_margin;
    int32_t rescue_above_min, rescue_above_max;
    int32_t rescue_left_min, rescue_left_max;
    float gap_factor;        // largest gap of keyword connection, in character heights
    float alignment_factor;  // line alignment tolerance of keyword connection
    int32_t mode_rate;       // 1000, chosen from the mode block
    int32_t word6;           // 500
    LsStringGroup* groups;   // string groups and their count
    int32_t group_count;
    LsStringGroup* groups2;  // a second list of string groups
    int32_t group2_count;
    float word12;                // 0.33
    int32_t booking_min_height;  // 10, at base_dpi
    int32_t booking_bins;        // 150
    int32_t boundary_color_scale;  // 30
    int32_t booking_confidence;    // 700: a character counts for the booking height above this
    int32_t boundary_before, boundary_after;  // 3, 3: regions examined around a candidate boundary
    int32_t word29;                           // 5
    char counter_chars[12][4];                // counter and unit characters
    int32_t word41, word42, word43;           // 4, 8, 10
};
struct LsParamsArea {
    int32_t cover_min;
    int32_t fix_item_share;
    int32_t line_gap;
    int32_t line_step;
    int32_t underline_distance;
    int32_t merge_gap;  // grid edges closer than this are merged
    int32_t word2, word12, word17;  // 100, 30, 3
};
struct LsParamsTree {
    int32_t ancestor_depth;  // ancestor levels that get matching matrices
    int32_t near_margin, data_reach, above_slack, near_gap, mid_gap, far_gap;
    int32_t overlap_limit, own_cover_limit, adjacency_limit, trim_overlap_min;
    int32_t extend_gap, fix_room_factor, settle_rate_ratio, settle_size_ratio;
    int32_t char_area_share;  // 700: overlap in per mille that ties a character to an area
    int32_t word20, word27, word35, word36, word37, word38, word39, word40, word43, word44, word45;
};
struct LsParamsMatch {
    int32_t band_step, rule_slack, rule_min;
    float rule_share;
};
struct LsParamsScore {
    float pick_max;
    int32_t region_char_max;
};
struct LsParams {
    LsParamsChars chars;
    LsParamsMode mode;
    LsParamsLimits limits;
    LsParamsArea area;
    LsParamsTree tree;
    LsParamsMatch match;
    LsParamsScore score;
};

// Fills every parameter with its default; 0, or 0x10000 for null.
uint32_t ls_make_params(LsParams* params);

// The page facts of a run: the boxes of the noise lines (document lines the
// noise-line test rejected; no keyword match may overlap one) and the
// booking height.
struct LsBooking {
    uint32_t char_height;  // the booking height: the most frequent character height of the page
    uint32_t bar_count;
    uint32_t* bar_boxes;  // per noise line two packed corners x | y << 16
};

// A new zeroed record into *out; 0, 0x10000 for null, 0x10001 when out of memory.
uint32_t ls_make_booking(LsBooking** out);
// Releases a record and its boxes. Null accepted.
void ls_free_booking(LsBooking* booking);

