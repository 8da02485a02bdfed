// The assisted-scan window's form and look offscreen: the widget tree, the
// thumbnails' order, texts, tool tips, the mirrored slider sheet and the tab
// order; and the settings GUI helpers the window compiles.
#include "companions/scanassist/AssistedScanForm.h"
#include "companions/scanassist/AssistedScanLook.h"
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "companions/scanassist/tests/WidgetTestSupport.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

// The common library, which the code loads by name from beside itself in the
// tree.
[[maybe_unused]] const bool kAssistCommonLibraryHeld = plat::test::HoldTreeLibrary("twain_32/Kvrvondra/onxDCmn.so");

namespace {

// Makes the application object before the fixture's window exists.
struct ApplicationFirst {
    ApplicationFirst() { EnsureApplication(); }
};

// Base classes are constructed before members, so EnsureApplication() runs before the window
// member is built. SetUp() would be too late, because Qt needs the application object before the
// first widget is made.
class FormTest : public ::testing::Test, ApplicationFirst {
protected:
    // The tab bar is not part of the form, so it is put at the top of RightLayout by hand. The
    // order matters: "Character" becomes index 0 and "Background" index 1, which the tool tip test
    // relies on.
    void SetUp() override {
        ui.setupUi(&window);
        tabs = new QTabBar(ui.RightFrame);
        tabs->addTab("Character");
        tabs->addTab("Background");
        ui.RightLayout->insertWidget(0, tabs);
    }
    // Owns the form's widgets and the tab bar through Qt's parent chain; the pointers in ui and
    // tabs are valid only while it lives.
    QMainWindow window;
    Ui_AssistedScanMode ui{};
    QTabBar* tabs = nullptr;
};

TEST_F(FormTest, WidgetTreeAndTexts) {
    EXPECT_EQ("AssistedScanMode", window.objectName().toStdString());
    EXPECT_EQ("Assisted Scan", window.windowTitle().toStdString());
    EXPECT_EQ(Qt::ApplicationModal, window.windowModality());
    // Read before the window is shown, so this is the size the form gives and not one fitted to
    // the screen.
    EXPECT_EQ(QSize(989, 992), window.size());
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(ui.centralwidget, window.centralWidget());
    const struct {
        const char* name;
        const char* parent;
    } tree[] = {{"MainFrame", "centralwidget"},     {"BottomFrame", "centralwidget"}, {"LeftFrame", "MainFrame"},
                {"RightFrame", "MainFrame"},        {"TabFrame", "RightFrame"},      {"ThumbnailFrame", "TabFrame"},
                {"StepSlider", "StepSizeFrame"},     {"MagnificationCombo", "PreviewImageSizeFrame"},
                {"OriginalGraphicsView", "PreviewFrame"}, {"SaveProfileButton", "BottomFrame"}};
    // findChild searches the whole tree by object name, so a row fails both when the widget is
    // missing and when it sits in another frame. The ASSERT keeps the parent lookup from running
    // on a null pointer.
    for (const auto& t : tree) {
        QWidget* w = window.findChild<QWidget*>(t.name);
        ASSERT_NE(nullptr, w) << t.name;
        EXPECT_EQ(t.parent, w->parentWidget()->objectName().toStdString()) << t.name;
    }
    EXPECT_EQ("Select your best scanned image.", ui.ThumbnailLabel->text().toStdString());
    EXPECT_EQ("Reset to original", ui.DefaultButton->text().toStdString());
    EXPECT_EQ(QSize(160, 30), ui.DefaultButton->size());
    EXPECT_TRUE(ui.AbridgeButton->text().isEmpty());
    EXPECT_TRUE(ui.FitAreaButton->isCheckable());
    EXPECT_FALSE(ui.SaveButton->isCheckable());
    EXPECT_EQ(3, ui.StepSlider->value());
    // Without tracking, a drag emits valueChanged only when the handle is released, so passing
    // over several steps reports just the last one.
    EXPECT_FALSE(ui.StepSlider->hasTracking());
    EXPECT_EQ(5, ui.StepSlider->maximum());
    EXPECT_EQ(Qt::ScrollBarAlwaysOn, ui.OriginalGraphicsView->verticalScrollBarPolicy());
    EXPECT_EQ(QGraphicsView::ScrollHandDrag, ui.CurrentGraphicsView->dragMode());
}

// A layout keeps the toolkit's spacing or margins where the form gives only
// the other figure, and both are 0 where it gives none.
TEST_F(FormTest, LayoutsKeepTheDefaultsTheFormDoesNotSet) {
    // A frame inside a window, as the form's frames are (a top-level
    // widget's layout has wider default margins).
    QWidget top;
    auto* fresh = new QHBoxLayout(new QFrame(&top));
    const int defaultSpacing = fresh->spacing();
    const QMargins defaultMargins = fresh->contentsMargins();
    // If the toolkit's own defaults were 0, a layout left at its default could not be told from
    // one set to 0, and the table below would prove nothing.
    ASSERT_GT(defaultSpacing, 0);
    ASSERT_NE(QMargins(), defaultMargins);
    // Marks a figure the form leaves unset. Every real figure in the table is 0 or more, so a
    // negative mark cannot be mistaken for one.
    constexpr int kDefault = -100;
    const struct {
        const char* name;
        int spacing;     // kDefault: the toolkit's
        // When left is kDefault, the other three values are ignored and all four sides must equal
        // the toolkit's margins. RightLayout's row therefore does not expect zeros at the top,
        // right and bottom.
        QMargins margins;  // left kDefault: the toolkit's
    } layouts[] = {
        {"verticalLayout_3", 0, QMargins()},
        {"horizontalLayout_8", 0, QMargins()},
        {"gridLayout_10", 0, QMargins()},
        {"LeftFrameGridLayout", kDefault, QMargins(6, 6, 6, 6)},
        {"RightLayout", 0, QMargins(kDefault, 0, 0, 0)},
        {"horizontalLayout_4", kDefault, QMargins(5, 0, 5, 0)},
        {"horizontalLayout_2", 25, QMargins(kDefault, 0, 0, 0)},
        {"horizontalLayout", kDefault, QMargins(6, 0, 4, 0)},
        {"horizontalLayout_9", kDefault, QMargins(5, 5, 5, 5)},
        {"verticalLayout_2", kDefault, QMargins(10, 10, 10, 0)},
    };
    for (const auto& l : layouts) {
        QLayout* layout = window.findChild<QLayout*>(l.name);
        ASSERT_NE(nullptr, layout) << l.name;
        // For example, horizontalLayout_2 must have spacing 25, while LeftFrameGridLayout must
        // have the spacing measured on the fresh layout. For a grid, spacing() gives a figure only
        // when the horizontal and vertical spacing agree and -1 otherwise, so those rows also
        // check that the two are equal.
        EXPECT_EQ(l.spacing == kDefault ? defaultSpacing : l.spacing, layout->spacing()) << l.name;
        EXPECT_EQ(l.margins.left() == kDefault ? defaultMargins : l.margins, layout->contentsMargins()) << l.name;
    }
}

TEST_F(FormTest, ThumbnailsStandInThreeRowsInIndexOrder) {
    for (int i = 0; i < 9; ++i) {
        CustomGraphicsViewSumbnail* v = ui.GraphicsView[i];
        EXPECT_EQ(QStringLiteral("GraphicsView%1").arg(i), v->objectName());
        EXPECT_EQ(i, v->Id());
        int row, column, rs, cs;
        // Asks the grid for the cell instead of comparing pixel positions, so the window need not
        // be shown. Thumbnail 5, for instance, must be in row 1, column 2. The spans are filled in
        // because the call requires them, but they are not checked.
        ui.gridLayout_5->getItemPosition(ui.gridLayout_5->indexOf(v), &row, &column, &rs, &cs);
        EXPECT_EQ(i / 3, row);
        EXPECT_EQ(i % 3, column);
        EXPECT_EQ(Qt::ScrollBarAlwaysOff, v->horizontalScrollBarPolicy());
    }
}

TEST_F(FormTest, LookToolTipsAndExtras) {
    ApplyAssistedScanLook(ui, &window, tabs);
    SetAssistedScanToolTips(ui, tabs);
    const AssistedScanExtras extras = BuildAssistedScanExtras(ui);
    EXPECT_TRUE(ui.SaveButton->toolTip().startsWith("<qt/>Save the current image, continue to the next page."));
    // Index 1 is the "Background" tab added second in SetUp().
    EXPECT_EQ("<qt/>Adjust image quality of background.", tabs->tabToolTip(1).toStdString());
    EXPECT_EQ("<qt/>Fit height.", ui.FitHeightButton->toolTip().toStdString());
    EXPECT_TRUE(ui.centralwidget->styleSheet().contains("rgb(150,150,150)"));
    EXPECT_EQ("background-color: rgb(200, 200, 200);", ui.TopFrameLine->styleSheet().toStdString());
    EXPECT_EQ("background-color:transparent;", ui.ThumbnailFrame->styleSheet().toStdString());
    EXPECT_EQ("Current", extras.currentGroupBox->title().toStdString());
    EXPECT_EQ(ui.ThumbnailFrame, extras.selectionFrame->parentWidget());
    // isVisible() would be false for every child here because the window has not been shown yet;
    // isHidden() reads the frame's own state.
    EXPECT_TRUE(extras.selectionFrame->isHidden());
    window.show();
    plat::test::TakeWindowShot(&window, "scanassist_window");
}

TEST_F(FormTest, SliderSheetMirrorsRightToLeft) {
    // Tells which part of the groove has the blue fill by comparing how far the colour stands from
    // each selector in the text. With the sub-page selector at 100, the colour at 140 and the
    // add-page selector at 300, the distances are 40 and 160, so the answer is "sub".
    auto blueOf = [](const QString& sheet) {
        const int blue = sheet.indexOf("rgb(103,164,244)");
        const int sub = sheet.indexOf("QSlider::sub-page:horizontal{");
        const int add = sheet.indexOf("QSlider::add-page:horizontal{");
        return std::abs(blue - sub) < std::abs(blue - add) ? "sub" : "add";
    };
    EXPECT_STREQ("sub", blueOf(AssistSliderSheet(false)));
    EXPECT_STREQ("add", blueOf(AssistSliderSheet(true)));
    // Child widgets inherit the direction from the window. It is set before the look is applied so
    // that the slider is given the mirrored sheet.
    window.setLayoutDirection(Qt::RightToLeft);
    ApplyAssistedScanLook(ui, &window, tabs);
    EXPECT_EQ(AssistSliderSheet(true), ui.StepSlider->styleSheet());
}

TEST_F(FormTest, TabOrderFollowsTheList) {
    SetAssistedScanTabOrder(ui, &window, tabs);
    const QList<QWidget*> expected = {ui.SaveButton,          ui.CancelButton,         ui.SaveProfileButton,
                                      ui.AbridgeButton,       ui.AmplifyButton,        ui.MagnificationCombo,
                                      ui.FitAreaButton,       ui.FitWidthButton,       ui.FitHeightButton,
                                      ui.HorizontalLayoutButton, ui.VerticalLayoutButton, tabs,
                                      ui.StepSlider,          ui.DefaultButton,        ui.BackButton,
                                      ui.ForwardButton};
    QList<QWidget*> seen;
    QWidget* w = ui.SaveButton;
    // The focus chain is a ring through all the window's widgets, including frames and inner parts
    // of compound controls, so only the listed ones are collected, each once. If one is not in the
    // ring, the guard ends the walk after 500 steps and the comparison fails.
    for (int guard = 0; guard < 500 && seen.size() < expected.size(); ++guard, w = w->nextInFocusChain())
        if (expected.contains(w) && !seen.contains(w)) seen.append(w);
    EXPECT_EQ(expected, seen);
}

TEST(GuiHelpers, LanguageCodesAndFileNames) {
    // The code is the id as four hexadecimal digits, with a bare primary language completed to
    // 04xx: 17 is 0x11 and gives 0411, while 2052 is 0x0804 and stays as it is. The id 999 gets
    // the English 0409.
    const struct {
        uint32_t id;
        const char* code;
    } codes[] = {{1, "0401"}, {17, "0411"}, {2052, "0804"}, {9, "0409"}, {1033, "0409"}, {999, "0409"}};
    for (const auto& c : codes) EXPECT_EQ(c.code, TranslatorFile::LanguageCode(c.id).toStdString()) << c.id;
    EXPECT_EQ("AssistedScan_0407.qm", TranslatorFile::TranslationFileName("AssistedScan_", 7).toStdString());
}

// The user's language file is taken when it is there, else the English one;
// the translator is installed only when one of them loaded.
TEST(GuiHelpers, TranslatorLoadsTheLanguageFileOrTheEnglishOne) {
    EnsureApplication();
    QCoreApplication* app = QCoreApplication::instance();
    const QString folder = QString::fromStdString(plat::test::MakeTempDir("trans"));
    // An empty catalogue: the translation file's header alone.
    const unsigned char header[16] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                      0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    // The file closes when the lambda returns, so its bytes are on disk before the next load. A
    // failed ASSERT leaves only the lambda, not the test.
    auto write = [&](const char* name) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(header), sizeof header);
    };
    CustomTranslator none;
    EXPECT_FALSE(none.LoadTranslationFrom(app, folder, "AssistedScan_", 17));
    // removeTranslator() returns false for a translator that is not installed, which shows that
    // the failed load installed nothing.
    EXPECT_FALSE(QCoreApplication::removeTranslator(&none));

    write("AssistedScan_0409.qm");
    CustomTranslator english;
    ASSERT_TRUE(english.LoadTranslationFrom(app, folder, "AssistedScan_", 17));
    EXPECT_TRUE(english.filePath().endsWith("/AssistedScan_0409.qm")) << english.filePath().toStdString();
    // True only if the load had installed it; the call also takes it out again before the next
    // case.
    EXPECT_TRUE(QCoreApplication::removeTranslator(&english));

    // Both files now exist, so this case shows that the language's own file is preferred to the
    // English one.
    write("AssistedScan_0411.qm");
    CustomTranslator japanese;
    ASSERT_TRUE(japanese.LoadTranslationFrom(app, folder, "AssistedScan_", 17));
    EXPECT_TRUE(japanese.filePath().endsWith("/AssistedScan_0411.qm")) << japanese.filePath().toStdString();
    EXPECT_TRUE(QCoreApplication::removeTranslator(&japanese));
}

TEST(GuiHelpers, SettingsKeysReadTheirDefaultsAndWrite) {
    EnsureApplication();
    InitGuiSettingsPaths(0, 9);
    const GuiSettingsPaths& paths = CurrentGuiSettingsPaths();
    EXPECT_TRUE(paths.assist.endsWith("/AssistedScan.ini"));
    EXPECT_TRUE(paths.common.endsWith("/twsourceGui.ini"));
    EXPECT_NE(paths.common, paths.user);
    CustomSettings assist(paths.assist);
    // The default is expected here because nothing has been stored under the key yet, so this must
    // come before the write.
    EXPECT_EQ(0, GuiSettingsKey::Value(assist, GuiSettingsKey::kAssistOrientation).toInt());
    GuiSettingsKey::SetValue(assist, GuiSettingsKey::kAssistOrientation, 1);
    // Writes the value out, so that the second object on the same path reads a stored value and
    // not the default.
    assist.sync();
    CustomSettings again(paths.assist);
    EXPECT_EQ(1, GuiSettingsKey::Value(again, GuiSettingsKey::kAssistOrientation).toInt());
    GuiSystemSettings system;
    EXPECT_EQ(2, GuiSettingsKey::Value(system, GuiSettingsKey::kSettingFileSetting).toInt());
    EXPECT_EQ(183u, CreateGuiSettingsFolder());
}

TEST(GuiHelpers, IntSliderJumpsToThePointer) {
    EnsureApplication();
    QIntSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(1, 5);
    // A width of 100 makes each position a percentage of the range: the value is 1 + 4 * x / 100,
    // so 50 gives 3.
    slider.resize(100, 20);
    EXPECT_EQ(1, slider.ValueAt(0));
    EXPECT_EQ(3, slider.ValueAt(50));
    EXPECT_EQ(4, slider.ValueAt(63));  // 3.52 rounds up
    // A position past the right edge is held to the maximum; the formula alone would give 6.2.
    EXPECT_EQ(5, slider.ValueAt(130));
    // From right to left the position is measured from the other edge: 75 becomes 25, and 1 + 4 *
    // 25 / 100 is 2.
    slider.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(5, slider.ValueAt(0));
    EXPECT_EQ(2, slider.ValueAt(75));
}

}  // namespace
