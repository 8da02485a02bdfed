// The text inside a figure region of a 1-bit page: the figure is taken apart
// into components of black pixels (dark text) and of white pixels (light
// text on a dark ground), neighbouring components of like stroke texture
// are grouped, every group is read as text, and the set of non-overlapping
// groups that reads best is painted into a new 1-bit image with a score.
//
// Both entries run inside the thread's texture lists (figure_texture_reset
// before, figure_texture_free after); only the output image outlives them.
#pragma once

#include <cstdint>

struct LabelRect;
struct ComponentPixels;
struct RingSet;

// Page pixels (rows of row_bits / 8 bytes), the region x1, y1, x2, y2
// (inclusive) and its resolution. On success *image is a new tracked image
// of ((x2 / 8 - x1 / 8 + 4) / 4) x 4 bytes a row and y2 - y1 + 1 rows whose
// origin is the region's first byte and first row (the caller frees it),
// and *score the score. 0, or the failing step's code (0x3D03E9 out of
// memory, 1 or 8 from a labelling, 0x20010 without the table library's
// labeller, a code of the result fetch) with *image null.
int figure_text_highres(const uint8_t* page, int row_bits, int page_height, int x1, int y1, int x2, int y2,
                        uint8_t** image, int resolution, int32_t* score);

// The low-resolution form: no erosion, components of the region itself.
struct FigureTextArgs {
    const uint8_t* page;
    int row_bits;
    int page_height;
    int x1, y1, x2, y2;
    uint8_t** image;
    int resolution;
    int32_t* score;
};
int figure_text_lowres(const FigureTextArgs* args);

// qsort order of component records: x1, y1, x2, y2, pixel count, ascending.
// It lives with the texture tools (TextureComponents.h), which the figure
// preprocessing of character recognition shares.
int component_rect_compare(const void* a, const void* b);
// -1 for the line end, break and end-of-list marks (10, 12, 0xFFFE); 0 for
// the other control codes 0-15 and 0xFFF0-0xFFFF and the spaces 32 and
// 0x8140; 1 for a character.
int char_code_kind(uint16_t code);

// Groups of linked components (two or more members each).
struct ComponentGroup {
    int32_t member_count;
    int32_t* members;  // component indices 1..n
};
struct ComponentGroups {
    int32_t count;
    ComponentGroup* groups;
};
// Links neighbouring components of like texture (entries 1..count, boxes in
// window coordinates, pixels[k - 1] the pixels of component k) of a region
// of the given size, short side s, long side l, vertical flag; the groups
// of linked components. 0 or 0x3D03E9.
int components_group(const LabelRect* components, int count, const ComponentPixels* pixels, int region_width,
                     int region_height, int s, int l, int vertical, ComponentGroups* out);
// The misfit m + t of two components: the smaller of the two axes' overlap
// misfits plus the texture term from the boundary ratios ri and rj (the
// pair links when it is below 0.55). Infinite when a ratio is 0.
float component_pair_misfit(const LabelRect& i, const LabelRect& j, float ri, float rj);

// One measured group.
struct FigureGroup {
    int16_t x1, y1, x2, y2;
    int32_t area;
    float area_ratio;
    int32_t certainty_sum, certainty_mean;
    int32_t distance_sum, distance_mean;
    int32_t vertical;
    int32_t pixel_sum;
};
// The score of a clique of groups (indices into groups, count of them).
int64_t clique_group_score(const FigureGroup* groups, const int32_t* members, int count);
// 1 when the two groups' boxes do not overlap (touching counts as apart).
int groups_disjoint(const FigureGroup& a, const FigureGroup& b);
