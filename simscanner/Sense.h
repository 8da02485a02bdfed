// Sense data and SCSI status values of the simulated scanner, and the
// conditions it raises, with the sense each one reports.
#pragma once

#include <cstdint>
#include <cstring>

namespace simscanner {

inline constexpr uint8_t kStatusGood = 0x00;
inline constexpr uint8_t kStatusCheckCondition = 0x02;
inline constexpr uint8_t kStatusBusy = 0x08;
inline constexpr uint8_t kStatusReservationConflict = 0x18;

inline constexpr uint8_t kKeyNoSense = 0x0;
inline constexpr uint8_t kKeyMediumError = 0x3;
inline constexpr uint8_t kKeyHardwareError = 0x4;
inline constexpr uint8_t kKeyIllegalRequest = 0x5;

// ILLEGAL REQUEST additional sense codes.
inline constexpr uint8_t kAscInvalidOpcode = 0x20;
inline constexpr uint8_t kAscInvalidFieldInCdb = 0x24;
inline constexpr uint8_t kAscLunNotSupported = 0x25;
inline constexpr uint8_t kAscInvalidFieldInParameters = 0x26;
inline constexpr uint8_t kAscSequenceError = 0x2C;

// Raised conditions (kept in the device state).
enum Condition : uint32_t {
    kConditionNone = 0,
    kConditionJam = 1,         // MEDIUM ERROR 0x80/0x01, once, at the next feed or image read
    kConditionDoubleFeed = 2,  // MEDIUM ERROR 0x80/0x07, once, at the next feed or image read
    kConditionCover = 3,       // MEDIUM ERROR 0x80/0x02 until reset
    kConditionReadFault = 4,   // HARDWARE ERROR 0x44/0x00, once, at the next image read
    kConditionSkewLoad = 5,    // MEDIUM ERROR 0x80/0x07 at the next load, 'S' in hardware status byte 7
};

// 18 bytes of fixed-format sense data.
struct Sense {
    uint8_t bytes[18] = {};

    // Builds sense with the given key, ASC and ASCQ; flags are the EOM (0x40)
    // and ILI (0x20) bits of byte 2; a nonzero information value also sets
    // the valid bit of byte 0.
    static Sense Make(uint8_t key, uint8_t asc, uint8_t ascq, uint8_t flags = 0, uint32_t information = 0,
                      bool informationValid = false) {
        Sense s;
        s.bytes[0] = informationValid ? 0xF0 : 0x70;
        s.bytes[2] = static_cast<uint8_t>((key & 0x0F) | (flags & 0xE0));
        s.bytes[3] = static_cast<uint8_t>(information >> 24);
        s.bytes[4] = static_cast<uint8_t>(information >> 16);
        s.bytes[5] = static_cast<uint8_t>(information >> 8);
        s.bytes[6] = static_cast<uint8_t>(information);
        s.bytes[7] = 10;
        s.bytes[12] = asc;
        s.bytes[13] = ascq;
        return s;
    }
    static Sense Illegal(uint8_t asc) { return Make(kKeyIllegalRequest, asc, 0); }
    static Sense Medium(uint8_t ascq) { return Make(kKeyMediumError, 0x80, ascq); }
    bool Empty() const {
        for (uint8_t b : bytes)
            if (b) return false;
        return true;
    }
};

inline constexpr uint8_t kAscqJam = 0x01;
inline constexpr uint8_t kAscqCoverOpen = 0x02;
inline constexpr uint8_t kAscqNoPaper = 0x03;
inline constexpr uint8_t kAscqSeparator = 0x04;   // the sheet in place is a job-separation sheet
inline constexpr uint8_t kAscqDoubleFeed = 0x07;
inline constexpr uint8_t kAscqNotReadyYet = 0x13;  // image data not ready yet: ask again
inline constexpr uint8_t kAscqPaused = 0x32;        // paused at the operation panel before the sheet

}  // namespace simscanner
