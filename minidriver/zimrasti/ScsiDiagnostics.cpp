// SEND DIAGNOSTIC and RECEIVE DIAGNOSTIC RESULTS of the SCSI command
// emulation: diagnostics named by 16-character texts, carried out with the
// firmware commands, and their answers.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zimrasti {
namespace {

// The name is matched over exactly 16 bytes, so table entries must be padded to that width; op 0
// is reserved for "no match".
struct DiagnosticName {
    const char* name;
    uint32_t op;
};
constexpr DiagnosticName kDiagnostics[] = {
    {"FIRST READ DATE ", 1},   {"GET FIRST DATE  ", 2},   {"GET DEVICE ID   ", 3},   {"READ COUNT      ", 4},
    {"GET FIRMVERSION ", 6},   {"DEBUG,E2T,WRT  X", 160}, {"DEBUG,E2T,RED  X", 161}, {"DEBUG,E2P,WRT  X", 162},
    {"DEBUG,E2P,RED  X", 163}, {"LIFE TIME LOG   ", 176}, {"SET POWOFF TIME ", 186}, {"GET POWOFF TIME ", 187},
    {"SET BPMODE ON   ", 192}, {"SET BPMODE OFF  ", 193}, {"SET SLEEP ON    ", 194}, {"SET SLEEP OFF   ", 195},
    {"ZEBRA SCAN ON   ", 196}, {"ZEBRA SCAN OFF  ", 197}, {"GET THERMISTOR  ", 198}, {"ADJ RGB OPTICAL ", 199},
    {"SELFTEST       Z", 208}, {"DEBUG,E2P,RED   ", 224}, {"DEBUG,E2P,INI   ", 225}, {"GET EEPROM STS  ", 249},
    {"MOTOR MOVE      ", 250}, {"LAMP CTL        ", 251}, {"LED CTL         ", 252}, {"DEBUG,E2T,WRT   ", 253},
    {"DEBUG,E2P,WRT   ", 254}, {"DEBUG,E2T,RED   ", 255},
};

// Ops whose RECEIVE writes nothing (the capped allocation is reported).
bool NothingWritten(uint32_t op) {
    // Op 179 is not in the name table: SendDiagnostic derives it from 176, as it does 177 and 178,
    // and derives 209 from 208.
    return op == 160 || op == 162 || op == 179 || op == 192 || op == 193 || op == 194 || op == 195 || op == 253 ||
           op == 254;
}

}  // namespace

// Carries out or prepares the named diagnostic and leaves its op in lastDiagnostic, which selects
// the answer in ReceiveDiagnosticResult. A refused list returns 0 with the sense set and leaves
// lastDiagnostic as it was.
HRESULT CScsiConverter::SendDiagnostic(const Cmd& c) {
    if (c.cdb[1] & 0x04) return 0;  // self test: nothing to do
    // The list length is big-endian in CDB bytes 3 and 4, capped by the buffer: 0x00 0x14 gives
    // 20, a name plus 4 parameter bytes.
    const uint32_t len = std::min<uint32_t>(static_cast<uint32_t>(c.cdb[3] << 8 | c.cdb[4]), c.dataLength);
    if (len < 16) {
        SetSense(kSenseInvalidParam);
        return 0;
    }
    uint32_t op = 0;
    // The last character matters: "DEBUG,E2T,RED" padded with spaces is 255, while the same text
    // ending in X is 161.
    for (const DiagnosticName& d : kDiagnostics)
        if (std::memcmp(c.data, d.name, 16) == 0) op = d.op;
    if (!op) {
        SetSense(kSenseInvalidParam);
        return 0;
    }
    const uint8_t* p = c.data + 16;
    const uint32_t np = len - 16;
    // Parameters beyond the list read as 0, so a case needs its own length check only where a
    // missing byte must be refused.
    auto P = [&](uint32_t i) -> uint8_t { return i < np ? p[i] : 0; };
    auto bad = [&](uint32_t code = kSenseInvalidParam) {
        SetSense(code);
        return HRESULT{0};
    };
    HRESULT r = 0;
    switch (op) {
    case 1:
        // The date is written only while at least one of its three cached bytes is 0; once all are
        // set, the command succeeds and changes nothing.
        if (!eepromImage[96] || !eepromImage[97] || !eepromImage[98]) {
            const uint8_t date[3] = {P(1), P(2), P(3)};
            r = WriteEepromImage(*this, 96, 3, date);
            if (r == 0) r = firm.CommitEeprom();
        }
        break;
    case 160: r = firm.DiagnosticWithParams(0x15, p, np); break;
    case 161:
    case 163: {
        if (len < 20) return bad();
        const uint32_t address = static_cast<uint32_t>(P(0) << 8 | P(1)), length = static_cast<uint32_t>(P(2) << 8 | P(3));
        // The range must end within 1024 bytes: address 768 with length 256 passes, with length
        // 257 it is refused.
        if (address >= 1024 || length > 512 || address + length > 1024) return bad();
        // Only the range is stored here; the device memory is read when the answer is fetched.
        readAddress = static_cast<uint16_t>(address);
        readLength = static_cast<uint16_t>(length);
        break;
    }
    case 162: r = firm.SimpleCommand(0x35); break;
    case 176:
        // The first parameter picks the log action, and op is rewritten so that the receive side
        // knows which one ran: 1 for the length, 0x80 for reading, 0xFF for clearing.
        if (P(0) == 1 && np >= 1) op = 177;
        else if (P(0) == 0x80 && len > 18) {
            // Big-endian byte count for the later read: 0x01 0x00 asks for 256 bytes.
            logLength = static_cast<uint16_t>(P(1) << 8 | P(2));
            op = 178;
        } else if (P(0) == 0xFF && np >= 1) {
            r = firm.LifeTimeLogClear();
            op = 179;
        } else
            return bad();
        break;
    case 186:
        if (len <= 17) return bad();
        r = firm.SetPowerOffTimer(P(0), P(1));
        break;
    case 192: r = firm.SetBusPower(true); break;
    case 193: r = firm.SetBusPower(false); break;
    case 194: r = firm.SetSleep(true); break;
    case 195: r = firm.SetSleep(false); break;
    case 199: r = AdjustRgbOptical(*this); break;
    case 208:
        if (len <= 16 || P(0) != 0xE3) return bad();
        // The self test itself runs in ReceiveDiagnosticResult, under op 209.
        op = 209;
        break;
    case 224:
    case 255:
        imageReadStart = 0;
        imageReadLength = 256;
        break;
    case 225: {
        if (len <= 16) return bad(kSenseInvalidCdb);
        const uint8_t v = P(0);
        r = firm.CommandWithData(0x74, &v, 1);
        break;
    }
    case 250:
        // With bytes 2 and 3 both zero or absent, the plain command 0x05 goes out and bytes 0 and
        // 1 are not sent.
        if (P(2) || P(3)) {
            const uint8_t m[4] = {P(0), P(1), P(2), P(3)};
            r = firm.CommandWithData(0xE0, m, 4);
        } else {
            r = firm.SimpleCommand(0x05);
        }
        break;
    case 251: {
        const uint8_t m[2] = {P(0), P(1)};
        r = firm.CommandWithData(0xE2, m, 2);
        break;
    }
    case 252: {
        const uint8_t v = P(0);
        r = firm.CommandWithData(0xE1, &v, 1);
        break;
    }
    case 253:
        // Start, count and the count's bytes: a list that does not hold them
        // all (a 4-byte block asking for 200 bytes) is refused, not read past.
        if (np < 2 || np - 2 < P(1)) return bad();
        // Unlike op 1, this does not commit; the host sends op 254 for that.
        r = WriteEepromImage(*this, P(0), P(1), p + 2);
        break;
    case 254: r = firm.CommitEeprom(); break;
    default: break;
    }
    if (r == 1) SetDeviceErrorSense(firm.lastDeviceError);
    // A device error (1) still records the op, whereas a negative result keeps the previous one.
    if (r >= 0) lastDiagnostic = op;
    return r;
}

// Answers the op in lastDiagnostic without clearing it, so a repeated receive is answered again.
// Several cases treat a zero allocation as valid and hand back no data.
HRESULT CScsiConverter::ReceiveDiagnosticResult(const Cmd& c) {
    // The cap of 512 matches the local answer buffer, so an answer sized by alloc or room stays
    // inside it.
    const uint32_t alloc = std::min<uint32_t>(static_cast<uint32_t>(c.cdb[3] << 8 | c.cdb[4]), 512);
    const uint32_t room = std::min(alloc, c.dataLength);
    const uint32_t op = lastDiagnostic;
    auto bad = [&](uint32_t code = kSenseInvalidParam) {
        SetSense(code);
        return HRESULT{0};
    };
    // Answers longer than the room are cut short without an error, and the moved count tells the
    // host how much arrived.
    auto put = [&](const uint8_t* answer, uint32_t size) {
        const uint32_t n = std::min(size, room);
        if (n) std::memcpy(c.data, answer, n);
        *c.moved = n;
        return HRESULT{0};
    };
    if (NothingWritten(op)) {
        *c.moved = alloc;
        return 0;
    }
    // Zero-filled because several answers send more bytes than they set: op 3 pads to the full
    // room, op 4 to 10 bytes.
    uint8_t a[512] = {};
    HRESULT r = 0;
    switch (op) {
    case 1:
    case 2: {
        const uint8_t d[4] = {0, eepromImage[96], eepromImage[97], eepromImage[98]};
        return put(d, 4);
    }
    case 3: {
        const uint8_t d[6] = {0, eepromImage[100], eepromImage[101], eepromImage[102], eepromImage[126], eepromImage[118]};
        std::memcpy(a, d, sizeof d);
        return put(a, room);
    }
    case 4: {
        if ((r = ReadEepromImage(*this)) != 0) break;
        // The counter is spread over four EEPROM bytes with different weights. Values 7, 3, 2 and
        // 1 in the order used here give 7 + 30 + 1000 + 128000 = 129037, sent low byte first as 0D
        // F8 01 00.
        const uint32_t count = eepromImage[247] + eepromImage[39] * 10u + eepromImage[44] * 500u + eepromImage[45] * 128000u;
        for (int i = 0; i < 4; ++i) a[i] = static_cast<uint8_t>(count >> (8 * i));
        return put(a, 10);
    }
    case 6: {
        uint8_t info[32];
        if ((r = firm.ReadDeviceInfo(info)) != 0) break;
        // Four bytes from offset 16 of the device information, then twelve bytes of 0xFF.
        std::memset(a, 0xFF, 16);
        std::memcpy(a, info + 16, 4);
        return put(a, 16);
    }
    case 161:
    case 163:
        if (alloc == 0) {
            *c.moved = 0;
            return 0;
        }
        // The firmware call writes straight into the host's buffer, so a short buffer is refused
        // here instead of truncating the answer.
        if (room < readLength) return bad();
        if ((r = firm.ReadMemoryArea(op == 161 ? 0x25 : 0x27, readAddress, readLength, c.data)) != 0) break;
        *c.moved = readLength;
        return 0;
    case 177:
        if (alloc != 0 && alloc != 2) return bad();
        if ((r = firm.LifeTimeLogLength(a)) != 0) break;
        return put(a, alloc ? 2 : 0);
    case 178:
        if (alloc != 0 && room < logLength) return bad();
        if (alloc == 0) {  // the log is read and nothing handed back
            // The extra byte keeps the vector non-empty, and its pointer usable, when logLength is
            // 0.
            std::vector<uint8_t> tmp(logLength + 1u);
            r = firm.LifeTimeLogRead(logLength, tmp.data());
            if (r == 0) *c.moved = 0;
            break;
        }
        if ((r = firm.LifeTimeLogRead(logLength, c.data)) != 0) break;
        *c.moved = logLength;
        return 0;
    case 186:
        if (alloc != 0 && alloc < 2) return bad();
        // The timer was already set by the send, so the answer is just two zero bytes.
        return put(a, alloc ? 2 : 0);
    case 187:
    case 198:
        if (alloc != 0 && alloc < 2) return bad();
        if ((r = firm.ReadTwoBytes(op == 187 ? 0xB6 : 0xB5, a)) != 0) break;
        return put(a, alloc ? 2 : 0);
    case 209: {
        // A zero allocation returns before the self test is started.
        if (alloc == 0) return put(a, 0);
        uint8_t failed = 0;
        if ((r = firm.SelfTest(&failed)) != 0) break;
        a[0] = failed;
        return put(a, 1);
    }
    case 224:
        if ((r = firm.DebugEepromRead(a)) != 0) break;
        return put(a, 256);
    case 249:
        if (alloc != 0 && alloc < 2) return bad();
        return put(a, alloc);
    case 255: {
        if ((r = ReadEepromImage(*this)) != 0) break;
        // Both values are clamped to the 256-byte image: start 200 with length 100 would yield 56
        // bytes.
        const uint32_t start = std::min<uint32_t>(imageReadStart, 256);
        const uint32_t count = std::min<uint32_t>(imageReadLength, 256 - start);
        return put(eepromImage + start, count);
    }
    // Also reached when no diagnostic has been sent yet (op 0), and for ops that have no answer,
    // such as 250 or 252.
    default: return bad(kSenseSequence);
    }
    // Failed firmware calls break out of the switch to get here; only result 1 has a device error
    // to turn into sense.
    if (r == 1) SetDeviceErrorSense(firm.lastDeviceError);
    return r;
}

}  // namespace zimrasti
