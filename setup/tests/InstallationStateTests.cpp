// The installation's first-run step on the test's own (fresh) state root.
#include "setup/InstallState/InstallationState.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool KeyExists(const char* path) {
    plat::HKEY key = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path, 0, plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
        return false;
    plat::RegCloseKey(key);
    return true;
}

TEST(InstallationState, AFreshStateRootGetsEveryKeyAndWhatExistsStays) {
    size_t count = 0;
    const char* const* keys = kvrsetup::InstalledKeys(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) EXPECT_FALSE(KeyExists(keys[i])) << keys[i];
    // A value someone put below a key of the installation.
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, keys[0], "Kept", 7), plat::ERROR_SUCCESS);

    EXPECT_EQ(kvrsetup::ApplyInstallationState(), plat::ERROR_SUCCESS);
    for (size_t i = 0; i < count; ++i) EXPECT_TRUE(KeyExists(keys[i])) << keys[i];
    EXPECT_TRUE(KeyExists("SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup"));  // the barcode engine's
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, keys[0], "Kept", 0), 7u);
    // The dump folder, where the event relay logs hardware errors.
    const char* const* folders = kvrsetup::InstalledDataFolders(&count);
    ASSERT_EQ(count, 1u);
    EXPECT_TRUE(plat::DirectoryExists(
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), folders[0])));
    // Again: nothing to do.
    EXPECT_EQ(kvrsetup::ApplyInstallationState(), plat::ERROR_SUCCESS);
}

// The models' default documents are named under DefaultFiles; a value
// someone changed stays as it is.
TEST(InstallationState, TheModelsDefaultDocumentsAreNamedAndWhatExistsStays) {
    size_t count = 0;
    const kvrsetup::InstalledValue* values = kvrsetup::InstalledValues(&count);
    ASSERT_GT(count, 1u);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, values[i].key, values[i].name, "-"), "-");
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, values[0].key, values[0].name, "MyDefaults"),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(kvrsetup::ApplyInstallationState(), plat::ERROR_SUCCESS);
    EXPECT_EQ(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, values[0].key, values[0].name, "-"), "MyDefaults");
    for (size_t i = 1; i < count; ++i)
        EXPECT_EQ(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, values[i].key, values[i].name, "-"), values[i].data);
    EXPECT_EQ(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Vondra\\ScanSetting\\DefaultFiles",
                                  "Korvane SIMSCAN DX200", "-"),
              "KVRVDSTI_DX200");
}

// A store that cannot be read is reported and left as it is.
TEST(InstallationState, ABrokenStoreIsReportedAndNotOverwritten) {
    const std::string hive = plat::JoinPath(plat::test::CurrentStateRoot(), "registry/HKLM/hive.reg");
    ASSERT_TRUE(plat::test::WriteFile(hive, "not a registry\n"));
    EXPECT_EQ(kvrsetup::ApplyInstallationState(), static_cast<uint32_t>(plat::ERROR_BADDB));
    EXPECT_EQ(plat::test::ReadFile(hive), "not a registry\n");
}

}  // namespace
