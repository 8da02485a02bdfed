// Zero-phase smoothing of a sequence with a second-order recursive filter:
// the sequence, extended by an odd reflection of six samples at each end,
// is filtered forward and then backward, each pass starting from the
// filter's steady state scaled by its first sample.
#pragma once

#include <cstdint>

// a = {a0, a1, a2} (denominator), b = {b0, b1, b2} (numerator). 0, or -1 for
// six or fewer samples or when memory runs out (destination untouched).
int32_t ZeroPhaseSmooth(const double* source, double* destination, int32_t count, const double a[3],
                        const double b[3]);
