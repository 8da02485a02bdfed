// The component tools of the figure texture analysis (also used by the texture
// preparation of character recognition): labelling a window through the
// table library's labeller, moving and bounding component boxes, the size
// filters of black and white components, their order, an erosion, and the
// pixels, boundaries and rings of components. Blocks come from the thread's
// texture memory list unless said otherwise.
#pragma once

#include <cstdint>

struct LabelRect;
struct LblRect;

// The window record of the labelling tools: a leading word, then the box.
struct TextureWindow {
    uint32_t word;
    uint16_t x1, y1, x2, y2;
};
static_assert(sizeof(TextureWindow) == 12);

// The result of the figure code when the table library has no labeller.
inline constexpr int kTextureNoLabeller = 0x20010;

// The figure code's results besides 0 and 8 (no component, or more than
// 0xFFFD): out of memory, and out of memory inside a labelling step.
inline constexpr int kTextureToolsNoMemory = (0x3D << 16) | 0x3E9;
inline constexpr int kTextureLabelNoMemory = 1;

// A pixel of a component, in window coordinates.
struct TexturePoint {
    int32_t x, y;
};
struct PointList {
    int32_t count;
    TexturePoint* points;
};
// Every pixel of one component and how many of them lie on its boundary.
struct ComponentPixels {
    uint16_t label;
    int32_t pixel_count;
    int32_t boundary_count;
    TexturePoint* points;
};
// The ring of one component: the pixels of its box that are not its own and
// touch it (8-neighbourhood); 0 rings when there is none.
struct RingSet {
    int32_t ring_count;
    PointList* rings;
};

// Calls the table library's labeller on the window x1..y2 of a 1-bit image
// of the given width: a 32-bit label per window pixel (rows of the window's
// width) into map, components 1..*count into the array in image
// coordinates, in the labeller's own record (number, box from byte 4). 0; 8
// when it finds no component; kTextureNoLabeller when the table library
// offers no labeller.
int texture_label_window(const uint8_t* image, int width, uint32_t* map, uint32_t* work, uint16_t x1, uint16_t y1,
                         uint16_t x2, uint16_t y2, int* count, LblRect* components);
// Labels the window of a small cut image (rows of width_bits / 8 bytes):
// a 16-bit label map of the window (tracked block of the texture list) and a
// component list of 0xFFFE records, entry 0 zero, boxes in image
// coordinates, each with its pixel count. 0; kTextureLabelNoMemory; 8 for no
// component or more than 0xFFFD; kTextureNoLabeller. Outputs null and 0 on
// a failure.
int texture_label_cut(const uint8_t* cut, int width_bits, int height, const TextureWindow* window, uint16_t** map,
                      LabelRect** components, uint16_t* count);
// The same for a region of a full image whose rows are row_bits (a multiple
// of 8) long.
int texture_label_region(const uint8_t* image, int row_bits, int height, int row_bytes, const TextureWindow* window,
                         uint16_t** map, LabelRect** components, uint16_t* count);
// Stores in every component's 32-bit value how many pixels of the label map
// (rows of the window's width) inside its box carry its label. 0.
int texture_count_label_pixels(const uint16_t* map, const TextureWindow* window, LabelRect* components, int count);
// Moves entries 1..count to window coordinates. 0.
int texture_shift_rects(LabelRect* components, const TextureWindow* window, int count);
// The bounding box of entries 1..count. 0.
int texture_rects_bbox(const LabelRect* components, int count, int* x1, int* y1, int* x2, int* y2);
// Keeps the text-sized components for the short side s (vertical regions:
// flag 1, horizontal: flag 0, any other flag keeps none); the list is
// replaced by a new texture block. 0, or kTextureToolsNoMemory.
int texture_filter_black_components(LabelRect** components, uint16_t* count, int short_side, int vertical);
// The same rule for white components, which must also lie off the black
// components' bounds.
int texture_filter_white_components(LabelRect** components, uint16_t* count, int short_side, int vertical, int bx1,
                                    int by1, int bx2, int by2);
// A copy of the cut image of the region x1..y2 (rows of x2 / 8 - x1 / 8 + 1
// bytes) in which every pixel of the value (1: black) that has a 4-neighbour
// of the other value is changed; neighbours off the image count as the
// value. 0, or kTextureToolsNoMemory.
int bits_erode_cross(const uint8_t* cut, int x1, int y1, int x2, int y2, int value, uint8_t** out);
// One ComponentPixels per component 1..count of the label map (rows of
// map_width). 0, or kTextureToolsNoMemory (the partial results stay on the
// texture list).
int components_pixel_lists(int map_width, const uint16_t* map, const LabelRect* components, int count,
                           ComponentPixels** out);
// One RingSet per component.
int components_ring_sets(int map_width, const uint16_t* map, const LabelRect* components, int count, RingSet** out);
// count RingSets of one empty ring each.
int components_empty_ring_sets(int count, RingSet** out);
void free_pixel_lists(ComponentPixels* lists, int count);
void free_ring_sets(RingSet* sets, int count);

// The names the texture preparation of character recognition uses for the
// same tools: labelling a region of an image whose rows are (width + 7) / 8
// bytes, the bounds, the two filters and the component groups (the empty
// ring sets into *(RingSet**)record, the pixel lists into
// *(ComponentPixels**)groups).
int texture_label_window(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                         uint16_t** map, LabelRect** components, uint16_t* count);
inline int texture_bounds(const LabelRect* components, int count, int* x1, int* y1, int* x2, int* y2) {
    return texture_rects_bbox(components, count, x1, y1, x2, y2);
}
inline int texture_filter_components(LabelRect** components, uint16_t* count, int short_side, int vertical) {
    return texture_filter_black_components(components, count, short_side, vertical);
}
inline int texture_filter_inverse_components(LabelRect** components, uint16_t* count, int short_side, int vertical,
                                             int bx1, int by1, int bx2, int by2) {
    return texture_filter_white_components(components, count, short_side, vertical, bx1, by1, bx2, by2);
}
// qsort order of component records for regions not taller than wide.
int texture_component_order(const void* a, const void* b);
// qsort order of the figure text's component records: x1, y1, x2, y2, then
// the pixel count, all ascending.
int component_rect_compare(const void* a, const void* b);
int texture_groups_init(int count, void* record);
int texture_groups_fill(int window_width, const uint16_t* map, const LabelRect* components, int count, void* groups);
