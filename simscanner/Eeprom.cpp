#include "simscanner/Eeprom.h"

#include <cstdio>
#include <cstring>

namespace simscanner {
namespace {

uint32_t Get32(const uint8_t* m, uint32_t a) {
    return (uint32_t(m[a]) << 24) | (uint32_t(m[a + 1]) << 16) | (uint32_t(m[a + 2]) << 8) | m[a + 3];
}
uint16_t Get16(const uint8_t* m, uint32_t a) { return static_cast<uint16_t>((m[a] << 8) | m[a + 1]); }
void EepromPut32(uint8_t* m, uint32_t a, uint32_t v) {
    m[a] = uint8_t(v >> 24);
    m[a + 1] = uint8_t(v >> 16);
    m[a + 2] = uint8_t(v >> 8);
    m[a + 3] = uint8_t(v);
}
void Put16(uint8_t* m, uint32_t a, uint16_t v) {
    m[a] = uint8_t(v >> 8);
    m[a + 1] = uint8_t(v);
}

const uint32_t k16[] = {0x3C, 0x3E, 0x40, 0x46, 0x7C};
const uint32_t k32[] = {0x190, 0x194};

void Count(uint8_t* m) {
    for (uint32_t a : k16) {
        uint16_t v = Get16(m, a);
        if (v != 0xFFFF) Put16(m, a, static_cast<uint16_t>(v + 1));
    }
    for (uint32_t a : k32) EepromPut32(m, a, Get32(m, a) + 1);
}

}  // namespace

void CountSheet(Device& dev) {
    Count(dev.state.eeprom);
    Count(dev.committedEeprom);
    dev.dirty = true;
    dev.eepromDirty = true;
}

void BuildCounterBlock(const Device& dev, uint8_t* out, uint32_t size) {
    uint8_t block[kCounterBlockSize] = {};
    const uint8_t* m = dev.state.eeprom;
    EepromPut32(block, 0, Get32(m, 0x190));
    EepromPut32(block, 4, Get32(m, 0x194));
    Put16(block, 8, Get16(m, 0x40));
    Put16(block, 10, Get16(m, 0x3E));
    Put16(block, 12, Get16(m, 0x3C));
    Put16(block, 14, Get16(m, 0x46));
    Put16(block, 16, Get16(m, 0x7C));
    std::memcpy(out, block, size < sizeof block ? size : sizeof block);
}

std::string DeviceLogText(const Device& dev) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Simulated scanner device log\r\nVendor: %s\r\nProduct: %s\r\nRevision: %s\r\nFirmware: %s\r\n"
                  "Total sheets: %u\r\nSheets fed from the hopper: %u\r\n",
                  dev.config.vendor.c_str(), dev.config.product.c_str(), dev.config.revision.c_str(),
                  dev.config.firmware.c_str(), Get32(dev.state.eeprom, 0x190), dev.state.sheetsFed);
    return text;
}

}  // namespace simscanner
