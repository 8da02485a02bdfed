// The versions of the installed driver parts, on installation trees made for
// each case from a module of the build (devinfoc itself, version 1.8.0.0),
// and on the build's own tree.
#include "tools/devinfoc/SoftwareVersions.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace devinfoc::version_tests {
namespace {

namespace fs = std::filesystem;

struct Versions : ::testing::Test {
    void SetUp() override {
        f.windows = f.system = plat::test::MakeTempDir("windows");
        module = plat::test::TreeFile("devinfoc/devinfoc");
    }
    // A versioned module (or any other file) at a path of the tree.
    void Put(const std::string& relative, const std::string& text = "") {
        const std::string path = plat::JoinPath(f.windows, relative);
        ASSERT_TRUE(plat::CreateDirectories(plat::DirName(path)));
        if (text.empty()) fs::copy_file(module, path, fs::copy_options::overwrite_existing);
        else ASSERT_TRUE(plat::test::WriteFile(path, text));
    }
    InstallFolders f;
    std::string module;
};

TEST_F(Versions, FileVersionTexts) {
    // Programs are named as Windows names them.
    EXPECT_EQ(FileVersionText(module + ".exe"), "1.8.0.0");
    EXPECT_EQ(FileVersionText(f.windows + "/missing.so"), "Not found");
    Put("plain.txt", "no module");
    EXPECT_EQ(FileVersionText(f.windows + "/plain.txt"), "Not found");
    // A module named as Windows names it.
    Put("twain_32/Kvrvondra/twsource.so");
    EXPECT_EQ(FileVersionText(f.windows + "/twain_32/Kvrvondra/twsource.dll"), "1.8.0.0");
}

TEST_F(Versions, TheDataSourceOfTheModelsFamily) {
    const std::string model = "SIMSCAN DX100";
    // Not in the id file: the common data source.
    Put("twain_32/kvrscan32/kvrtw32.so");
    EXPECT_EQ(GatherSoftwareVersions(model, f).package, "1.8.0.0");
    // Listed, but no family supports it: still the common one.
    Put("twain_32/kvrscan32/KvrScannerEx.id", "; id file\n,,7,simscan dx100,A1;B2\n");
    Put("twain_32/kvrscan32/KvrScanner_A1.ini", "[SupportScanner]\nSIMSCAN DX100=0\n");
    EXPECT_EQ(GatherSoftwareVersions(model, f).package, "1.8.0.0");
    // Two families support it: the later one decides (its module is missing here).
    Put("twain_32/kvrscan32/KvrScanner_B2.ini", "[SupportScanner]\nSIMSCAN DX100=1\n");
    Put("twain_32/kvrscan32/KvrScanner_A1.ini", "[SupportScanner]\nSIMSCAN DX100=1\n");
    Put("twain_32/kvrscan32/A1/kvrtw32_A1.so");
    EXPECT_EQ(GatherSoftwareVersions(model, f).package, "Not found");
    Put("twain_32/kvrscan32/B2/kvrtw32_B2.so");
    EXPECT_EQ(GatherSoftwareVersions(model, f).package, "1.8.0.0");
}

TEST_F(Versions, TheGenerationDriverFromItsProductTextOrItsModule) {
    const std::string model = "SIMSCAN DX100";
    Put("twain_32/Kvrvondra/vdScanner.id", "0,SIMSCAN DX100\n");
    Put("twain_32/Kvrvondra/twsource.so");
    Put("twain_32/Kvrvondra/ProductInfo.ini", "[Version]\nVersion1=\n");
    EXPECT_EQ(GatherSoftwareVersions(model, f).genTwain, "1.8.0.0");
    Put("twain_32/Kvrvondra/ProductInfo.ini", "[Version]\nVersion1=5.2 L10\n");
    EXPECT_EQ(GatherSoftwareVersions(model, f).genTwain, "5.2 L10");
    // A model the first folder does not list reads the second one.
    Put("twain_32/Kvrvondral/ProductInfo.ini", "[Version]\nVersion1=4.0\n");
    EXPECT_EQ(GatherSoftwareVersions("SIMSCAN JV100", f).genTwain, "4.0");
    EXPECT_EQ(GatherSoftwareVersions(model, f).genTwainX64, "Not found");
}

TEST_F(Versions, IsisPanelAndAdapterSoftware) {
    Put("DIREZIV/kvdx100.pxn");
    Put("DIREZIV/Korvane/twud_dx/twudver.ini", "[VERSION]\nVersion1=3.1.0\n");
    Put("panel/panelapp");
    SoftwareVersions v = GatherSoftwareVersions("simscan dx110", f);
    EXPECT_EQ(v.isisDriver, "1.8.0.0");
    EXPECT_EQ(v.genIsis, "3.1.0");
    EXPECT_EQ(v.panel, "1.8.0.0");
    EXPECT_EQ(v.adapterSoftware, "Not Available");
    EXPECT_EQ(v.adapterSoftwareFlag, 0);
    // An empty model (the library gave none).
    v = GatherSoftwareVersions("", f);
    EXPECT_EQ(v.isisDriver, "Not found");
    EXPECT_EQ(v.genIsis, "Not found");
    EXPECT_EQ(v.miniDriver, "Not found");
    // The adapter software's start entry names its folder.
    Put("Quillon/QuillonUM");
    const std::string command = "\"" + f.windows + "/Quillon/Quillon\" /tray";
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                   "QuillonUserManager", command),
              0);
    v = GatherSoftwareVersions("", f);
    EXPECT_EQ(v.adapterSoftware, "1.8.0.0");
    EXPECT_EQ(v.adapterSoftwareFlag, 1);
    fs::remove(f.windows + "/Quillon/QuillonUM");
    EXPECT_EQ(GatherSoftwareVersions("", f).adapterSoftware, "Not Available");
}

TEST_F(Versions, TheInterfaceDriverByModelAndWindowsVersion) {
    const struct {
        const char* model;
        std::uint32_t major, minor;
        bool win64;
        std::optional<std::string> module;
    } cases[] = {
        {"SIMSCAN DX100", 10, 0, false, "zimrasti.dll"},
        {"SIMSCAN DX100", 5, 0, false, "zimrast2.dll"},
        {"SIMSCAN RK100", 5, 0, false, ""},  // no Windows 2000 module
        {"SIMSCAN RK100", 6, 1, true, "zimrasti.dll"},
        {"SIMSCAN JV100", 6, 1, false, "zimrasti.dll"},
        {"SIMSCAN JV100", 5, 2, true, "zimrastx.dll"},
        {"SIMSCAN JV100", 10, 0, false, ""},
        {"SIMSCAN XX999", 10, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        f.osMajor = c.major;
        f.osMinor = c.minor;
        const auto path = InterfaceDriverPath(c.model, c.win64, f);
        ASSERT_EQ(path.has_value(), c.module.has_value());
        if (path) {
            EXPECT_EQ(*path, c.module->empty() ? "" : f.system + "/" + *c.module);
        }
    }
    // On 64-bit Windows the module is read through the real system folder.
    Put("zimrasti.so");
    f.osMajor = 6;
    f.wow64 = true;
    EXPECT_EQ(GatherSoftwareVersions("SIMSCAN DX100", f).miniDriver, "1.8.0.0");
}

// The build's own tree: the generation driver is the data source's module.
TEST(InstalledVersions, TheTreesDataSource) {
    const SoftwareVersions v = GatherSoftwareVersions("SIMSCAN DX100", InstallFolders::OfThisSystem());
    EXPECT_EQ(v.genTwain, FileVersionText(plat::test::TreeFile("twain_32/Kvrvondra/twsource.dll")));
    EXPECT_NE(v.genTwain, "Not found");
}

}  // namespace
}  // namespace devinfoc::version_tests
