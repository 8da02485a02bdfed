// The colour analysis step of the document flow on a colour page: the
// colour-frame analysis around the colour assignment (ruled lines cut into
// pieces and joined into runs by colour, text lines split where their
// colours change, colour cells built and refined from the tables' colour
// regions).
#pragma once

#include <cstdint>

struct CellFrameColors;
struct ColorBoundaryGroups;
struct ColorPalette;
struct DocNode;
struct DocumentOptions;
struct OcrBitImage;

// Runs the step on the prepared page (24-bit, rows from the top; its
// resolution fields are set to the working resolution) and its bi-level
// image. 0; 0x60001 when memory runs out while the lines are cut; 0x10001
// when it runs out later; 0x60000 + code of a failing measurement. The
// boundary groups (*groups) and the cell frame colours (*frames) are the
// caller's also on failure: release_frame_context with the failure form
// before the tree goes, and free_cell_frame_colors.
uint32_t document_color_analysis(void* dib, const OcrBitImage* bilevel, const DocumentOptions* options,
                                 DocNode* root, int resolution, ColorPalette* palette, ColorBoundaryGroups** groups,
                                 CellFrameColors** frames);
