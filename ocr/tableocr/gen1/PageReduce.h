// OR-reductions of a 1-bit page for labelling: an output pixel is black when
// any pixel of its source block is. Outputs are new zero-filled buffers of
// the tracked allocator, owned by the caller, with widths a multiple of 8.
#pragma once

#include <cstdint>

struct TablePageDesc {
    uint32_t unused0;
    int16_t width;
    int16_t height;
    int16_t rowBytes;
    int16_t resolution;
    uint32_t unused1;
    const uint8_t* pixels;
};

// Reduction chosen by the resolution: factor 1 up to 100 dpi (a copy), 2 up
// to 600 dpi (600 counts as 400), 8 above. 0, or 10 when the buffer cannot be
// allocated (the outputs are then left as they were).
int S_StretchImg(const TablePageDesc* page, int* width, int* height, uint8_t** pixels, int* resolution, int* factor,
                 int targetResolution = 200);

// Reduction by a wanted factor (in *factor; below 2 a copy, 8 and above 8),
// skipping white source rows; *factor receives the factor used. 0, or 10.
int S_MakeReduceImage(const TablePageDesc* page, int* width, int* height, uint8_t** pixels, int* resolution,
                      int* factor);

// The reducer kernels: rowBytes source bytes per row, height source rows,
// into outBytes bytes per output row.
void tbl_reduce_or2(const uint8_t* src, int rowBytes, int height, uint8_t* out, int outBytes);
void tbl_reduce_or8(const uint8_t* src, int rowBytes, int height, uint8_t* out, int outBytes);
