// Where scanctl's settings live: the settings file path, the language
// library, the per-scanner registry values, the remembered scanner port and
// the cache-mode decision.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Both values reset here are process-wide, so each test starts in per-device mode with the
// missing-file flag clear, whatever ran before it. Tests pick the scanner themselves through
// ScannerInfo: model number first, device number last.
class SettingsPath : public ::testing::Test {
protected:
    void SetUp() override {
        ScanctlModule().loadedAsLibrary = true;
        SettingsFileMissing = 0;
    }
};

TEST_F(SettingsPath, FileNameFollowsTheSelectedScannerOrTheDefaultPath) {
    // In per-device mode the name is built from the model in two decimal digits and the device
    // number less one in two more. Model 5 with device 2 gives 05 and 01, and model 12 with device
    // 1 gives 12 and 00. Without that mode, model and device have no effect and the last component
    // of the default path is the name.
    struct Case {
        bool perDevice;
        WORD model;
        WORD device;
        const char* defaultPath;
        const char* name;
    } cases[] = {
        {true, 5, 1, "/opt/x/Kvrtw32.ini", "KVRTW0500.INI"},
        {true, 5, 2, "/opt/x/Kvrtw32.ini", "KVRTW0501.INI"},
        {true, 5, 100, "/opt/x/Kvrtw32.ini", "KVRTW0599.INI"},  // a scanner on the network
        {true, 12, 1, "Kvrtw32.ini", "KVRTW1200.INI"},
        {false, 5, 1, "/opt/x/Kvrtw32.ini", "Kvrtw32.ini"},     // the default path's folder is not used
        {false, 5, 1, "C:\\drv\\Other.ini", "Other.ini"},
        {false, 5, 1, "sub/../../Evil.ini", "Evil.ini"},       // only a file name, never a path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides the mode chosen in SetUp, because the rows cover both modes.
        ScanctlModule().loadedAsLibrary = c.perDevice;
        ScannerInfo = {c.model, 0, 0, c.device};
        const int length = GetDeviceIniPath(c.defaultPath, 0);
        // The path itself comes back in the global g_SettingsPath. SettingsFolder ends in a slash,
        // so the file name is appended without a separator.
        EXPECT_EQ(g_SettingsPath, SettingsFolder() + c.name);
        // The return value is one more than the number of characters in the path.
        EXPECT_EQ(length, static_cast<int>(g_SettingsPath.size() + 1));
    }
    EXPECT_EQ(SettingsFolder(),
              plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData), "Korvane/onxvazazu/"));
}

// The switch that ends per-device files holds for the rest of the process:
// it is thrown in a process of its own, which writes the two file names.
KORVANE_CHILD_ROLE(per_device_switch) {
    // The fixture's SetUp does not run in the child role, so the role sets up the mode and the
    // scanner itself. Model 3 with device 2 makes the first name KVRTW0301.INI.
    ScanctlModule().loadedAsLibrary = true;
    ScannerInfo = {3, 0, 0, 2};
    GetDeviceIniPath("Kvrtw32.ini", 0);
    std::string names = plat::BaseName(g_SettingsPath) + "\n";
    ClearDeviceIniSwitch();
    // loadedAsLibrary is still true at this point, so only the cleared switch can make
    // IsPerDeviceMode answer no. Exit code 2 reports that it did not.
    if (IsPerDeviceMode()) return 2;
    GetDeviceIniPath("Kvrtw32.ini", 0);
    names += plat::BaseName(g_SettingsPath) + "\n";
    // The parent sees 0 when both names were written and 3 when the report file could not be.
    return plat::test::WriteFile(args.at(0), names) ? 0 : 3;
}

TEST_F(SettingsPath, CallerNamingOneOfSeveralScannersEndsPerDeviceFiles) {
    // The child gets this path as its first argument and leaves its two lines there, since its
    // globals cannot be seen from this process.
    const std::string report = plat::test::MakeTempDir("switch") + "/names.txt";
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(plat::CreateProcess(nullptr, plat::test::ChildCommandLine("per_device_switch", {report}).c_str(),
                                    nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    // The child role returns 0, 2 or 3, so a remaining 99 means that the wait of 20 seconds ran
    // out or the exit code could not be read.
    plat::DWORD code = 99;
    if (plat::WaitForSingleObject(pi.hProcess, 20000) == plat::WAIT_OBJECT_0) plat::GetExitCodeProcess(pi.hProcess, &code);
    // Both handles are closed before the assertion on the code, because a failing ASSERT returns
    // from the test at once.
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(plat::test::ReadFile(report), "KVRTW0301.INI\nKvrtw32.ini\n");
}

TEST_F(SettingsPath, MissingFileIsRecordedAndItsFoldersMade) {
    ScannerInfo = {5, 0, 0, 1};
    // The folder has to be absent beforehand; otherwise its presence after the call would not show
    // that GetDeviceIniPath made it.
    ASSERT_FALSE(plat::DirectoryExists(SettingsFolder()));
    GetDeviceIniPath("Kvrtw32.ini", 0);
    EXPECT_EQ(SettingsFileMissing, 1);
    EXPECT_TRUE(plat::DirectoryExists(SettingsFolder()));
    // A later save succeeds in the folder made.
    EXPECT_TRUE(plat::WritePrivateProfileStringA("Common", "PageCode", "0409", g_SettingsPath.c_str()));
}

TEST_F(SettingsPath, ExistingFileIsKeptOrDeletedOnRequest) {
    ScannerInfo = {5, 0, 0, 1};
    ASSERT_TRUE(plat::CreateDirectories(SettingsFolder()));
    const std::string file = SettingsFolder() + "KVRTW0500.INI";
    ASSERT_TRUE(plat::test::WriteFile(file, "[Common]\nPageCode=0409\n"));

    // With 0 as the second argument an existing file is left alone and does not set the missing
    // flag.
    GetDeviceIniPath("Kvrtw32.ini", 0);
    EXPECT_EQ(SettingsFileMissing, 0);
    EXPECT_TRUE(plat::FileExists(file));

    // The 0x10 in the second argument asks for the file to be deleted. The deleted file then
    // counts as missing, while its folder stays.
    GetDeviceIniPath("Kvrtw32.ini", 0x10);
    EXPECT_EQ(SettingsFileMissing, 1);
    EXPECT_FALSE(plat::FileExists(file));
    EXPECT_TRUE(plat::DirectoryExists(SettingsFolder()));
}

TEST_F(SettingsPath, FolderInPlaceOfTheFileCountsAsMissingAndIsNotDeleted) {
    ScannerInfo = {5, 0, 0, 1};
    const std::string file = SettingsFolder() + "KVRTW0500.INI";
    // This creates a directory whose own name is KVRTW0500.INI. The lookup must therefore ask for
    // a file and not just for an existing path, and the delete request must leave the directory in
    // place.
    ASSERT_TRUE(plat::CreateDirectories(file));
    GetDeviceIniPath("Kvrtw32.ini", 0x10);
    EXPECT_EQ(SettingsFileMissing, 1);
    EXPECT_TRUE(plat::DirectoryExists(file));
}

// The language library: a copy of a small test library under the names the
// lookup tries, in a module folder of the test's own.
class LanguageLibraryChoice : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = ScanctlModule().moduleFolder;
        folder_ = plat::test::MakeTempDir("lang");
        ScanctlModule().moduleFolder = folder_;
        // With per-device files off, the settings path depends only on the default name and not on
        // the ScannerInfo an earlier test left behind.
        ScanctlModule().loadedAsLibrary = false;
        // Sets g_SettingsPath, which the PageCode helper writes to, so this has to come before any
        // use of the helper.
        GetDeviceIniPath("Kvrtw32.ini", 0);
    }
    void TearDown() override {
        // Some tests return with the library still loaded. Freeing it here, before its folder is
        // removed, keeps it from carrying over into the next test.
        FreeLanguageResourceDll();
        ScanctlModule().moduleFolder = savedFolder_;
        std::filesystem::remove_all(folder_);
    }
    void Install(const char* name) {
        // Without an overwrite option copy_file fails on an existing target, so the same name can
        // be installed only once per folder.
        std::filesystem::copy_file(SCANCTL_TEST_LANGUAGE_LIB, plat::JoinPath(folder_, name));
    }
    void PageCode(const char* code) {
        // An ASSERT in a helper returns only from the helper: a failed write marks the test as
        // failed, but the caller carries on.
        ASSERT_TRUE(plat::WritePrivateProfileStringA("Common", "PageCode", code, g_SettingsPath.c_str()));
    }
    std::string folder_;
    std::string savedFolder_;
};

TEST_F(LanguageLibraryChoice, ExactNameThenAnyLibraryOfThePrimaryLanguage) {
    // The last two digits of the code decide the fallback. For 0411 they are 11, which 1411 and
    // 0c11 share, while 0409 ends in 09 and 1412 in 12.
    struct Case {
        const char* pageCode;
        const char* installed;
        bool loaded;
    } cases[] = {
        {"0411", "KVRTW0411.so", true},
        {"0411", "KVRTW1411.so", true},   // no KVRTW0411: KVRTW*11 serves
        {"0411", "kvrtw0c11.SO", true},   // matched without regard to case
        {"0411", "KVRTW0409.so", false},  // another language: built-in texts
        {"0411", "KVRTW1412.so", false},
        {"04111", "KVRTW0411.so", true},  // only four characters count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pageCode) + " " + c.installed);
        // The folder is emptied for each row. A library left from an earlier row could satisfy the
        // lookup, and the last row installs the same name as the first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        GetDeviceIniPath("Kvrtw32.ini", 0);
        PageCode(c.pageCode);
        Install(c.installed);
        EXPECT_EQ(LoadLanguageResourceDll() != nullptr, c.loaded);
        EXPECT_EQ(LanguageLibrary != nullptr, c.loaded);
        // The code is recorded even when no library loads, and 04111 has already been cut to 0411.
        EXPECT_EQ(LanguageCode, "0411");
        FreeLanguageResourceDll();
    }
}

TEST_F(LanguageLibraryChoice, UserLanguageWhenNoPageCodeIsSet) {
    // LC_ALL takes precedence over the other locale variables, so the machine's own LANG does not
    // matter. Japanese maps to 0411, the code of the library installed below.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    Install("KVRTW0411.so");
    EXPECT_NE(LoadLanguageResourceDll(), nullptr);
    EXPECT_EQ(LanguageCode, "0411");
    unsetenv("LC_ALL");
}

TEST_F(LanguageLibraryChoice, CodeThatIsNotPlainCannotNameAnotherFolder) {
    const std::string outside = plat::test::MakeTempDir("outside");
    std::filesystem::copy_file(SCANCTL_TEST_LANGUAGE_LIB, plat::JoinPath(outside, "x.so"));
    // The codes are a relative path, an absolute path, a bare parent folder and a wildcard.
    // Nothing is installed in the module folder here, so any library returned would have come from
    // elsewhere.
    for (const char* code : {"../x", "/x", "..", "0*11"}) {
        SCOPED_TRACE(code);
        PageCode(code);
        EXPECT_EQ(LoadLanguageResourceDll(), nullptr);
    }
    std::filesystem::remove_all(outside);
}

TEST(SettingsRegistry, RootPrefixesAreMatchedExactly) {
    struct Case {
        const char* path;
        bool matched;
        plat::HKEY root;
        const char* subKey;
    } cases[] = {
        {"HKEY_USERS\\.DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad", true, plat::HKEY_USERS,
         ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad"},
        {"hkey_users\\.DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad", false, nullptr, ""},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\A", true, plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\A"},
        {"HKEY_CLASSES_ROOT\\.ini", true, plat::HKEY_CLASSES_ROOT, ".ini"},
        {"HKEY_CURRENT_USER\\A\\HKEY_CURRENT_USER\\B", true, plat::HKEY_CURRENT_USER, "A\\B"},  // every occurrence
        {"HKEY_PERFORMANCE_DATA\\X", true, plat::HKEY_PERFORMANCE_DATA, "X"},
        {"HKEY_USERS", false, nullptr, ""},  // the backslash is part of the prefix
        {"SOFTWARE\\A", false, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The marker text shows that a path without a known root leaves the sub-key output alone;
        // the root likewise stays null.
        std::string subKey = "untouched";
        plat::HKEY root = nullptr;
        EXPECT_EQ(ParseRegistryPath(c.path, &subKey, &root) != 0, c.matched);
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(subKey, c.matched ? c.subKey : "untouched");
    }
}

TEST(SettingsRegistry, PerScannerValuesAndTheirDefaults) {
    constexpr char kPath[] = "HKEY_USERS\\.DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad";
    // The scanner's name is the name of the registry value, so it must be set before any read or
    // write.
    CurrentScannerName = "KV-S1000";
    int defaultUsed = 0;
    EXPECT_EQ(ReadRegistryDword(20000, kPath, &defaultUsed), 20000u);
    EXPECT_EQ(defaultUsed, 1);

    EXPECT_EQ(WriteRegistryDword(kPath, 1234), 1);
    EXPECT_EQ(ReadRegistryDword(20000, kPath, &defaultUsed), 1234u);
    EXPECT_EQ(defaultUsed, 0);
    // The flag is optional: a caller that does not care where the number came from passes null.
    EXPECT_EQ(ReadRegistryDword(20000, kPath, nullptr), 1234u);

    // Each scanner keeps its own value under the one key.
    CurrentScannerName = "KV-S2000";
    // The new name has no value yet, so the caller's 7 comes back, while the 1234 stored for the
    // first scanner is still there.
    EXPECT_EQ(ReadRegistryDword(7, kPath, &defaultUsed), 7u);
    EXPECT_EQ(defaultUsed, 1);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_USERS, ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad",
                                 "KV-S1000", 0),
              1234u);

    // A value of another type, an unknown root and a root that cannot be stored.
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_USERS, ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Maintenance\\Pad",
                                   "KV-S2000", "5"),
              plat::ERROR_SUCCESS);
    // The text "5" is not converted to a number; the read falls back to the default as if the
    // value were absent.
    EXPECT_EQ(ReadRegistryDword(7, kPath, &defaultUsed), 7u);
    EXPECT_EQ(defaultUsed, 1);
    EXPECT_EQ(ReadRegistryDword(7, "HKLM\\SOFTWARE\\A", &defaultUsed), 7u);
    EXPECT_EQ(WriteRegistryDword("HKLM\\SOFTWARE\\A", 1), 0);
    // ParseRegistryPath does accept this root, so the 0 here comes from the store refusing the
    // write, unlike the line before, where the root is not recognised.
    EXPECT_EQ(WriteRegistryDword("HKEY_PERFORMANCE_DATA\\A", 1), 0);
}

TEST(SettingsRegistry, RememberedScannerPortIsReadBack) {
    SelectedDevice[0].modelId = 12;
    SelectedDevice[0].hostAdapter = 2;
    SelectedDevice[0].target = 5;
    SavePrevUsedScannerPort();
    // The record starts as zeros and the three numbers differ, so neither a read that does nothing
    // nor a mix-up of two fields could pass.
    ScannerPortRecord port{};
    ReadPrevUsedScannerPort(&port);
    EXPECT_EQ(port.modelId, 12);
    EXPECT_EQ(port.hostAdapter, 2);
    EXPECT_EQ(port.target, 5);
}

TEST(SettingsNames, MakerPrefixIsSkipped) {
    // The offset counts the seven letters of the prefix, in either case, plus all the spaces after
    // them: 7 + 1 = 8, 7 + 3 = 10, and 7 with no space. An incomplete prefix or an empty name
    // gives 0.
    struct Case {
        const char* name;
        size_t offset;
    } cases[] = {{"Korvane KV-S1000", 8}, {"KORVANE   KV-S1000", 10}, {"KorvaneKV", 7}, {"KV-S1000", 0},
                 {"Korvan", 0}, {"", 0}};
    for (const Case& c : cases) {
        CurrentDeviceName = c.name;
        EXPECT_EQ(SkipMakerPrefix(), c.offset) << c.name;
    }
}

// The cache mode: settings words of the working record, the model's
// scanner-memory flag, the output mode and the current orientation.
DWORD g_orientation = 0;
// Stands in for the capability entry point. The table holds plain function pointers, so the answer
// has to come through g_orientation. Other capabilities leave the output unwritten.
void OrientationDouble(TW_UINT16 cap, void* out) {
    if (cap == ICAP_ORIENTATION) std::memcpy(out, &g_orientation, sizeof g_orientation);
}

TEST(CacheMode, DecisionTable) {
    // Static because the last row leaves CurrentModelRecord pointing at this array after the test
    // has returned.
    static DWORD multiImageFunctions[] = {1, 0x80000033};  // the colour-detect-length multi-image output
    // Modes: 0 is no cache, 1 read ahead, 2 the RAM cache, 4 scanner memory. A flatbed is decided
    // first, by the multi-image output alone. For the feeder, a RAM cache request wins, then
    // scanner memory if the model has it, and only then does orientation 3 raise read ahead from 1
    // to 2.
    struct Case {
        WORD paperSupply;
        WORD readAhead;
        WORD hardwareCache;
        DWORD memoryCapable;
        bool multiImage;
        bool capsBound;
        DWORD orientation;
        WORD mode;
    } cases[] = {
        {1, 2, 1, 1, false, true, 0, 0},  // flatbed, single image: none whatever is asked
        {1, 1, 0, 0, false, true, 3, 0},
        {1, 0, 0, 0, true, true, 0, 2},   // flatbed with a multi-image output
        {0, 0, 0, 0, false, true, 0, 0},
        {0, 1, 0, 0, false, true, 0, 1},
        {0, 1, 0, 0, false, true, 3, 2},  // a 270-degree turn needs the whole page
        {0, 1, 0, 0, false, false, 3, 1}, // no capability entry points: stays read ahead
        {0, 2, 1, 1, false, true, 0, 2},  // RAM cache wins over scanner memory
        {0, 1, 1, 1, false, true, 3, 4},  // scanner memory
        {0, 0, 1, 1, false, true, 0, 4},
        {0, 0, 1, 0, false, true, 0, 0},  // memory asked, model cannot
        {0, 3, 0, 0, false, true, 0, 0},  // unknown request
        {0, 0, 0, 0, true, true, 0, 2},   // multi-image output reads through the RAM cache
        {0, 1, 0, 0, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.paperSupply << c.readAhead << c.hardwareCache << c.memoryCapable
                                          << c.multiImage << c.capsBound << c.orientation);
        // Rows set only some of the fields, so the records are cleared each time; otherwise the
        // multi-image settings of one row would leak into the next.
        WorkingParam = {};
        CurrentModelRecord = {};
        SelectedModelId = 0;
        WorkingParam.PaperSupply = c.paperSupply;
        WorkingParam.ReadAhead = c.readAhead;
        WorkingParam.HardwareCache = c.hardwareCache;
        CurrentModelRecord.ScannerMemoryCapable = c.memoryCapable;
        if (c.multiImage) {
            CurrentModelRecord.ExtendedFunctions = multiImageFunctions;
            WorkingParam.ColorDetectLengthEnable = 1;
        }
        // A null entry must be tolerated: GetCacheMode then cannot learn the orientation, and the
        // row with a turn of 3 keeps mode 1. The cast hides the signature from the compiler, so
        // the double has to match the one the entry is called with.
        CapEntryPoints[kEntry_CAP_GetSettingData] =
            c.capsBound ? reinterpret_cast<EntryProc>(&OrientationDouble) : nullptr;
        g_orientation = c.orientation;
        EXPECT_EQ(GetCacheMode(), c.mode);
    }
    // The table outlives this test, so the double is removed before other tests can reach it.
    CapEntryPoints[kEntry_CAP_GetSettingData] = nullptr;
}

TEST(SettingsQueries, FeederWithJobSeparation) {
    // Job separation counts only with the feeder, paper supply 0. The third row has it on with the
    // flatbed and still gets 0.
    struct Case {
        WORD paperSupply;
        WORD jobSeparation;
        int answer;
    } cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        // Only these two fields are set; the rest of WorkingParam keeps whatever earlier tests
        // left in it.
        WorkingParam.PaperSupply = c.paperSupply;
        WorkingParam.JobSeparation = c.jobSeparation;
        EXPECT_EQ(IsAdfSelectedWithType(), c.answer);
    }
}

}  // namespace
