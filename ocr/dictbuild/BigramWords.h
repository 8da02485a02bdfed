// The words the bigram table builder counts, read from Debian word lists,
// and the code that marks a word's boundaries in the tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine scores a text's pairs with its spaces dropped and a line end
// (or a reject) read as the full-width space 0x8140, so the tables mark a
// word's start and end with that code: as stored in the Latin tables, as
// its JIS X 0208 code 0x2121 in the Shift_JIS mode's table (the loader
// turns it into 0x8140).
constexpr uint16_t kBigramBoundaryStored = 0x8140;
constexpr uint16_t kBigramBoundaryJis = 0x2121;

// The codes of a Latin word list's line (one word a line), or none when it
// holds anything but printable ASCII.
std::vector<uint16_t> bigram_ascii_word(const std::string& line);

// The runs of JIS X 0208 characters of an EUC-JP text, as JIS codes (first
// byte high). Anything else ends a run: ASCII, a half-width katakana (0x8E
// and one byte), a JIS X 0212 character (0x8F and two bytes), a stray byte.
std::vector<std::vector<uint16_t>> bigram_euc_words(const std::string& text);
