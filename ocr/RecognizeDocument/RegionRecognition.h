// Recognition of one region (DocBlock) of a page: a 1-bit image of the
// region (the page itself, or a text image of the region's colour or grey
// pixels) goes through the engine's text, table or figure recognition, and the
// results become the block's characters in page coordinates, grouped into
// lines with one character size per line and per block.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocLine;
struct DocumentInput;
struct DocumentOptions;
struct OcrBitImage;
struct OcrBox;

// Kinds of callBinaryRecognition.
inline constexpr int kRegionText = 0, kRegionTable = 1, kRegionFigure = 2;

// Recognises the block's region. page_bits: a prepared copy of a 1-bit
// page (rows from the top, set bits black) or null. The recognition's
// result, yobl_ocr_result's, 0x20001 when an image or a result array cannot
// be made.
uint32_t callBinaryRecognition(const DocumentInput* input, const DocumentOptions* options, DocBlock* block,
                               const OcrBitImage* page_bits, int kind);

// The region (corners x | y << 16, inclusive) of the page as a text image
// in *out (pixels OCR_FREE). The scale 1 to 3, or -1.
int make_region_text_image(const void* dib, OcrBitImage* out, uint32_t corner1, uint32_t corner2, int resolution);

// A box of a text image at scale s with origin (x0, y0) in page
// coordinates, rounded outwards; an all-zero box stays zero.
OcrBox map_box_to_page(int s, const OcrBox& box, int x0, int y0);

// The block's characters into lines at the breaks (10, 11, 12, 0xFFFE),
// sizes set per line and block. 1, 0 out of memory.
int group_block_lines(DocBlock* block, int direction);
// The line sizes recomputed from the characters. 1.
int recompute_block_line_sizes(DocBlock* block);
// Lines of one column with similar sizes share their mean size.
void harmonize_line_sizes(int count, DocLine** lines, int direction);
// At least 0.8 of the line's measured characters are letters, digits or
// symbols of the engine's code page.
bool line_is_mostly_alphanumeric(const DocLine* line);
