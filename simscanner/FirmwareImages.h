// Firmware objects of the simulated device whose fields a reader can check:
// an EEPROM image of each field layout (A to E) with known values, and the
// network unit's log archive as a real gzip-compressed tar file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#define SIMSCANNER_IMAGES_API __attribute__((visibility("default")))

namespace simscanner {

// The EEPROM field layouts of the scanner families; kNone keeps the image
// of zeros a new device has.
enum class EepromImageLayout : uint8_t { kNone, kA, kB, kC, kD, kE };

// One known value of an image: byte at of the EEPROM holds value.
struct EepromField {
    uint16_t at;
    uint8_t value;
};

// The known values of a layout's image (the other bytes are zero).
SIMSCANNER_IMAGES_API const std::vector<EepromField>& EepromImageFields(EepromImageLayout layout);
// Writes the image of a layout over eeprom (size bytes, zeros elsewhere).
SIMSCANNER_IMAGES_API void FillEepromImage(EepromImageLayout layout, uint8_t* eeprom, uint32_t size);
// The layout of "EepromImage" in devices.ini: "A" to "E", else kNone.
SIMSCANNER_IMAGES_API EepromImageLayout EepromImageLayoutOf(const char* text);

// The network unit's log archive ("data.tgz"): a gzip file holding a tar
// archive of the entries below, each with its known text.
struct NetArchiveEntry {
    const char* name;
    const char* text;
};
SIMSCANNER_IMAGES_API const std::vector<NetArchiveEntry>& NetArchiveEntries();
SIMSCANNER_IMAGES_API const std::vector<uint8_t>& NetArchive();
inline uint32_t NetArchiveLength() { return static_cast<uint32_t>(NetArchive().size()); }
inline uint8_t NetArchiveByte(uint32_t i) { return NetArchive()[i]; }

}  // namespace simscanner
