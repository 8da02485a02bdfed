// The document's sides and skew on the analysis image, found by line voting:
// edge points sampled every 2 mm vote in a (rho, theta) accumulator, the
// strongest cells are polled and merged into at most eight line groups, and
// up to four mutually parallel or perpendicular lines are chosen. Missing
// sides are completed (SideCompletion.h); the skew comes from the first line.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"

namespace advanced {

// Size of the poll list.
inline constexpr int32_t kPollEntries = 384;

// The strongest accumulator cells, by votes from high to low; theta in
// tenths of a degree, rho in pixels.
struct PollList {
    int32_t votes[kPollEntries];
    int32_t theta[kPollEntries];
    int32_t rho[kPollEntries];
};

// Finds the document lines (1 to 4; the missing ones completed), their
// count as found and the skew angle (radians) on the analysis image with
// the two scratch arrays of t entries; appends the edge points (state -1)
// to the lists when they are given. The scale is the analysis image's
// (analysis coordinates = input coordinates x scale). 0, 34 or 54.
int32_t GetDocumentPosition(const OnxipImageInfo& image, DocLine lines[4], int32_t* profile, int32_t* gradient,
                            int32_t t, double* angle, int32_t* count, EdgeLists* lists, double scale);

// Votes the four point lists into the accumulator of 2t x 900 cells, polls
// it, groups the poll list and makes the chosen lines. 0, 34 or 54 (no
// line).
int32_t GetLines(DocLine lines[4], int32_t* count, const PointList points[4], int32_t t, int32_t pixelsPerMm,
                 double scale);

// The rho range that each of the vote's 900 theta columns received votes
// in (lo above hi for a column without votes).
inline constexpr int32_t kVoteColumns = 900;
struct VoteSpans {
    int32_t lo[kVoteColumns];
    int32_t hi[kVoteColumns];
};

// Adds the votes of the four point lists to a column-major accumulator of
// 900 x 2t counters (column = theta / 0.2 degrees, then row = t + rho; a
// counter wraps past 255) and sets the spans they went to. False, with
// nothing counted, when memory is short.
bool VoteEdgePoints(uint8_t* accumulator, int32_t t, const PointList points[4], VoteSpans* spans);

// The list that PollAccumulator makes of the same votes in a row-major
// table, from the spans of the column-major one, whose counters are
// cleared as they are read: the accumulator is all zero afterwards.
void PollVotedCells(uint8_t* accumulator, int32_t t, const VoteSpans& spans, PollList* poll);

// Polls an accumulator of rows x 900 counters (row = t + rho, column =
// theta / 0.2 degrees) into the list; theta stored in tenths of a degree.
void PollAccumulator(const uint8_t* accumulator, int32_t t, PollList* poll);

// Merges the poll list into at most eight groups and chooses up to four
// lines (theta, |rho| and votes of each); the number chosen.
int32_t Make8Groups(double theta[4], int32_t votes[4], const PollList& poll, double rho[4], int32_t pixelsPerMm);

// Line records in Y = -row coordinates of (theta in tenths of a degree, rho)
// pairs.
void Get4LinesFromRhoTheta(int32_t count, DocLine lines[4], const double theta[4], const double rho[4]);

// Moves of fitted sides across themselves, in analysis pixels: near sides
// (left, top) and far sides (right, bottom).
struct SidePlacement {
    double nearSide;
    double farSide;
};

// The moves that put the fitted sides of an analysis image of the scale at
// the same places in the input pixels whatever the scale: the near sides a
// pixel and a half inside the paper's edge, the far ones on it.
SidePlacement PlaceSides(double scale);

// Fits each of the first `count` lines by least squares to the edge points
// near it (the points of rows for a steep line, of columns for a flat one):
// the vote's grid of 0.2 degrees leaves a page side up to a few pixels off
// at one end. Each fitted side is then moved by the placement. A line with
// too few points near it stays as it is.
void FitLinesToEdgePoints(DocLine lines[4], int32_t count, const PointList points[4], int32_t pixelsPerMm,
                          const SidePlacement& place);

// Moves the line best aligned with all others (sum of angle differences
// folded by 90 degrees below 359 tenths) to index 0. Always 0.
int32_t ExamineLineOrder(int32_t count, DocLine lines[4], const double theta[4]);

// True for a line that is neither vertical nor flat and at least 1 degree
// away from both axes.
bool IsClearlySlanted(const DocLine& line);

}  // namespace advanced
