// The module object of scanctl (one static instance): start and exit of the
// module, and the exported DS_Entry with its event-tracing wrapper.
#include "vazazu/scanctl/core/DsModule.h"

#include "vazazu/scanctl/core/EtwEvents.h"
#include "vazazu/scanctl/core/PageHandOff.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <new>
#include <string>

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// The module's last three folder names below the installation root
// (twain_32, the driver folder, scanctl's own folder); false when the path
// is too short to have them.
bool GetDriverFolderNames(const std::string& folder, std::string names[3]) {
    std::string rest = folder;
    for (int i = 2; i >= 0; --i) {
        while (rest.size() > 1 && rest.back() == '/') rest.pop_back();
        const size_t slash = rest.rfind('/');
        if (slash == std::string::npos || slash + 1 >= rest.size()) return false;
        names[i] = rest.substr(slash + 1);
        rest.erase(slash);
    }
    return true;
}

}  // namespace

// The application object of the module: constructed when the module is
// loaded, InitInstance and ExitInstance run from the module's entry.
class ZEzeVazuvURA {
public:
    ZEzeVazuvURA() { RegisterDsProvider(); }
    ~ZEzeVazuvURA() {
        // Started by its first call (below): the module ends with the object.
        if (startedByCall_) ExitInstance();
        UnregisterDsProvider();
    }

    // A manager that loads the module with dlopen calls no DllMain: the
    // first DS_Entry then starts the module. False when it cannot start.
    bool EnsureStarted() {
        std::call_once(callStart_, [this] {
            if (started_) return;
            startedByCall_ = true;
            callStartOk_ = InitInstance();
        });
        return started_ && (!startedByCall_ || callStartOk_);
    }

    // Fills the module state; false when the module's folders cannot be derived.
    bool InitInstance() {
        started_ = true;
        // Created, not taken: this runs under the loader's lock, and a call
        // holding the DS lock loads libraries (the loader's lock inside the
        // DS lock); taking it here would invert that order.
        CreateDsLock();
        ModuleFacts& m = ScanctlModule();
        m.modulePath = plat::ThisModulePath();
        m.moduleFolder = plat::DirName(m.modulePath);
        m.stiIniPath = plat::JoinPath(m.moduleFolder, "KVRTWSTI.ini");
        ResetModuleState();
        // A library module: ".dll" on Windows, ".so" here.
        m.loadedAsLibrary = EndsWithNoCase(m.modulePath, ".dll") || EndsWithNoCase(m.modulePath, ".so");
        m.helpPath = plat::JoinPath(m.moduleFolder, "kvrtw32.chm");
        const size_t dot = m.modulePath.rfind('.');
        m.pathNoExtension = dot == std::string::npos ? m.modulePath : m.modulePath.substr(0, dot);
        m.mainWindow = nullptr;
        return GetDriverFolderNames(m.moduleFolder, m.driverFolders);
    }

    void ExitInstance() {
        RestoreResourceModule();
        FreeLanguageResourceDll();
        DeleteDsLock();
    }

private:
    std::atomic<bool> started_{false};
    bool startedByCall_ = false;
    bool callStartOk_ = false;
    std::once_flag callStart_;
};

namespace {
ZEzeVazuvURA theApp;
}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(plat::HMODULE module, DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        plat::DisableThreadLibraryCalls(module);
        return theApp.InitInstance() ? plat::TRUE : plat::FALSE;
    }
    if (reason == plat::DLL_PROCESS_DETACH) theApp.ExitInstance();
    return plat::TRUE;
}

namespace {

// The body of both exports: a call from within scanctl to DS_Entry could
// reach another module's DS_Entry of the process (the source's).
TW_UINT16 Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    if (!theApp.EnsureStarted()) {
        DsStatus.ConditionCode = TWCC_BUMMER;
        return TWRC_FAILURE;
    }
    const bool events = DsEventsEnabled();
    if (events) WriteDsEntryBegin(DG, DAT, MSG);
    TW_UINT16 rc = TWRC_FAILURE;
    try {
        rc = DsEntryDispatch(pData, pOrigin, DG, DAT, MSG);
    } catch (const std::bad_alloc&) {
        DsStatus.ConditionCode = TWCC_LOWMEMORY;
    } catch (...) {
        DsStatus.ConditionCode = TWCC_BUMMER;
    }
    if (events) WriteDsEntryEnd(DG, DAT, MSG, rc);
    return rc;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG,
                                                                     TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    return Entry(pOrigin, DG, DAT, MSG, pData);
}

// A memory transfer of the source that loads scanctl, which may take the
// page's image block instead of its first strip (PageHandOff.h).
extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_EntryTakePage(TW_IDENTITY* pOrigin,
                                                                             TW_IMAGEMEMXFER* xfer,
                                                                             ScanctlHandedPage* page) {
    if (page == nullptr) return Entry(pOrigin, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    *page = ScanctlHandedPage{};
    SetPageHandOffRequest(page);
    const TW_UINT16 rc = Entry(pOrigin, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    SetPageHandOffRequest(nullptr);
    return rc;
}
