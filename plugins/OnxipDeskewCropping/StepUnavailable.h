// The answer of an engine step whose processing this build does not carry:
// it logs the step at level 1 and returns the caller's failure code, so that
// the page fails or goes on uncropped, never as if the step had run.
#pragma once

#include <cstdint>

namespace onxdc {

int32_t StepUnavailable(const char* step, int32_t code);

}  // namespace onxdc
