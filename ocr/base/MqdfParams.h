// The MQDF parameter set of the classifier's final re-scoring and its loader.
#pragma once

#include <cstdint>

struct MqdfCategory {
    uint16_t code;
    uint16_t dimension;  // 288
    const uint8_t* mean;       // dimension bytes
    uint16_t axis_count;
    const uint16_t* eigenvalues;   // axis_count values
    const int16_t* eigenvectors;   // axis_count x dimension, axis after axis
    // The log-sum of the regularised eigenvalues (mqdf_log_sum), when
    // log_sum_known; the loader forms it once a category, the distances
    // form it themselves otherwise.
    double log_sum = 0;
    bool log_sum_known = false;
};

struct MqdfParams {
    float base_variance;
    int32_t category_count;
    int32_t eigenvalue_scale;
    int32_t eigenvector_scale;
    MqdfCategory* categories;  // sorted by code; null when no set is loaded
    // The mapped parameter file (a plat::FileView, owned) whose content the
    // categories' arrays point into; null when they are allocated arrays.
    void* mapping;
};

inline constexpr int kMqdfDimension = 288;

// Clears the set, reads the parameter file into it and sorts its categories
// by code (a last category of code 0 stays last, as the fallback). 0, or
// 0x20001 out of memory, 0x20004 cannot open, 0x20005 read error, 0x20006 the
// file ends early, holds bytes after its last category, has a base variance
// that is not finite and positive or a scale that is not positive, or a
// category's dimension is not 288; the set is left cleared on failure.
uint32_t mqdf_load_params(const char* path, MqdfParams* set);
// Releases every category's arrays (or the mapped file they point into) and
// the category array; clears the set.
// Safe on a cleared set.
void mqdf_free_params(MqdfParams* set);
// Orders categories by unsigned code (qsort form).
int mqdf_category_compare(const void* a, const void* b);
// The sum of the logarithms of a category's regularised eigenvalues, the
// term of the distance that depends on the category and the set alone.
double mqdf_log_sum(const MqdfCategory* category, const MqdfParams* set);

// The MQDF distance of a feature vector (dimension 288) to a category:
// 1.5 (L + T) with L the log-sum of the regularised eigenvalues and T the
// log-scaled residual, truncated to its low 16 bits. `scratch` holds 288
// differences. A parameter set whose scales make the value undefined (zero
// scales, a negative residual) gives 0xFFFF.
int mqdf_distance(const uint8_t* features, int dimension, int32_t* scratch, const MqdfCategory* category,
                  const MqdfParams* set);
// The same with packed 16-bit arithmetic; `scratch` is 16-byte aligned and
// holds 288 signed 16-bit differences. Gives the value of mqdf_distance.
int mqdf_distance_simd(const uint8_t* features, int dimension, int16_t* scratch, const MqdfCategory* category,
                       const MqdfParams* set);
// The single-precision form with a given 288-byte mean (a user-dictionary
// template) in place of the category's; -1 when its scratch vector cannot
// be allocated.
int mqdf_distance_user(const uint8_t* features, int dimension, const MqdfCategory* category, const MqdfParams* set,
                       const uint8_t* mean);
