// The default scan-parameter records.
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"

ImageSlotParam DefaultSlotParam{};
ImageSlotParamEx DefaultSlotParamEx{};

void RefreshDefaultSlotRecords() {
    // Some value checks write tone copies into the working extension record
    // while they choose a default: the working pair is kept around them.
    const ImageSlotParam working = WorkingParam;
    const ImageSlotParamEx workingEx = WorkingParamEx;
    ImageSlotParam slot{};
    ImageSlotParamEx ex{};
    ResolveSettingDefaults(kScopeFront, 0, nullptr, slot, ex, true);
    WorkingParam = working;
    WorkingParamEx = workingEx;
    DefaultSlotParam = slot;
    DefaultSlotParamEx = ex;
}
