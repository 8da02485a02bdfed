// The engine's process-wide state besides the dictionary set, the parameter
// table and the bindings: set by the start-up, cleared by the shut-down.
#pragma once

#include <cstdint>

// Code-page bits of code_page_bits.
inline constexpr uint32_t kCodePageShiftJis = 1;
inline constexpr uint32_t kCodePageGbk = 2;
inline constexpr uint32_t kCodePageBig5 = 4;
inline constexpr uint32_t kCodePageEucKr = 8;
inline constexpr uint32_t kCodePageAscii = 16;

extern uint32_t engine_initialised;
extern uint32_t code_page_bits;     // 0 while not initialised
extern uint32_t lang_model_enabled;
