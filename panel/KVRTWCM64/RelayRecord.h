// What the ASPI pass-through and its x64 relay program share: the names of
// the three events and three mappings (each followed by the client's
// process id), the sizes of the mappings and the 100-byte request record,
// laid out as the 32-bit ASPI execute request (no pointer crosses the
// process boundary: the buffer address is only a set/not-set mark).
#pragma once

#include <cstddef>
#include <cstdint>

namespace relay {

inline constexpr char kCmdStartEvent[] = "Global\\KVRTWCM64_CMD_START";
inline constexpr char kCmdEndEvent[] = "Global\\KVRTWCM64_CMD_END";
inline constexpr char kAppEndEvent[] = "Global\\KVRTWCM64_APP_END";
inline constexpr char kSrbMapping[] = "KVRTWCM64_MAP_SRB";
inline constexpr char kDataMapping[] = "KVRTWCM64_MAP_DATA";
inline constexpr char kPortMapping[] = "KVRTWCM64_MAP_SCSIPORT";

inline constexpr uint32_t kSrbMappingBytes = 100;
inline constexpr uint32_t kDataMappingBytes = 0x80040;  // 512 KiB and 64 bytes
inline constexpr uint32_t kPortMappingBytes = 32;
inline constexpr uint32_t kMaxSenseBytes = 36;

// SRB_Flags bits.
inline constexpr uint8_t kFlagDataIn = 0x08;
inline constexpr uint8_t kFlagDataOut = 0x10;

struct RelaySrb {
    uint8_t cmd, status, haId, flags;
    uint32_t hdrReserved;
    uint8_t target, lun;
    uint16_t reserved1;
    uint32_t bufLen;
    uint32_t bufPointer;  // non-zero when the caller gave a buffer
    uint8_t senseLen, cdbLen, haStat, targStat;
    uint32_t postProc, reserved2;
    uint8_t reserved3[16];
    uint8_t cdb[16];
    uint8_t sense[kMaxSenseBytes];
};
static_assert(sizeof(RelaySrb) == kSrbMappingBytes);
static_assert(offsetof(RelaySrb, cdb) == 48 && offsetof(RelaySrb, sense) == 64);

}  // namespace relay
