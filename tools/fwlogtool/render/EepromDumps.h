// The EEPROM objects: the main image (dump and field text), the extended
// image with its error counters, the backup copy and the imprinter images.
// Each replaces text with its section; size is the number of image bytes
// received (a short image is dumped as far as it goes and said damaged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

// The image size of a model's main EEPROM object: 256, 128 or 512.
std::size_t EepromImageSize(const char* model);
// The size of a model's extended EEPROM object: 128, 512 or 1024; 0 for the
// model that has none.
std::size_t ExEepromImageSize(const char* model);
// The size of a model's backup object: 1536 or 512.
std::size_t EepromBackupSize(const char* model);
inline constexpr std::size_t kImprinterEepromSize = 64;

void FormatEepromData(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatExEepromData(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatEepromBackup(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatImprinterEeprom(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);

}  // namespace fwlogtool
