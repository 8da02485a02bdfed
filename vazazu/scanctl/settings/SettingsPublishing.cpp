// Handing the loaded settings to the capabilities, least form: until the
// capability publishing exists, both steps succeed without work.
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/twain/Twain.h"

int PublishSettingsToCaps(int /*first*/, int /*second*/, ImageSlotParam* /*record*/) { return 0; }

WORD ResetVolatileCapabilities() { return TWRC_SUCCESS; }
