// DAT_CUSTOMDSDATA: the application saves the source's settings as an opaque
// block (MSG_GET) and hands it back later to restore them (MSG_SET).
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TW_UINT16 CustomDsDataFail(TW_UINT16 condition) {
    DsStatus.ConditionCode = condition;
    return TWRC_FAILURE;
}

constexpr const char kFoot[] = "[CustomFoot]";

// Commits first, so edits still held only in the working records reach the stores before the block
// is composed. Mode 5 has bit 2 clear (5 & 2 = 0), so the commit also refreshes the saved
// snapshot.
TW_UINT16 GetCustomData(TW_CUSTOMDSDATA& data) {
    CommitEditedSettings(5, nullptr, nullptr);
    const std::string block = ComposeCustomSettingsBlock();
    plat::HGLOBAL handle = plat::GlobalAlloc(plat::GHND, block.size());
    if (!handle) return CustomDsDataFail(TWCC_LOWMEMORY);
    void* p = plat::GlobalLock(handle);
    std::memcpy(p, block.data(), block.size());
    plat::GlobalUnlock(handle);
    // InfoLength carries the exact text length, because the allocation may be larger than
    // requested. The handle is not freed here: on success it passes to the application.
    data.InfoLength = static_cast<TW_UINT32>(block.size());
    data.hData = handle;
    return TWRC_SUCCESS;
}

// Restores a block by writing it to a temporary file and running the normal settings import on
// that file. The application's handle is only locked and copied, never freed.
TW_UINT16 SetCustomData(const TW_CUSTOMDSDATA& data) {
    if (!data.hData) return CustomDsDataFail(TWCC_BADVALUE);
    const SIZE_T size = plat::GlobalSize(data.hData);
    if (data.InfoLength == 0 || data.InfoLength > size) return CustomDsDataFail(TWCC_BADVALUE);
    const void* p = plat::GlobalLock(data.hData);
    if (!p) return CustomDsDataFail(TWCC_BADVALUE);
    // The length is passed explicitly because the block need not end in a zero byte.
    std::string block(static_cast<const char*>(p), data.InfoLength);
    plat::GlobalUnlock(data.hData);
    // A block cut short has lost its closing section: refuse it whole rather
    // than import part of it.
    if (block.find(kFoot) == std::string::npos) return CustomDsDataFail(TWCC_BADVALUE);

    const std::string file =
        plat::GetTempPath() + "scanctl-custom-" + std::to_string(::getpid()) + ".ini";
    if (plat::config::ReplaceFileAtomically(file, block) != 0) return CustomDsDataFail(TWCC_BUMMER);
    // The commit can rewrite the edited slot, for example 0xFFFF becomes 0, so the index is kept
    // here and put back whether or not the import succeeds.
    const WORD edited = ModuleSettings().EditedSlotIndex;
    const int imported = ImportSettingsFile(file.c_str());
    if (imported) CommitEditedSettings(5, nullptr, nullptr);
    ModuleSettings().EditedSlotIndex = edited;
    std::error_code ec;
    // The error_code form does not throw, and a failed removal leaves the result unchanged.
    std::filesystem::remove(file, ec);
    return imported ? TWRC_SUCCESS : CustomDsDataFail(TWCC_BADVALUE);
}

}  // namespace

WORD DatCustomDsData(TripletRecord& t) {
    auto* data = static_cast<TW_CUSTOMDSDATA*>(t.data);
    if (!data) return CustomDsDataFail(TWCC_BADVALUE);
    switch (t.MSG) {
    case MSG_GET: return GetCustomData(*data);
    case MSG_SET: return SetCustomData(*data);
    default: return CustomDsDataFail(TWCC_BADPROTOCOL);
    }
}
