// The file of the character statistics that the dictionary build makes
// beside the engine's dictionaries: a 16-byte tag, a 32-bit little-endian
// row count, 12 bytes of zero, then the 48-byte rows, sorted by code,
// strictly rising.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kCharMetricFileName[] = "char_metric.tbl";
inline constexpr char kCharMetricFileTag[16] = {'K', 'V', 'R', 'C', 'H', 'A', 'R', 'M',
                                                'E', 'T', 'R', 'I', 'C', '0', '1', '\n'};
inline constexpr size_t kCharMetricHeaderBytes = 32;
inline constexpr size_t kCharMetricRowBytes = 48;
// Codes rise strictly in their low 16 bits: at most one row per 16-bit code.
inline constexpr size_t kCharMetricMaxRows = 65536;
