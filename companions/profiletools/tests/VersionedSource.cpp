// A stand-in data-source library for the version tests: nothing but the
// version resource of the version given at build time.
#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION(KORVANE_TEST_VERSION);

extern "C" __attribute__((visibility("default"))) int VersionedSourceValue() { return 1; }
