// The field decoders of the EEPROM image: five layouts, A to E, each turning
// the meaningful bytes of its family's image into "(#addr)" lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fwlogtool {

enum class EepromLayout { kNone, kA, kB, kC, kD, kE };

// The layout of a model's image: the first of the nine layout groups with a
// name in the model name decides; kNone when none does.
EepromLayout EepromLayoutOf(const char* model);

// Each replaces text with the field text of the image (size bytes of it).
// Rows whose bytes lie past the end are left out and the damaged note closes
// the text.
void FormatEepromFieldsA(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatEepromFieldsB(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatEepromFieldsC(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatEepromFieldsD(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);
void FormatEepromFieldsE(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);

// The field text of the image by its model's layout; empty for kNone.
void FormatEepromFields(const char* model, const std::uint8_t* image, std::size_t size, std::string& text);

}  // namespace fwlogtool
