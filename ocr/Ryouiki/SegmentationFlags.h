// Process-wide words that the segmentation reads: the document flow's page
// counter and the fragment-link flag that interface drivers set around some
// of their calls. Relaxed atomics: concurrent recognitions see each other's
// values, but never a torn one.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> docpass_counter;
extern std::atomic<int32_t> fragment_link_flag;
