// The device-information read (the multi-image output step is built with
// the descriptor blocks).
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

// Fetches a 32-byte device block through the support library's escape call and keeps the latest
// successful one in a shared record, together with the kind it was requested for.
constexpr WORD kEscapeDeviceInfo = 0x2860;

}  // namespace

DeviceInfoRecord& DeviceInfoBlock() {
    static DeviceInfoRecord record;
    return record;
}

WORD ReadDeviceInfoEscape(WORD kind) {
    DeviceInfoRecord& info = DeviceInfoBlock();
    // The escape fills a zeroed local block, so a failing call leaves the stored block and kind
    // from the last success as they were.
    BYTE block[sizeof info.block] = {};
    struct {
        DWORD length;
        void* data;
    } request{sizeof block, block};
    const WORD status = supportlib::SC_Escape(kEscapeDeviceInfo, &request, DeviceHandle);
    if (status == 0) {
        std::memcpy(info.block, block, sizeof block);
        // kind is not part of the request; it just labels the stored block.
        info.kind = kind;
    }
    return status;
}
