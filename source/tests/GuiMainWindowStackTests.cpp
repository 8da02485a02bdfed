// The detailed settings window as an application meets it: the source
// enabled with its interface through the data source manager, with the
// real scanctl, support library, pipeline core and simulated scanner below
// it. The window's controls reach their capabilities, a refused value is
// reported and the control shows the source's value again, a change
// selects the working settings, and Scan pressed in the window carries the
// pages to the application.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
std::vector<TW_UINT16> g_notices;  // what the application's callback received

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

TW_FIX32 Fix(float v) {
    const int32_t raw = static_cast<int32_t>(v * 65536.0f + 0.5f);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}

// A press of the left button, as the level-3 buttons take their choice.
void Press(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Runs action on the next modal box or dialog once it shows.
void WhenModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget()) return action(modal);
        WhenModal(action);
    });
}

class MainWindowStack : public ::testing::Test {
protected:
    static constexpr int kWidth = 850, kLength = 1100;  // letter at 100 dpi

    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_xfer_stack_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        g_notices.clear();
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            Call(DAT_PENDINGXFERS, MSG_RESET, &p);
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        app_.Dsm(DAT_STATUS, MSG_GET, &st, opened_ ? &src_ : nullptr);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The application's MSG_GETCURRENT: the item as a number (a FIX32's whole part).
    int64_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1;
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        if (type == TWTY_FIX32) return static_cast<int16_t>(b[2] | b[3] << 8);
        uint32_t v = 0;
        std::memcpy(&v, &b[2], type == TWTY_UINT32 || type == TWTY_INT32 ? 4 : 2);
        return v;
    }
    // A simplex grey batch of count pages at 100 dpi over the letter page.
    void SetUpBatch(int count) {
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        for (TW_UINT16 axis : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(axis, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(100, 0));
            Call(DAT_CAPABILITY, MSG_SET, &res.cap);
        }
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{Fix(0), Fix(0), Fix(8.5f), Fix(11)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
        ASSERT_EQ(Call(DAT_IMAGELAYOUT, MSG_SET, &layout, DG_IMAGE), TWRC_SUCCESS) << Status();
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
    }
    // MSG_ENABLEDS with the window: the detailed settings window shown.
    AddHookMode* EnableWithTheWindow() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<AddHookMode*>(w)) {
                QT_UI* owner = window->GetOwnerUi();
                if (owner->GetDialogKind() != 2) owner->EasyModetoBasicMode();
                return window->isVisible() ? window : nullptr;
            }
        return nullptr;
    }
    template <class T = QWidget>
    static T* Control(AddHookMode* window, const char* name) {
        return window->findChild<T*>(QLatin1String(name));
    }

    twtest::App app_{"Window App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

// Scan in the window starts the scan: the application is told a transfer
// is ready and receives every page of the batch.
TEST_F(MainWindowStack, ScanInTheWindowCarriesThePagesToTheApplication) {
    SetUpBatch(2);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(g_notices.empty());  // nothing is scanned until the user asks
    Ui_AddHookModeClass& form = *window->GetForm();
    EXPECT_EQ(form.stackedWidget->currentWidget(), form.BasicPage);
    plat::test::TakeWindowShot(window, "twsource_detailed_window_enabled");
    form.ScanButton->click();
    ASSERT_FALSE(g_notices.empty()) << Status();
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE), TWRC_SUCCESS) << Status();
        EXPECT_NEAR(+info.ImageWidth, kWidth, 4);
        EXPECT_EQ(+info.ImageLength, kLength);
        EXPECT_EQ(+info.PixelType, TWPT_GRAY);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
        ASSERT_NE(dib, nullptr);
        const std::vector<uint8_t> bytes = capstest::Take(dib);
        int32_t height = 0;
        ASSERT_GE(bytes.size(), 40u);
        std::memcpy(&height, &bytes[8], 4);
        EXPECT_EQ(height, kLength);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        EXPECT_EQ(+p.Count, page == 0 ? 0xFFFF : 0);
    }
    // The window stays for the next scan; the disable takes it down.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(form.OperationFrame->isEnabled());
    TW_USERINTERFACE off{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<AddHookMode*>(w), nullptr);
}

// A choice reaches its capability; one the source refuses is reported and
// its buttons show the source's choice again.
TEST_F(MainWindowStack, ChoicesReachTheSourceAndARefusalShowsTheSourcesValue) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* button;
        TW_UINT16 cap;
        int64_t value;
    } choices[] = {{"dpi200Button", ICAP_XRESOLUTION, 200},
                   {"dpi300Button", ICAP_XRESOLUTION, 300},
                   {"GrayScaleButton", ICAP_PIXELTYPE, TWPT_GRAY},
                   {"BlackandWhiteButton", ICAP_PIXELTYPE, TWPT_BW},
                   {"ADFFrontButton", CAP_DUPLEXENABLED, 0},
                   {"DuplexButton", CAP_DUPLEXENABLED, 1}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.button);
        auto* button = Control<Lv3CustomButton>(window, c.button);
        ASSERT_NE(button, nullptr);
        Press(button);
        EXPECT_EQ(Current(c.cap), c.value);
        EXPECT_TRUE(button->isChecked());
    }

    // A number with its unit: the custom resolution; ignored while the
    // program rewrites the length fields.
    auto* custom = Control<CustomSpinBox>(window, "CustomResolutionSpinBox");
    ASSERT_NE(custom, nullptr);
    emit custom->ValueChanged(120, 250.0, 0);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 250);
    window->lengthSignalsEnabled = false;
    emit custom->ValueChanged(120, 260.0, 0);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 250);
    window->lengthSignalsEnabled = true;

    // Under the halftone method the source takes no edge extraction: the
    // refusal's box names the capability, and the choice shown before stays.
    Press(Control(window, "HalftoneButton"));
    Press(Control(window, "BSharpnessNone"));
    ASSERT_TRUE(Control<Lv3CustomButton>(window, "BSharpnessNone")->isChecked());
    const int64_t before = Current(ICAP_EXT_BINEMPHASIS);
    QString reported;
    WhenModal([&reported](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) reported = box->text();
        modal->close();
    });
    Press(Control(window, "BSharpnessEdgeExtract"));
    EXPECT_TRUE(reported.startsWith("Internal Error\nCapID=0xA01A")) << reported.toStdString();
    EXPECT_EQ(Current(ICAP_EXT_BINEMPHASIS), before);
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "BSharpnessNone")->isChecked());
    EXPECT_FALSE(Control<Lv3CustomButton>(window, "BSharpnessEdgeExtract")->isChecked());
}

// A successful change leaves the stored profile: the working settings are
// selected.
TEST_F(MainWindowStack, AChangeSelectsTheWorkingSettings) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    QT_UI* owner = window->GetOwnerUi();
    auto* store = static_cast<CScanSetting*>(owner->GetCScanSettingInstance());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SaveW(1, u"Office", 0), 0u);
    owner->UpdateProfileList();
    QComboBox* combo = window->GetForm()->ProfileCombo;
    ASSERT_GE(combo->count(), 2);
    const int office = combo->findData(1);
    ASSERT_GE(office, 1);
    combo->setCurrentIndex(office);
    owner->SetCurrentProfileIndex(1);

    Press(Control(window, "dpi400Button"));
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 400);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 0);
    EXPECT_TRUE(combo->itemText(office).startsWith("001 : Office"));
}

// Each page of the window, as the real source shows it: a choice on the
// page reaches its capability, and the page is pictured. The image pages
// follow the image mode chosen on the Basic page.
TEST_F(MainWindowStack, ScreenshotOfEachPageAndAChoiceOnItReachesTheSource) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& form = *window->GetForm();
    const struct {
        Lv1CustomButton* navigation;
        const char* imageMode;  // the Basic page's image mode for an image page
        QWidget* page;
        const char* first;  // a choice, then the one whose value is checked
        const char* choice;
        TW_UINT16 cap;
        int64_t value;
        const char* shot;
    } pages[] = {
        {form.ImageProcessingButton, "ColorButton", form.ColorPage, "CPresetNormalButton", "CPresetSoftButton",
         ICAP_EXT_PRESET, 1, "twsource_detailed_colour_page"},
        {form.ImageProcessingButton, "BlackandWhiteButton", form.BlackandWhitePage, "TVQButton",
         "StaticThresholdButton", ICAP_BITDEPTHREDUCTION, TWBR_THRESHOLD, "twsource_detailed_black_and_white_page"},
        {form.ImageProcessingButton, "GrayScaleButton", form.GrayscalePage, "GImageInverseDisable",
         "GImageInverseEnable", ICAP_EXT_IMAGEINVERSE, 1, "twsource_detailed_grayscale_page"},
        {form.PageProcessingButton, nullptr, form.PageProcessingPage, "Rotate000", "Rotate090", ICAP_ROTATION, 90,
         "twsource_detailed_page_processing_page"},
        {form.RecoveryButton, nullptr, form.RecoveryPage, "PrePickOff", "PrePickOn", CAP_EXT_PREPICK, 1,
         "twsource_detailed_paper_feeding_page"},
        {form.BatchProcessingButton, nullptr, form.BatchProcessingPage, "BatchDisableButton", "BatchEnableButton",
         CAP_JOBCONTROL, 1, "twsource_detailed_batch_processing_page"},
        {form.Lv1EndorserButton, nullptr, form.EndorserPage, "EndorserDisableButton", "EndorserEnableButton",
         ICAP_EXT_DIGITALENDORSERENABLED, 1, "twsource_detailed_endorser_page"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.shot);
        if (p.imageMode) {
            form.BasicButton->click();
            Press(Control(window, p.imageMode));
        }
        p.navigation->click();
        ASSERT_EQ(form.stackedWidget->currentWidget(), p.imageMode ? form.ImageProcessingPage : p.page);
        if (p.imageMode) EXPECT_EQ(form.ImageModeStackedWidget->currentWidget(), p.page);
        auto* choice = Control<Lv3CustomButton>(window, p.choice);
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(p.page->isAncestorOf(choice));
        Press(Control(window, p.first));
        Press(choice);
        EXPECT_EQ(Current(p.cap), p.value);
        EXPECT_TRUE(choice->isChecked());
        plat::test::TakeWindowShot(window, p.shot);
    }
    form.AboutButton->click();
    EXPECT_EQ(form.stackedWidget->currentWidget(), form.AboutPage);
    plat::test::TakeWindowShot(window, "twsource_detailed_about_page");
}

}  // namespace
