// The automatic power-off notice that the driver hands to the event relay:
// a 52-byte record in the shared mapping "Global\Zorq_ERPLOT6_MAPFILE",
// announced by the relay's event and taken when the relay signals the end
// event.
#pragma once

#include "platform/base/Types.h"

namespace zimrasti {

using HANDLE = void*;
using plat::FALSE;
using plat::TRUE;

struct ErpLot6Notice {
    char deviceName[16];  // trailing blanks become zero bytes; no terminator when all 16 are used
    uint32_t value;       // 2: power-off notice of the firmware status
    uint8_t reserved[32];
};
static_assert(sizeof(ErpLot6Notice) == 52);

inline constexpr const char* kErpMapName = "Global\\Zorq_ERPLOT6_MAPFILE";
inline constexpr const char* kErpEventName = "Global\\Zorq_ERPLOT6_EVENT";
inline constexpr const char* kErpEndEventName = "Global\\Zorq_ERPLOT6_END_EVENT";
inline constexpr const char* kErpMutexName = "Global\\Zorq_ERPLOT6_Mutex";

// The writer's waits: the pause between tries for the writers' lock and the
// time the reader has to take a notice. Tests shorten them; `pause` is the
// sleep between lock tries.
struct ErpLot6Waits {
    DWORD lockPauseMs = 50;
    DWORD readerWaitMs = 1500;
    void (*pause)(DWORD ms) = nullptr;  // null: the platform's Sleep
};
ErpLot6Waits& ErpLot6Timing();

// Creates or opens the notice mapping; null when it cannot be made.
HANDLE CreateErpLot6Mapping(int unused);

// Writes one notice and waits up to 1500 ms for the reader to take it: 1
// when it did, 0 otherwise (no reader, writers' lock busy for 40 tries, no
// answer in time, or a null mapping).
int NotifyErpLot6(const char* deviceName, HANDLE mapping, int unused, uint32_t value);

}  // namespace zimrasti
