// The programs on a copied tree write the files the source reads beside its
// module (the scanner names, the read-thread settings, the pipeline settings
// beside the core), so one program at a time has the tree, also across two
// test runs on one build.
#include "platform/testsupport/TestSupport.h"

namespace {
const bool kTreeHeld = plat::test::HoldSharedFolder(TWSOURCE_TEST_DIR);
}  // namespace
