/*
 * Turns 16-bit character codes into bytes, 0x82A0 giving 0x82 then 0xA0, and counts them; code 0
 * writes one byte but counts as none.
 */
#include "ocr/RecognizeDocument/DoubleByteCodes.h"

int put_code_bytes(char* buffer, int position, uint16_t code) {
    if (code >= 256) buffer[position++] = static_cast<char>(code >> 8);
    buffer[position++] = static_cast<char>(code & 0xFF);
    return position;
}

int code_byte_count(uint16_t code) { return ((code & 0xFF) != 0 ? 1 : 0) + (code >= 256 ? 1 : 0); }

int lead_byte_length(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF) ? 2 : 1; }
