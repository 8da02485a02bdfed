// The table-frame extraction for colour pages with a white background: the
// twin of SEL_fr_hyou that takes its ruled lines from the grey form of the
// page instead of the line masks. Each candidate's window of the grey page
// goes to the line-segment detector, whose segments become the candidate's
// runs; lines, cells and the table record are then made by the steps the
// first generation shares.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"
#include "ocr/tableocr/gen1/FrameExtract.h"

#include <cstdint>

// The run lists of this variant hold 30000 runs each.
inline constexpr int kMaxWbClRuns = 30000;

// The arguments of SEL_fr_hyou and the grey page (one byte per pixel, rows
// of greyWidth bytes, greyHeight rows, at the full resolution: the labelling
// stretch times the labelling image). mode 0 tables with cells, 1 ruled
// lines only. 0 (also when nothing was found); 10 memory or a table record
// that cannot be written; 30 a dotted-line completion that fails or a
// segment group that does not fit the run lists; else a step's code. On a
// failure no table is left.
int SEL_fr_hyou_WbCl(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int stride,
                     const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                     HyouWork** tables, int* tableCount, int mode, const uint8_t* grey, int greyWidth,
                     int greyHeight);

// Copies the window xs..xe, ys..ye (inclusive) of an 8-bit image with rows
// of stride bytes into dst, packed (xe - xs + 1 bytes a row). 0.
int copy_gray_window(const uint8_t* base, int stride, int unused, int xs, int ys, int xe, int ye, uint8_t* dst);

// Detects the ruled-line segments of a grey window (xs..xe, ys..ye of the
// grey page, scale pixels of it to one labelling pixel) and writes them as
// runs at labelling scale after the counts given. 0 (also when there are no
// lines); 10 when the detector runs out of memory; 30 when the runs do not
// fit the lists.
int SetHyou(const uint8_t* window, YokoRun* yokoRuns, TateRun* tateRuns, int* yokoCount, int* tateCount, int xs, int ys,
            int xe, int ye, int scale);
// The segment groups of the detector (window coordinates) as runs.
int hyou_segments_to_runs(const ColorTableSet& set, YokoRun* yokoRuns, TateRun* tateRuns, int* yokoCount,
                          int* tateCount, int xs, int ys, int scale);

// Reduces a stored table's line lists to the lines that bound its cells
// (every line in ruled-lines-only mode). 0, or 10 without memory.
int SetRuledLine_color(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, const YokoRun* yokoRuns, int,
                       const TateRun* tateRuns, int, HyouWork* table, int lineOnly);
// The cells' and the frames' line numbers become positions in the reduced
// lists.
void remap_cell_line_indices(HyouWork* table);
void remap_frame_line_indices(HyouWork* table);

// The grey plane of a colour or palette page for this variant: the page's
// bitmap header and bits into one byte a pixel. 0.
int prepare_gray_plane(const void* header, const uint8_t* bits, uint8_t* plane, int stride);
