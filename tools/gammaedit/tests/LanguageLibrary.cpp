// A language resource library for the editor's tests: a few texts in its own
// words (its version is set by the build).
#include "platform/module/VersionInfo.h"

#include <cstdio>
#include <cstring>

KORVANE_MODULE_VERSION(GAMMAEDIT_TEST_LIBRARY_VERSION);

#define LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

LANGUAGE_EXPORT int GammaEditLoadString(unsigned id, char* buffer, int size) {
    if (id != 106 || size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", "Dateiformat ist ungueltig.");
}

LANGUAGE_EXPORT int GammaEditLoadDialogText(unsigned dialog, const char* english, char* buffer, int size) {
    if (dialog != 102 || !english || std::strcmp(english, "&Reverse") != 0 || size <= 0) return 0;
    return std::snprintf(buffer, static_cast<size_t>(size), "%s", "&Umkehren");
}
