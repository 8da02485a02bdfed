// The gates of a collection run (presence check and boot check) and the
// firmware version object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

// 1 when the selected scanner is present and lockable; else 0 with message
// 5032 (and 5100 for a scanner not found) in the run's result text.
// result receives the check's code.
int FormatFirmwareUpdateTarget(const char* model, std::int32_t* result);
// 1 when the collection may go on (module words stored, or only an
// imprinter firmware waits for an update); else 0 with the reason in the
// run's result text. result receives the query's code, -20 (special state)
// or -30 (update required).
int FormatBootInformation(const char* model, std::int32_t* result);

// The size of a model's firmware version object: 16, 24, 64 or 72 bytes.
std::size_t FirmwareVersionSize(const char* model);
// Replaces text with the "Firmware Revision" section of the version object
// (size bytes of it; fields past the end are left out and said damaged).
void FormatFirmwareVersion(const char* model, const std::uint8_t* data, std::size_t size, std::string& text);

}  // namespace fwlogtool
