// The character conditions of a data word, shared by the keyword
// definitions, the meta logical structure and the data-area recognition.
#pragma once

#include <cstdint>

// One alternative of a data word: its pattern text ("*" stands for any
// character), the character kinds allowed anywhere in it (1 digits, 2
// letters, 3 period and comma, 4 hyphen, 5 hiragana, 6 katakana, 7 kanji,
// 8 every character), single Shift_JIS codes allowed besides, and its
// length limits.
struct DataCharInfo {
    char* pattern;
    uint8_t* kinds;
    int32_t kind_count;
    uint16_t* codes;
    int32_t code_count;
    int32_t min_length;  // never below 1
    int32_t max_length;  // 0 or below: no limit
};
