// The module's server frame: class factories of the class table, the unload
// test and self-registration under the device user-interface class.
#include "panel/shellext/ShellExt.h"

#include "panel/shellext/PageSet.h"
#include "platform/base/Api.h"
#include "platform/base/Paths.h"
#include "platform/com/Registration.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <new>
#include <string>

#include "panel/shellext/builds/BuildProfile.h"

// The build this module is: its name and version come from its target.
#ifndef KORVANE_SHELLEXT_BUILD
#define KORVANE_SHELLEXT_BUILD "dulvapanel"
#define KORVANE_SHELLEXT_VERSION "2.8.002.1"
#endif
// Build name and version get their defaults together, so a target that defines
// KORVANE_SHELLEXT_BUILD has to define the version too.
KORVANE_MODULE_VERSION(KORVANE_SHELLEXT_VERSION);

namespace shellext {
namespace {

const char* const kHandlerText = "ZorqExt extension";

// The module runs as its own build from the time it is loaded.
[[maybe_unused]] const bool kBuildSelected = SelectBuild(KORVANE_SHELLEXT_BUILD);

std::string HandlerKey(const char* kind, plat::REFCLSID handler) {
    return plat::ClassKeyPath(TheBuild().deviceUiClass) + "\\shellex\\" + kind + "\\" + plat::GuidToString(handler);
}

struct ClassEntry {
    const plat::CLSID* clsid;
    const char* description;
    const char* handlerKind;
};
// Has to stay below kBuildSelected: the initialisers of one file run from top to bottom, and these
// addresses must be those of the selected build's ids.
const ClassEntry kClassTable[] = {
    {&TheBuild().wiaUiExtension, "WiaUIExtension Class", "WiaDialogExtensionHandlers"},
    {&TheBuild().shellExt, "ShellExt Class", "PropertySheetHandlers"},
};

// Adds or removes both traces of a class: its in-process server entry and its handler key under
// the device class. It stops at the first failure and leaves what is already done.
HRESULT UpdateRegistry(const ClassEntry& e, bool reg) {
    if (reg) {
        HRESULT hr = plat::RegisterInprocServer(*e.clsid, e.description, plat::ThisModulePath(), "Apartment");
        if (hr < 0) return hr;
        return plat::WriteClassString(HandlerKey(e.handlerKind, *e.clsid), nullptr, kHandlerText);
    }
    HRESULT hr = plat::RemoveClassTree(plat::ClassKeyPath(*e.clsid));
    if (hr < 0) return hr;
    hr = plat::RemoveClassTree(HandlerKey(e.handlerKind, *e.clsid));
    if (hr < 0) return hr;
    const std::string shellex = plat::ClassKeyPath(TheBuild().deviceUiClass) + "\\shellex";
    // Only empty keys go, the inner one first, because shellex can become empty only once the
    // handler kind is gone. Keys that still hold other handlers stay, and that is no error.
    plat::RemoveClassKeyIfEmpty(shellex + "\\" + e.handlerKind);
    plat::RemoveClassKeyIfEmpty(shellex);
    return plat::S_OK;
}

// The type library's help string: the project name, its version and the
// words "type library" in half-width katakana.
const char* const kTypeLibHelp = "zorqext 1.0 \uFF80\uFF72\uFF8C\uFF9F \uFF97\uFF72\uFF8C\uFF9E\uFF97\uFF98";

// "/opt/x/a.so" gives "/opt/x"; a bare file name gives an empty folder.
std::string ModuleFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace
}  // namespace shellext

using namespace shellext;

extern "C" {

PLAT_API BOOL DllMain(plat::HMODULE instance, DWORD reason, void*) {
    if (reason == 1) {  // process attach
        ThePageSet().ownModule = instance;
        // DllMain does nothing for threads, so their notices are turned off.
        plat::DisableThreadLibraryCalls(instance);
    }
    return plat::TRUE;
}

PLAT_API HRESULT DllGetClassObject(plat::REFCLSID clsid, plat::REFIID iid, void** out) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    plat::IClassFactory* f = nullptr;
    // The lock count handed to the factories is the one DllCanUnloadNow tests.
    if (clsid == TheBuild().wiaUiExtension) f = new (std::nothrow) plat::ModuleClassFactory<CWiaUIExtension>(ModuleLockCount());
    else if (clsid == TheBuild().shellExt) f = new (std::nothrow) plat::ModuleClassFactory<CShellExt>(ModuleLockCount());
    else return plat::CLASS_E_CLASSNOTAVAILABLE;
    if (!f) return plat::E_OUTOFMEMORY;
    const HRESULT hr = f->QueryInterface(iid, out);
    // Drops the reference held since creation: after success the caller's alone keeps the factory,
    // after a failed QueryInterface it is destroyed.
    f->Release();
    return hr;
}

PLAT_API HRESULT DllCanUnloadNow() { return ModuleLockCount() == 0 ? plat::S_OK : plat::S_FALSE; }

PLAT_API HRESULT DllRegisterServer() {
    for (const ClassEntry& e : kClassTable) {
        const HRESULT hr = UpdateRegistry(e, true);
        if (hr < 0) return hr;
    }
    const std::string path = plat::ThisModulePath();
    // Language 409 is hexadecimal, US English. The folder is passed on as the library's help
    // directory.
    return plat::RegisterTypeLibrary(TheBuild().typeLibrary, "1.0", "409", kTypeLibHelp, path, ModuleFolder(path));
}

PLAT_API HRESULT DllUnregisterServer() {
    for (const ClassEntry& e : kClassTable) {
        const HRESULT hr = UpdateRegistry(e, false);
        if (hr < 0) return hr;
    }
    // The version has to match the one DllRegisterServer wrote.
    return plat::UnregisterTypeLibrary(TheBuild().typeLibrary, "1.0");
}

}  // extern "C"
