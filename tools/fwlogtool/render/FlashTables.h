// The flash information objects: one table of blocks per firmware module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

// The classic table: byte 1 the block count, 16-byte records from byte 2.
// Replaces text with the "Flash Information<suffix>" section; blocks past
// the end of a short table are left out and said damaged.
void FormatFlashInformation(const char* model, const std::uint8_t* table, std::size_t size, std::string& text,
                            const char* suffix);
// The system-on-chip table: bytes 2-3 the block count (low byte first),
// records from byte 4.
void FormatFlashInformationSoc(const char* model, const std::uint8_t* table, std::size_t size, std::string& text,
                               const char* suffix);

}  // namespace fwlogtool
