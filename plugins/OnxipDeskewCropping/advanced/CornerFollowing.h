// Following of a cut-off corner from the one good outline end: the paper
// edge is followed pixel by pixel on the strongest local gradient until it
// touches the other side's outline; failing that the good side's recent
// direction is extrapolated, and as a last resort a straight bridge goes to
// the nearest point of the other outline.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"

namespace advanced {

// The good end and the walk: the head of a left or right list upward, its
// tail downward, the head of a bottom or top list leftward, its tail
// rightward.
enum FollowVariant : int32_t {
    kFollowVerticalHead,
    kFollowVerticalTail,
    kFollowHorizontalHead,
    kFollowHorizontalTail
};

struct CornerFollow {
    const OnxipImageInfo& image;
    CornerBuffers buffers;
};

// Three candidate steps (-1 for a coordinate not found), their gradient
// strengths and the mask of those found (bit i for candidate i).
struct Candidates {
    EdgePoint point[3];
    int32_t strength[3];
    uint32_t mask;
};

// Extends the good list at its end by following the image edge until it
// touches the other list (flag 1: the other list's head is its corner end;
// 0: its tail); line is the good side's line.
void FollowEdge(const CornerFollow& follow, int32_t variant, EdgeList* other, EdgeList* good, const DocLine& line,
                int32_t flag);

// The candidates one row up or down (vertical steps) or one column left or
// right (horizontal steps) of the current point.
Candidates StepVertical(const OnxipImageInfo& image, const EdgePoint& current, bool down, const CornerBuffers& b);
Candidates StepHorizontal(const OnxipImageInfo& image, const EdgePoint& current, bool right,
                          const CornerBuffers& b);

// The candidate to take from the work list's last point, or false; mode is
// the turn mode (-1 at the start, 0 straight, 1 or 2 the side candidate
// preferred last).
bool ChooseCandidate(const Candidates& c, const EdgeList& work, int32_t* mode, EdgePoint* chosen);

// True when (x, y) touches the other list counting from its corner end;
// the points of that list beyond the touching point and the touching point
// itself are removed (nothing when it is the end itself).
bool TouchesList(EdgeList* other, int32_t x, int32_t y, int32_t flag);

// The least-squares line through the points (a vertical line at the first
// point's x when they share one column).
DocLine FitLineLeastSquares(const EdgeList& list);

}  // namespace advanced
