// Publishing the settings records into the support library's capability
// objects, so that a capability query answers what will be scanned, and the
// reset of the capabilities that hold for one session only.
#pragma once

#include "platform/base/Types.h"

#include <string>

struct ImageSlotParam;

// The answer of PublishSettingsToCaps when no support library is bound.
inline constexpr int kNothingPublished = 0xFFFF;

// Publishes the working settings as the current capability values;
// `record` gives CAP_FEEDERENABLED. With keepApplicationValues a capability
// the application set is skipped; with keepIndicators CAP_INDICATORS keeps
// an application's value. Returns 0 once published, kNothingPublished when
// no support library is bound (the library's own calls answer nothing).
int PublishSettingsToCaps(int keepApplicationValues, int keepIndicators, ImageSlotParam* record);
// The same publication from one slot record, without the capability-set checks.
int PublishSlotToCaps(const ImageSlotParam& record);
// Raised by callers around PublishSlotToCaps while they publish a slot.
extern DWORD CapPublishingFlag;
// Resets the session-only capabilities and reads their values back; TWRC_SUCCESS,
// TWRC_FAILURE when no support library is bound.
WORD ResetVolatileCapabilities();

// The CAP_SERIALNUMBER text of a four-character prefix (all zero: none) and a serial number.
std::string FormatSerialNumber(const char prefix[4], DWORD serial);
// The device's serial-number prefix and number that the device information gives.
extern char DeviceSerialPrefix[4];
extern DWORD DeviceSerialNumber;
// The pixel type of an image composition (row 1 of the publication).
WORD PixelTypeOfComposition(WORD composition);
// The ICAP_EXT_BACKGROUNDCOLOR flags of the side settings.
WORD GetBackgroundColorCap();
