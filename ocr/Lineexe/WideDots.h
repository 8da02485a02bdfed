// The 256-bit forms of the classifier's dot products, for processors with
// AVX2 (cpu_has_avx2). They are compiled in a unit of their own: the
// headers that declare them change how GCC 12 optimises the other
// functions of a unit that includes them, and the engine's units are
// batched together.
#pragma once

#include <cstdint>

// True when the processor runs the forms below.
bool cpu_has_avx2();

// The Bayes axis dot: 288 differences with one axis of signed bytes, in 36
// groups of 8 products each wrapped to 16 bits, the groups added in 32 bits.
int32_t bayes_axis_dot_avx2(const int16_t* d, const int8_t* axis);

// The 32-bit wrapping sum of the products of v and scratch over n values,
// n a multiple of 16.
uint32_t mqdf_project_avx2(const int16_t* v, const int16_t* scratch, int n);

// The city-block distance of two 288-byte feature vectors (the 128-bit
// form's sum).
uint32_t detail_distance_avx2(const uint8_t* features, const uint8_t* templ);
