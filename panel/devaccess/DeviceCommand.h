// What the device exports of the scanner access library share: the model
// tables that choose a command form by product name, the common start of an
// export, the judged halves of a diagnostic exchange and the debug copy of
// read data for a test tool.
#pragma once

#include "panel/devaccess/DevAccessApp.h"

#include <cstdint>
#include <string>

namespace devaccess {

// The model groups. A name matches a row when its first compare-length
// characters equal the row's, without regard to case, after the name was
// cut to the export's maximum; a row longer than the cut never matches.
enum class ModelGroup {
    kH3t,        // "H3T" EEPROM commands, 8-bit address; function keys
    kWide,       // "...W" EEPROM commands, 16-bit address
    kBlock,      // EEPROM as the 128-byte device block
    kSense,      // status by REQUEST SENSE
    kLegacy,     // no status read
    kReadCount,  // "READ COUNT"
    kFlash1,     // "TESTMODE        " 0x15
    kFlash2,     // "TESTMODE       Z" 0x1B
    kRetry,      // the EEPROM lock is sent twice when the first fails
};
bool InModelGroup(ModelGroup group, const std::string& name, size_t cut);

// Where a model keeps its region code in the EEPROM.
struct RegionRow {
    const char* prefix;
    uint8_t compareLength;
    uint8_t bytes;         // EEPROM bytes to read
    uint8_t regionOffset;
    int16_t extraOffset;   // -1: none
    bool twoByte;
    bool inSecondTable;    // also a row of rztwc_GetRegionCode2
};
// The row of a name cut to `cut`, in the first or second table; null for none.
const RegionRow* FindRegionRow(const std::string& name, size_t cut, bool second);

// The common start of a device export: the kept code set to 0 (unless the
// export keeps it), a usable ASPI layer and a handle of a collected scanner
// (code 4), which is then selected. Null on failure.
const CScanner* StartDeviceCommand(uint16_t handle, bool resetCode = true);

// The scoped unit-ready check, not judged; false only when its scope was
// refused.
bool TurSent();
// Sends a diagnostic (bothEnds as the command object takes it) and judges
// it; false when refused or not completed cleanly (code 8).
bool SendJudged(const void* block, uint32_t length, int bothEnds);
// Receives a diagnostic answer and judges it.
bool ReceiveJudged(void* buffer, uint32_t length, int bothEnds);

// Hands a read block to a test tool that created the mapping
// "Dummydevaccess" and the event "TestEvent": the bytes (at most the view's
// size) are copied to its start and the event set. Nothing when no such
// mapping exists.
void DebugMemoryCommuter(const void* data, uint32_t length);

// The status record of the sense-group models from 18 sense bytes.
void MapSenseToStatus(const uint8_t (&sense)[18], uint8_t (&record)[8]);

}  // namespace devaccess
