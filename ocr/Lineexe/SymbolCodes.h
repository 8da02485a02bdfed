// The engine's internal codes of punctuation and brackets drawn for
// vertical writing (0x2E21 to 0x2E44), which no code page defines, and their
// Shift_JIS codes.
#pragma once

#include <cstdint>

inline constexpr uint16_t kVerticalSymbolFirst = 0x2E21;
inline constexpr uint16_t kVerticalSymbolLast = 0x2E44;

// The Shift_JIS code of an internal vertical-writing code; 0xFFFF for the
// internal codes without a symbol; every other code unchanged.
uint16_t private_to_sjis_symbol(uint16_t code);

// The pairs (internal code, Shift_JIS code), in search order.
struct SymbolCodePair {
    uint16_t internal;
    uint16_t sjis;
};
extern const SymbolCodePair kVerticalSymbolPairs[33];
