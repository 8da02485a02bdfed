// Underlines under horizontal text lines: long dense horizontal runs near a
// line's bottom are found, erased from the image, and the line's character
// boxes rebuilt from the cleaned pixels.
#pragma once

#include <cstdint>

struct OcrBox;
struct TextLineNode;

inline constexpr int kUnderlineMaxRuns = 5120;
inline constexpr int kUnderlineMaxGroups = 384;

struct UnderlineRun {
    int16_t x1, x2, y1, y2;
    uint16_t count;  // black pixels of its first row
    uint8_t kind;    // 0 thin, 9 thick; 1 and 2 while grouping
    uint8_t spare;
};
struct UnderlineGroup {
    int16_t x1, x2, y1, y2;
    uint16_t count;
    uint8_t thickness;
    uint8_t spare;
};

// Black pixels of row y between columns xa and xb inclusive (image rows of
// width / 8 bytes).
int underline_count_row_pixels(const uint8_t* image, int width, int y, int xa, int xb);
// Clears the pixels of x1..x2, y1..y2.
void underline_clear_rect(uint8_t* image, int width, int x1, int y1, int x2, int y2);
// Dense rows of every window of `window` columns over the rectangle (left x0,
// top y0, w x h): the runs found, or -9 past kUnderlineMaxRuns.
int underline_scan_runs(const uint8_t* image, int x0, int y0, int w, int h, int width, int window, int half,
                        UnderlineRun* runs);
// Groups the runs of a line (x1, y1, x2, y2): the groups made, or -10 past
// kUnderlineMaxGroups.
int underline_group_runs(int count, UnderlineRun* runs, int x1, int y1, int x2, int y2, UnderlineGroup* groups);
// Frees whichever of the buffers are not null.
void underline_free_buffers(UnderlineRun* runs, UnderlineGroup* groups);

// The text driver's form: also lists the runs of every line with an
// underline in `ruled` (at most 100, *ruled_count raised). The image is
// the driver's private copy (width a multiple of 8), which is changed.
// 0; 1 out of memory or a failed step (the labeller's code passed on); 8 for
// a line taller than 6615 pixels.
int underline_detect_remove_text(TextLineNode* lines, int32_t count, uint8_t* image, int width, int height, int size,
                                 OcrBox* ruled, uint16_t* ruled_count);
// The same without the list; `scale` multiplies the line boxes and the size.
int underline_detect_remove(TextLineNode* lines, int32_t count, uint8_t* image, int width, int height, int size,
                            int scale);
