// The byte form of the engine's 16-bit character codes: a code of 256 or
// more is a double-byte code written high byte first, a smaller one a
// single byte.
#pragma once

#include <cstdint>

// Writes the code at buffer[position] and returns the position after it.
int put_code_bytes(char* buffer, int position, uint16_t code);
// The bytes the code contributes: (low byte not 0) + (code >= 256).
int code_byte_count(uint16_t code);
// 2 for a Shift_JIS lead byte (0x81-0x9F, 0xE0-0xEF), else 1.
int lead_byte_length(uint8_t byte);
