// Test module with a version block of its own: a Japanese translation first,
// whose FileVersion differs from the English one.
#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION_BLOCK("\\VarFileInfo\\Translation=041103A4 040904B0\n"
                             "\\StringFileInfo\\041103A4\\FileVersion=3.0.1.9\n"
                             "\\StringFileInfo\\040904B0\\FileVersion=3.0.0.0\n"
                             "\\StringFileInfo\\040904B0\\Comments=\xe6\x97\xa5\xe6\x9c\xac\n"
                             "a line without a separator\n");

extern "C" __attribute__((visibility("default"))) int VersionedBlockValue() { return 8; }
