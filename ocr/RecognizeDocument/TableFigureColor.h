// Tables, figures and line-like regions of a colour page, found before its
// text blocks are segmented: the page's binary image is labelled, its
// components sorted into table and figure candidates, the table library
// asked for each candidate's frame, and the resulting blocks appended to
// the root node; red stamps are detected on the same components on request.
#pragma once

#include <cstdint>

struct AreaSet;
struct DocNode;
struct DocumentOptions;
struct LabelRect;
struct OcrBitImage;
struct OcrBox;
struct PtrList;
struct SeparatorSet;
struct TableResultList;

// The page at its input resolution, where the document flow works on a
// reduced copy: its 1-bit form (rows of row bytes, top first); scale is the
// input pixels per working pixel. Scale 1: a grey or colour page the flow
// does not reduce, its working page's 1-bit form with thick rules filled.
struct FullResolutionPage {
    const OcrBitImage* bits;
    int scale;
    const void* dib = nullptr;  // the caller's page at that resolution (null: not at hand)
};

// The inputs every stage of the step shares.
struct TableFigureContext {
    const void* dib;              // the colour page (rows top to bottom)
    const OcrBitImage* page;      // the binary page and its region
    const uint8_t* table_bits;    // the 1-bit page the table library reads
    const DocumentOptions* options;
    DocNode* root;
    int32_t* stop;                // set when the progress callback asks to stop
    TableResultList* cells;       // may be null
    int engine;                   // 0 first generation, 1 grid engine, 2 no table look-up
    int origin_x, origin_y;       // page position of the labelled window
    int window_width, window_rows;
    const FullResolutionPage* full;  // null, or the page at its input resolution
    // null, or (a page not reduced) the 1-bit page a grey or colour
    // candidate is read again on, at working positions
    const FullResolutionPage* reread;
};

// The whole step on the page record's region. The second binary record,
// when it has pixels, is the image the table library reads. With flag 0x20
// on the page root *stamps gets the stamp boxes (detect_red_stamps). 0
// (also after a stop, with *stop set), 8 nothing to classify, an error
// folded with 0x40000, or 0x10001 out of memory. With the page at its input
// resolution (full, scale 2 or more), the dotted-grid tables are looked for
// and read there, their blocks given at working positions; a full page of
// scale 1 serves the 1-bit reading of the grey path's tables and, on the
// page root, the labelling of the page's components.
uint32_t table_figure_color(const void* dib, const OcrBitImage& page, const DocumentOptions* options, DocNode* root,
                            int32_t* stop, TableResultList* cells, const OcrBitImage* second, OcrBox** stamps,
                            int engine, const FullResolutionPage* full = nullptr);

// The document flow's call: table_figure_color in the profiler section
// "新表・罫線・セル抽出", then one more progress question whose answer goes to
// *stop. A result other than 0 and 8 is returned in its low 16 bits
// unchanged; else 0.
uint32_t new_table_cell_step(const void* dib, const OcrBitImage& page, const OcrBitImage* second,
                             const DocumentOptions* options, DocNode* root, int32_t* stop, TableResultList* cells,
                             OcrBox** stamps, int engine, const FullResolutionPage* full = nullptr);

// The blocks of the labelled components (window coordinates): 0, 1 out of
// memory, 8 nothing to classify, or an error.
int tablefigure_color_extract(const TableFigureContext& ctx, const LabelRect* components, int count);

// The five region lists of the components: 0 (or 0 with *stop set), 8, 1,
// or an error; the lists are the caller's (free_line_groups each).
int tablefigure_color_regions(const TableFigureContext& ctx, const LabelRect* components, int count, PtrList* lists);

// Table (slot 0) and figure (slot 2) candidates of the merged boxes, and
// the separators found on the way. 0, 1 out of memory, or the table
// extraction's failing code.
int find_table_candidates(const TableFigureContext& ctx, LabelRect* boxes, uint16_t count, AreaSet** candidates,
                          SeparatorSet* separators);
