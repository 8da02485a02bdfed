// What the scanner registry clean-up removes.
#pragma once

namespace kvrtwdel {

// An enumeration path (or name pattern) and the id compared with a class
// entry's "MatchingDeviceId".
struct DeviceRow {
    const char* path;
    const char* id;
};

extern const DeviceRow kUsbDevices[];    // "USB\VID_xxxx&PID_xxxx"
extern const DeviceRow kScsiDevices[];   // "SCSI\" + vendor and model padded with '_'
extern const DeviceRow kScsiPatterns[];  // found in upper-cased subkey names of the SCSI enumeration key
extern const char* const kEarlierSystemFiles[];
extern const char kEarlierDriverFolder[];  // below "\TWAIN_32\"
extern const char* const kEarlierDriverFiles[];
extern const char kEarlierInf[];                 // in "Inf"
extern const char* const kEarlierInfFiles[];     // below "Inf"
extern const char* const kInfPatterns[];         // in "Inf", besides "oem*"
extern const char* const kOtherInfPatterns[];    // in "Inf\Other"
extern const char kMovedAsideInf[];
extern const char kMovedAsideName[];
extern const char kRunValue[];

}  // namespace kvrtwdel
