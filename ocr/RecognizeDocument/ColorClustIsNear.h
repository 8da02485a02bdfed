// The colour assignment of a colour page: measuring the colours of every
// colour-bearing part, making colours that belong together equal, mapping
// them onto the reserved palette entries, fitting them into the palette,
// propagating backgrounds and working out the frame colours of table cells.
#pragma once

#include <cstdint>

struct CellFrameColors;
struct ColorPalette;
struct ColorSample;
struct DocBlock;
struct DocChar;
struct DocNode;
struct DocumentOptions;
struct OcrBitImage;

inline constexpr int kAssignColorsBadArguments = 14;

// Colours the document of one page (`first` binarisation for ruled lines,
// figures and line blocks, `second` for characters). A 1-bit page gets the
// default colours. With a character colour list (and a work array), the
// characters keep the colours stored in them. 0, 14 for inconsistent list
// arguments, 1 out of memory, or a measuring step's code. *frames receives
// the cell frame colours (null when there are none).
int assign_document_colors(const void* dib, const OcrBitImage* first, const OcrBitImage* second,
                           const DocumentOptions* options, DocChar* const* char_colors, const int32_t* list_flag,
                           void* work, DocNode* root, ColorPalette* palette, CellFrameColors** frames);

// The sample capacity of a tree: one per node, character with a box, inner
// ruled line of a cell and block of kind 4 or 5; added to *count.
void count_color_refs(const DocNode* node, int* count);
// Smallest and largest line id of the table block's inner ruled lines (and
// of the tables inside its cells), folded into *smallest and *largest.
void table_line_id_range(const DocBlock* block, int* smallest, int* largest);
// Links near samples (by the target's distance rule), groups them and gives
// every member of a weighted group the weighted mean colour in `merged`. 0,
// or 1 out of memory.
int group_near_colors(const ColorSample* collected, ColorSample* merged, int target, int count);
// Unifies the near colours of one target from the start block (-1: whole
// node). 0, or 1 out of memory.
int unify_near_colors(DocNode* node, int capacity, int target, int pass_value, int start_block,
                      ColorPalette* palette);
// The table-line passes of block i and of the tables inside its cells.
int cluster_table_line_colors(DocNode* node, int block_index, int capacity, ColorPalette* palette);
// Every unification pass of a page in order. 0, or 1 out of memory.
int unify_document_colors(DocNode* root, int capacity, ColorPalette* palette);
