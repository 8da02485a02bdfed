// A module with a version resource, for the version checks' tests.
#include "platform/module/VersionInfo.h"

KORVANE_MODULE_VERSION(KORVANE_TEST_VERSION);
