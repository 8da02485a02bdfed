/*
 * Completes a document outline of which only some sides were found, by trying candidate lines and
 * taking the first that crosses content. Each candidate is sampled into the profile buffer, turned
 * into gradients and judged by CheckNoContent, so the caller's two buffers are scratch space
 * overwritten on every try. Candidates are either parallel copies of a known side or
 * perpendiculars to it. The levels that decide what content is come from the shared engine state,
 * which must be set up for the image beforehand.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/SideCompletion.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace gorbcrop {

namespace {

constexpr double kSideCompletionDegree = kGorbPi / 180.0;
// The distances at which a provisional side is tried, nearest last.
constexpr double kShiftMm[] = {50, 40, 30, 20, 10};

// Mean of a profile channel over [from, to) (step 1 or 3); false when the
// range is empty.
bool MeanOver(const uint32_t* p, int32_t step, int32_t from, int32_t to, uint32_t* mean) {
    // An empty range leaves the mean unwritten, so callers must test the result before using it.
    if (to <= from) return false;
    uint64_t sum = 0;
    for (int32_t i = from; i < to; ++i) sum += p[static_cast<size_t>(i) * step];
    *mean = static_cast<uint32_t>(sum / static_cast<uint64_t>(to - from));
    return true;
}

// Walks from one strong edge to the next and averages a few samples on one side of each: after a
// positive edge, before a negative one. A single average that counts as content settles the answer
// as false.
bool ChannelNoContent(const int32_t* g, const uint32_t* p, int32_t step, int32_t n, int32_t first, int32_t last,
                      bool colour) {
    const EngineState& e = Engine();
    const auto content = [&](uint32_t mean) {
        // The comparison flips with the backing: with whiteIsZero set, content lies below
        // LightLevel, otherwise above DarkLevel. A mean equal to the level is not content.
        return e.whiteIsZero ? mean < static_cast<uint32_t>(e.constants.LightLevel)
                             : mean > static_cast<uint32_t>(e.constants.DarkLevel);
    };
    const int32_t reach = colour ? 10 : 8;
    uint32_t mean;
    for (int32_t i = first; i < last;) {
        const int32_t edge = StrongEdgeAt(i, g, n);
        if (edge == 0) {
            ++i;
            continue;
        }
        if (edge > 0) {
            // A second strong edge close behind: a thin line, stepped over.
            int32_t second = -1;
            // The search starts two samples on, so the direct neighbour of the edge is not taken
            // for a second one. For an edge at 100 in a grey image it covers 102 to 107.
            for (int32_t k = i + 2; k < std::min(i + reach, last); ++k)
                if (StrongEdgeAt(k, g, n) != 0) {
                    second = k;
                    break;
                }
            if (second >= 0) {
                i = second + 2;
                continue;
            }
            // For an edge at 100 this averages samples 102 to 107. When nothing is left before
            // last, the walk ends and the check of the line's start still runs.
            if (!MeanOver(p, step, i + 2, std::min(i + 8, last), &mean)) break;
            if (content(mean)) return false;
        } else {
            // For an edge at 100 this averages samples 91 to 98, less when the edge lies close to
            // first. An empty range is simply passed over.
            const int32_t stop = std::max(first, i - 10);
            if (MeanOver(p, step, stop + 1, i - 1, &mean) && content(mean)) return false;
        }
        i += 2;
    }
    // A line lying on content from its very start may show no edge at all, so its first 32 samples
    // are judged on their own.
    return !(MeanOver(p, step, first, std::min(first + 32, last), &mean) && content(mean));
}

// Rows for a steep line, else columns: the range between its crossings with
// two lines, widened by 16 pixels at each end.
void SegmentRange(const LineRecord& line, const LineRecord& a, const LineRecord& b, int32_t* from, int32_t* to) {
    // Crossing points have y = -row, hence the sign change for steep lines. Crossings at y = -100
    // and y = -900 give rows 84 to 916. The range is not clipped to the image here.
    Point pa, pb;
    Intersect(&pa, line, a);
    Intersect(&pb, line, b);
    const bool rows = IsSteep(line);
    const int32_t u = rows ? -pa.y : pa.x, v = rows ? -pb.y : pb.x;
    *from = std::min(u, v) - 16;
    *to = std::max(u, v) + 16;
}

// The whole length of a line: every row for a steep line, else every column.
bool WholeLineCrossesContent(const WorkImage& image, const LineRecord& line, uint32_t* profile, int32_t* gradient,
                             int32_t n) {
    const int32_t end = IsSteep(line) ? image.height - 1 : image.width - 1;
    return LineCrossesContent(image, line, 0, end, profile, gradient, n);
}

// The first parallel copy of a side, at 50 down to 10 mm, that crosses
// content; false when none does.
bool FindContentCopy(const WorkImage& image, const LineRecord& side, uint32_t* profile, int32_t* gradient, int32_t n,
                     LineRecord* out) {
    // The farthest distance comes first and both directions are tried at each, so at most ten
    // copies are sampled. On failure the output line is left untouched.
    for (double mm : kShiftMm) {
        const int32_t shift = MmToPixelsRounded(mm);
        for (int copy = 0; copy < 2; ++copy) {
            const LineRecord candidate = ShiftedCopy(side, shift, copy);
            if (WholeLineCrossesContent(image, candidate, profile, gradient, n)) {
                *out = candidate;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Note the argument order, with last before first. The gradient is changed: entries around both
// ends of the range are zeroed so that the jump between sampled and unsampled entries does not
// pass for an edge. A negative bound means there is nothing to judge and counts as no content.
bool CheckNoContent(int32_t* gradient, bool isColour, int32_t last, int32_t first, const uint32_t* profile,
                    int32_t n) {
    if (first < 0 || last < 0) return true;
    const int32_t planes = isColour ? 3 : 1;
    for (int32_t c = 0; c < planes; ++c) {
        int32_t* g = gradient + static_cast<size_t>(c) * n;
        if (first >= 1) {
            g[first - 1] = 0;
            g[first] = 0;
        }
        // The bound keeps last + 1 inside this channel's plane, so the next channel's first entry
        // is not overwritten.
        if (last <= n - 2) {
            g[last] = 0;
            g[last + 1] = 0;
        }
    }
    // The profile is interleaved while the gradients lie in planes of n entries. With n = 1000,
    // channel 2 of a colour scan uses profile entries 2, 5, 8 and so on, but gradients from entry
    // 2000. One channel with content is enough for false.
    for (int32_t c = 0; c < planes; ++c)
        if (!ChannelNoContent(gradient + static_cast<size_t>(c) * n, profile + c, planes, n, first, last, isColour))
            return false;
    return true;
}

// Moves the line by shift pixels measured at right angles to it. Copy 0 goes to smaller x for a
// vertical line and to a larger intercept otherwise; copy 1 goes the opposite way.
LineRecord ShiftedCopy(const LineRecord& line, int32_t shift, int copy) {
    LineRecord out = line;
    const double sign = copy == 0 ? 1.0 : -1.0;
    if (line.vertical) {
        out.x = line.x - sign * shift;
    } else if (line.slope == 0) {
        out.intercept = line.intercept + sign * shift;
    } else {
        // The sine equals the cosine of the line's angle and turns the perpendicular distance into
        // one along Y. For slope 1 and shift 100 it is 0.7071, so the intercept moves by 141.4.
        const double stretch = std::sin(kGorbPi / 2 - std::fabs(std::atan(line.slope)));
        out.intercept = line.intercept + sign * shift / stretch;
    }
    return out;
}

bool LineCrossesContent(const WorkImage& image, const LineRecord& line, int32_t from, int32_t to, uint32_t* profile,
                        int32_t* gradient, int32_t n) {
    int32_t first = from, last = to;
    SampleAlongLine(image, line, &first, &last, profile);
    // SampleAlongLine gets the bounds by address, and a negative first afterwards is treated as a
    // line without content.
    if (first < 0) return false;
    const bool colour = image.bitsPerPixel == 24;
    // Gradients must be rebuilt for each line, since CheckNoContent has zeroed entries of the
    // previous ones.
    ComputeGradient(gradient, profile, n, colour);
    return !CheckNoContent(gradient, colour, last, first, profile, n);
}

bool SegmentCrossesContent(const WorkImage& image, const LineRecord& line, const LineRecord& endA,
                           const LineRecord& endB, uint32_t* profile, int32_t* gradient, int32_t n) {
    int32_t from, to;
    SegmentRange(line, endA, endB, &from, &to);
    return LineCrossesContent(image, line, from, to, profile, gradient, n);
}

bool CompleteFromOneSide(uint32_t* profile, const WorkImage& image, LineRecord lines[4], int32_t* gradient,
                         int32_t n) {
    // Only lines[1] is filled, and only on success; lines[0] must already hold the known side.
    return FindContentCopy(image, lines[0], profile, gradient, n, &lines[1]);
}

bool CompletePerpendicularPair(LineRecord lines[4], const WorkImage& image, uint32_t* profile, int32_t* gradient,
                               int32_t n) {
    LineRecord second, third;
    if (!FindContentCopy(image, lines[0], profile, gradient, n, &second)) return false;
    if (!FindContentCopy(image, lines[1], profile, gradient, n, &third)) return false;
    // Both results are stored only after both searches succeed, so a failure leaves the array as
    // it was. lines[2] is parallel to lines[0] and lines[3] to lines[1].
    lines[2] = second;
    lines[3] = third;
    return true;
}

bool CompleteParallelPair(LineRecord lines[4], const WorkImage& image, uint32_t* profile, int32_t* gradient,
                          int32_t n) {
    const LineRecord& side = lines[0];
    // The perpendicular's position runs from the start of the range over
    // which it covers the image to the far end: its X, its row, or its
    // intercept.
    double start, end;
    const bool verticalPerp = IsFlat(side);
    const bool flatPerp = side.vertical;
    // The division is done only when neither special case holds, as a vertical side has no usable
    // slope and a flat one would need an infinite result.
    const double p = verticalPerp || flatPerp ? 0 : -1.0 / side.slope;
    if (verticalPerp) {
        start = 0;
        end = image.width - 1;
    } else if (flatPerp) {
        start = 0;
        end = image.height - 1;
    } else {
        const double xs[4] = {0, image.width - 1.0, 0, image.width - 1.0};
        const double ys[4] = {0, 0, -(image.height - 1.0), -(image.height - 1.0)};
        // Lines of slope p that touch the image have intercepts between the smallest and largest y
        // - p * x of its four corners. For a 1001 by 801 image and p = 1 the corners give 0,
        // -1000, -800 and -1800, so the range runs from -1800 to 0.
        start = end = ys[0] - p * xs[0];
        for (int k = 1; k < 4; ++k) {
            const double c = ys[k] - p * xs[k];
            start = std::min(start, c);
            end = std::max(end, c);
        }
    }
    const auto candidateAt = [&](double t) {
        if (verticalPerp) return VerticalLine(t);
        // Here t is a row, so it is negated to become an intercept.
        if (flatPerp) return SlopedLine(0, -t);
        return SlopedLine(p, t);
    };
    double previous = start;
    double t = start + (end - start) / 2;
    // Starts in the middle and goes half the remaining way to the end after each miss. Over 0 to
    // 1000 it tries 500, 750, 875 and so on, and gives up once the next move would be under one
    // pixel.
    for (;;) {
        const LineRecord candidate = candidateAt(t);
        if (SegmentCrossesContent(image, candidate, lines[0], lines[1], profile, gradient, n)) {
            // Both open places receive the same line, so after success lines[2] and lines[3] are
            // equal.
            lines[2] = candidate;
            lines[3] = candidate;
            return true;
        }
        previous = t;
        t = previous + (end - previous) / 2;
        if (std::fabs(t - previous) < 1.0) return false;
    }
}

bool CompleteMissingSides(LineRecord lines[4], int32_t count, const WorkImage& image, uint32_t* profile,
                          int32_t* gradient, int32_t n) {
    double angle[3];
    // Three angles are taken even for a count of 2, so lines[2] must hold an initialised record in
    // that case too.
    for (int32_t k = 0; k < 3; ++k) angle[k] = LineAngle(lines[k]);
    const double a0 = std::fabs(angle[0]);
    // Near the axes the sign of an angle says little: 89 and -89 degrees are almost the same
    // direction yet differ by 178. Dropping the signs makes them equal.
    if (a0 < 11.25 * kSideCompletionDegree || a0 > 78.75 * kSideCompletionDegree)
        for (double& a : angle) a = std::fabs(a);
    if (count == 2) {
        // For a clearly slanted first side the sign matters: 45 and -45 degrees are perpendicular
        // and differ by 90, while their absolute values would differ by 0 and look parallel.
        const bool signedDiff = a0 > 22.5 * kSideCompletionDegree && a0 < 67.5 * kSideCompletionDegree;
        const double d = signedDiff ? std::fabs(angle[0] - angle[1]) : std::fabs(std::fabs(angle[0]) - std::fabs(angle[1]));
        return d > 45 * kSideCompletionDegree ? CompletePerpendicularPair(lines, image, profile, gradient, n)
                                : CompleteParallelPair(lines, image, profile, gradient, n);
    }
    // Two and three known sides are the only counts handled here; a single side goes through
    // CompleteFromOneSide instead.
    if (count != 3) return false;
    // Finds the two roughly parallel sides; the third is the one lacking a partner. Angles of 2,
    // 88 and 3 degrees differ by 86 and then by 1, so sides 0 and 2 pair up and side 1 is copied.
    // If side 0 matches neither, sides 1 and 2 are taken as the pair.
    int32_t pairA = 1, pairB = 2, lone = 0;
    if (std::fabs(angle[0] - angle[1]) < 45 * kSideCompletionDegree) {
        pairA = 0, pairB = 1, lone = 2;
    } else if (std::fabs(angle[0] - angle[2]) < 45 * kSideCompletionDegree) {
        pairA = 0, pairB = 2, lone = 1;
    }
    for (double mm : kShiftMm) {
        const int32_t shift = MmToPixelsRounded(mm);
        for (int copy = 0; copy < 2; ++copy) {
            const LineRecord candidate = ShiftedCopy(lines[lone], shift, copy);
            // The pair bounds the missing side, so only the stretch between its two lines is
            // sampled, not the whole line as in FindContentCopy.
            if (SegmentCrossesContent(image, candidate, lines[pairA], lines[pairB], profile, gradient, n)) {
                lines[3] = candidate;
                return true;
            }
        }
    }
    return false;
}

}  // namespace gorbcrop
