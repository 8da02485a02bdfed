// The registration station's options, model table, groups and product names.
#include "setup/KVRTWMKIC/Station.h"
#include "setup/common/ModuleSettings.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvrtwmkic::Options;
using kvrtwmkic::ReadOptions;

namespace station_data_tests {

TEST(StationOptions, SwitchesAndSettings) {
    const std::string folder = plat::test::MakeTempDir("station");
    const std::string ini = plat::JoinPath(folder, "KVRTWMKIC.ini");
    Options o = ReadOptions({"/station", "-DELAY", "3", "Message", "devnodes", "whatever"}, ini);
    EXPECT_TRUE(o.station && o.messages && o.devnodes);
    EXPECT_FALSE(o.reconstruct || o.classic || o.uninstZorq);
    EXPECT_EQ(o.delaySeconds, 3u);
    EXPECT_EQ(o.pollingMs, 1000u);  // absent
    EXPECT_EQ(o.dsMask, 20u);
    ASSERT_TRUE(plat::test::WriteFile(ini, "[Env]\r\nPollingTime=5\r\nDelay=7\r\nDSMask=1\r\n[Name]\r\nmode=2\r\n[Sti]\r\nmode=1\r\n"));
    o = ReadOptions({"Reconstruct/UninstZorq-UninstKVR"}, ini);
    EXPECT_TRUE(o.reconstruct && o.uninstZorq && o.uninstKvr);
    EXPECT_EQ(o.pollingMs, 10u);
    EXPECT_EQ(o.delaySeconds, 7u);  // the command line gave none
    EXPECT_EQ(o.dsMask, 1u);
    EXPECT_EQ(o.nameMode, 2u);
    EXPECT_EQ(o.stiMode, 1u);
    o = ReadOptions({"Station", "Classic"}, ini);
    EXPECT_TRUE(o.classic);
    EXPECT_EQ(o.pollingMs, 1000u);  // not read with "Classic"
}

TEST(StationOptions, SettingsFileBesideTheModule) {
    EXPECT_EQ(kvrsetup::SettingsFileOf("/t/twain_32/Kvrvondra/KVRTWMKIC"), "/t/twain_32/Kvrvondra/KVRTWMKIC.ini");
    EXPECT_EQ(kvrsetup::SettingsFileOf("/t/setup/mkdirall.so"), "/t/setup/mkdirall.ini");
    EXPECT_EQ(kvrsetup::SettingsFileOf("a"), "");
}

TEST(StationModels, TableGroupsAndLookUp) {
    const std::string folder = plat::test::MakeTempDir("models");
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "vdScanner.id"),
                                      "; models\r\n0,SIMSCAN DX100\r\n5,SIMSCAN DX200,GA;GB\r\n6,SIMSCAN PN100,GC\r\n"));
    const auto table = kvrtwmkic::ReadModelTable(folder);
    ASSERT_EQ(table.size(), 3u);
    const kvrtwmkic::ModelRow* row = kvrtwmkic::FindModel(table, "simscan dx200");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->number, 5u);
    EXPECT_EQ(row->groups, (std::vector<std::string>{"GA", "GB"}));
    std::string group;
    EXPECT_FALSE(kvrtwmkic::GroupOf(*row, folder, group));  // no group file supports it
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "KvrScanner_GA.ini"), "[SupportScanner]\r\nSIMSCAN DX200=1\r\n"));
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "KvrScanner_GB.ini"), "[SupportScanner]\r\nSIMSCAN DX200=1\r\n"));
    EXPECT_TRUE(kvrtwmkic::GroupOf(*row, folder, group));
    EXPECT_EQ(group, "GB");  // the last group that supports it
    EXPECT_TRUE(kvrtwmkic::GroupOf(table[0], folder, group));
    EXPECT_EQ(group, "");
    // The extended table wins when it is there.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "vdScannerEx.id"), "9,SIMSCAN DX100\r\n"));
    EXPECT_EQ(kvrtwmkic::ReadModelTable(folder).at(0).number, 9u);
}

TEST(StationNames, ProductNameByMode) {
    struct Case {
        uint32_t mode;
        const char* local;
        bool setup;
        const char* name;  // null: none
    };
    const Case cases[] = {
        {1, "SIMSCAN DX100", false, "Drevin IP SIMSCAN DX100"},
        {1, "Brevik ZX-10 #2", false, "Drevin IP ZX-10 #2"},
        {2, "SIMSCAN DX100", false, "Korvane SIMSCAN DX100"},
        {3, "SIMSCAN DX100", false, nullptr},
        {0, "QZ-50", true, "Drevin IP QZ-50"},
        {0, "qel-7000", true, "Drevin IP qel-7000"},
        {0, "Brevik ZX-10", true, "Drevin IP ZX-10"},
        {0, "SIMSCAN DX100", true, "Korvane SIMSCAN DX100"},
        {7, "SIMSCAN DX100", false, "Drevin IP SIMSCAN DX100"},
    };
    for (const Case& c : cases) {
        std::string name;
        const bool made = kvrtwmkic::ProductName(c.mode, c.local, c.setup, name);
        EXPECT_EQ(made, c.name != nullptr) << c.mode << " " << c.local;
        if (c.name) {
            EXPECT_EQ(name, c.name);
        }
    }
    EXPECT_EQ(kvrtwmkic::Message(2004, false), "KvrtwSetup.exe is already running.");
    EXPECT_NE(kvrtwmkic::Message(1000, true), kvrtwmkic::Message(1000, false));
}

TEST(SetupTexts, FieldsVersionsAndPatterns) {
    EXPECT_EQ(kvrsetup::SplitFields(";;a;;b;", ";"), (std::vector<std::string>{"a", "b"}));
    kvrsetup::Version v{};
    EXPECT_TRUE(kvrsetup::ParseVersion("2.1.5", 3, v));
    EXPECT_EQ(v[2], 5u);
    EXPECT_TRUE(kvrsetup::ParseVersion("2.1.5:0103", 3, v));
    EXPECT_TRUE(kvrsetup::ParseVersion("1.5.0.0", 4, v));
    EXPECT_FALSE(kvrsetup::ParseVersion("2.x.5", 3, v));
    EXPECT_FALSE(kvrsetup::ParseVersion("2.1", 3, v));
    EXPECT_TRUE(kvrsetup::MatchesNoCase("KVRTW0102.DS", "kvrtw*.ds"));
    EXPECT_TRUE(kvrsetup::MatchesNoCase("V10L21", "V*L*"));
    EXPECT_FALSE(kvrsetup::MatchesNoCase("kvrsi32.dsx", "*.ds"));
    EXPECT_TRUE(kvrsetup::IsBareFileName("Kvrvd0000.ds"));
    EXPECT_FALSE(kvrsetup::IsBareFileName("..x"));
    const std::string folder = plat::test::MakeTempDir("case");
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "twain_32/Kvrvondra/vdScanner.id"), "x"));
    EXPECT_EQ(kvrsetup::ResolveBelow(folder, "TWAIN_32\\KVRVONDRA\\VDSCANNER.ID"),
              plat::JoinPath(folder, "twain_32/Kvrvondra/vdScanner.id"));
    EXPECT_EQ(kvrsetup::ResolveBelow(folder, "twain_32\\New\\file"), plat::JoinPath(folder, "twain_32/New/file"));
}

}  // namespace station_data_tests
