// scanctl's settings file and language library as an application meets them
// through DS_Entry, with the real support library and the simulated scanner.
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

// One loaded scanctl and the application that drives it.
struct Source {
    explicit Source(const std::string& path = SCANCTL_MODULE) {
        plat::SetMessageBoxHeadless(true);
        module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
        app.Id = 1;
        app.Version.MajorNum = 3;
        std::strcpy(app.ProductName, "Korvane Vondra");
    }
    ~Source() {
        if (module) plat::FreeLibrary(module);
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    TW_UINT16 Open() {
        TW_UINT16 info[4] = {0, 0, 0, 1};  // model row 0, first device
        EXPECT_EQ(Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info), TWRC_SUCCESS);
        ds = TW_IDENTITY{};
        ds.Id = 77;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    TW_UINT16 Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds); }

    plat::HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY app{};
    TW_IDENTITY ds{};
};

std::string UserSettingsFolder() {
    return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::LocalAppData), "Korvane/onxvazazu");
}

bool BoxShownContaining(const std::string& text) {
    for (const auto& box : plat::ShownMessageBoxes())
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

TEST(SettingsEntry, OpenOnAFreshMachineMakesTheUserSettingsFolder) {
    ASSERT_FALSE(plat::DirectoryExists(UserSettingsFolder()));
    Source s;
    ASSERT_NE(s.entry, nullptr);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS);
    EXPECT_TRUE(plat::DirectoryExists(UserSettingsFolder()));
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

// The per-scanner settings file in the user's folder is the one read: its
// OutErrorMsg=0 keeps the missing-library message away, and its PageCode
// chooses the language library beside the module, which the module's exit frees.
TEST(SettingsEntry, PerScannerFileAndItsLanguageLibraryAreUsed) {
    const std::string folder = plat::test::MakeTempDir("tree") + "/twain_32/Kvrvondra/scanctl";
    ASSERT_TRUE(plat::CreateDirectories(folder));
    std::filesystem::copy_file(SCANCTL_MODULE, folder + "/scanctl.so");
    const std::string language = folder + "/KVRTW1411.so";
    std::filesystem::copy_file(SCANCTL_TEST_LANGUAGE_LIB, language);

    ASSERT_TRUE(plat::CreateDirectories(UserSettingsFolder()));
    const std::string settings = plat::JoinPath(UserSettingsFolder(), "KVRTW0000.INI");
    ASSERT_TRUE(plat::test::WriteFile(settings, "[Common]\r\nOutErrorMsg=0\r\nPageCode=0411\r\n"));
    plat::ClearShownMessageBoxes();
    {
        Source s(folder + "/scanctl.so");
        ASSERT_NE(s.entry, nullptr);
        EXPECT_EQ(s.Open(), TWRC_FAILURE);  // no support library in this tree
        EXPECT_FALSE(BoxShownContaining("support library"));
        EXPECT_NE(plat::GetModuleHandleA(language.c_str()), nullptr);
    }
    EXPECT_EQ(plat::GetModuleHandleA(language.c_str()), nullptr);
    // The file was used, not replaced.
    char code[8] = {};
    plat::GetPrivateProfileStringA("Common", "PageCode", "", code, sizeof code, settings.c_str());
    EXPECT_STREQ(code, "0411");
}

}  // namespace
