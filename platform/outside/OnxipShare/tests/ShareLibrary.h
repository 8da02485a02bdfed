// OnxipShare loaded as its callers load it: by its Windows name from the
// pipeline core's folder.
#pragma once

#include "platform/module/Module.h"

#include <string>

// The loaded library, or null where it cannot be loaded.
inline plat::HMODULE LoadShareLibrary() {
    const std::string path = std::string(KORVANE_ONXIPCORE_BIN_DIR "/OnxipShare.dll");
    return plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
}
