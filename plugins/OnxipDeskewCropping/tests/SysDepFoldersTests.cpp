// The module-folder routine: the module's own folder, the Windows and driver
// folders, the product folders below the state root's special folders, and
// the created local and log folders.
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModuleFolders, FilledOnceFromTheStateRootAndTheModule) {
    using namespace onxdc::SysDep;
    // The folders are the process's, filled at its first call: a repeat of
    // this test (in a state root of its own) sees the first root's folders.
    static const std::string filledIn = plat::test::CurrentStateRoot();
    const bool firstFill = filledIn == plat::test::CurrentStateRoot();
    EXPECT_EQ(InitFolders(), 0);
    const Folders& f = GetFolders();
    // Compiled into this test program, the module is the program.
    EXPECT_EQ(f.module, plat::ProgramFolder());
    EXPECT_EQ(GetModuleDir(), f.module);
    EXPECT_EQ(f.log, f.local + "/Log");
    EXPECT_EQ(f.other, f.windows + "/twain_32/Kvrscan32");
    EXPECT_TRUE(f.documents.empty());
    EXPECT_EQ(f.local.rfind(filledIn, 0), 0u);
    if (firstFill) {
        EXPECT_EQ(f.roaming, plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData), "Vondra"));
        EXPECT_EQ(f.common, plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Vondra"));
        EXPECT_TRUE(plat::DirectoryExists(f.local));
        EXPECT_TRUE(plat::DirectoryExists(f.log));
        EXPECT_EQ(f.windows, plat::StateFolder("Windows"));
    }
    // A second call changes nothing.
    const std::string local = f.local;
    EXPECT_EQ(InitFolders(), 0);
    EXPECT_EQ(GetFolders().local, local);
}

}  // namespace
