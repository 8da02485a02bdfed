// What the collection uses of its formats side: the text renderers of the
// collected objects, the Inquiry and hardware-status outputs, and the two
// gates of a collection run (device check and boot check).
//
// The renderers here are the least form: each writes the object's heading
// ("Data Name : <name> <object>") and its bytes as a hexadecimal table,
// without the per-model interpretation of the fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

void OutputInquiryData(const char* product, const std::uint8_t* inquiry, const std::uint8_t* vital,
                       const std::uint8_t* extended, std::string& text);
void OutputHardwareStatus(const char* product, const std::uint8_t* status, const std::uint8_t* status2,
                          std::string& text);

// Device gate: 1 when the scanner can be used, else 0 with the detail text.
int FormatFirmwareUpdateTarget(const char* product, std::int32_t* runResult);
// Boot gate: 1 when the run may collect (module presence values set), else 0
// with the detail text and the run result -20, -30 or the reader's code.
int FormatBootInformation(const char* product, std::int32_t* runResult);

void FormatFirmwareVersion(const char* product, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatEepromData(const char* product, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatExEepromData(const char* product, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatEepromBackup(const char* product, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatImprinterEeprom(const char* product, const std::uint8_t* data, std::string& text);
void FormatFlashInformation(const char* product, const std::uint8_t* table, std::string& text, const char* label);
void FormatFlashInformationSoc(const char* product, const std::uint8_t* table, std::string& text, const char* label);
void FormatLifetimeLog(const char* header, const std::uint8_t* data, std::string& text);
void FormatErrorLog(const char* header, const std::uint8_t* entries, std::string& text, std::uint32_t count,
                    std::uint32_t entrySize);
void FormatCalibrationData(const char* product, const std::uint8_t* data, std::string& text, const char* kind,
                           const char* resolution);
void FormatPrnuData(const char* product, const std::uint8_t* data, std::size_t size, std::string& text);
void FormatImprinterLog(const char* product, const std::uint8_t* data, std::string& text);
void FormatMemoryDump(const char* product, const std::uint8_t* data, std::string& text, std::uint32_t number,
                      std::uint32_t start, std::uint32_t size);
void FormatLastError(const char* header, const std::uint8_t* record, std::string& text);

}  // namespace fwlogtool
