// A test double of the form-recognition library "VATFormRecognition.dll":
// stamp extraction answers the sum of its values and the output release
// answers 0; it has no text-pattern entry.
#include <cstdint>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

using W = uintptr_t;

DOUBLE_EXPORT int ExtractStamp(W a, W b, W c, W d, W e) { return static_cast<int>(a + b + c + d + e); }
DOUBLE_EXPORT int FreeEstimatedOutput(void*) { return 0; }
