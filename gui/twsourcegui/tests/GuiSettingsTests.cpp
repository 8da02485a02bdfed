// The GUI's settings files: the key table and its defaults, the file paths
// of each personality with the shared all-users folder, and the saving,
// restoring and fitting of the two windows' places (offscreen).
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/TwainTypes.h"
#include "platform/ui/SystemMetrics.h"

#include <QApplication>
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace gui_settings_tests {

namespace {

int32_t g_dsType = 0;
uint16_t g_language = 2;  // English
uint32_t g_languageId = 9;

using guitest::App;

class GuiSettings : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        g_dsType = 0;
        g_language = 2;
        g_languageId = 9;
        SourceFunctions f{};
        f.getDsType = [](CTWAINDS_Vondra*) { return g_dsType; };
        f.getLanguage = [](CTWAINDS_Vondra*) { return g_language; };
        f.getLanguageID = [](CTWAINDS_Vondra*) { return g_languageId; };
        SetSourceFunctions(f);
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
    }
    void TearDown() override {
        DestroyUI(ui);
        SetSourceFunctions(SourceFunctions{});
    }
    // Enables with a window asked for (refused until the windows exist, but
    // the paths and settings objects are made) and hands over two windows.
    void EnableWithWindows() {
        TW_USERINTERFACE request{1, 0, nullptr};
        ui->DisplayTWAINGUI(request, false, true, 1);
        simple = std::make_unique<QWidget>();
        simple->setMinimumSize(200, 150);
        simple->resize(300, 200);
        normal = std::make_unique<QWidget>();
        normal->setMinimumWidth(400);
        normal->resize(600, 500);
        preview = std::make_unique<PreviewMode>(ui, normal.get());
        ui->SetWindows(simple.get(), normal.get(), preview.get());
    }
    std::string Common(const char* personality) {
        return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), personality);
    }
    QT_UI* ui = nullptr;
    std::unique_ptr<QWidget> simple, normal;
    std::unique_ptr<PreviewMode> preview;
};

TEST_F(GuiSettings, KeysReadTheirDefaultsUntilStored) {
    const std::string folder = plat::test::MakeTempDir("keys");
    CustomSettings settings(QString::fromStdString(folder + "/twsourceGui.ini"));
    EXPECT_EQ(GuiSettingsKey::Value(settings, 14).toInt(), 1);   // Config/DefaultDialog
    EXPECT_EQ(GuiSettingsKey::Value(settings, 13).toInt(), 2);   // Config/PreviousDialog
    EXPECT_EQ(GuiSettingsKey::Value(settings, 30).toBool(), true);
    EXPECT_EQ(GuiSettingsKey::Value(settings, 32).value<QColor>(), QColor(255, 0, 0, 180));
    EXPECT_FALSE(GuiSettingsKey::Value(settings, 4).toSize().isValid());
    EXPECT_TRUE(GuiSettingsKey::Value(settings, 9).toPoint().isNull());
    EXPECT_EQ(GuiSettingsKey::Entry(45).key, QStringLiteral("AssistedScan/Orientation"));
    EXPECT_FALSE(GuiSettingsKey::Value(settings, 46).isValid());  // outside the table

    GuiSettingsKey::SetValue(settings, 20, 0);
    GuiSettingsKey::SetValue(settings, 4, QSize(900, 700));
    settings.sync();
    // The data source reads the Config keys as a plain INI file.
    EXPECT_NE(plat::test::ReadFile(folder + "/twsourceGui.ini").find("[Config]\nShowErrorMsgUI=0"), std::string::npos);
    CustomSettings again(QString::fromStdString(folder + "/twsourceGui.ini"));
    EXPECT_EQ(GuiSettingsKey::Value(again, 20).toInt(), 0);
    EXPECT_EQ(GuiSettingsKey::Value(again, 4).toSize(), QSize(900, 700));
    GuiSettingsKey::ResetValue(again, 20);
    EXPECT_EQ(GuiSettingsKey::Value(again, 20).toInt(), 1);
}

TEST_F(GuiSettings, LanguageDefaultSizeFromTheInstallationFile) {
    const std::string folder = plat::test::MakeTempDir("defaults");
    std::ofstream(folder + "/twsourceGui.ini") << "[0411]\nNormalDlgSize=@Size(640 560)\n";
    CustomSettings defaults(QString::fromStdString(folder + "/twsourceGui.ini"));
    EXPECT_EQ(GuiSettingsKey::ValueByLanguage(defaults, 5, 17).toSize(), QSize(640, 560));
    EXPECT_EQ(GuiSettingsKey::ValueByLanguage(defaults, 5, 7).toSize(), QSize(585, 504));
}

TEST_F(GuiSettings, PathsOfEachPersonalityAndTheSharedFolder) {
    InitGuiSettingsPaths(0, 2);
    const GuiSettingsPaths& paths = CurrentGuiSettingsPaths();
    EXPECT_EQ(paths.common.toStdString(), Common("Korvane/Vondra") + "/twsourceGui.ini");
    const std::string user =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData), "Korvane/Vondra");
    EXPECT_EQ(paths.user.toStdString(), user + "/twsourceGui.ini");
    EXPECT_EQ(paths.assist.toStdString(), user + "/AssistedScan.ini");
    // The installation's defaults lie beside the common library.
    const std::string installation = paths.installation.toStdString();
    EXPECT_EQ(plat::BaseName(installation), "twsourceGui.ini");
    EXPECT_TRUE(plat::FileExists(plat::JoinPath(plat::DirName(installation), "onxDCmn.so")));
    // The all-users folder is made for every user to share.
    struct stat st {};
    ASSERT_EQ(::stat(Common("Korvane/Vondra").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    EXPECT_EQ(CreateGuiSettingsFolder(), 183u);
    EXPECT_EQ(GuiSettingsKey::Entry(44).defaultValue.toInt(), 1);  // English: rulers in the English unit

    InitGuiSettingsPaths(1, 68);  // ISIS, Japanese
    EXPECT_EQ(paths.common.toStdString(), Common("Korvane/VondraISIS") + "/twsourceGui.ini");
    EXPECT_TRUE(plat::DirectoryExists(Common("Korvane/VondraISIS")));
    EXPECT_EQ(GuiSettingsKey::Entry(44).defaultValue.toInt(), 0);
    InitGuiSettingsPaths(0, 2);
}

TEST_F(GuiSettings, EnableMakesTheSettingsObjectsAndDisableDropsThem) {
    g_dsType = 1;
    EnableWithWindows();
    ASSERT_NE(ui->SystemSettings(), nullptr);
    ASSERT_NE(ui->UserSettings(), nullptr);
    ASSERT_NE(ui->DefaultSettings(), nullptr);
    EXPECT_EQ(ui->SystemSettings()->fileName().toStdString(), Common("Korvane/VondraISIS") + "/twsourceGui.ini");
    ui->DestroyTWAINGUI();
    EXPECT_EQ(ui->UserSettings(), nullptr);
    // After the request is gone nothing is written.
    EXPECT_FALSE(ui->saveUISettings());
}

TEST_F(GuiSettings, SavedPlacesComeBackOnTheSameScreen) {
    EnableWithWindows();
    simple->move(120, 80);
    normal->move(300, 40);
    normal->resize(900, 700);
    ui->SetDialogKind(1);
    ASSERT_TRUE(ui->saveUISettings());
    EXPECT_EQ(GuiSettingsKey::Value(*ui->UserSettings(), 6).toInt(), plat::GetSystemMetrics(plat::SM_CXFULLSCREEN));
    EXPECT_EQ(GuiSettingsKey::Value(*ui->UserSettings(), 13).toInt(), 1);
    ui->DestroyTWAINGUI();

    EnableWithWindows();  // new windows, the same screen
    ASSERT_TRUE(ui->restoreUISettings());
    EXPECT_EQ(simple->pos(), QPoint(120, 80));
    EXPECT_EQ(normal->pos(), QPoint(300, 40));
    // The stored height stays; the width is the language default's.
    EXPECT_EQ(normal->size(), QSize(585, 700));
    EXPECT_EQ(normal->minimumSize(), QSize(585, 502));
    EXPECT_EQ(normal->maximumSize(), QSize(585, 16777215));
}

TEST_F(GuiSettings, PositionAtTheOriginCountsAsAbsent) {
    EnableWithWindows();
    simple->setGeometry(150, 90, 320, 210);
    ASSERT_TRUE(ui->saveUISettings());
    GuiSettingsKey::SetValue(*ui->UserSettings(), 9, QPoint(0, 0));
    ui->UserSettings()->sync();
    ui->DestroyTWAINGUI();
    EnableWithWindows();
    ASSERT_TRUE(ui->restoreUISettings());
    EXPECT_EQ(simple->geometry(), QRect(150, 90, 320, 210));  // from the saved geometry
}

TEST_F(GuiSettings, AnotherScreenOrFirstStartFitsTheWindows) {
    EnableWithWindows();
    // First start: nothing stored, so the windows are placed by the screen.
    ASSERT_TRUE(ui->restoreUISettings());
    const int height = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    EXPECT_EQ(simple->pos(), QPoint(32, 32));
    EXPECT_EQ(normal->pos(), QPoint(32, 32));
    EXPECT_EQ(normal->size(), QSize(585, height - 64));
    ASSERT_TRUE(ui->saveUISettings());
    GuiSettingsKey::SetValue(*ui->UserSettings(), 8, ui->ScreenDpi() + 24);  // saved on another screen
    GuiSettingsKey::SetValue(*ui->UserSettings(), 10, QPoint(400, 300));
    ui->UserSettings()->sync();
    ui->DestroyTWAINGUI();
    EnableWithWindows();
    ASSERT_TRUE(ui->restoreUISettings());
    EXPECT_EQ(normal->pos(), QPoint(32, 32));
}

TEST_F(GuiSettings, WindowWiderThanTheScreenShrinksToItsMinimum) {
    EnableWithWindows();
    const int width = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    ASSERT_GT(width, 0);
    simple->resize(width + 100, 200);
    ui->adjustSizeToScreen();
    EXPECT_EQ(simple->x(), 0);
    EXPECT_EQ(simple->width(), 200);
}

TEST_F(GuiSettings, RestoreNeedsAWindowRequestAndTheWindows) {
    TW_USERINTERFACE request{1, 0, nullptr};
    ui->DisplayTWAINGUI(request, false, true, 1);
    EXPECT_TRUE(ui->restoreUISettings());  // the enable made the windows
    EXPECT_TRUE(ui->saveUISettings());
    ui->SetWindows(nullptr, nullptr, nullptr);
    EXPECT_FALSE(ui->restoreUISettings());  // without windows
    ui->DestroyTWAINGUI();
    TW_USERINTERFACE none{0, 0, nullptr};
    ui->DisplayTWAINGUI(none, false, true, 1);
    EXPECT_FALSE(ui->saveUISettings());
}

}  // namespace

namespace {

// The stored form of a password: a salted digest that differs per salt and
// holds no trace of the text; it matches the password alone, with its case;
// a clear value of an older file still matches and is digested when stored
// again; no password and a damaged digest match nothing.
TEST(PasswordDigest, MatchesThePasswordAloneAndKeepsNoText) {
    const QString a = twsourcegui::MakeStoredPassword("Key9"), b = twsourcegui::MakeStoredPassword("Key9");
    EXPECT_TRUE(twsourcegui::IsStoredPasswordDigest(a));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains("Key9"));
    EXPECT_TRUE(twsourcegui::MakeStoredPassword("").isEmpty());
    QString damaged = a;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    const struct {
        QString stored;
        const char* entered;
        bool matches;
    } cases[] = {
        {a, "Key9", true},          {b, "Key9", true},        {a, "key9", false},   {a, "Key9 ", false},
        {a, "", false},             {"Key9", "Key9", true},   {"Key9", "KEY9", false}, {"", "", false},
        {"", "x", false},           {damaged, "Key9", false}, {"pbkdf2-sha256$0$AA==$AA==", "Key9", false},
        {"pbkdf2-sha256$x", "Key9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twsourcegui::StoredPasswordMatches(c.stored, c.entered, true), c.matches)
            << c.stored.toStdString() << " / " << c.entered;
    // Clear text counts only from a file an administrator alone can have
    // written; a digest counts from anywhere.
    EXPECT_FALSE(twsourcegui::StoredPasswordMatches("Key9", "Key9", false));
    EXPECT_TRUE(twsourcegui::StoredPasswordMatches(a, "Key9", false));
    // A round count beyond the bound is refused without being run.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(twsourcegui::StoredPasswordMatches(
        "pbkdf2-sha256$9999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "Key9", true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(twsourcegui::ToStoredPassword(a), a);
    const QString upgraded = twsourcegui::ToStoredPassword("Swap42");
    EXPECT_TRUE(twsourcegui::IsStoredPasswordDigest(upgraded));
    EXPECT_TRUE(twsourcegui::StoredPasswordMatches(upgraded, "Swap42", false));
    EXPECT_TRUE(twsourcegui::ToStoredPassword("").isEmpty());
}

}  // namespace

}  // namespace gui_settings_tests
