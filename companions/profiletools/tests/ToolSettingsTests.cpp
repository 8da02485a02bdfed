// The tools' settings: data-source type and folders, the single-instance
// mutex and the permission rule of the settings GUI's file.
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/tests/ToolTestSupport.h"

#include "platform/base/Errors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace profiletools;
using namespace profiletools::test;

// The common library, which the code loads by name from beside itself in the
// tree.
[[maybe_unused]] const bool kToolsCommonLibraryHeld = plat::test::HoldTreeLibrary("twain_32/Kvrvondra/onxDCmn.so");

namespace {

class ToolSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { SetToolIniPathForTests(""); }
};

std::string Str(const std::u16string& s) { return plat::Utf16ToUtf8(s); }

TEST_F(ToolSettingsTest, TypeAndFoldersFollowTheSettingsFile) {
    bool isis = true;
    std::u16string path;
    // Beside the program by default.
    ASSERT_EQ(GetToolIniPath(path), 0u);
    EXPECT_EQ(Str(path), plat::JoinPath(plat::ProgramFolder(), "onxpfimex.ini"));

    // A missing file: TWAIN.
    SetToolIniPathForTests(plat::JoinPath(plat::test::CurrentStateRoot(), "none.ini"));
    ASSERT_EQ(ReadDsType(isis), 0u);
    EXPECT_FALSE(isis);
    ASSERT_EQ(GetProfileFolder(path), 0u);
    EXPECT_EQ(Str(path), ProfileFolder());

    for (const auto& [type, expectIsis] : {std::pair{1, true}, {2, false}, {0, false}}) {
        WriteToolIni("", type);
        ASSERT_EQ(ReadDsType(isis), 0u);
        EXPECT_EQ(isis, expectIsis) << type;
        ASSERT_EQ(GetProfileFolder(path), 0u);
        EXPECT_EQ(Str(path), ProfileFolder(expectIsis));
        ASSERT_EQ(GetGuiIniPath(path), 0u);
        EXPECT_EQ(Str(path), DataFolder(expectIsis) + "/twsourceGui.ini");
    }
    SetToolIniPathForTests("/" + std::string(260, 'i'));
    EXPECT_EQ(ReadDsType(isis), plat::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetProfileFolder(path), plat::ERROR_PATH_NOT_FOUND);

    const std::string documents = Str(GetDocumentsFolder());
    EXPECT_EQ(documents, plat::test::CurrentStateRoot() + "/Documents");
    EXPECT_TRUE(plat::DirectoryExists(documents));
}

TEST_F(ToolSettingsTest, PermissionBySetting) {
    const bool administrator = ::geteuid() == 0;
    const struct {
        const char* setting;
        const char* stored;
        std::optional<std::u16string> given;
        bool allowed;
    } cases[] = {
        {"2", "", std::nullopt, true},
        {"0", "", std::nullopt, administrator},
        {"1", "Secret1", u"Secret1", true},
        {"1", "Secret1", u"secret1", false},  // case counts
        {"1", "Secret1", u"Secret1 ", false},
        {"1", "Secret1", std::nullopt, false},
        {"1", "", u"", false},                // no password stored: nobody
        {"1", "  ", u"  ", false},            // a blank entry is never one
        {"3", "", u"x", false},
        {"-1", "", std::nullopt, false},
        {"two", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.stored);
        WriteGuiIni(c.setting, c.stored);
        bool allowed = !c.allowed;
        EXPECT_EQ(CheckProfilePermission(c.given, allowed), PTR_SUCCESS);
        EXPECT_EQ(allowed, c.allowed);
    }
    // A clear-text password counts only from the administrator's own file:
    // one any user may rewrite lets nobody in with it.
    if (administrator) {
        WriteGuiIni("1", "mine");
        const std::string file = DataFolder() + "/twsourceGui.ini";
        ::chmod(file.c_str(), 0666);
        bool allowed = true;
        EXPECT_EQ(CheckProfilePermission(u"mine", allowed), PTR_SUCCESS);
        EXPECT_FALSE(allowed);
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(CheckProfilePermission(u"mine", allowed), PTR_SUCCESS);
        EXPECT_TRUE(allowed);
    }
    // Without the settings GUI's file everybody may.
    std::filesystem::remove(DataFolder() + "/twsourceGui.ini");
    bool allowed = false;
    EXPECT_EQ(CheckProfilePermission(std::nullopt, allowed), PTR_SUCCESS);
    EXPECT_TRUE(allowed);
    // The ISIS tool reads the ISIS settings.
    WriteToolIni("", 1);
    WriteGuiIni("1", "isis", true);
    EXPECT_EQ(CheckProfilePermission(u"isis", allowed), PTR_SUCCESS);
    EXPECT_TRUE(allowed);
    // A settings path that cannot be had is an error, not a refusal.
    SetToolIniPathForTests("/" + std::string(260, 'i'));
    EXPECT_EQ(CheckProfilePermission(std::nullopt, allowed), PTR_INVALID_PATH);
    EXPECT_FALSE(allowed);
}

TEST_F(ToolSettingsTest, OneToolOfATypeAtATime) {
    EXPECT_TRUE(AcquireToolMutex(false));
    EXPECT_FALSE(AcquireToolMutex(false));
    EXPECT_TRUE(AcquireToolMutex(true));
}

}  // namespace
