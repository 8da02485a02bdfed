// Speck removal on 1-bit pages (rows of (width + 7) / 8 bytes, 1 = black):
// the working page before the frame extraction, and the interior of one cell.
#pragma once

#include <cstdint>

struct TateLine;
struct YokoLine;

// Cleans the full-resolution working page in place (components of at most
// 3 x 3 pixels, and the dots of the dotted lines already found, whose lists
// are at labelling scale) and reduces it to the labelling scale with the
// driver's ladder; the reduced page is *noiseFree (tracked_free) and the
// labelling width and height are published in the page globals. labelWork:
// the labeller's work area (0x300000 int32). 0; 10 when the label array or
// the reduction cannot be allocated; -1 when labelling fails.
int DelNoise(uint8_t* page, int tateCount, int yokoCount, const TateLine* tate, const YokoLine* yoko,
             uint8_t** noiseFree, int resolution, int32_t* labelWork, int32_t* rowBuffer);

// Erases the 4-connected components of the window x1..x2, y1..y2 that have
// fewer than minPixels pixels, whose box width + height is below minSize, or
// whose pixels are nearly all boundary pixels (n / b < 1.1). 0, or the
// labeller's code (1 memory, 8 no component in the window).
int niblack4_filter_components(uint8_t* page, int width, int height, int x1, int y1, int x2, int y2, int minPixels,
                               int minSize);

// One-pixel speck cleaner, three passes over the window (reading one pixel
// beyond it); returns the bytes per row.
int tbl_clean_specks1(uint8_t* page, int width, int height, int x1, int x2, int y1, int y2);
// Two-pixel speck cleaner, two passes over rows y1 .. y2 - 1.
int tbl_clean_specks2(uint8_t* page, int width, int height, int x1, int x2, int y1, int y2);

// Re-binarises the window: a grey image made by spreading a kernel around
// every black pixel, cut at its Otsu threshold. 0, or 1 without memory.
int niblack4_rebinarize_window(uint8_t* page, int width, int x1, int x2, int y1, int y2);

// The Otsu threshold of a 256-bin histogram of total pixels.
int grey_otsu_threshold(const uint32_t* histogram, uint64_t total);
