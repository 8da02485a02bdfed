// Erasing the border ruled lines of one table cell, and any part of them
// reaching into the cell, from a copy of the 1-bit page window before the
// cell's text is segmented; the window is cut down to the cell's interior.
#pragma once

#include <cstdint>

struct DocNode;
struct DocRuledLine;
struct OcrBitImage;
struct OcrImageWindow;

// Boxes in window coordinates, inclusive.
struct FrameBox {
    int x1, y1, x2, y2;
};
struct FrameGeometry {
    FrameBox frame;   // outer extent of the four border lines
    FrameBox window;  // processing window: frame widened by r, clipped
    FrameBox inner;   // the interior sought
    int r;            // resolution / 20
    int area_limit, width_limit, height_limit;
    int origin_x = 0, origin_y = 0;  // the processing window's first pixel on the page
};

// Cleans the cell window of the inner node (with its four borders). 0, or
// 0x10001 out of memory (window unchanged). A frame no larger than
// resolution / 20 + 2 either way leaves the window unchanged. On success
// the window describes a new buffer (*owned, tracked, the caller's) holding
// only the interior, and the node's box is widened to include it.
int remove_frame_lines(const OcrBitImage& page, OcrImageWindow* window, DocNode* node, uint8_t** owned);

// The stripping on a byte-aligned copy (bit 0 = window x 0): the final
// interior goes to geometry->inner. The dots and dashes of a dotted or
// dashed border (kinds 1, 3 and 7) are erased as components lying on the
// borders' own lines. 0, or 0x10001 out of memory.
int strip_frame_lines(uint8_t* bits, int width, int height, int row_bytes, int resolution, FrameGeometry* geometry,
                      DocNode* node);

// Clears every row (column) whose count exceeds the limit, moving from start
// toward end; after one was cleared, the first below limit / 3 stops the run
// and is returned; else start. `columns` picks columns.
int clear_line_run(uint8_t* bits, int width, int height, int row_bytes, int* counts, int limit, int start, int end,
                   bool columns);
// Appends the node to the ruled line's node list (ignored on failure).
void add_cell_to_line(DocRuledLine* line, DocNode* node);
