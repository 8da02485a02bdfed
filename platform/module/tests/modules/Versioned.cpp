// Test module with the standard version resource of the version given at
// build time (KORVANE_TEST_VERSION).
#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION(KORVANE_TEST_VERSION);

extern "C" __attribute__((visibility("default"))) int VersionedValue() { return 7; }
