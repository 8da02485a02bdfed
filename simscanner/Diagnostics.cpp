#include "simscanner/Diagnostics.h"

#include "simscanner/Eeprom.h"
#include "simscanner/FirmwareLogs.h"
#include "simscanner/PanelMemories.h"

#include <cstring>

namespace simscanner {
namespace {

using DiagnosticsHandler = bool (*)(Device& dev, const uint8_t* p, uint32_t n);

void SetAnswer(Device& dev, const void* data, uint32_t length) {
    if (length > kDiagAnswerMax) length = kDiagAnswerMax;
    std::memcpy(dev.state.diagAnswer, data, length);
    dev.state.diagLength = length;
}

bool ReadE2t(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    SetAnswer(dev, dev.state.eeprom, 256);
    return true;
}
bool ReadE2tWide(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    SetAnswer(dev, dev.state.eeprom, kEepromSize);
    return true;
}
bool ReadH3t(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    SetAnswer(dev, dev.state.h3t, kH3tSize);
    return true;
}

// One-byte address and count, then the data and at most one pad byte (a
// one-byte write comes as four bytes); the write stays inside memory.
bool WriteNarrow(uint8_t* memory, uint32_t size, const uint8_t* p, uint32_t n) {
    if (n < 2) return false;
    uint32_t address = p[0], count = p[1];
    if ((n != 2 + count && n != 3 + count) || address + count > size) return false;
    std::memcpy(memory + address, p + 2, count);
    return true;
}
bool WriteE2t(Device& dev, const uint8_t* p, uint32_t n) { return WriteNarrow(dev.state.eeprom, 256, p, n); }
bool WriteH3t(Device& dev, const uint8_t* p, uint32_t n) { return WriteNarrow(dev.state.h3t, kH3tSize, p, n); }
bool WriteE2tWide(Device& dev, const uint8_t* p, uint32_t n) {
    if (n < 4) return false;
    uint32_t address = (p[0] << 8) | p[1], count = (p[2] << 8) | p[3];
    // The count is of the data bytes, or of the whole list with its header
    // (the form the shell extension's long-image write takes).
    if (n == count && count >= 4) count -= 4;
    if (n != 4 + count || address + count > kEepromSize) return false;
    std::memcpy(dev.state.eeprom + address, p + 4, count);
    return true;
}
bool CommitE2p(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    std::memcpy(dev.committedEeprom, dev.state.eeprom, kEepromSize);
    std::memcpy(dev.committedH3t, dev.state.h3t, kH3tSize);
    dev.eepromDirty = true;
    return true;
}
bool ReadCount(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    uint8_t block[kCounterBlockSize];
    BuildCounterBlock(dev, block, sizeof block);
    SetAnswer(dev, block, sizeof block);
    return true;
}
// Answer: byte 0 = 0; u32 at 4 = width, at 8 = height, at 16 = width x height x 3
// (the bytes of a 24-bit image of that size), all from the request.
bool GetPixelSize(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != 6) return false;
    uint32_t w = (p[0] << 8) | p[1], h = (p[2] << 8) | p[3];
    uint64_t all = uint64_t(w) * h * 3;
    uint32_t bytes = all > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(all);
    uint8_t a[20] = {};
    auto put = [&a](int at, uint32_t v) {
        a[at] = uint8_t(v >> 24);
        a[at + 1] = uint8_t(v >> 16);
        a[at + 2] = uint8_t(v >> 8);
        a[at + 3] = uint8_t(v);
    };
    put(4, w);
    put(8, h);
    put(16, bytes);
    SetAnswer(dev, a, sizeof a);
    return true;
}
bool GetDevLogLength(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != 1 || p[0] != 1) return false;
    uint32_t length = static_cast<uint32_t>(DeviceLogText(dev).size());
    uint8_t a[4] = {uint8_t(length >> 8), uint8_t(length), 0, 0};
    SetAnswer(dev, a, sizeof a);
    return true;
}
bool GetDevLogData(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != 5 || p[0] != 1) return false;
    uint32_t length = (p[1] << 8) | p[2], offset = (p[3] << 8) | p[4];
    std::string log = DeviceLogText(dev);
    // Readers ask for an odd rest raised to an even length: the byte behind
    // the log is answered as zero.
    if (offset + length > log.size() + (log.size() & 1)) return false;
    log.resize(log.size() + (log.size() & 1), '\0');
    SetAnswer(dev, log.data() + offset, length);
    return true;
}
bool GetMotorInfo(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    uint8_t a[2] = {0, 0};  // motors idle
    SetAnswer(dev, a, sizeof a);
    return true;
}
bool SwPanelDisable(Device& dev, const uint8_t* p, uint32_t n) {
    if (n == 0 || (n == 1 && p[0] == 0)) {
        dev.state.panelDisable = 0;
        dev.state.panelValue = 0;
        return true;
    }
    if (n != 3 || (p[0] != 0xFF && p[0] != 0x80)) return false;
    dev.state.panelDisable = 0x100u | p[0];
    dev.state.panelValue = p[1] | (p[2] << 8);
    return true;
}
template <int kCounter>
bool ClearInkLife(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    dev.state.inkLife[kCounter] = 0;
    return true;
}
// Answer: the ink-life counter as a big-endian u32.
template <int kCounter>
bool GetImpLife(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    uint32_t v = dev.state.inkLife[kCounter];
    uint8_t a[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    SetAnswer(dev, a, sizeof a);
    return true;
}
// Answer (24 bytes): the four characters of the firmware version, then the
// further versions the device has, then zeros.
bool GetFirmVersion(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    uint8_t a[24] = {};
    std::memcpy(a, dev.config.firmware.data(), dev.config.firmware.size() < 4 ? dev.config.firmware.size() : 4);
    std::memcpy(a + 4, dev.config.firmwareMore.data(),
                dev.config.firmwareMore.size() < 20 ? dev.config.firmwareMore.size() : 20);
    SetAnswer(dev, a, sizeof a);
    return true;
}
// Byte 16 zero, then year, month, day and (in the 23-byte form) hour,
// minute, second; the first date written is kept.
bool FirstReadDate(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != 4 && n != 7) return false;
    bool unset = true;
    for (uint8_t b : dev.state.firstReadDate) unset = unset && b == 0;
    if (unset) std::memcpy(dev.state.firstReadDate, p, n);
    return true;
}

// Answer (8 bytes): the first read date as written (byte 0 zero, year
// within the century, month, day, hour, minute, second), all zero before the
// first scan.
bool GetFirstDate(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    SetAnswer(dev, dev.state.firstReadDate, sizeof dev.state.firstReadDate);
    return true;
}

// The operation panel's settings phase and imprinter set-up: accepted with
// their parameter lengths (none; the 4 bytes after the imprinter name).
bool SetupPhase(Device&, const uint8_t*, uint32_t n) { return n == 0; }
bool SetupImprinter(Device&, const uint8_t*, uint32_t n) { return n == 4; }

struct DiagRow {
    const char* name;
    DiagnosticsHandler handler;
};

// The device's identity: the product identification, blank-padded to 12.
// The identity record (FirmwareLogs.h), numbered by the device's section.
bool GetDeviceId(Device& dev, const uint8_t*, uint32_t n) {
    if (n != 0) return false;
    const std::string& section = dev.config.section;
    uint32_t number = 0;
    for (std::size_t i = section.find_first_of("0123456789"); i != std::string::npos && i < section.size() &&
                                                               section[i] >= '0' && section[i] <= '9';
         ++i)
        number = number * 10 + static_cast<uint32_t>(section[i] - '0');
    uint8_t a[kDeviceIdLength];
    DeviceIdRecord(number % 1000, a);
    SetAnswer(dev, a, sizeof a);
    return true;
}
// Firmware RAM: 32-bit address and 16-bit size (big-endian); byte k of the
// memory is (k & 0xFF) ^ 0x5A, so a reader's bytes can be checked.
uint8_t RamByte(uint32_t address) { return static_cast<uint8_t>((address & 0xFF) ^ 0x5A); }
bool ReadRam(Device& dev, const uint8_t* p, uint32_t n) {
    if (n != 6) return false;
    const uint32_t address = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    const uint32_t size = uint32_t(p[4]) << 8 | p[5];
    if (size == 0 || size > kDiagAnswerMax) return false;
    uint8_t a[kDiagAnswerMax];
    for (uint32_t i = 0; i < size; ++i) a[i] = RamByte(address + i);
    SetAnswer(dev, a, size);
    return true;
}

// The diagnostics the driver sends.
const DiagRow kDiagnostics[] = {
    {"DEBUG,E2T,RED   ", ReadE2t},          {"DEBUG,E2T,RED  W", ReadE2tWide},
    {"DEBUG,H3T,RED   ", ReadH3t},          {"DEBUG,E2T,WRT   ", WriteE2t},
    {"DEBUG,E2T,WRT  W", WriteE2tWide},     {"DEBUG,H3T,WRT   ", WriteH3t},
    {"DEBUG,E2P,WRT   ", CommitE2p},        {"READ COUNT      ", ReadCount},
    {"GET PIXEL SIZE  ", GetPixelSize},     {"GET DEV LOG LEN ", GetDevLogLength},
    {"GET DEV LOG DAT ", GetDevLogData},    {"GET MOTOR INFO  ", GetMotorInfo},
    {"SW PANEL DISABLE", SwPanelDisable},   {"CLEAR INK-LIFE  ", ClearInkLife<0>},
    {"CLEAR INK-LIFE 1", ClearInkLife<1>},  {"CLEAR INK-LIFE 2", ClearInkLife<2>},
    {"GET IMP-LIFE    ", GetImpLife<0>},    {"GET IMP-LIFE 1  ", GetImpLife<1>},
    {"GET IMP-LIFE 2  ", GetImpLife<2>},    {"GET FIRMVERSION ", GetFirmVersion},
    {"FIRST READ DATE ", FirstReadDate},    {"GET FIRST DATE  ", GetFirstDate},
    {"SETUP START     ", SetupPhase},       {"SETUP END       ", SetupPhase},
    {"SETUP IMPRINTER ", SetupImprinter},
    {"GET DEVICE ID   ", GetDeviceId},      {"DEBUG,RAM,RED   ", ReadRam},
};

}  // namespace

bool RunDiagnostic(Device& dev, const uint8_t* block, uint32_t length, Sense& error) {
    error = Sense::Illegal(kAscInvalidFieldInParameters);
    dev.state.diagLength = 0;
    dev.dirty = true;
    bool handled = false;
    const bool done = RunFirmwareLogDiagnostic(dev, block, length, handled);
    if (handled) return done;
    const bool panelDone = RunPanelDiagnostic(dev, block, length, handled);
    if (handled) return panelDone;
    if (length < kDiagNameLength) return false;
    for (const DiagRow& row : kDiagnostics) {
        if (std::memcmp(row.name, block, kDiagNameLength) != 0) continue;
        if ((row.handler == WriteE2t || row.handler == WriteE2tWide) && dev.state.eepromWriteFails > 0) {
            --dev.state.eepromWriteFails;
            error = Sense::Make(kKeyHardwareError, 0x44, 0);  // internal target failure, nothing written
            return false;
        }
        return row.handler(dev, block + kDiagNameLength, length - kDiagNameLength);
    }
    return false;
}

}  // namespace simscanner
