// ScDeviceRecord: the device record that scanctl fills and hands to
// SC_Initialize. Packed, no pointers: 580 bytes and the trailing byte that
// the library copies with it.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

#pragma pack(push, 1)
struct ScDeviceRecord {
    BYTE other0[298];            // 0: device data the session code does not read
    DWORD useStillImage;         // 298: nonzero: reach the scanner through the still-image service
    char deviceDescription[128]; // 302: compared case-insensitively with the device list
    char stiDeviceName[129];     // 430: internal name, tried first when not empty
    DWORD useWia;                // 559: nonzero: start COM and open through WIA
    DWORD other563;              // 563
    DWORD noClip;                // 567
    WORD deviceValue571;         // 571
    DWORD cacheOff;              // 573
    BYTE other577[3];            // 577
    BYTE trailing;               // 580
};
#pragma pack(pop)
static_assert(offsetof(ScDeviceRecord, useStillImage) == 298);
static_assert(offsetof(ScDeviceRecord, useWia) == 559);
static_assert(offsetof(ScDeviceRecord, cacheOff) == 573);
static_assert(sizeof(ScDeviceRecord) == 581);

namespace tamorcap {
// The library-wide copy of the last record given to SC_Initialize.
ScDeviceRecord& DeviceRecordCopy();
}  // namespace tamorcap
