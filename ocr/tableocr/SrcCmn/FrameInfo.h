// The frame and halftone information of a table candidate (the HyouFrame
// list of its common work record): the cells' rounded-corner flags moved to
// the frames, splitting a frame where a round corner lies on an inner line,
// and the halftone cells joined into halftone frames.
#pragma once

struct CellWork;
struct CmnWork;
struct TateLine;
struct YokoLine;

// Moves each cell's corner flags to the frame whose corner it is, splitting
// frames at the inner lines that carry a cell's round corner. Frames
// appended while it runs are visited too; the list holds at most 100.
void split_frames_at_round_corners(int unused, const TateLine* tate, int unused2, const YokoLine* yoko, int cellCount,
                                   CellWork* cells, CmnWork* cmn);

// Joins the halftone cells (halftone flag 1) into the largest rectangles of
// neighbouring halftone cells and appends each as a frame of kind 1. 1, or
// -1 when the scratch copy cannot be allocated.
int SEL_makeAMITENinf(const CellWork* cells, int cellCount, CmnWork* cmn);

// Before the halftone information: a cell's halftone mark is set from its
// evidence, and without evidence its halftone flag and mark are cleared;
// then the round corners go to the frames (the cells keep theirs from the
// second corner byte).
void sel_link_cells(const TateLine* tate, const YokoLine* yoko, int cellCount, CellWork* cells, CmnWork* cmn);
