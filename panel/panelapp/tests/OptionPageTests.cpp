// The launcher's option page: the launcher tree of the main dialog, the
// launch entries written to the registry profile on OK, their checks, the
// launcher plug-ins (listing, choosing, their settings dialog, install) and
// the hidden EEPROM restore.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/OptionPage.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Registry.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPointer>

#include <chrono>
#include <memory>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr char kOptionPageProfile[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\";

class OptionPageTest : public DevSetPanelTest {
protected:
    void SetUp() override {
        DevSetPanelTest::SetUp();
        plat::RegDeleteTree(plat::HKEY_CURRENT_USER, "Software\\Korvane\\Korvane TWAIN32\\Dialvane");
    }
    void AddPlugin(const char* file) {
        std::filesystem::copy_file(file, plat::JoinPath(programFolder, std::filesystem::path(file).filename().string()));
    }
    std::unique_ptr<COptionPage> Page() {
        auto page = std::make_unique<COptionPage>();
        EXPECT_TRUE(page->CreatePage());
        return page;
    }
    template <class T>
    static T* Ctl(QWidget* w, int id) {
        T* c = w->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static std::string Reg(const std::string& section, const char* key) {
        return plat::RegReadString(plat::HKEY_CURRENT_USER, kOptionPageProfile + section, key, "<none>");
    }
    static int RegRun(const std::string& section) {
        return static_cast<int>(plat::RegReadDword(plat::HKEY_CURRENT_USER, kOptionPageProfile + section, "Run", 99));
    }
    static std::string LastBox() {
        const auto boxes = plat::ShownMessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
    // The next file dialog of the page answers with `path`, once it is up.
    static void AnswerFileDialog(const std::string& path) { AnswerNamedFileDialog("optionFileDialog", path, 10); }
};

// Launcher role without a scanner: the option page alone, one event; OK
// writes the scan button's entry and all ten plug-in entries.
TEST_F(OptionPageTest, LauncherTreeWithoutScannerAndOkWritesTheEntries) {
    Devices({});
    frame = std::make_unique<CMainFrame>(false, false);
    frame->FindScanners();
    plat::RegWriteString(plat::HKEY_CURRENT_USER, std::string(kOptionPageProfile) + "Setting1", "Path", "kept");
    dialog = std::make_unique<CXqpDialog>(nullptr, false);
    EXPECT_TRUE(dialog->OnInitDialog());
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->Tree()->topLevelItem(0)->text(0).toStdString(), "Common");
    auto* page = static_cast<COptionPage*>(dialog->OptionPage());
    auto* events = Ctl<QComboBox>(page, 1040);
    ASSERT_EQ(events->count(), 1);
    EXPECT_EQ(events->itemText(0).toStdString(), "Start/Scan");
    EXPECT_EQ(Ctl<QComboBox>(page, 1006)->itemText(2).toStdString(), "Maximize");

    Ctl<QLineEdit>(page, 1000)->setText("/bin/sh");
    Ctl<QLineEdit>(page, 1001)->setText("-c true");
    Ctl<QComboBox>(page, 1006)->setCurrentIndex(1);
    dialog->OnOK();
    EXPECT_EQ(Reg("Setting", "Path"), "/bin/sh");
    EXPECT_EQ(Reg("Setting", "Argument"), "-c true");
    EXPECT_EQ(RegRun("Setting"), 1);
    EXPECT_EQ(Reg("Setting1", "Path"), "kept");
    for (const char* s : {"Plugin", "Plugin1", "Plugin9"}) EXPECT_EQ(Reg(s, "Default"), "") << s;
    // A new page reads the entries back.
    LoadLaunchEntries(PanelLaunchEntries());
    auto again = Page();
    EXPECT_EQ(Ctl<QLineEdit>(again.get(), 1000)->text().toStdString(), "/bin/sh");
    EXPECT_EQ(Ctl<QLineEdit>(again.get(), 1025)->text().toStdString(), "sh");
}

// Leaving the option page for another page of the launcher tree checks the
// entry shown: a bad path is reported, the page is left all the same.
TEST_F(OptionPageTest, LeavingThePageChecksItsEntry) {
    Devices({model::Xantu, model::Xantu}, "Firmware=0Q30\n");
    frame = std::make_unique<CMainFrame>(false, false);
    ASSERT_EQ(frame->SelectFirstOpenable(), 1);
    dialog = std::make_unique<CXqpDialog>(nullptr, false);
    EXPECT_TRUE(dialog->OnInitDialog());  // two scanners: the launcher tree stays
    ASSERT_GE(dialog->Tree()->topLevelItemCount(), 2);
    auto* page = static_cast<COptionPage*>(dialog->OptionPage());
    dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0));
    ASSERT_EQ(dialog->CurrentPage(), page);
    Ctl<QLineEdit>(page, 1000)->setText("/no/such/program");
    plat::ClearShownMessageBoxes();
    dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(1));
    EXPECT_EQ(LastBox(), "Can not find the specified file. \nCheck if the specified path and file name is correct.");
    EXPECT_NE(dialog->CurrentPage(), page);
    EXPECT_EQ(page->m_setting[0].path, "/no/such/program");
}

// With exactly one supported scanner the device tree replaces the launcher's.
TEST_F(OptionPageTest, OneScannerReplacesTheLauncherTree) {
    Current(model::Xantu, "Firmware=0Q30\n");
    dialog = std::make_unique<CXqpDialog>(nullptr, false);
    EXPECT_TRUE(dialog->OnInitDialog());
    ASSERT_GT(dialog->Tree()->topLevelItemCount(), 0);
    for (int i = 0; i < dialog->Tree()->topLevelItemCount(); ++i)
        EXPECT_NE(dialog->Tree()->topLevelItem(i)->text(0).toStdString(), "Common");
    EXPECT_NE(dialog->HostItem(), nullptr);
}

TEST_F(OptionPageTest, FunctionKeyModelsListTenEventsAndOkWritesThem) {
    Current(model::Xantu);
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    auto* events = Ctl<QComboBox>(page.get(), 1040);
    ASSERT_EQ(events->count(), 10);
    EXPECT_EQ(events->itemText(9).toStdString(), "Send to 9");
    events->setCurrentIndex(3);
    page->OnEventChange();
    Ctl<QLineEdit>(page.get(), 1005)->setText(QString::fromStdString(programFolder));  // no trailing slash
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_EQ(page->m_setting[3].startIn, programFolder + "/");
    page->OnOK();
    EXPECT_EQ(Reg("Setting3", "StartIn"), programFolder + "/");
    EXPECT_EQ(Reg("Setting9", "Path"), "");
}

TEST_F(OptionPageTest, EntryChecks) {
    Devices({});
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    struct Case {
        const char* path;
        const char* folder;
        const char* message;  // null: valid
    } const cases[] = {
        {"/bin", "", "Can not find the specified file. \nCheck if the specified path and file name is correct."},
        {"/no/such/program", "", "Can not find the specified file. \nCheck if the specified path and file name is correct."},
        {"/bin/sh", "/no/such/folder", "Can not find the specified work folder. \nCheck if the specified path is correct."},
        {"/bin/sh", "", nullptr},
        {"", "/tmp", nullptr},
    };
    for (const Case& c : cases) {
        plat::ClearShownMessageBoxes();
        Ctl<QLineEdit>(page.get(), 1000)->setText(c.path);
        Ctl<QLineEdit>(page.get(), 1005)->setText(c.folder);
        EXPECT_EQ(page->OnKillActive(), c.message == nullptr) << c.path;
        EXPECT_EQ(LastBox(), c.message ? c.message : "") << c.path;
    }
    // With the plug-in box set and no plug-in installed.
    plat::ClearShownMessageBoxes();
    Ctl<QCheckBox>(page.get(), 1030)->click();
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(LastBox(), "The Plug-in has not been installed.");
}

// Plug-ins in the program's folder: only those whose name call answers 1
// are listed; choosing one takes its program; its settings dialog fills
// the entry and the working copy, which OK copies to the plug-in's section.
TEST_F(OptionPageTest, PluginsListedChosenAndConfigured) {
    Devices({});
    AddPlugin(KORVANE_TEST_PLUGIN_A);
    AddPlugin(KORVANE_TEST_PLUGIN_B);
    plat::RegWriteString(plat::HKEY_CURRENT_USER, std::string(kOptionPageProfile) + "Test Plugin A", "Path", "/saved/path");
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    auto* list = Ctl<QComboBox>(page.get(), 1031);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0).toStdString(), "Test Plugin A");
    // The working copy was made from the saved section.
    EXPECT_EQ(Reg("Test PluginATemp", "Path"), "<none>");
    EXPECT_EQ(Reg("Test Plugin ATemp", "Path"), "/saved/path");
    EXPECT_FALSE(Ctl<QPushButton>(page.get(), 1019)->isEnabled());

    Ctl<QCheckBox>(page.get(), 1030)->click();
    EXPECT_FALSE(Ctl<QLineEdit>(page.get(), 1000)->isEnabled());
    EXPECT_TRUE(Ctl<QPushButton>(page.get(), 1019)->isEnabled());
    EXPECT_EQ(page->m_plugin[0].inUse, "Test Plugin A");
    EXPECT_EQ(page->m_plugin[0].path, "/bin/sh");  // the plug-in's program for an empty entry
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);

    Ctl<QPushButton>(page.get(), 1019)->click();
    EXPECT_EQ(page->m_plugin[0].argument, "-c true");
    EXPECT_EQ(page->m_plugin[0].startIn, "/tmp");
    EXPECT_EQ(page->m_plugin[0].run, 2);
    EXPECT_EQ(Reg("Test Plugin ATemp", "Argument"), "-c true");
    EXPECT_EQ(RegRun("Test Plugin ATemp"), 2);
    EXPECT_TRUE(page->OnKillActive());
    page->OnOK();
    EXPECT_EQ(Reg("Plugin", "Default"), "Test Plugin A");
    EXPECT_EQ(Reg("Plugin", "Path"), "/bin/sh");
    EXPECT_EQ(RegRun("Plugin"), 2);
    EXPECT_EQ(Reg("Test Plugin A", "Argument"), "-c true");
    EXPECT_EQ(Reg("Test Plugin A", "Path"), "/bin/sh");

    // A new page starts with the plug-in in use.
    LoadLaunchEntries(PanelLaunchEntries());
    auto again = Page();
    EXPECT_TRUE(Ctl<QCheckBox>(again.get(), 1030)->isChecked());
    EXPECT_EQ(Ctl<QLineEdit>(again.get(), 1025)->text().toStdString(), "sh");
}

TEST_F(OptionPageTest, InstallOfPlugins) {
    Devices({});
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    // A plug-in whose name call answers 0 is listed under the text it left.
    plat::ClearShownMessageBoxes();
    AnswerFileDialog(KORVANE_TEST_PLUGIN_B);
    Ctl<QPushButton>(page.get(), 1022)->click();
    EXPECT_EQ(LastBox(), "");
    ASSERT_EQ(page->m_pluginCount, 1);
    EXPECT_EQ(page->m_pluginNames[0], "Test Plugin B");
    EXPECT_TRUE(plat::FileExists(plat::JoinPath(programFolder, "TestPluginB.kvrl")));
    EXPECT_EQ(page->m_plugin[0].inUse, "Test Plugin B");

    AnswerFileDialog(KORVANE_TEST_PLUGIN_A);
    Ctl<QPushButton>(page.get(), 1022)->click();
    ASSERT_EQ(page->m_pluginCount, 2);
    // B gave no program, so the new plug-in's fills the event's entry.
    EXPECT_EQ(page->m_plugin[0].path, "/bin/sh");
    EXPECT_EQ(page->m_plugin[0].inUse, "Test Plugin A");
    AnswerFileDialog(KORVANE_TEST_PLUGIN_A);
    Ctl<QPushButton>(page.get(), 1022)->click();
    EXPECT_EQ(LastBox(), "The same Plug-in has been installed already. \nSpecified Plug-in can not install.");
    EXPECT_EQ(page->m_pluginCount, 2);

    // A library that is no plug-in.
    const std::string other = plat::JoinPath(plat::test::MakeTempDir("notplugin"), "Other.kvrl");
    std::filesystem::copy_file(std::string(KORVANE_TEST_DIAGWERK_FOLDER) + "/Diagwerk.so", other);
    AnswerFileDialog(other);
    Ctl<QPushButton>(page.get(), 1022)->click();
    EXPECT_EQ(LastBox(), "The specified file is not the effective plug-in. \nSpecified file can not install.");
    // A file that cannot be loaded.
    const std::string junk = plat::JoinPath(plat::test::MakeTempDir("junk"), "Junk.kvrl");
    std::ofstream(junk) << "not a library";
    AnswerFileDialog(junk);
    Ctl<QPushButton>(page.get(), 1022)->click();
    EXPECT_EQ(LastBox(), "Can not find the entry point of the specified plug-in. \nSpecified file can not install.");

    // "Setting..." with a plug-in that has none of the optional entries:
    // the entry keeps its values, the working copy gets empty texts and the
    // entry's run mode.
    Ctl<QComboBox>(page.get(), 1031)->setCurrentIndex(0);  // Test Plugin B
    page->m_plugin[0] = {"Test Plugin B", "Test Plugin B", "/bin/sh", "arg", "/tmp", 1};
    Ctl<QPushButton>(page.get(), 1019)->click();
    EXPECT_EQ(page->m_plugin[0].path, "/bin/sh");
    EXPECT_EQ(page->m_plugin[0].run, 1);
    EXPECT_EQ(Reg("Test Plugin BTemp", "Path"), "");
    EXPECT_EQ(RegRun("Test Plugin BTemp"), 1);

    page->m_pluginCount = COptionPage::kMaxPlugins;
    const std::string copy = plat::JoinPath(plat::test::MakeTempDir("fifty"), "Fifty.kvrl");
    std::filesystem::copy_file(KORVANE_TEST_PLUGIN_B, copy);
    AnswerFileDialog(copy);
    Ctl<QPushButton>(page.get(), 1022)->click();
    EXPECT_EQ(LastBox(), "Exceeded the number of plug-in to be supported. \nCan not install the new plug-in.");
}

// The hidden restore of the Brakvel model needs Shift and Ctrl; it writes
// the backup named after EEPROM bytes 30 to 33.
TEST_F(OptionPageTest, HiddenEepromRestoreOfTheBrakvelModel) {
    Current(model::Brakvel);
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    plat::ClearShownMessageBoxes();
    page->OnLeftButtonDown(true, false);
    page->OnLeftButtonDown(false, true);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page->OnLeftButtonDown(true, true);
    EXPECT_EQ(LastBox(), "Can not find the data of EEPROM. \nEEPROM can not be restored to the default setting.");

    const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
    uint8_t eeprom[128] = {};
    ASSERT_TRUE(rztwc_GetEEPROM(h, eeprom, sizeof eeprom));
    const std::string name = std::to_string(eeprom[30]) + std::to_string(eeprom[31]) + std::to_string(eeprom[32]) +
                             std::to_string(eeprom[33]) + ".e2p";
    std::vector<char> backup(128);
    for (size_t i = 0; i < backup.size(); ++i) backup[i] = static_cast<char>(i >= 30 && i <= 33 ? eeprom[i] : 0x42);
    std::ofstream(plat::JoinPath(programFolder, name), std::ios::binary).write(backup.data(), 128);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page->OnLeftButtonDown(true, true);
    EXPECT_EQ(LastBox(), "Succeeded to restore the EEPROM to the default setting.");
    ASSERT_TRUE(rztwc_GetEEPROM(h, eeprom, sizeof eeprom));
    EXPECT_EQ(eeprom[5], 0x42);
    // A short backup is refused.
    std::ofstream(plat::JoinPath(programFolder, name), std::ios::binary).write(backup.data(), 100);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page->OnLeftButtonDown(true, true);
    EXPECT_EQ(LastBox(),
              "EEPROM could not be restored to the default setting. \nCheck the connection of the scanner and retry again.");
    // "No" ends it.
    plat::ClearShownMessageBoxes();
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    page->OnLeftButtonDown(true, true);
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
}

TEST_F(OptionPageTest, ScreenshotOptionPage) {
    Devices({});
    AddPlugin(KORVANE_TEST_PLUGIN_A);
    LoadLaunchEntries(PanelLaunchEntries());
    auto page = Page();
    page->resize(420, 320);
    plat::test::TakeWindowShot(page.get(), "panelapp_COptionPage");
}

}  // namespace
