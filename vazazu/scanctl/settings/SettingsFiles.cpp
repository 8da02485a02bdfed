// Settings files and the read-path steps of opening and closing, least form.
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/DeviceEventQueue.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

std::string g_SettingsPath;

namespace {

constexpr WORD kNoModel = 0xFFFF;
constexpr uint16_t kNoDevice = 267;
constexpr uint16_t kDeviceNotOpened = 269;

}  // namespace

uint16_t LoadSettingsFromIni(const char* settingsPath, int /*flag*/) {
    if (settingsPath && *settingsPath) {
        const UINT out = plat::GetPrivateProfileIntA("Common", "OutErrorMsg", WorkingParam.OutErrorMsg,
                                                     settingsPath);
        WorkingParam.OutErrorMsg = static_cast<WORD>(out);
    }
    if (SelectedModelId == kNoModel) return kNoDevice;
    if (!BindSupportDll()) {
        if (WorkingParam.OutErrorMsg) ShowErrorMessageBox(4012, nullptr);
        SelectedModelId = kNoModel;
        SelectedDevice[0].modelId = kNoModel;
        return kNoDevice;
    }
    // The model record: scanctl keeps its own copy of the library's row. The
    // library knows the model by its own model code, not by scanctl's row.
    const SupportModelRow* model = FindSupportModelRow(SelectedModelId);
    const WORD libraryModelId = model ? model->modelCode : kNoModel;
    if (const ScannerTableEntry* row = supportlib::CAP_GetScannerTablePtr(libraryModelId, nullptr)) {
        std::memcpy(&CurrentModelRecord, row, kScannerTableEntryCopySize);
        supportlib::CAP_AdjustResolutionList(ICAP_XRESOLUTION, 0);
        supportlib::CAP_AdjustResolutionList(ICAP_YRESOLUTION, 0);
    }
    OpenScannerDevice();
    if (SelectedDevice[0].modelId == kNoModel || DeviceHandle == nullptr) return kDeviceNotOpened;
    return 0;
}

int SaveSettingsToIni(int /*kind*/) {
    if (g_SettingsPath.empty()) return 0;
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned{WorkingParam.OutErrorMsg});
    return plat::WritePrivateProfileStringA("Common", "OutErrorMsg", value, g_SettingsPath.c_str()) ? 1 : 0;
}

uint16_t ResetImagesPerSheet() { return 0; }

uint16_t SendBufferReadMode() {
    if (!DeviceHandle) return 0;
    return supportlib::SC_ModeSelectBufferRead(DeviceHandle, 0, 0, 0, 0);
}

