// The counter arithmetic of the digital endorser and the imprinter: the
// counter width a template's counter format gives, and one step with wrap.
#pragma once

#include "source/core/TwsourceApi.h"

#include <cstdint>

// The width (10^3 .. 10^8) of the first counter format found in the
// template, searched from "%08ud" down to "%03ud"; 0 when it has none (or
// the template is null).
TWSOURCE_API uint32_t EndorserCounterWidth(const char* templateText);

// counter + step wrapped into 0 .. width-1; width must not be 0.
TWSOURCE_API uint32_t StepEndorserCounter(uint32_t counter, int32_t step, uint32_t width);
