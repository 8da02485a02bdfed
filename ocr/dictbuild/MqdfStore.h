// A class's MQDF axes in the form the parameter file stores them.
#pragma once

#include <cstdint>
#include <vector>

// The engine takes an axis's variance as 0.03 e + 0.97 sigma from the stored
// 16-bit e (eigenvalue scale 1), so a variance above 1966 + 0.97 sigma does
// not fit. Such an axis is stored with its variance divided by
// 0.97 sigma (once or more) and its eigenvector lengthened a little so that
// the energy the engine takes off along it stays the class's own; for each
// division an axis of stored value 0 and a zero eigenvector is added, whose
// only effect is the log term that the division took away. The class's
// discriminant is then the one of its true variances for every input.
struct StoredMqdfAxes {
    std::vector<uint16_t> eigenvalues;
    std::vector<int16_t> eigenvectors;  // axes x dimension
    int above_cap = 0;                  // the class's axes whose variance did not fit
};

// `variances` descending, `unit_vectors` variances.size() x dimension.
StoredMqdfAxes mqdf_store_axes(const std::vector<double>& variances, const std::vector<double>& unit_vectors,
                               int dimension, float base_variance, int vector_scale);
