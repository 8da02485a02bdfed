// The GUI object's language, titles, message boxes and help, offscreen: the
// codes of the language numbers, which catalogues a language installs, the
// titles from the source's identity and personality, the box's answers, and
// the help file chosen by language with its failure box.
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/base/Paths.h"
#include "platform/outside/onxDCmn/onxDCmn.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/TwainTypes.h"
#include "platform/ui/HtmlHelp.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace gui_language_tests {

namespace {

// Checks the GUI object's texts, boxes and help against a fake source whose answers come from the
// four globals below. The fixture's callbacks read these at each call, so a test can change one
// midway and see whether the object asks again or keeps what it had. A message box holds up the
// call that opens it, so its answer is queued on the event loop beforehand and given from inside
// the box's own loop.
TW_IDENTITY g_identity{};
int32_t g_dsType = 0;
uint32_t g_languageId = 9;
uint16_t g_scannerId = 0;

using guitest::App;

// Presses a button of the next message box that opens, and notes what the
// box showed then.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // What IsMessageBoxOpen() said while the box was still up; after the call returns it is too
    // late to see this.
    bool openFlag = false;
};
// Call this before the code that opens the box. While no visible box is found it queues itself
// again on each turn of the loop, so a box must follow, and seen and ui must live until then.
void PressWhenShown(QMessageBox::StandardButton button, BoxSeen* seen, const QT_UI* ui) {
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->openFlag = ui->IsMessageBoxOpen();
            // Clicked last, since the click closes the box and its title, text and icon must be
            // noted first.
            if (QAbstractButton* b = box->button(button)) b->click();
            return;
        }
        PressWhenShown(button, seen, ui);  // not up yet
    });
}

class GuiLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The globals outlive a test, so each one starts again from a zeroed identity, type 0,
        // English and scanner 0.
        g_identity = TW_IDENTITY{};
        std::strcpy(g_identity.ProductFamily, "Drevin IP");
        std::strcpy(g_identity.ProductName, "Model 7");
        g_dsType = 0;
        g_languageId = 9;
        g_scannerId = 0;
        SourceFunctions f{};
        f.sourceIdentity = []() -> const TW_IDENTITY* { return &g_identity; };
        f.getDsType = [](CTWAINDS_Vondra*) { return g_dsType; };
        f.getLanguageID = [](CTWAINDS_Vondra*) { return g_languageId; };
        f.scannerId = []() { return g_scannerId; };
        // In place before CreateUI, so that whatever the object asks while being made finds these
        // entries.
        SetSourceFunctions(f);
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
        plat::ClearOpenedHelpFiles();
    }
    void TearDown() override {
        // The object goes first, while the table it may call is still installed.
        DestroyUI(ui);
        SetSourceFunctions(SourceFunctions{});
    }
    void Enable() {
        TW_USERINTERFACE request{0, 0, nullptr};
        // A failed ASSERT here leaves only Enable(); the calling test runs on.
        ASSERT_EQ(ui->DisplayTWAINGUI(request, false, true, 1), 0);
    }
    QT_UI* ui = nullptr;
};

TEST_F(GuiLanguage, NumbersHaveTheirCodes) {
    // Small numbers get 0x0400 added: 10 is 0x0A, hence 040A. 1028 and 2052 are 0x0404 and 0x0804
    // already and stay, but 2057 (0x0809) becomes 0409, as does the unlisted 3. 0x10011 loses its
    // high half, leaving 0x0011, which is 17.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "0401"},    {7, "0407"},    {10, "040A"},   {12, "040C"},    {16, "0410"},   {17, "0411"},
        {18, "0412"},   {22, "0416"},   {25, "0419"},   {31, "041F"},    {1028, "0404"}, {2052, "0804"},
        {9, "0409"},    {2057, "0409"}, {3, "0409"},    {0x10011, "0411"},  // low 16 bits only
    };
    for (const auto& [number, code] : cases) EXPECT_EQ(twsourcegui::LanguageCode(number), code) << number;
}

TEST_F(GuiLanguage, CataloguesOfTheLanguageElseEnglish) {
    // A catalogue with no messages in it: the file's header alone.
    const char qm[] = "\x3C\xB8\x64\x18\xCA\xEF\x9C\x95\xCD\x21\x1C\xBF\x60\xA1\xBD\xDD";
    const std::string folder = plat::test::MakeTempDir("trans");
    // Writes 16 bytes, without the literal's closing zero. The temporary stream closes at the end
    // of the statement, so the file is complete before it is installed.
    auto put = [&](const char* name) { std::ofstream(folder + "/" + name, std::ios::binary).write(qm, 16); };
    // Japanese: only the English catalogue of the GUI's own texts is there.
    put("qeldriver_0409.qm");
    put("QtLib_0407.qm");  // another language's is not taken
    EXPECT_EQ(twsourcegui::InstallCatalogues(folder, 17), 1);
    // Follows the language asked for, not the catalogue that stood in for it.
    EXPECT_FALSE(twsourcegui::IsEnglish());
    put("qeldriver_0411.qm");
    put("QtLib_0411.qm");
    put("ToolTip_0411.qm");
    // With its own 0411 file there, the English one is no longer counted: three names, three
    // catalogues.
    EXPECT_EQ(twsourcegui::InstallCatalogues(folder, 17), 3);
    EXPECT_EQ(twsourcegui::InstallCatalogues(folder, 9), 1);
    EXPECT_TRUE(twsourcegui::IsEnglish());
    EXPECT_EQ(twsourcegui::InstallCatalogues(folder + "/missing", 9), 0);
    // The empty tag in front makes Qt take plain text as rich text.
    EXPECT_EQ(twsourcegui::ToRichText("Tip"), QStringLiteral("<qt/>Tip"));
}

TEST_F(GuiLanguage, TitlesFollowTheIdentityAndPersonality) {
    Enable();
    const QString twain = onxCmnIs64BitTwain() == 1 ? "TWAIN x64" : "TWAIN";
    EXPECT_EQ(ui->GetMessageTitle(), "Drevin IP");
    EXPECT_EQ(ui->GetDriverTitle(), "Drevin IP (" + twain + ")");
    EXPECT_EQ(ui->GetWindowTitle(), "Drevin IP (" + twain + ") - Model 7");
    EXPECT_FALSE(ui->GetWindowIcon().isNull());
    // Kept for the enable cycle; the message title is read every time.
    std::strcpy(g_identity.ProductFamily, "Other");
    // Changed while enabled, so the window title below must still show the old family and
    // personality; only the next enable builds it anew.
    g_dsType = 1;
    EXPECT_EQ(ui->GetMessageTitle(), "Other");
    EXPECT_EQ(ui->GetWindowTitle(), "Drevin IP (" + twain + ") - Model 7");
    ui->DestroyTWAINGUI();
    Enable();
    EXPECT_EQ(ui->GetDriverTitle(), "Other (ISIS)");
    EXPECT_EQ(ui->GetWindowTitle(), "Other (ISIS) - Model 7");
}

TEST_F(GuiLanguage, MessageBoxAnswersWithTheButtonPressed) {
    // The answers are Qt's own button values: Ok is 0x400 (1024) and Cancel 0x400000, and the
    // 0x400400 passed below is both together.
    for (auto [press, answer] : {std::pair{QMessageBox::Cancel, 0x400000u}, std::pair{QMessageBox::Ok, 1024u}}) {
        BoxSeen seen;
        PressWhenShown(press, &seen, ui);
        EXPECT_EQ(ui->MessageBoxA(nullptr, 2, "Title", "Text", 0x400400), answer);
        EXPECT_EQ(seen.title, "Title");
        EXPECT_EQ(seen.text, "Text");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_TRUE(seen.openFlag);
        EXPECT_FALSE(ui->IsMessageBoxOpen());
    }
}

TEST_F(GuiLanguage, HelpOpensTheLanguagesFileElseEnglishElseSaysSo) {
    char folder[256] = {};
    ASSERT_EQ(onxCmnGetHelpFolderA(0, folder), 1);
    const std::filesystem::path help(folder);
    std::filesystem::create_directories(help);
    const std::string english = (help / "DVNIP0409.chm").string(), german = (help / "DVNIP0407.chm").string();
    std::ofstream(english) << "help";
    g_languageId = 7;
    ui->OpenHelpDialog();  // German missing: English
    // Now both files exist, so the second opening shows that the language's own file goes before
    // the English one.
    std::ofstream(german) << "Hilfe";
    g_scannerId = 22;  // family 5: the help folder of its mode
    ui->OpenHelpDialog();
    EXPECT_EQ(plat::OpenedHelpFiles(), (std::vector<std::string>{english, german}));
    // Both must go, or the English fallback would open and no box would appear to be pressed.
    std::filesystem::remove(english);
    std::filesystem::remove(german);
    BoxSeen seen;
    PressWhenShown(QMessageBox::Ok, &seen, ui);
    ui->OpenHelpDialog();
    EXPECT_EQ(seen.text, "Failed to open the help file.");
    EXPECT_EQ(seen.title, "Drevin IP");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(seen.openFlag);
    // Still the two from before: a failed opening is not recorded.
    EXPECT_EQ(plat::OpenedHelpFiles().size(), 2u);
    std::error_code ec;
    // Not recursive, so a folder holding other files stays, and ec takes the error instead of an
    // exception.
    std::filesystem::remove(help, ec);  // only when the test made it
}

TEST(ScannerFamily, ModelIdsMapToTheirGroups) {
    // The ids sit at the edges of the groups: 21 and 23 give 5 while 24 gives 3, and 36 and 39
    // give 4 while 40 gives 3. Id 0 gives 3 too.
    const std::pair<uint16_t, int32_t> cases[] = {{17, 2}, {20, 1}, {27, 1}, {29, 1}, {21, 5}, {23, 5},
                                                  {36, 4}, {39, 4}, {0, 3},  {24, 3}, {40, 3}};
    for (const auto& [id, family] : cases) EXPECT_EQ(twsourcegui::GetScannerFamily(id), family) << id;
}

}  // namespace

}  // namespace gui_language_tests
