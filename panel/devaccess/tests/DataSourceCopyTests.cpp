// Per-scanner copies of the data source in the build tree's driver folder:
// made from the template, listed, seen by the data source manager, compared
// with the attached scanners and deleted with their configuration lines.
#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/DsmEntry.h"
#include "platform/twain/Twain.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

namespace {

namespace fs = std::filesystem;

// The driver folder of the tree this test's library lies in.
std::string DriverFolder() { return plat::test::TreeFile("twain_32/Kvrscan32") + "/"; }

const bool g_folderHeld = plat::test::HoldSharedFolder(plat::test::TreeFile("twain_32/Kvrscan32"));

class DataSourceCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_folderHeld);
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(aspi, nullptr);
        Clean();
    }
    void TearDown() override {
        Clean();
        rztwc_Close(0);
    }
    static void Clean() {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(DriverFolder(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("KVRTW", 0) == 0 || name == "KvrTwWrp.cfg" || name == "kvrtw32.ds") fs::remove(e.path(), ec);
        }
    }
    static void Devices(std::initializer_list<std::pair<const char*, int>> products) {
        std::string ini = "[Devices]\nCount=" + std::to_string(products.size()) + "\n";
        int i = 0;
        for (const auto& p : products) ini += "[Device" + std::to_string(i++) + "]\nProduct=" + p.first + "\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
    static std::string Config() { return plat::test::ReadFile(DriverFolder() + "KvrTwWrp.cfg"); }
    static RztwcScannerTable Table(std::initializer_list<RztwcScannerEntry> entries) {
        RztwcScannerTable t{};
        for (const RztwcScannerEntry& e : entries) t.entries[t.count++] = e;
        return t;
    }
};

TEST_F(DataSourceCopies, MadeListedAndDeletedWithTheirConfiguration) {
    RztwcScannerTable list{};
    EXPECT_EQ(rztwc_GetKvrTwainWrapperList(&list), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoDataSourceFile);

    const RztwcScannerTable two = Table({{3, 0, 5, 1}, {3, 0, 6, 2}});
    ASSERT_EQ(rztwc_MakeKvrTwainWrapper(&two), 1);
    EXPECT_TRUE(fs::exists(DriverFolder() + "KVRTW0300.ds"));
    EXPECT_TRUE(fs::exists(DriverFolder() + "KVRTW0301.ds"));
    EXPECT_EQ(Config(), "3,0,5\r\n3,0,6\r\n");
    plat::test::WriteFile(DriverFolder() + "kvrtw32.ds", "");  // the data source itself is never listed
    ASSERT_EQ(rztwc_GetKvrTwainWrapperList(&list), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0].product, 3);
    EXPECT_EQ(list.entries[0].instance, 1);
    EXPECT_EQ(list.entries[1].instance, 2);
    EXPECT_EQ(list.entries[1].target, 0);
    fs::remove(DriverFolder() + "kvrtw32.ds");

    const RztwcScannerTable first = Table({{3, 0, 5, 1}});
    ASSERT_EQ(rztwc_DeleteKvrTwainWrapper(&first), 1);
    EXPECT_FALSE(fs::exists(DriverFolder() + "KVRTW0300.ds"));
    EXPECT_EQ(Config(), "3,0,6\r\n");
    const RztwcScannerTable second = Table({{3, 0, 6, 2}});
    ASSERT_EQ(rztwc_DeleteKvrTwainWrapper(&second), 1);
    EXPECT_FALSE(fs::exists(DriverFolder() + "KvrTwWrp.cfg"));
    // Nothing left to delete, and no configuration to rewrite: the code is kept.
    EXPECT_EQ(rztwc_DeleteKvrTwainWrapper(&second), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    const RztwcScannerTable none{};
    EXPECT_EQ(rztwc_MakeKvrTwainWrapper(&none), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcWriteFailed);

    // More than 16 copies: the list stops at 16.
    for (unsigned i = 0; i < 18; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "KVRTW07%02u.ds", i);
        plat::test::WriteFile(DriverFolder() + name, "");
    }
    ASSERT_EQ(rztwc_GetKvrTwainWrapperList(&list), 1);
    EXPECT_EQ(list.count, 16);
    ASSERT_EQ(rztwc_DeleteKvrTwainWrapper(nullptr), 1);
    EXPECT_EQ(rztwc_GetKvrTwainWrapperList(&list), 0);
    EXPECT_EQ(rztwc_DeleteKvrTwainWrapper(nullptr), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoDataSourceFile);
}

TEST_F(DataSourceCopies, TheManagerListsOneSourcePerAttachedScannerAndChangesAreSeen) {
    Devices({{"SIMSCAN DX100", 0}, {"SIMSCAN DX100", 1}});
    ASSERT_EQ(rztwc_MakeKvrTwainWrapper(nullptr), 1);  // the attached scanners
    EXPECT_EQ(Config(), "0,0,0\r\n0,0,1\r\n");
    EXPECT_EQ(rztwc_IsScannerModified(), 0);

    // The manager's own search of the tree (its "twain_32" folder, as an
    // installation has it) finds both copies beside the driver's source.
    ::unsetenv("KORVANE_TWAIN_SOURCES");
    TW_IDENTITY app{};
    app.ProtocolMajor = 2;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(app.ProductName, "Copy Test");
    ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    std::vector<std::string> copies;
    TW_IDENTITY source{}, second{};
    for (TW_UINT16 rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source); rc == TWRC_SUCCESS;
         rc = DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) {
        if (std::strstr(source.ProductName, " #")) copies.push_back(source.ProductName);
        if (std::strstr(source.ProductName, " #2")) second = source;
    }
    // A copy is a working source: it opens and answers through the driver's.
    ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_SUCCESS);
    TW_STATUS status{};
    EXPECT_EQ(DSM_Entry(&app, &second, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &second), TWRC_SUCCESS);
    DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    std::sort(copies.begin(), copies.end());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].find(" #1"), std::string::npos) << copies[0];
    EXPECT_NE(copies[1].find(" #2"), std::string::npos) << copies[1];

    // A new scanner besides the recorded ones changes nothing; an unplugged one does.
    Devices({{"SIMSCAN DX100", 0}, {"SIMSCAN DX100", 1}, {"SIMSCAN JV100", 2}});
    EXPECT_EQ(rztwc_IsScannerModified(), 0);
    Devices({{"SIMSCAN DX100", 0}});
    EXPECT_EQ(rztwc_IsScannerModified(), 1);
    plat::test::WriteFile(DriverFolder() + "kvrtw32.ds", "");
    EXPECT_EQ(rztwc_IsScannerModified(), 0);  // not compared while the data source itself is there
}

}  // namespace
