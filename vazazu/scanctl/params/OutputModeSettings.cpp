// The multi-image output step and the device-information read.
#include "vazazu/scanctl/params/OutputModeSettings.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/twain/TwainValues.h"
#include "platform/ui/Widgets.h"

#include <cstring>

namespace {

constexpr WORD kEscapeCompressionFlag = 13;
constexpr WORD kEscapeDeviceInfo = 0x2860;
constexpr WORD kOutputModeSeparateSides = 0x16;

// Index 3-6 of a multi-image slot: slots 0-3 of the multi-image object.
void BuildSlot(int index) {
    const int slot = index - 3;
    BuildDerivedWindowDescriptor(MultiImageParam.Slot[slot], MultiImageParam.SlotEx[slot], index);
}

}  // namespace

void ApplyOutputModeSettings() {
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    if (code != kOutputModeSeparateSides) {
        // The edited slot as the slot reload stores it: a side always, a
        // multi-image slot only while a flagged output mode is on.
        const WORD index = ModuleSettings().EditedSlotIndex;
        const bool flagged = (GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0;
        if (index <= 2 || (index <= 6 && flagged)) StoreEditedSlot(index);
        CSourceDlg& dialog = CSourceDlg::Instance();
        // Only on the dialog's own thread (the read-ahead starts sheets too).
        if (dialog.Exists() && plat::PrepareWidgetThread()) dialog.RefreshAfterChange(1, 0);
    }
    if (model::SendCompressionState() != 0) {
        WORD compression = 0;
        const bool jpeg = GetFrontCompression(&compression, nullptr, 1) && compression == TWCP_JPEG;
        DWORD flag = DeviceConnectionKind == -1 || DeviceConnectionKind == 0 || jpeg ||
                             GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam) == 1
                         ? 1
                         : 0;
        supportlib::SC_Escape(kEscapeCompressionFlag, &flag, nullptr);
    }
    const bool bothSides = model::DuplexUnit() != 0 && WorkingParam.DoubleSide != 0 && IsAdfSource();
    BuildSlot(3);
    if (bothSides) {
        BuildSlot(5);
        if (code != kOutputModeSeparateSides) {
            BuildSlot(4);
            BuildSlot(6);
        }
    } else {
        BuildSlot(4);
    }
}

DeviceInfoRecord& DeviceInfoBlock() {
    static DeviceInfoRecord record;
    return record;
}

WORD ReadDeviceInfoEscape(WORD kind) {
    DeviceInfoRecord& info = DeviceInfoBlock();
    BYTE block[sizeof info.block] = {};
    struct {
        DWORD length;
        void* data;
    } request{sizeof block, block};
    const WORD status = supportlib::SC_Escape(kEscapeDeviceInfo, &request, DeviceHandle);
    if (status == 0) {
        std::memcpy(info.block, block, sizeof block);
        info.kind = kind;
    }
    return status;
}
