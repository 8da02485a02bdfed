// The programs on a copied tree write the files the source reads beside its
// module (the scanner names, the read-thread settings, the pipeline settings
// beside the core), so one program at a time has the tree, also across two
// test runs on one build. The folder is the program's own, named in a small
// file the build writes for each program, so that this file compiles once.
#include "platform/testsupport/TestSupport.h"

extern "C" const char korvane_shared_tree_dir[];

namespace {
const bool kTreeHeld = plat::test::HoldSharedFolder(korvane_shared_tree_dir);
}  // namespace
