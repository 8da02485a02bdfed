// The error log and the last error, with the texts of their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

inline constexpr std::size_t kLastErrorSize = 16;

// The entry size of a model's error log: 8 (old form) or 16.
std::size_t ErrorLogEntrySize(const char* model);
// Replaces text with the "Error Log " section of count entries (size bytes
// of entry data); entries past the end are left out and said damaged.
void FormatErrorLog(const char* model, const std::uint8_t* entries, std::size_t size, std::string& text,
                    std::uint16_t count);
// Replaces text with the "Last Error " section of the 16-byte record.
void FormatLastError(const char* model, const std::uint8_t* record, std::size_t size, std::string& text);

}  // namespace fwlogtool
