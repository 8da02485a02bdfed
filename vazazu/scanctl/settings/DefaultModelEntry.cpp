// The default model row of the settings load.
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/devices/DeviceList.h"

FoundScannerEntry* SelectDefaultModelEntry() {
    SelectedModelId = 0xFFFF;
    FoundScannerEntry* row = &DeviceTable()[0];
    SelectedModelId = row->modelId;
    return row;
}
