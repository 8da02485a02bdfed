// Colours of an existing document structure measured on the colour page it
// was found on: the ink of text blocks, line blocks, ruled lines and text
// lines, and the background of every node.
#pragma once

#include <cstdint>

struct BitPlane;
struct DocNode;
struct DocumentStructure;
struct OcrBitImage;

// Measures the structure's colours (boxes in page coordinates, divided by
// scale onto the prepared page). 0, 8 when an item's area cannot be
// measured, or a measuring code.
// Clears the mask and sets the pixels of every table block, ruled line and
// text line of the structure that overlaps the node without being it or
// containing it (boxes divided by scale).
void draw_node_mask(BitPlane& mask, const DocumentStructure* doc, const DocNode* node, int scale);

uint32_t measure_structure_colors(DocumentStructure* doc, const OcrBitImage& bilevel, const void* dib,
                                  const OcrBitImage& text_image, int scale);
