// Handing the loaded settings to the capabilities, least form: until the
// capability publishing exists, neither step hands anything over and both
// answer that they did not.
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/twain/Twain.h"

int PublishSettingsToCaps(int /*first*/, int /*second*/, ImageSlotParam* /*record*/) { return kNothingPublished; }

WORD ResetVolatileCapabilities() { return TWRC_FAILURE; }
