// Global settings values, at their defaults until the settings key table loads them.
#include "vazazu/scanctl/settings/ModuleSettings.h"

ModuleSettingValues& ModuleSettings() {
    static ModuleSettingValues values;
    return values;
}

EndorserSettingRecord* EndorserSettings() {
    static EndorserSettingRecord records[kEndorserSettingCopies];
    return records;
}

ReadSettingsBlock& ReadSettings() {
    static ReadSettingsBlock block{};
    return block;
}
