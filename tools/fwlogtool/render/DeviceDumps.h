// The remaining objects: factory calibration blocks, PRNU correction points,
// the "_Event" object (imprinter log or event log) and memory dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

// The block size of a calibration object: 28 for "AGC" types, 15552 at 300
// dpi, else 31104.
std::size_t CalibrationBlockSize(const char* type, const char* resolution);
void FormatCalibrationData(const char* model, const std::uint8_t* block, std::size_t size, std::string& text,
                           const char* type, const char* resolution);
// The size of a model's PRNU object: 296 (detection form) or 2304.
std::size_t PrnuObjectSize(const char* model);
void FormatPrnuData(const char* model, const std::uint8_t* data, std::size_t size, std::string& text);
// The event object: bytes 0-1 the log area size, 2-3 the form marker.
void FormatImprinterLog(const char* model, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatMemoryDump(const char* model, const std::uint8_t* data, std::string& text, std::uint32_t number,
                      std::uint32_t start, std::uint32_t count);

}  // namespace fwlogtool
