// The server frame of the 32-bit generation: class factories of the two
// classes, the unload test, and self-registration from the build's
// registration scripts (only the earliest build carries them).
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/PageSet32.h"
#include "panel/shellext32/ShellExt32.h"

#include "platform/base/Api.h"
#include "platform/base/Paths.h"
#include "platform/com/Registration.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <new>
#include <string>

#ifndef KORVANE_SHELLEXT32_BUILD
// Both defaults stand under one test, so a build that defines KORVANE_SHELLEXT32_BUILD itself has
// to define KORVANE_SHELLEXT32_VERSION as well.
#define KORVANE_SHELLEXT32_BUILD "xantupanel"
#define KORVANE_SHELLEXT32_VERSION "1.17.009.0"
#endif
KORVANE_MODULE_VERSION(KORVANE_SHELLEXT32_VERSION);

namespace shellext32 {
namespace {

// The initializer is wanted for its effect: it selects the build while the module's statics are
// set up, so TheBuild32() is ready before the host can call an export. The constant itself is not
// read, hence maybe_unused.
[[maybe_unused]] const bool kBuildSelected32 = SelectBuild32(KORVANE_SHELLEXT32_BUILD);

const char* const kHandlerText32 = "ZorqExt extension";
const char* const kTypeLibHelp32 = "zorqext 1.0 \uFF80\uFF72\uFF8C\uFF9F \uFF97\uFF72\uFF8C\uFF9E\uFF97\uFF98";

// The registrar's failure for a script the module does not carry.
constexpr HRESULT kScriptMissing32 = static_cast<HRESULT>(0x80070716);  // resource name not found

struct ClassScript32 {
    const plat::CLSID* clsid;
    const char* description;
    const char* handlerKind;
};

std::string HandlerKey32(const char* kind, plat::REFCLSID handler) {
    return plat::ClassKeyPath(TheBuild32().deviceUiClass) + "\\shellex\\" + kind + "\\" + plat::GuidToString(handler);
}

// Runs one registration script: the class key (replaced whole), its
// InprocServer32, and the handler entry under the device class, which is
// never removed itself.
HRESULT RunScript32(const ClassScript32& s, bool reg) {
    if (!TheBuild32().hasScripts) return kScriptMissing32;
    if (reg) {
        // The result is ignored, so a first registration with no key to remove still goes on; the
        // removal is there for the leftovers of an earlier registration.
        plat::RemoveClassTree(plat::ClassKeyPath(*s.clsid));
        HRESULT hr = plat::RegisterInprocServer(*s.clsid, s.description, plat::ThisModulePath(), "Apartment");
        if (hr < 0) return hr;
        return plat::WriteClassString(HandlerKey32(s.handlerKind, *s.clsid), nullptr, kHandlerText32);
    }
    // The class key goes first, and a failure there leaves the handler entry in place.
    HRESULT hr = plat::RemoveClassTree(plat::ClassKeyPath(*s.clsid));
    if (hr < 0) return hr;
    return plat::RemoveClassTree(HandlerKey32(s.handlerKind, *s.clsid));
}

const ClassScript32* Scripts32() {
    // Filled once, at the first call, with the addresses of the class ids of the build selected
    // then. The loops in the two registration exports count to 2 and rely on this length.
    static const ClassScript32 scripts[] = {
        {&TheBuild32().wiaUiExtension, "WiaUIExtension Class", "WiaDialogExtensionHandlers"},
        {&TheBuild32().shellExt, "ShellExt Class", "PropertySheetHandlers"},
    };
    return scripts;
}

}  // namespace
}  // namespace shellext32

extern "C" {

PLAT_API BOOL DllMain(plat::HMODULE instance, DWORD reason, void*) {
    // 1 is DLL_PROCESS_ATTACH; thread notices are switched off because no other reason is handled
    // here.
    if (reason == 1) {
        shellext32::ThePageSet().ownModule = instance;
        plat::DisableThreadLibraryCalls(instance);
    }
    return plat::TRUE;
}

PLAT_API HRESULT DllGetClassObject(plat::REFCLSID clsid, plat::REFIID iid, void** out) {
    using namespace shellext32;
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    plat::IClassFactory* f = nullptr;
    if (clsid == TheBuild32().wiaUiExtension) f = new (std::nothrow) plat::ModuleClassFactory<CWiaUIExtension>(ModuleLockCount32());
    else if (clsid == TheBuild32().shellExt) f = new (std::nothrow) plat::ModuleClassFactory<CShellExt>(ModuleLockCount32());
    else return plat::CLASS_E_CLASSNOTAVAILABLE;
    if (!f) return plat::E_OUTOFMEMORY;
    // The query adds the caller's reference and Release drops the one from creation, so if iid is
    // refused nothing keeps the factory alive.
    const HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr;
}

PLAT_API HRESULT DllCanUnloadNow() { return shellext32::ModuleLockCount32() == 0 ? plat::S_OK : plat::S_FALSE; }

PLAT_API HRESULT DllRegisterServer() {
    using namespace shellext32;
    for (int i = 0; i < 2; ++i) {
        // Without scripts the first pass returns kScriptMissing32, so neither a class nor the type
        // library is entered.
        const HRESULT hr = RunScript32(Scripts32()[i], true);
        if (hr < 0) return hr;
    }
    const std::string path = plat::ThisModulePath();
    return plat::RegisterTypeLibrary(TheBuild32().typeLibrary, "1.0", "409", kTypeLibHelp32, path, plat::DirName(path));
}

PLAT_API HRESULT DllUnregisterServer() {
    using namespace shellext32;
    for (int i = 0; i < 2; ++i) {
        const HRESULT hr = RunScript32(Scripts32()[i], false);
        // A build without scripts fails both passes with kScriptMissing32; that is passed over so
        // the type library is still unregistered.
        if (hr < 0 && TheBuild32().hasScripts) return hr;
    }
    return plat::UnregisterTypeLibrary(TheBuild32().typeLibrary, "1.0");
}

}  // extern "C"
