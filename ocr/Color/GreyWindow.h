// Otsu thresholds of the grey levels inside a window of an 8-bit image,
// with thresholds moved part of the way toward either class's mean, and the
// cutting of a window out of a 1-bit image for the figure texture analysis.
#pragma once

#include <cstdint>

// The Otsu threshold t of the inclusive window (0 when no between-class
// variance is positive); *high and *low are t moved by w toward the mean of
// the upper and the lower class, *separability the greatest variance.
int gray_window_otsu(const uint8_t* image, int stride, int unused, int x1, int y1, int x2, int y2, double w,
                     int* high, int* low, float* separability);
// The same with two weights, and the greatest variance and its ratio to the
// total variance (0 when that is 0).
int gray_window_otsu2(const uint8_t* image, int stride, int unused, int x1, int y1, int x2, int y2, double w1,
                      double w2, int* high1, int* high2, int* low1, int* low2, float* variance, float* ratio);

// The texture code's out-of-memory result.
inline constexpr int kTextureNoMemory = (0x3D << 16) | 0x3E9;

// Copies bytes x1 / 8 .. x2 / 8 of rows y1 .. y2 (rows of (width + 7) / 8
// bytes) into a new texture block, the bits left of x1 and right of x2
// cleared. *out null and 0 for an empty row range; kTextureNoMemory.
int texture_cut_window(const uint8_t* image, uint8_t** out, int x1, int y1, int x2, int y2, int width, int unused);

struct LabelRect;
struct TextureWindow;

// The label maps, components, filtered copies and groups of the normal and
// the inverted window for the figure texture analysis, in order: label both
// (moved to window coordinates), copy both lists, sort them for regions not
// taller than wide, filter them by the short side and group them: groups
// and inverse_groups get the ComponentPixels of the filtered components, the
// group records (RingSet** each, may be null) their empty RingSets. 0 or the
// first step's code; what this call made is freed on a failure, and belongs
// to the caller (texture memory) on success.
struct TexturePrepared {
    uint16_t* map;
    LabelRect* components;
    uint16_t count;
    uint16_t* inverse_map;
    LabelRect* inverse_components;
    uint16_t inverse_count;
    LabelRect* filtered;
    uint16_t filtered_count;
    void* groups;
    LabelRect* inverse_filtered;
    uint16_t inverse_filtered_count;
    void* inverse_groups;
};
int maesyori_prepare_textures(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                              int short_side, int vertical, int x1, int unused1, int x2, int unused2,
                              TexturePrepared* out, void* group_record, void* inverse_group_record);
// The same preparation for the low-resolution figure text: the copies of
// regions not taller than wide sorted with component_rect_compare (x1, y1,
// x2, y2, pixel count, ascending), and the inverted copy made of the
// window's rows only. The window's x1 and x2 are the region's.
int figure_preprocess(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                      int short_side, int vertical, TexturePrepared* out, void* group_record,
                      void* inverse_group_record);
