// What the registration station and the registration service share: the
// names of the service's events and sections and the records in them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvrsetup {

inline constexpr char kEventCopy0[] = "Global\\KVRTWMKIC_DeviceChange0";
inline constexpr char kEventDelete0[] = "Global\\KVRTWMKIC_DeviceChange1";
inline constexpr char kEventCopy1[] = "Global\\KVRTWMKIC_DeviceChange2";
inline constexpr char kEventDelete1[] = "Global\\KVRTWMKIC_DeviceChange3";
inline constexpr char kEventRetarget[] = "Global\\KVRTWMKIC_RegTwainDSChange0";
inline constexpr char kEventDone0[] = "Global\\KVRTWMKIC_DeviceChangeE_0";
inline constexpr char kEventDone1[] = "Global\\KVRTWMKIC_DeviceChangeE_1";
inline constexpr char kEventRetargetDone[] = "Global\\KVRTWMKIC_RegTwainDSChangeE_0";
inline constexpr char kSection0[] = "Global\\KVRTWMKIC_MAP_0";
inline constexpr char kSection1[] = "Global\\KVRTWMKIC_MAP_1";
inline constexpr char kSectionRetarget1[] = "Global\\KVRTWMKIC_MAP_RegTwainDS1";
inline constexpr char kSectionRetarget2[] = "Global\\KVRTWMKIC_MAP_RegTwainDS2";

// How long a client waits for the service's "done" (ms).
inline constexpr uint32_t kRequestWaitMs = 10000;

// A file request of either channel: bare file names in the service's
// folder; a delete carries the same name in both fields and the service
// uses targetName.
struct FileRequestRecord {
    char sourceName[64];
    char targetName[80];
};
static_assert(sizeof(FileRequestRecord) == 144);

// A retarget request: the first form is the first 192 bytes.
struct RetargetRecord {
    char instanceSuffix[64];  // the last four characters of the device's internal name
    char twainDsName[64];     // the value to store as the device's TwainDS
    char friendlyName[64];    // the device's friendly name to look for
    uint8_t trimCapabilities; // second form only: 1 keeps only the four lowest capability bits
    uint8_t reserved[31];
};
static_assert(sizeof(RetargetRecord) == 224);
static_assert(offsetof(RetargetRecord, trimCapabilities) == 192);
inline constexpr uint32_t kRetargetFirstFormSize = 192;
inline constexpr uint32_t kRetargetSecondFormSize = 224;

// The still-image device class key (below HKEY_LOCAL_MACHINE).
inline constexpr char kStillImageClassKey[] =
    "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

}  // namespace kvrsetup
