// The classifier's dimension-reduction table: 16 rows of 288 signed 16-bit
// values, stored most significant byte first.
#pragma once

#include <cstdint>

struct DictionarySet;

inline constexpr int kReductionValues = 4608;

// Reads the table into the set's reduction data (host order). 0, or 1 out of
// memory, 4 cannot open, 5 read error, 6 fewer than 4608 values; on failure
// the pointer is left null.
uint32_t reduction_load_table(const char* path, DictionarySet* set);
