// Tree-structured text-block extraction of a region: from the region's
// merged elements and its obstacle boxes to text blocks, each a small tree
// of lines (kind 3), character cells (kind 2) and elements or recognised
// character boxes (kind 1) below a block (kind 4; kind 5 for hand text).
// The nodes are the segmentation records (LineGroup: `members` are the
// children, `state` the type word, `lim_*` and `free_*` the second and
// third boxes, `stat_x` and `stat_y` the pitch pair).
#pragma once

#include "ocr/Ryouiki/LineGroup.h"

#include <cstdint>

inline constexpr uint16_t kTreeElement = 1;
inline constexpr uint16_t kTreeCell = 2;
inline constexpr uint16_t kTreeLine = 3;
inline constexpr uint16_t kTreeBlock = 4;
inline constexpr uint16_t kTreeHandBlock = 5;
inline constexpr uint16_t kTreeObstacle = 32;

// The extraction's parameters, passed by value through every stage; the
// defaults are the values the segmentation uses.
struct TreeExtractParams {
    double grow_gap_x = 1.0;
    double grow_gap_y = 1.0;
    double grow_tolerance = 0.1;
    double reserved_real = 0.1;
    double size_tolerance = 0.3;
    double position_tolerance = 0.25;
    double projection_ratio = 0.4;
    double run_tolerance = 0.2;
    double jump_tolerance = 0.5;
    double extension_ratio = 0.2;
    double pitch_tolerance = 0.2;
    double group_tolerance = 0.15;
    int32_t min_side = 3;
    int32_t border_elongation = 10;
    int32_t border_thin = 5;
    int32_t border_band = 1;
    int32_t reserved_int[3] = {0, 0, 0};
    int32_t max_line_seeds = 1000;
    int32_t reserved_seeds[2] = {1000, 1500};
    int32_t hand_mode = 0;  // 0 off; on otherwise; 2 also keeps hand text
    int32_t min_bands = 5;
};

// The images of the extraction: the working 1-bit image, the window's
// corners (x | y << 16, inclusive), and an optional full-resolution image
// with its integer scale (its resolution the working one times the scale),
// used only for recognition.
struct TreeImage {
    int resolution = 0;
    int row_bytes = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
    uint32_t origin = 0;
    uint32_t far_corner = 0;
    const uint8_t* full_pixels = nullptr;
    int full_row_bytes = 0;
    int full_height = 0;
    int scale = 1;
};

// Extracts the text blocks of the elements (kind-1 nodes, consumed: each
// ends in a block or is freed) around the obstacles (kind 32, read only).
// Blocks out receives the blocks, lines out every line of them block by
// block, characters out every cell of those lines; all three must be empty
// on entry and their nodes are the caller's (free_line_groups after
// seg_free_tree_list). Layout mode: low byte 0 horizontal lines only, 1
// vertical preferred, other values each block chooses; `only_english`
// forces it to 0. 0 or a stage's code (1 out of memory).
int tree_extract_text_blocks(PtrList* elements, PtrList* chars_out, PtrList* lines_out, PtrList* blocks_out,
                             PtrList* obstacles, const TreeImage& image, TreeExtractParams params, int layout_mode,
                             bool only_english);

// Removes (and frees) the elements without area, those of at most
// min_side both ways, and those crossing the inner frame of the window
// (border_band inside its edges) that are elongated (a side ratio of at
// least border_elongation) or thin (a side of at most border_thin). 0, or
// 1 when memory runs out (nothing removed).
int tree_noise_filter(PtrList* elements, const TreeImage& image, const TreeExtractParams& params);

// Frees, depth first, every node of the list whose kind differs from
// `keep_kind` with the same rule below it (a kept node and what hangs
// below it stay), then the list's array; the list is left empty.
void seg_free_tree_list(PtrList* list, uint16_t keep_kind);
// The same for one node's subtree; the node itself is always freed.
void seg_free_node_tree(LineGroup* node, uint16_t keep_kind);

// The node's box as the union of its children's boxes (unchanged without
// children).
void segnode_update_box(LineGroup* node);
// Sets the direction of every child line with its size (height for 1,
// width for 2) and mean pitch, recomputes the boxes below, and gives the
// node the direction and the integer means of its lines' sizes and gaps.
void segnode_set_direction(LineGroup* node, int direction);
// The mean centre-to-centre pitch of a line's children along the
// direction, children overlapping along it counted once: 0 with fewer than
// 2 children or no positive distance, -1 for a direction other than 1 or 2.
int segnode_mean_pitch(const LineGroup* line);
// The character cell of median area of a block (the children of its
// lines, largest first, index count / 2), or null.
LineGroup* segnode_median_char(const LineGroup* block);
