// The component tools of the figure texture analysis that the texture
// preparation of character recognition uses: labelling a window through the
// table library's labeller, moving and bounding component boxes, the size
// filters of black and white components, their order, and the component
// groups. Blocks come from the thread's texture memory list.
#pragma once

#include <cstdint>

struct LabelRect;

// The window record of the labelling tools: a leading word, then the box.
struct TextureWindow {
    uint32_t word;
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(TextureWindow) == 12);

// The result of the figure code when the table library has no labeller.
inline constexpr int kTextureNoLabeller = 0x20010;

// Labels the black components of the window through the table library's
// labeller: a 16-bit label map of the window and a component list of
// count + 1 records (entry 0 zero). 0; 1 when memory runs out; 8 for no
// component or more than 0xFFFD; kTextureNoLabeller when the table library
// offers no labeller (outputs null and 0).
int texture_label_window(const uint8_t* image, int width, int height, int unused, const TextureWindow* window,
                         uint16_t** map, LabelRect** components, uint16_t* count);
// Moves entries 1..count to window coordinates. 0.
int texture_shift_rects(LabelRect* components, const TextureWindow* window, int count);
// The bounding box of entries 1..count. 0.
int texture_bounds(const LabelRect* components, int count, int* x1, int* y1, int* x2, int* y2);
// Keeps the text-sized components for the short side s (vertical regions:
// flag 1, horizontal: flag 0); the list is replaced by a new texture block.
// 0, or (0x3D << 16) | 0x3E9.
int texture_filter_components(LabelRect** components, uint16_t* count, int short_side, int vertical);
// The same rule for white components, which must also lie off the black
// components' bounds.
int texture_filter_inverse_components(LabelRect** components, uint16_t* count, int short_side, int vertical, int bx1,
                                      int by1, int bx2, int by2);
// qsort order of component records for regions not taller than wide.
int texture_component_order(const void* a, const void* b);
// The component groups of the figure analysis. Not in this build: 14 ("not
// supported"), nothing allocated.
int texture_groups_init(int count, void* groups);
int texture_groups_fill(int window_width, const uint16_t* map, const LabelRect* components, int count, void* groups);
