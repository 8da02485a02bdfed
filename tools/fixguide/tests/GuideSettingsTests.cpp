// The guide's settings and files: the registry read before the INI files,
// the language file by the user's language, and the help files.
#include "tools/fixguide/GuideSettings.h"
#include "tools/fixguide/PopupMotion.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixguide {
namespace {

std::string Folder(const std::vector<std::string>& files) {
    const std::string dir = plat::test::MakeTempDir("prog");
    for (const std::string& f : files) {
        EXPECT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, f), "x"));
        plat::Sleep(15);  // creation times a file system's clock tells apart
    }
    return dir;
}

std::string Name(const std::string& path) { return path.empty() ? "(not installed)" : plat::BaseName(path); }

TEST(GuideFiles, TheLanguageFileFollowsTheUsersLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> files;
        const char* chosen;
    };
    const Case cases[] = {
        {"0411", {"RZTER0411.ini", "RZTERA11.ini"}, "RZTER0411.ini"},
        {"0411", {"RZTERA11.ini", "RZTERB11.ini"}, "RZTERA11.ini"},
        {"0411", {}, "RZTERGUID.ini"},
        {"0c04", {"RZTER0404.ini"}, "RZTER0404.ini"},   // lower case from the system, the Chinese mapping
        {"1004", {"RZTER0804.ini"}, "RZTER0804.ini"},
        {"0409", {"RZTER0409.ini"}, "RZTERGUID.ini"},   // English always takes the generic file
        {"0809", {"RZTER0809.ini"}, "RZTERGUID.ini"},
        {"040c", {"rzter040C.INI"}, "rzter040C.INI"},   // names compare without regard to case
    };
    for (const Case& c : cases) {
        const RztFileFinder finder(Folder(c.files) + "/fixguide", c.language);
        EXPECT_EQ(Name(finder.GetLanguageFile()), c.chosen) << c.language;
    }
    EXPECT_TRUE(RztFileFinder("/x/fixguide", "0401").IsRightToLeft());
    EXPECT_FALSE(RztFileFinder("/x/fixguide", "0409").IsRightToLeft());
    // A program path without a folder falls back at once.
    const RztFileFinder bare("fixguide", "0411");
    EXPECT_TRUE(bare.FolderMissing());
    EXPECT_EQ(bare.GetLanguageFile(), "RZTERGUID.ini");
}

TEST(GuideFiles, TheHelpFilesByLanguageAndKind) {
    struct Case {
        const char* language;
        std::vector<std::string> files;  // made in this order, so the later is newer
        const char* general;
        const char* power;
    };
    const Case cases[] = {
        {"0409", {"BGUID.CHM", "AGUID.CHM", "VLAPGUID.CHM"}, "AGUID.CHM", "VLAPGUID.CHM"},
        {"0409", {"AGUID.CHM", "BGUID.CHM"}, "BGUID.CHM", "(not installed)"},
        {"0409", {"VLAPGUID.CHM"}, "(not installed)", "VLAPGUID.CHM"},
        {"0409", {}, "VLJPGUID.CHM", "VLJPGUID.CHM"},
        {"0411", {"X0411.CHM", "VLAP0411.CHM", "Y0411.CHM", "VLAPZ0411.CHM"}, "Y0411.CHM", "VLAP0411.CHM"},
        {"0411", {"A0411.CHM", "VLAP0411.CHM", "VLAPZ0411.CHM"}, "A0411.CHM", "VLAPZ0411.CHM"},
        {"0c04", {"X0404.CHM", "X0804.CHM"}, "X0404.CHM", "(not installed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + std::string(" ") + std::to_string(c.files.size()));
        const RztFileFinder finder(Folder(c.files) + "/fixguide", c.language);
        EXPECT_EQ(Name(finder.FindHelpFile()), c.general);
        EXPECT_EQ(Name(finder.FindPowerHelpFile()), c.power);
    }
}

TEST(GuideFiles, AProductsHelpFileByItsFileMapEntry) {
    const std::string dir = Folder({"SIMSCANDXGUID.CHM", "SIMSCANDX0411.CHM", "SIMSCANDX0404.CHM"});
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, kSettingsFileName),
                                      "[FileMap]\nSIMSCAN D=SIMSCANDX\nSIMSCAN=SIMSCANGEN\nEVILSCAN=../../etc/x\n"));
    const RztErProfile settings(plat::JoinPath(dir, kSettingsFileName), "Common");
    struct Case {
        const char* language;
        const char* product;
        std::string path;
    };
    const Case cases[] = {
        {"0409", "SIMSCAN DX100", plat::JoinPath(dir, "SIMSCANDXGUID.CHM")},
        {"0411", "SIMSCAN DX100", plat::JoinPath(dir, "SIMSCANDX0411.CHM")},
        {"1404", "SIMSCAN DX100", plat::JoinPath(dir, "SIMSCANDX0404.CHM")},
        {"0407", "SIMSCAN DX100", plat::JoinPath(dir, "SIMSCANDXGUID.CHM")},  // no German file
        {"0409", "SIMSCAN RK100", plat::JoinPath(dir, "SIMSCANGENGUID.CHM")},  // by the first 7 characters
        {"0409", "OTHER", plat::JoinPath(dir, "RZTERGUID.CHM")},
        {"0409", "EVILSCAN", plat::JoinPath(dir, "RZTERGUID.CHM")},  // a base name with a folder is refused
    };
    for (const Case& c : cases) {
        const RztFileFinder finder(dir + "/fixguide", c.language);
        EXPECT_EQ(finder.FindProductHelpFile(c.product, settings), c.path) << c.language << " " << c.product;
    }
    // The program's App Paths entry names the help folder.
    const std::string other = Folder({});
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SIMSCANDXGUID.CHM", "PATH", other),
              0);
    EXPECT_EQ(RztFileFinder(dir + "/fixguide", "0409").FindProductHelpFile("SIMSCAN DX100", settings),
              plat::JoinPath(other, "SIMSCANDXGUID.CHM"));
}

// The registry key is read before the files: an integer of at most 4 bytes
// wins over the INI value, a text value only when it has no data; the
// profile writes only the registry.
TEST(GuideFiles, TheRegistryIsReadFirst) {
    const std::string dir = Folder({});
    const std::string ini = plat::JoinPath(dir, kSettingsFileName);
    const std::string content = "[Common]\nHoveringTime=10\nSilentMode=0\nTitle=from the file\n";
    ASSERT_TRUE(plat::test::WriteFile(ini, content));
    RztErProfile p(ini, "Common");
    EXPECT_EQ(p.GetInt("HoveringTime", -1), 10);
    EXPECT_EQ(p.GetInt("Missing", -1), -1);
    EXPECT_TRUE(p.SetInt("HoveringTime", 30));
    EXPECT_TRUE(p.SetInt("SilentMode", 1));
    EXPECT_EQ(p.GetInt("HoveringTime", -1), 30);
    EXPECT_EQ(p.GetInt("SilentMode", 0), 1);
    // A setting of the same name as a text key is never taken as its text.
    const std::string language = plat::JoinPath(dir, "RZTERGUID.ini");
    ASSERT_TRUE(plat::test::WriteFile(language, "[Common]\nToExit=Quit\n"));
    const RztErProfile texts(language, "Common");
    EXPECT_EQ(texts.GetString("SilentMode", "Silent mode"), "Silent mode");
    EXPECT_EQ(texts.GetString("ToExit", "Exit"), "Quit");
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // An empty text still has its terminator: the file's text.
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_CURRENT_USER, kRegistryKey, "Title", ""), 0);
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, kRegistryKey, 0, plat::KEY_SET_VALUE, &key), 0);
    ASSERT_EQ(plat::RegSetValueEx(key, "Empty", 0, plat::REG_SZ, nullptr, 0), 0);
    ASSERT_EQ(plat::RegSetValueEx(key, "HoveringTime", 0, plat::REG_BINARY, eight, sizeof eight), 0);
    plat::RegCloseKey(key);
    EXPECT_EQ(p.GetString("Empty", "default"), "");
    EXPECT_EQ(p.GetString("Title", "x"), "from the file");
    EXPECT_EQ(p.GetInt("HoveringTime", -1), 10);  // more than 4 bytes: the file's value
    EXPECT_TRUE(p.SetString("Title", "kept"));
    EXPECT_EQ(plat::RegReadString(plat::HKEY_CURRENT_USER, kRegistryKey, "Title", ""), "kept");
    EXPECT_EQ(plat::test::ReadFile(ini), content);
}

TEST(GuideFiles, DisplayTimesAndTheirTicks) {
    struct Case {
        int given, seconds, ticks;
    };
    const Case cases[] = {{0, 0, 0}, {5, 5, 50}, {10, 10, 100}, {30, 30, 300}, {60, 60, 600},
                          {300, 300, 3000}, {-1, -1, -10}, {20, -1, -10}, {7, -1, -10}};
    for (const Case& c : cases) {
        const RztHoldingTimes t(c.given);
        EXPECT_EQ(t.Seconds(), c.seconds) << c.given;
        EXPECT_EQ(t.Ticks(), c.ticks) << c.given;
    }
}

}  // namespace
}  // namespace fixguide
