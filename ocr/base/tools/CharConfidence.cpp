#include "ocr/base/tools/CharConfidence.h"

namespace {

// The confidence at x = 0.5, 0.505, ..., 0.7, where x is the share of the
// first candidate in the two inverse distances. Not monotonic above index
// 20; interpolation uses the values as they stand.
constexpr double kConfidence[41] = {
    0.461198, 0.515675, 0.561521, 0.595993, 0.655382, 0.717038, 0.739933, 0.773904, 0.805376,
    0.828414, 0.869536, 0.88849,  0.90733,  0.937602, 0.953763, 0.96028,  0.97208,  0.975074,
    0.98281,  0.983542, 0.988363, 0.995116, 0.992485, 0.995238, 0.996917, 0.996753, 0.997423,
    0.998157, 0.998761, 0.998066, 0.998844, 0.999627, 0.99854,  0.999275, 0.998725, 0.99947,
    0.999642, 0.999644, 0.999819, 0.99929,  0.999624,
};

}  // namespace

float char_confidence_from_distance(const uint16_t* candidates) {
    const long double d1 = candidates[1], d2 = candidates[3];
    const long double first = 1.0L / (d1 + 1.0L), second = 1.0L / (d2 + 1.0L);
    const long double x = first / (first + second);
    const int k = static_cast<int>((x - 0.5L) * 200.0L);
    if (k < 0) return 0.461198f;
    if (k > 39) return 0.999624f;
    const long double t = (x - (k * 0.005L + 0.5L)) * 200.0L;
    return static_cast<float>((1.0L - t) * kConfidence[k] + t * kConfidence[k + 1]);
}
