/*
 * Puts candidate segments through a chain of tests on width, height, position, slope and
 * straightness, and marks as shadow those that pass them all. The settings become pixels once,
 * before the loop. A failed test moves on to the next segment with the mark already cleared.
 */
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include <cmath>
#include <numbers>

namespace ersdw {

namespace {

constexpr double kMaxMeanSlopeDegrees = 5;
constexpr double kSlopeEndOffsetMm = 3;
constexpr double kSlopeLeastWidthMm = 32;

inline double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

void JudgeShadowSegments(ShadowSegment* segments, const ShadowRun* chosen, int32_t count, int32_t r, int32_t e,
                         int32_t span, const ShadowSettings& s) {
    const double k = r / 25.4;
    const int32_t maxHeight = static_cast<int32_t>(s.judgeLengthMax * k / 10 + 0.5);
    const int32_t leaveMin = s.leaveLengthMin * r / 72, leaveMax = s.leaveLengthMax * r / 72;
    const double tallRate = s.leaveRateBeyondMax / 100.0, outRate = s.leaveRateBeyondExist / 100.0;
    const double straight1 = s.degreeLength1 * k / 10 + 0.5, straight2 = s.degreeLength2 * k / 10 + 0.5;
    const double margin = s.degreeMargin / 100.0;
    const int32_t endOffset = static_cast<int32_t>(kSlopeEndOffsetMm * k + 0.5);
    const int32_t slopeWidth = static_cast<int32_t>(kSlopeLeastWidthMm * k + 0.5);
    // Since span is e - (p - existPx), this is the row existPx above the expected edge, even when
    // e was cut at the bitmap's bottom.
    const int32_t limitRow = e - span;
    // Chosen runs are {upper, lower, height}.
    const auto u = [chosen](int32_t x) { return static_cast<double>(chosen[x].a); };
    const auto b = [chosen](int32_t x) { return static_cast<double>(chosen[x].b); };

    for (int32_t i = 0; i < count; ++i) {
        ShadowSegment& seg = segments[i];
        const int32_t f = seg.first, l = seg.last, n = seg.count;
        seg.shadow = 0;
        // At 300 dpi the default 0 to 12 points become 0 to 50 pixels, so segments of up to 50
        // columns are not erased.
        if (leaveMin <= n && n <= leaveMax) continue;
        int32_t tall = 0, outside = 0;
        int64_t heights = 0;
        for (int32_t x = f; x <= l; ++x) {
            tall += chosen[x].height > maxHeight;
            outside += chosen[x].a < limitRow;
            heights += chosen[x].height;
        }
        if (tall > tallRate * n) continue;
        if (static_cast<double>(heights) / n > maxHeight) continue;
        if (outside > outRate * n) continue;
        if (n > slopeWidth) {
            // The slope is measured without the 3 mm at either end. At 300 dpi a segment of 379
            // columns gives 378 - 2 * 35 - 2 = 306.
            const int32_t span3 = l - f - 2 * endOffset - 2;
            double sum = 0;
            for (int32_t j = 0; j < 3; ++j) {
                const int32_t x0 = f + endOffset + j, x1 = f + endOffset + span3 - 1 + j;
                sum += std::fabs(std::atan((u(x0) - u(x1)) / span3)) + std::fabs(std::atan((b(x0) - b(x1)) / span3));
            }
            if (Degrees(sum / 6) > kMaxMeanSlopeDegrees) continue;
        }
        if (n > straight1) {
            const int32_t m = n >= straight2 ? 5 : 3;
            double reference = 0;
            int32_t deviations = 0;
            for (int32_t j = 1; j <= m; ++j) {
                // Each chord starts at the segment's left end; the first covers the full width as
                // reference, the others a half, a third and so on. Taking off 2 lets c + t end on
                // the last column: n = 60 gives d = 58, c = f + 57 and c + 2 = f + 59.
                const double d = static_cast<double>(n) / j - (j == 1 ? 2 : 0);
                const int32_t c = f + static_cast<int32_t>(d) - 1;
                double mean = 0;
                for (int32_t t = 0; t < 3; ++t) mean += std::atan((u(f + t) - u(c + t)) / d);
                const double angle = Degrees(mean / 3);
                if (j == 1) {
                    reference = angle;
                } else if (angle < reference - margin || angle > reference + margin) {
                    ++deviations;
                }
            }
            // One chord outside the margin is tolerated, two are not.
            if (deviations > 1) continue;
        }
        seg.shadow = 1;
    }
}

}  // namespace ersdw
