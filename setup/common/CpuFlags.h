// The processor's flags register, for the set-up's processor checks.
#pragma once

#include <cstdint>

// Whether a bit of EFLAGS can be toggled (bit 18: a 486 or later; bit 21:
// the processor has CPUID). False off x86.
bool eflags_bit_toggles(uintptr_t bit);
