// The module-wide TWAIN state of scanctl, the source identity and the DS lock.
#include "vazazu/scanctl/core/DsModule.h"

#include "platform/base/Text.h"
#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

DsStatusWord DsStatus{};
TW_UINT16 DsState = 3;
TW_IDENTITY SourceIdentity{};
TW_IDENTITY AppIdentity{};
TW_ENTRYPOINT AppEntryPoint{};
ScannerInfoWords ScannerInfo{};
int NetworkFlag = 0;
int32_t SideSelectedImprinterOption = 0;
int32_t LongPageOverscanAllowance = 0;
int32_t ToneEndpointsFree = 0;

namespace {

plat::CRITICAL_SECTION g_dsLock;
bool g_dsLockReady = false;

// The build text of this source.
constexpr char kBuildDate[] = "Dec 26 2013";

}  // namespace

ModuleFacts& ScanctlModule() {
    static ModuleFacts facts;
    return facts;
}

CallerFacts& DsCaller() {
    static CallerFacts facts;
    return facts;
}

void CreateDsLock() {
    if (g_dsLockReady) return;
    plat::InitializeCriticalSection(&g_dsLock);
    g_dsLockReady = true;
}

void EnterDsLock() {
    CreateDsLock();
    plat::EnterCriticalSection(&g_dsLock);
}

bool TryEnterDsLock() {
    CreateDsLock();
    return plat::TryEnterCriticalSection(&g_dsLock) != 0;
}

void LeaveDsLock() {
    if (g_dsLockReady) plat::LeaveCriticalSection(&g_dsLock);
}

void DeleteDsLock() {
    if (!g_dsLockReady) return;
    plat::DeleteCriticalSection(&g_dsLock);
    g_dsLockReady = false;
}

void FillSourceIdentity(TW_IDENTITY& id) {
    std::memset(&id, 0, sizeof id);
    id.Id = 0;
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 6;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_JAPAN;
    const unsigned* version = ScanctlModule().fileVersion;
    std::snprintf(id.Version.Info, sizeof id.Version.Info, "V%u.%u.%u.%u %s", version[0], version[1], version[2],
                  version[3], kBuildDate);
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 2;
    id.SupportedGroups = 0x40000003;  // DG_CONTROL, DG_IMAGE, DF_DS2
    plat::CopyTruncated(id.Manufacturer, sizeof id.Manufacturer, "Korvane");
    plat::CopyTruncated(id.ProductFamily, sizeof id.ProductFamily, "Korvane Scanner");
    plat::CopyTruncated(id.ProductName, sizeof id.ProductName, "Drevin IP");
}

void ResetModuleState() {
    DsStatus = {};
    DsState = 3;
    std::memset(&AppIdentity, 0, sizeof AppIdentity);
    FillSourceIdentity(SourceIdentity);
    StoreEntryPoint(nullptr);
}

void StoreEntryPoint(const TW_ENTRYPOINT* entry) {
    if (entry)
        AppEntryPoint = *entry;
    else
        std::memset(&AppEntryPoint, 0, sizeof AppEntryPoint);
}
