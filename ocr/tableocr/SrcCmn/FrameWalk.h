// The frame walk and the cell building of a table candidate: horizontal
// lines are paired top to bottom into bands that vertical lines close on
// both sides; each band is cut into cells at the vertical lines that cross
// it, recursing where further horizontal lines divide it, and the frames
// of the candidate are recorded in its common work record.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

struct CellWork;
struct CmnWork;

// What the cell building reads and writes besides the band.
struct BandContext {
    YokoLine* yoko = nullptr;
    int yokoCount = 0;
    TateLine* tate = nullptr;
    int tateCount = 0;
    const YokoRun* yokoRuns = nullptr;
    int yokoRunCount = 0;
    const TateRun* tateRuns = nullptr;
    int tateRunCount = 0;
    CellWork* cells = nullptr;
    int* cellCount = nullptr;
    int cellCapacity = 6000;
    CmnWork* cmn = nullptr;
    float slope = 0;              // rise of the page from right to left per column
    const LblRect* labels = nullptr;  // the page's labels, for the character size of a band
    int labelCount = 0;
    int tableNumber = 0;          // given to every new cell
    int cellCounter = 0;          // cells made, stored or replaced
    // Whether a vertical line spans a band is read against the band's lines
    // at the vertical line's ends along their slope, not against their
    // boxes (see build_band_cells).
    bool rowsAlongSlope = false;
};

// Looks for the next band from *start (a rank): 0 with its top and bottom
// line and the right and left x limits; 2 when there is none. mode 2 pairs
// only lines whose ends agree or whose top reaches further; *retry set means
// that a search from the first open line was made already.
int walk_frames(YokoLine* yoko, TateLine* tate, int tateCount, int yokoCount, int* start, int* top, int* bottom,
                int* rightLimit, int* leftLimit, int mode, int* retry);
void find_band_pair(int yokoCount, const YokoLine* yoko, int* start, int* top, int* bottom);
// 0 accepted; 1 not a pair; 4 not closed by vertical lines; 5 both used.
int check_band_pair(int tateCount, const TateLine* tate, YokoLine* yoko, int top, int bottom, int* rightLimit,
                    int* leftLimit, int mode);
void choose_bottom_by_tate(const YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int top,
                           int* bottom);
// The first rank in first..last of a line that is not dropped and can still
// bound a band (role 1, 2 or 4); -1 when none.
void find_open_yoko(const YokoLine* yoko, int first, int last, int yokoCount, int* rank);
// The index of the line of a rank, -1 when none.
int yoko_of_rank(const YokoLine* yoko, int yokoCount, int rank);

// Builds the cells of the band between lines top and bottom within the x
// limits; depth 5 at the top level (which also records the frames), value
// the band's cell value.
void build_band_cells(BandContext& ctx, int top, int bottom, int rightLimit, int leftLimit, int depth, int value);

// Refines a cell's sides from the vertical runs of its side lines.
void fit_cell_columns(CellWork& cell, int runCount, const TateRun* runs, const TateLine* tate, int left, int right,
                      float slope);

// Whether the cells form a frame whose corners meet; the frame's lines.
int frame_corners_meet(const CmnWork* cmn, int cellCount, int* left, int* right, int* top, int* bottom,
                       const TateLine* tate, const YokoLine* yoko, const CellWork* cells);
inline int sel_frame_corners(const CmnWork* cmn, int cellCount, int* left, int* right, int* top, int* bottom,
                             const TateLine* tate, const YokoLine* yoko, const CellWork* cells) {
    return frame_corners_meet(cmn, cellCount, left, right, top, bottom, tate, yoko, cells);
}

// 2 when b's rank is a's rank + 1, else 0.
int is_next_yoko_in_order(const YokoLine* yoko, int a, int b);
