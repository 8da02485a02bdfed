// The page's dotted lines that belong to a table candidate: clipped to the
// candidate's box, appended to its line lists as lines of kind 1 and cut
// into runs, so that a dotted ruled line takes part in the merging, the
// cell building and the output like a solid one.
#pragma once

#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// A straight fit across a dotted line, in doubled pixel coordinates.
struct DotFit {
    double at = 0, slope = 0;
    int ok = 0;
    // The fitted dots' mean centre and their sums of squares about it
    // (along, and along times across), for a slope shared with other lines.
    double meanA = 0, meanC = 0, saa = 0, sac = 0;
    // The row (column) of the pixel holding the fit at a along the line.
    int At(int a) const;
};

// Appends the horizontal dotted lines that meet the box (kept when they
// touch neither side of it or are at least the clip length long) and cuts
// each into runs of reach columns. Returns the number added, or -1 when the
// 3000-line limit or the run list's limit is reached. With fits, each added
// line's fit through its dots (dotted_fit) goes to fits, in the order added.
// With across, a line's ends reach over what stands on its row (see
// DottedAcross) to the next piece of the same rule or to a vertical dotted
// line.
struct DottedAcross;
int sel_add_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, YokoLine* lines, int* lineCount,
                        YokoRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits = nullptr, const DottedAcross* across = nullptr);
// The vertical twin (the columns at the top and the bottom end).
int sel_add_dotted_tate(const TableBox& box, const TateLine* dotted, int dottedCount, TateLine* lines, int* lineCount,
                        TateRun* runs, int* runCount, const uint8_t* sides, int reach, const DotBox* boxes,
                        const int32_t* ranges, DotFit* fits = nullptr);

// What a horizontal dotted line's pieces are joined across. Its chain
// breaks where a word stands on the rule (the dots it touches are part of
// the word's component, not dot-sized) and where it crosses a vertical
// dotted line (the crossing dot is that line's); a piece left shorter than
// the chain's least dot count is not a line at all. From a piece's end the
// stretch on its row is walked over labels (not taller than heightMax,
// overlapping the row within the chain's offset) and vertical dotted lines,
// each reached within the chain's largest gap; where the walk meets
// another piece of the row or a vertical dotted line, the end reaches it.
struct DottedAcross {
    const LblRect* labels = nullptr;  // 1..labelCount
    int labelCount = 0;
    const TateLine* tate = nullptr;
    int tateCount = 0;
    int heightMax = 0;
    const DotFit* rowFits = nullptr;  // each dotted line's (sel_fit_dotted_yoko)
    int* work = nullptr;              // labelCount + 1 ints
};
// Copies the horizontal dotted lines to out with each end walked within box
// as sel_add_dotted_yoko walks them (across.rowFits set), for the grid boxes:
// a row rule broken by the words standing on it then reaches its next piece
// or column. Lines without a fit are copied as they are.
void sel_walk_dotted_yoko(const TableBox& box, const YokoLine* dotted, int dottedCount, const DottedAcross& across,
                          YokoLine* out);
// Moves the end of each vertical dotted line of lines (kind 1, with its fit
// in fits, in the same order) that stops short of the outermost horizontal
// dotted line (kind 1) its end column crosses, by more than the rows'
// largest offset and no more than the columns' largest gap, onto that row,
// its end column from the fit. At the frame the column's last dash and the
// frame rule's join into one piece that is neither line's dot, so the column
// ended a dash short of the frame rule and the cells along it stayed open.
// Before that, two pieces of one column no more than two of the columns'
// largest gaps apart, lined up within the columns' largest offset, with a
// dotted row crossing between them both reach that row: dashes joined by a
// word's stroke and the row's dash beside the row are no dots, and the
// column's chain broke there.
void sel_reach_dotted_tate_ends(TateLine* lines, const DotFit* fits, int count, const YokoLine* rows, int rowCount);
// The fit of each horizontal dotted line over its whole length.
void sel_fit_dotted_yoko(const YokoLine* dotted, int dottedCount, const DotBox* boxes, const int32_t* ranges,
                         DotFit* fits);

// The row (column, for a vertical line) of a dotted line at a point along
// it: a straight fit through the centres of its dots first..last of boxes
// that lie within a0..a1, fitted again without the dots more than a pixel
// off it (a speck joined to a dot widens its box). ok 0 with fewer than two
// dots.
bool dotted_fit(const DotBox* boxes, int first, int last, int a0, int a1, bool horizontal, DotFit* fit);

// Gives the fits of lines that run side by side (the rules of one table,
// straight and parallel on a skewed page) the slope of all their dots
// together, each line keeping its own mean centre: a piece of a rule left
// short by the words standing on it takes its rows' single step for the
// skew, and its fit, carried to the rule's end beyond the words, ends up to
// two pixels off the rule. use[i] picks the fits that take part and take
// the slope (fits with ok 0 are left alone).
void dotted_share_slope(DotFit* fits, const bool* use, int count);

// The boxes of the page's dotted grids (inclusive, labelling pixels): the
// horizontal and vertical dotted lines that cross or meet at their ends,
// within the chaining's largest dot gap of each direction (a dotted rule
// stops a pitch short of the rule it meets, whose dot takes the crossing),
// grouped by meeting, and kept when two vertical lines of a group both meet
// two of its horizontal lines, so that the group encloses a cell. work:
// yokoCount + tateCount ints. Writes at most capacity boxes (label number
// and mark 0) and returns their number.
int sel_dotted_grid_boxes(const YokoLine* yoko, int yokoCount, const TateLine* tate, int tateCount, int* work,
                          LblRect* grids, int capacity);

// Two dotted lines whose ends overlap by no more than a dot, one continuing
// the other along the same rule, are pieces of one rule that the chain
// split (its last dot was one off the rule, a speck on a dot or the
// crossing rule's dot, and the rule went on as a new chain), not two
// overlapping lines: the overlap filter dropped both. The earlier piece's
// end is set back before the later one's start. Counts and lists as the
// overlap filters take them.
void sel_part_dotted_pieces_tate(int count, TateLine* lines, int resolution);
void sel_part_dotted_pieces_yoko(int count, YokoLine* lines, int resolution);
