// Installation property sets, by name and through the ordinals the custom
// actions bind.
#include "platform/base/Errors.h"
#include "platform/module/Module.h"
#include "platform/msi/Msi.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

// Checks the life of a property set: unset names read as empty, long values are cut, names differ
// by case, null removes a value and a closed handle is refused. The second test makes the same
// kind of calls through function pointers found by ordinal, then checks that products stay
// unknown. Both make their own installation, so neither relies on the other.
TEST(Msi, PropertiesReadWriteAndCut) {
    const MSIHANDLE h = MsiCreateInstallSession();
    ASSERT_NE(h, 0u);
    char buf[8];
    DWORD n = sizeof buf;
    EXPECT_EQ(MsiGetPropertyA(h, "NEVER", buf, &n), ERROR_SUCCESS);
    EXPECT_EQ(n, 0u);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(MsiSetPropertyA(h, "CREATEPATH_STR", "/tmp/abcdefgh"), ERROR_SUCCESS);
    // The call before left the value's length in n, so the buffer size is set again before the
    // next read.
    n = sizeof buf;
    EXPECT_EQ(MsiGetPropertyA(h, "CREATEPATH_STR", buf, &n), ERROR_MORE_DATA);
    EXPECT_EQ(n, 13u);
    // Eight bytes hold seven characters and the NUL, while n still tells the full 13.
    EXPECT_STREQ(buf, "/tmp/ab");
    n = sizeof buf;
    EXPECT_EQ(MsiGetPropertyA(h, "createpath_str", buf, &n), ERROR_SUCCESS);  // names keep their case
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(MsiSetPropertyA(h, "CREATEPATH_STR", nullptr), ERROR_SUCCESS);
    n = sizeof buf;
    EXPECT_EQ(MsiGetPropertyA(h, "CREATEPATH_STR", buf, &n), ERROR_SUCCESS);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(MsiCloseHandle(h), ERROR_SUCCESS);
    EXPECT_EQ(MsiGetPropertyA(h, "X", buf, &n), ERROR_INVALID_HANDLE);
    EXPECT_EQ(MsiCloseHandle(h), ERROR_INVALID_HANDLE);
}

TEST(Msi, OrdinalsAndProducts) {
    HMODULE msi = LoadLibraryA("msi.dll");
    ASSERT_NE(msi, nullptr);
    using Get = UINT (*)(MSIHANDLE, const char*, char*, DWORD*);
    using Set = UINT (*)(MSIHANDLE, const char*, const char*);
    auto get = reinterpret_cast<Get>(GetProcAddress(msi, MAKEINTRESOURCEA(73)));
    auto set = reinterpret_cast<Set>(GetProcAddress(msi, MAKEINTRESOURCEA(144)));
    ASSERT_TRUE(get && set);
    const MSIHANDLE h = MsiCreateInstallSession();
    EXPECT_EQ(set(h, "ISINSTALL_STR", "1"), ERROR_SUCCESS);
    char buf[16];
    DWORD n = sizeof buf;
    EXPECT_EQ(get(h, "ISINSTALL_STR", buf, &n), ERROR_SUCCESS);
    EXPECT_STREQ(buf, "1");
    MsiCloseHandle(h);
    FreeLibrary(msi);
    // Starts nonzero, so the 0 checked below must come from the call.
    MSIHANDLE product = 7;
    EXPECT_EQ(MsiOpenProductA("{00000000-0000-0000-0000-000000000000}", &product), ERROR_UNKNOWN_PRODUCT);
    EXPECT_EQ(product, 0u);
    EXPECT_EQ(MsiReinstallFeatureA("{x}", "F", REINSTALLMODE_FILEOLDERVERSION), ERROR_UNKNOWN_PRODUCT);
}
