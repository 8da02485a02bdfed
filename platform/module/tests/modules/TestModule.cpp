// Test module: a DllMain that records its calls, exports by name and by
// ordinal, and entries that use the module layer from inside a module.
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The calls are kept in the environment, so the test sees them after the
// module is gone: "A" for attach, "D" for detach.
void Record(const char* event) {
    const char* old = std::getenv("KORVANE_TM_EVENTS");
    std::string events = old ? old : "";
    setenv("KORVANE_TM_EVENTS", (events + event).c_str(), 1);
}
}  // namespace

TEST_EXPORT BOOL DllMain(plat::HMODULE module, DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        Record("A");
        char handle[32];
        std::snprintf(handle, sizeof handle, "%p", static_cast<void*>(module));
        setenv("KORVANE_TM_HANDLE", handle, 1);
        // The module's own file name is known while DllMain runs.
        char path[4096];
        if (plat::GetModuleFileName(module, path, sizeof path) > 0) setenv("KORVANE_TM_PATH", path, 1);
        plat::DisableThreadLibraryCalls(module);
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        Record("D");
    }
    return plat::TRUE;
}

TEST_EXPORT int TestAdd(int a, int b) { return a + b; }

TEST_EXPORT const char* TestModuleFolder() {
    static std::string folder;
    folder = plat::ThisModuleFolder();
    return folder.c_str();
}

TEST_EXPORT plat::HMODULE TestThisModuleHandle() { return plat::ThisModuleHandle(); }

// Loads a module by bare name from inside this module: the search starts in
// this module's folder.
TEST_EXPORT plat::HMODULE TestLoadFromModule(const char* name) { return plat::LoadLibrary(name); }

KORVANE_MODULE_ORDINALS({1, "TestAdd"}, {6, "TestModuleFolder"}, {9, "NoSuchExport"});

// An entry exported only under its decorated name.
namespace {
int TestTwice(int a) { return 2 * a; }
}  // namespace
KORVANE_MODULE_DECORATED_EXPORTS({"_TestTwice@4", reinterpret_cast<void (*)()>(&TestTwice)});
