// The borders and the content of the cells of a table candidate: each
// cell's inner box inside the inner edges of its four ruled lines, the
// rounded-corner flags of the cells at the frame's corners, and whether a
// cell is empty, holds ordinary content or fine content that is
// re-binarised on the working page.
#pragma once

#include <cstdint>

struct CellWork;
struct CmnWork;
struct DottedLists;
struct TateLine;
struct TateRun;
struct YokoLine;
struct YokoRun;

// Finds the inner box and the edge flags of cell `index` on the noise-free
// page (labelling scale, rows of rowBytes bytes). slope: the page's rise
// from right to left per column. dots: the page's dotted lines and their
// dots, which the noise-free page no longer holds (null when not known: a
// dotted line's side then lies beyond its pieces' rows). Returns 0.
int tbl_cell_borders(const uint8_t* working, CellWork* cells, int index, const YokoRun* yokoRuns, int yokoRunCount,
                     const YokoLine* yoko, const TateRun* tateRuns, int tateRunCount, const TateLine* tate,
                     float slope, const uint8_t* noiseFree, int rowBytes, const DottedLists* dots = nullptr);

// Sets the rounded-corner flags (both flag bytes) of the cells at the
// frame's corners and learns the corner size. height: rows of the page.
void tbl_cell_corner_flags(const uint8_t* noiseFree, int rowBytes, int height, CmnWork* cmn, const TateLine* tate,
                           const YokoLine* yoko, CellWork* cells, int cellCount);

// The content of a cell, on the full-resolution pages: 1 fine content
// (re-binarised on the working page), 2 not checked or ordinary content,
// 3 no component, 10 no memory for the labels, -1 labelling or
// re-binarisation failed. labelWork: the labellers' work area; rowBuffer:
// the run buffer (not read by the labeller).
int SEL_cell_inner_lbl(const uint8_t* reference, uint8_t* working, const CellWork& cell, void* labelWork,
                       int32_t* rowBuffer);
