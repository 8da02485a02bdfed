/*
 * Answers the diagnostic commands that read logs, shading, calibration and EEPROM data from the
 * simulated device. The dispatcher at the end offers a block to one handler after another until
 * one sets handled; the return value then tells whether the command was accepted or refused. A
 * handler matches the 16-byte command name, checks the payload's length and ranges, and computes
 * the answer bytes by formula. The answer is left in dev.state, where each new one replaces the
 * last. Handlers for named commands subtract 16 from the length unchecked, so they rely on the
 * dispatcher's length test.
 */
#include "simscanner/FirmwareLogs.h"

#include "simscanner/Device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simscanner {

namespace {

uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// The casts come before the shifts because a byte is promoted to signed int, where a shift by 24
// could reach the sign bit.
uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void PutBE32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}
void PutLE32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

// An answer longer than kDiagAnswerMax is cut without an error. Bytes beyond the new length keep
// their old content, so diagLength must be respected.
void FirmwareLogsSetAnswer(Device& dev, const uint8_t* data, uint32_t length) {
    length = std::min(length, kDiagAnswerMax);
    std::memcpy(dev.state.diagAnswer, data, length);
    dev.state.diagLength = length;
}

// A word's position is also the first index into kFlashLogParts and kFlashLogPartLength and the
// log number for FlashLogByte, so the order must match theirs.
constexpr const char* kFlashWords[4] = {"LOGM", "ALGM", "DUMP", "ADMP"};

// The flash-log commands: "GET xxxx START  ", "GET DEV xxxx NUM", "... LEN",
// "... DAT", "GET xxxx END    ".
bool FlashLog(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    for (uint32_t o = 0; o < 4; ++o) {
        // Each name fills exactly 16 characters, and the 17th byte takes snprintf's NUL. The
        // spaces in the formats are part of the name.
        char start[17], end[17], num[17], len[17], dat[17];
        std::snprintf(start, sizeof start, "GET %s START  ", kFlashWords[o]);
        std::snprintf(end, sizeof end, "GET %s END    ", kFlashWords[o]);
        std::snprintf(num, sizeof num, "GET DEV %s NUM", kFlashWords[o]);
        std::snprintf(len, sizeof len, "GET DEV %s LEN", kFlashWords[o]);
        std::snprintf(dat, sizeof dat, "GET DEV %s DAT", kFlashWords[o]);
        const uint8_t* p = block + 16;
        const uint32_t n = length - 16;
        uint8_t a[4] = {};
        if (!std::memcmp(block, start, 16) || !std::memcmp(block, end, 16)) {
            handled = true;
            if (n != 0) return false;
            // START and END get the same two bytes: 1 and 0 when the log has parts, otherwise 0
            // and 0.
            a[0] = kFlashLogParts[o] ? 1 : 0;
            FirmwareLogsSetAnswer(dev, a, 2);
            return true;
        }
        if (!std::memcmp(block, num, 16)) {
            handled = true;
            if (n != 0) return false;
            a[0] = static_cast<uint8_t>(kFlashLogParts[o]);
            FirmwareLogsSetAnswer(dev, a, 4);
            return true;
        }
        if (!std::memcmp(block, len, 16)) {
            handled = true;
            // The length is tested first, so p[0], the part number, is read only when a payload
            // exists. A log without parts refuses every number.
            if (n != 4 || p[0] >= kFlashLogParts[o]) return false;
            PutBE32(a, kFlashLogPartLength[o][p[0]]);
            FirmwareLogsSetAnswer(dev, a, 4);
            return true;
        }
        if (!std::memcmp(block, dat, 16)) {
            handled = true;
            if (n != 12 || p[0] >= kFlashLogParts[o]) return false;
            const uint32_t chunk = BE32(p + 4), offset = BE32(p + 8);
            const uint32_t partLength = kFlashLogPartLength[o][p[0]];
            // The chunk limit matches the size of the local array below, and an offset at the end
            // of the part is refused instead of giving an empty answer.
            if (chunk == 0 || chunk > 512 || offset >= partLength) return false;
            uint8_t data[512] = {};
            // The answer always has the requested length, with zeros after the end of the part.
            // For a part of 1000 bytes, chunk 512 at offset 512 gives 488 log bytes and 24 zeros.
            for (uint32_t i = 0; i < chunk && offset + i < partLength; ++i) data[i] = FlashLogByte(o, p[0], offset + i);
            FirmwareLogsSetAnswer(dev, data, chunk);
            return true;
        }
    }
    return false;
}

bool Shading(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    const uint8_t* p = block + 16;
    const uint32_t n = length - 16;
    if (!std::memcmp(block, "GET SHADING LEN ", 16)) {
        handled = true;
        if (n != 4) return false;
        uint8_t a[4];
        PutBE32(a, kShadingLength);
        FirmwareLogsSetAnswer(dev, a, 4);
        return true;
    }
    if (!std::memcmp(block, "GET SHADING DAT ", 16)) {
        handled = true;
        if (n != 16) return false;
        // The offset sits at payload byte 12 here, not at 8 as in the flash-log read; the other
        // payload words are not examined.
        const uint32_t chunk = BE32(p + 4), offset = BE32(p + 12);
        if (chunk == 0 || chunk > 1024 || offset >= kShadingLength) return false;
        uint8_t data[1024] = {};
        for (uint32_t i = 0; i < chunk && offset + i < kShadingLength; ++i) data[i] = ShadingByte(offset + i);
        FirmwareLogsSetAnswer(dev, data, chunk);
        return true;
    }
    return false;
}

// The network unit: sign-on and sign-off answer 0; command packets answer
// done (status 2, result 0); the file read answers the archive from the
// continuation offset, which the answer carries on.
bool NetUnit(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    if (!std::memcmp(block, "SETUP NET START ", 16) || !std::memcmp(block, "SETUP NET END   ", 16)) {
        handled = true;
        if (length != 16) return false;
        const uint8_t a[1] = {0};
        FirmwareLogsSetAnswer(dev, a, 1);
        return true;
    }
    if (std::memcmp(block, "SETUP NET CMD   ", 16) != 0) return false;
    handled = true;
    if (length < 36) return false;
    // The outer packet length is big-endian, while the fields inside the packet are little-endian.
    const uint32_t packet = uint32_t(block[16]) << 8 | block[17];
    const uint32_t dataLength = LE32(block + 32);
    // Both lengths must agree with the block: a packet without data has packet length 16 and a
    // block of 36 bytes.
    if (packet != 16 + dataLength || length != 20 + packet) return false;
    const uint32_t opcode = LE32(block + 20);
    // 4100 bytes are a 20-byte answer header and room for 4080 bytes of file data.
    std::vector<uint8_t> buffer(4100, 0);
    uint8_t* answer = buffer.data();
    answer[0] = 2;
    if (opcode == 0xF001 || opcode == 0xF003) {
        FirmwareLogsSetAnswer(dev, answer, opcode == 0xF001 ? 20 : 4100);
        return true;
    }
    if (opcode != 5) return false;
    const uint32_t offset = LE32(block + 28);
    const uint32_t archiveLength = NetArchiveLength();
    // An offset equal to the archive's length is accepted and yields a size of 0, so reading on
    // after the last piece is no error.
    if (offset > archiveLength) return false;
    const uint32_t size = std::min<uint32_t>(4080, archiveLength - offset);
    for (uint32_t i = 0; i < size; ++i) answer[20 + i] = NetArchiveByte(offset + i);
    // The next offset goes to byte 12 and the count of valid bytes to byte 16, since the answer is
    // 4100 bytes long even for a short piece. The 12311-byte archive takes four reads, at 0, 4080,
    // 8160 and 12240, the last with 71 bytes.
    PutLE32(answer + 12, offset + size);
    PutLE32(answer + 16, size);
    FirmwareLogsSetAnswer(dev, answer, 4100);
    return true;
}

// The two-step PRNU form: 8 bytes of information, then 288 points.
bool PrnuSteps(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    const bool info = !std::memcmp(block, "GET PRNU INFO   ", 16);
    if (!info && std::memcmp(block, "GET PRNU POINT  ", 16) != 0) return false;
    handled = true;
    if (length != 16) return false;
    // Both commands read one continuous run of bytes: the points start where the information ends.
    const uint32_t first = info ? 0 : kPrnuInfoLength;
    const uint32_t size = info ? kPrnuInfoLength : kPrnuPointLength;
    uint8_t data[kPrnuPointLength];
    for (uint32_t i = 0; i < size; ++i) data[i] = PrnuStepByte(first + i);
    FirmwareLogsSetAnswer(dev, data, size);
    return true;
}

// The factory calibration blocks: type 1-4, resolution 300 or 600.
bool Calibration(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    // For a product without factory calibration, handled stays false, so the command counts as
    // unknown rather than refused.
    if (std::memcmp(block, "GET FACTORY CLB ", 16) != 0 || !HasFactoryCalibration(dev.config.product)) return false;
    handled = true;
    if (length != 20) return false;
    // Both values are big-endian: the payload 00 02 02 58 asks for type 2 at 600.
    const uint32_t type = uint32_t(block[16]) << 8 | block[17], resolution = uint32_t(block[18]) << 8 | block[19];
    if (type < 1 || type > 4 || (resolution != 300 && resolution != 600)) return false;
    const uint32_t size = CalibrationLength(type, resolution);
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i) data[i] = CalibrationByte(type, resolution, i);
    FirmwareLogsSetAnswer(dev, data.data(), size);
    return true;
}

bool Is(const uint8_t* block, const char* name) { return std::memcmp(block, name, 16) == 0; }
uint32_t BE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Answers size bytes of a formula from first on.
template <typename F>
bool AnswerBytes(Device& dev, uint32_t first, uint32_t size, F byte) {
    // Refuses an oversized answer, where FirmwareLogsSetAnswer alone would cut it.
    if (size > kDiagAnswerMax) return false;
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i) data[i] = byte(first + i);
    FirmwareLogsSetAnswer(dev, data.data(), size);
    return true;
}
// The count travels as two bytes, high byte first: 300 becomes 01 2C. Only the low 16 bits are
// sent.
bool AnswerCount(Device& dev, uint32_t count) {
    const uint8_t a[2] = {uint8_t(count >> 8), uint8_t(count)};
    FirmwareLogsSetAnswer(dev, a, 2);
    return true;
}

// Error log, last error, lifetime log, the EEPROM backup sequence, the
// imprinter EEPROMs and the 128-byte EEPROM.
bool MaintenanceLogs(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    const uint8_t* p = block + 16;
    const uint32_t n = length - 16;
    if (Is(block, "ERROR LOG       ")) {
        handled = true;
        // A one-byte payload asks for a number of entries, 1 for the error log and 2 for the last
        // errors; the five-byte forms 80h and 82h read the entries themselves.
        if (n == 1 && p[0] == 1) return AnswerCount(dev, kErrorLogEntries);
        if (n == 1 && p[0] == 2) return AnswerCount(dev, kLastErrorEntries);
        if (n != 5 || (p[0] != 0x80 && p[0] != 0x82)) return false;
        const uint32_t first = BE16(p + 1), count = BE16(p + 3);
        const uint32_t entries = p[0] == 0x80 ? kErrorLogEntries : kLastErrorEntries;
        // Both values come from 16 bits, so their 32-bit sum can't wrap. A range that ends exactly
        // at the last entry is allowed.
        if (first + count > entries) return false;
        if (p[0] == 0x80 && HasShortErrorLogEntries(dev.config.product))
            return AnswerBytes(dev, first * kShortErrorLogEntrySize, count * kShortErrorLogEntrySize, ShortErrorLogByte);
        // Entry numbers become byte positions here: first 2 and count 3 answer the 48 bytes from
        // 32 to 79.
        if (p[0] == 0x80) return AnswerBytes(dev, first * 16, count * 16, ErrorLogByte);
        return AnswerBytes(dev, first * 16, count * 16, LastErrorByte);
    }
    if (Is(block, "LIFE TIME LOG   ")) {
        handled = true;
        if (n == 1 && p[0] == 1) return AnswerCount(dev, kLifetimeLength);
        // The read starts at byte 0 whatever the length, so a caller can shorten it but not move
        // it.
        if (n != 3 || p[0] != 0x80 || BE16(p + 1) > kLifetimeLength) return false;
        return AnswerBytes(dev, 0, BE16(p + 1), LifetimeByte);
    }
    if (Is(block, "DIAG START      ") || Is(block, "DIAG END        ")) {
        handled = true;
        // The previous answer stays in dev.state, because nothing is stored here.
        return n == 0;  // no answer
    }
    if (Is(block, "TEST LENGTH     ")) {
        handled = true;
        if (n != 1 || p[0] != 21) return false;
        return AnswerCount(dev, kBackupLength);
    }
    if (Is(block, "TESTMODE        ") || Is(block, "TESTMODE       Z")) {
        handled = true;
        // The code in the payload must match the name: 27 for the form ending in Z, 21 for the
        // other. Both then answer the same backup bytes.
        if (n != 1 || p[0] != (block[15] == 'Z' ? 27 : 21)) return false;
        const uint32_t serial = dev.config.flashSerial;
        const uint8_t(&prefix)[4] = dev.config.flashSerialPrefix;
        // Capturing by reference is enough because AnswerBytes calls the formula before it
        // returns.
        return AnswerBytes(dev, 0, kBackupLength, [&](uint32_t i) { return FlashRomByte(serial, prefix, i); });
    }
    if (Is(block, "GET IMP-EEPROM  ") || Is(block, "GET IMP-EEPROM 2")) {
        handled = true;
        if (n != 0) return false;
        const uint32_t second = block[15] == '2' ? 1 : 0;
        return AnswerBytes(dev, 0, 64, [second](uint32_t i) { return ImpEepromByte(second, i); });
    }
    if (Is(block, "DEBUG,E2P1K,RED ")) {
        handled = true;
        if (n != 0) return false;
        return AnswerBytes(dev, 0, 128, E2p1kByte);
    }
    return false;
}

bool ExEeprom(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    if (std::memcmp(block, "DEBUG,E2T,RED  X", 16) != 0) return false;
    handled = true;
    if (length != 20) return false;
    const uint32_t offset = uint32_t(block[16]) << 8 | block[17], size = uint32_t(block[18]) << 8 | block[19];
    // The window must lie within 1024 bytes, which also bounds the local array: offset 1000 with
    // size 24 passes, size 25 does not.
    if (size == 0 || offset + size > 1024) return false;
    uint8_t data[1024];
    for (uint32_t i = 0; i < size; ++i) data[i] = ExEepromByte(offset + i);
    FirmwareLogsSetAnswer(dev, data, size);
    return true;
}

// The unnamed commands: flash information (block code, 81h, 16-bit length)
// and the raw PRNU read (F0 80 09 00).
bool Unnamed(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    if (length != 4) return false;
    if (block[0] == 0xF0 && block[1] == 0x80 && block[2] == 0x09 && block[3] == 0) {
        handled = true;
        // The last two command bytes, 09 00, are 2304 when read as a big-endian length, the size
        // answered here.
        uint8_t data[2304];
        for (uint32_t i = 0; i < sizeof data; ++i) data[i] = PrnuByte(i);
        FirmwareLogsSetAnswer(dev, data, sizeof data);
        return true;
    }
    if (block[1] != 0x81 || block[0] < 250) return false;
    handled = true;
    const uint32_t code = block[0], size = uint32_t(block[2]) << 8 | block[3];
    // Block code 250 has a four-byte header with the count in its last byte; the codes above it
    // have two bytes, again with the count last. The 16-byte entries follow directly.
    const bool soc = code == 250;
    const uint32_t head = soc ? 4 : 2;
    std::vector<uint8_t> table(head + kFlashInfoBlocks * 16, 0);
    if (soc) table[3] = kFlashInfoBlocks;
    else table[1] = kFlashInfoBlocks;
    for (uint32_t e = 0; e < kFlashInfoBlocks; ++e)
        for (uint32_t k = 0; k < 16; ++k) table[head + e * 16 + k] = FlashInfoByte(code, e, k);
    // A size below the whole table is valid and returns its start, so two bytes are enough to get
    // the count for codes above 250.
    if (size == 0 || size > table.size()) return false;
    FirmwareLogsSetAnswer(dev, table.data(), size);
    return true;
}

}  // namespace

// A result of false has two meanings: with handled set, the command was recognised but refused;
// with handled clear, no handler here knows it.
bool RunFirmwareLogDiagnostic(Device& dev, const uint8_t* block, uint32_t length, bool& handled) {
    handled = false;
    // Four-byte commands carry no name and go only to Unnamed; the named handlers would read 16
    // bytes from them.
    if (length == 4) return Unnamed(dev, block, length, handled);
    if (length < 16) return false;
    for (auto run : {FlashLog, Shading, NetUnit, ExEeprom, PrnuSteps, Calibration, MaintenanceLogs}) {
        const bool ok = run(dev, block, length, handled);
        // A refusal ends the search too, so a malformed command is not offered to the remaining
        // handlers.
        if (handled) return ok;
    }
    return false;
}

}  // namespace simscanner
