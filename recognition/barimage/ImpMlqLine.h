// A least-squares straight-line fit y = slope * x + intercept that drops
// outlying points until the fit is tight.
#pragma once

#include "platform/base/Geometry.h"
#include "recognition/barimage/BarimageApi.h"

namespace ImpMlqLine {

struct mlq_limit {
    double max_var;    // largest accepted mean squared residual
    double reject_k;   // rejection distance in standard deviations
    double min_ratio;  // share of the input points that must remain
};

// Fits the points (null limits: 1.0, 2.5, 0.6). Returns 0 with slope and
// intercept written, 1 when no acceptable line was found (outputs
// untouched), IMP_E_NOMEMORY when the work array cannot be allocated.
BARIMAGE_API LONG mlq_line(const int (*points)[2], int count, double* slope, double* intercept,
                           const mlq_limit* limits);
BARIMAGE_API LONG mlq_line(const POINT* points, int count, double* slope, double* intercept,
                           const mlq_limit* limits);

}  // namespace ImpMlqLine
