// Set bits of 64-bit words in the hot loops. The build targets every x86-64,
// so std::popcount there becomes a library call; these loops are instead
// compiled twice, once with the processor's instruction and once with the
// parallel sum kept inline, and the form is chosen once at run time.
#pragma once

#include <cstdint>

namespace bitcount {

// kInstruction: the processor's instruction (only in a function compiled
// for it, KORVANE_POPCOUNT_TARGET); otherwise the sum of bit fields in
// parallel, which the compiler also turns into the instruction where the
// whole build enables it.
template <bool kInstruction>
[[gnu::always_inline]] inline int Count(uint64_t v) {
    if constexpr (kInstruction) {
        return __builtin_popcountll(v);
    } else {
#if defined(__POPCNT__)
        return __builtin_popcountll(v);
#else
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((v * 0x0101010101010101ull) >> 56);
#endif
    }
}

// True when the processor has the instruction (always false off x86).
inline bool HasInstruction() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
#else
    return false;
#endif
}

}  // namespace bitcount

// The attribute of the function that uses Count<true>.
#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_POPCOUNT_TARGET __attribute__((target("popcnt")))
#else
#define KORVANE_POPCOUNT_TARGET
#endif
