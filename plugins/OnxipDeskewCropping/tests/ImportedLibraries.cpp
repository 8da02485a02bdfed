/*
 * Loads the platform libraries, then the share library, and remembers the outcome.
 */
#include "plugins/OnxipDeskewCropping/tests/ImportedLibraries.h"

#include "platform/module/Module.h"

#include <string>

namespace onxdc_test {

bool LoadImportedLibraries(const char* shareLibrary, const char* platformDir) {
    // Runs on the first call only, so a failure stays and later arguments are ignored.
    static const bool loaded = [&] {
        for (const char* name : {"plat_base", "plat_kernel", "plat_config", "plat_module", "plat_log"})
            if (!plat::LoadLibraryA((std::string(platformDir) + "/" + name + ".so").c_str())) return false;
        return plat::LoadLibraryA(shareLibrary) != nullptr;
    }();
    return loaded;
}

}  // namespace onxdc_test
