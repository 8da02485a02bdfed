// The editor's work on a pattern: the curve of a gamma value, smoothing,
// and free-hand strokes in the plot's pixel coordinates.
#pragma once

#include "tools/gammaedit/GammaPatternFile.h"

#include <string>

namespace gammaedit {

// The plot: input level i at x = kPlotLeft + i, output level v at
// y = kPlotBottom - v (client pixels).
inline constexpr int kPlotLeft = 50;
inline constexpr int kPlotBottom = 279;

enum class GammaText {
    Empty,     // nothing to compute
    Ignored,   // only blanks
    Rejected,  // another character, a second ".", or a value of 0
    Computed,
};

// The curve of the gamma text (blanks ignored, digits and one "."): output
// (i / 255)^g * 255 rounded, reversed when asked. The pattern changes only
// when the result is Computed.
GammaText ComputeGammaCurve(const std::string& text, bool reverse, GammaPattern& pattern);

// Eleven passes of a moving average over up to five neighbours each side
// (fewer near the ends), rounded half up; the end values stay.
void SmoothGammaCurve(GammaPattern& pattern);

// A free-hand stroke: each point sets the level under it and the levels
// between it and the stroke's previous point on a straight line.
class GammaStroke {
public:
    // A point of a move with the left button held, in client pixels. False
    // when it lies outside the plot's reach (the stroke should end).
    bool Move(int x, int y, GammaPattern& pattern);
    void End() { lastX_ = lastY_ = -1; }
    bool Active() const { return lastX_ >= 0; }
    // The input levels the last point changed, for drawing.
    int ChangedFrom() const { return from_; }
    int ChangedTo() const { return to_; }

private:
    int lastX_ = -1, lastY_ = -1;
    int from_ = 0, to_ = 0;
};

}  // namespace gammaedit
