// The Option dialog: the tabs a model gets, the pages shown and checked on
// a tab change and on OK (a refused value corrected, focused and reported,
// the tab kept), the pages that follow the rotation page, the commit of
// every page on OK and nothing on Cancel, help by the focused control; and
// through scanctl's DS_Entry with the real support library and simulated
// scanner, the main dialog's option command reaching the capabilities and
// the device.
#include "vazazu/scanctl/dialogs/FuncCompDlg.h"
#include "vazazu/scanctl/dialogs/FuncDlg.h"
#include "vazazu/scanctl/dialogs/FuncEndorser.h"
#include "vazazu/scanctl/dialogs/FuncGeneric.h"
#include "vazazu/scanctl/dialogs/FuncOptDlg.h"
#include "vazazu/scanctl/dialogs/FuncRotDlg.h"
#include "vazazu/scanctl/dialogs/FuncScannerCtrl.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/HtmlHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

#include <cstring>
#include <vector>

namespace {

using dlgtest::Find;
using dlgtest::Press;

std::vector<std::string> Tabs(QDialog& d) {
    auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
    std::vector<std::string> out;
    for (int i = 0; i < tabs->count(); ++i) out.push_back(tabs->tabText(i).toStdString());
    return out;
}

int TabOf(QDialog& d, const char* title) {
    auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) return i;
    return -1;
}

void Choose(QWidget* page, int comboId, unsigned data) {
    auto* combo = Find<QComboBox>(page, comboId);
    ASSERT_NE(combo, nullptr) << comboId;
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << comboId << " " << data;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class OptionDialog : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        savedQuality_ = lastJpegQuality;
    }
    void TearDown() override {
        lastJpegQuality = savedQuality_;
        DialogState::TearDown();
    }
    WORD savedQuality_ = 75;
};

TEST_F(OptionDialog, TabsOfTheModel) {
    const struct {
        const char* name;
        WORD imprinter;
        WORD cacheWord;
        WORD options;
        DWORD capability3;
        WORD combine;
        std::vector<std::string> tabs;
        int firstPage;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, {"Rotation", "Job/Cache", "Generic", "Filter"}, 0},
        {"imprinter and JPEG", 3, 0, 0x08, 0, 0,
         {"Rotation", "Job/Cache", "Imprinter(Endorser)", "Generic", "Filter", "Compression"}, 0},
        {"no cache choice", 0, 128, 0, 0, 0, {"Rotation", "Generic", "Filter"}, 0},
        // Carrier-sheet mode 1 of a narrow model: no rotation, imprinter or
        // filter; the first tab's page is shown.
        {"carrier sheet", 3, 0, 0x08, 0x8000, 1, {"Job/Cache", "Generic"}, 1},
        {"wide carrier sheet", 3, 0, 0x08, 0x108000, 1,
         {"Rotation", "Job/Cache", "Generic", "Filter", "Compression"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentModelRecord.ImprinterSupport = c.imprinter;
        CurrentModelRecord.MemoryReadFlags = c.cacheWord;
        CurrentModelRecord.CompressionCaps = c.options;
        CurrentModelRecord.CapabilityWord3 = c.capability3;
        CurrentModelRecord.DuplexCapable = 1;
        CurrentModelRecord.SourceFlags = 0x3;
        WorkingParam.CombineMode = c.combine;
        CFuncDlg dialog(nullptr);
        std::vector<std::string> tabs;
        int shown = -1;
        bool panelPage = false;
        dlgtest::RunDialog(dialog, [&](QDialog& d) {
            tabs = Tabs(d);
            shown = dialog.ShownPage();
            panelPage = dialog.PanelPage() && dialog.PanelPage()->Window() != nullptr;
        });
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(shown, c.firstPage);
        EXPECT_TRUE(panelPage);  // made though it has no tab
        EXPECT_EQ(dialog.RotationPage(), nullptr);  // the pages go with the window
    }
}

// Leaving the imprinter page with a counter above its maximum is refused:
// the counter is lowered, focused and reported, the tab stays.
TEST_F(OptionDialog, ATabChangeChecksThePageLeft) {
    CurrentModelRecord.ImprinterSupport = 3;
    CurrentModelRecord.EndorserFlags = 1;
    CurrentModelRecord.ImprinterRange[0] = CurrentModelRecord.ImprinterRange[1] = 40;
    EndorserSettings()[0].EnableEndorse = 1;
    CFuncDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
        tabs->setCurrentIndex(TabOf(d, "Imprinter(Endorser)"));
        ASSERT_EQ(dialog.ShownPage(), 2);
        QWidget* page = dialog.ImprinterPage()->Window();
        auto* counter = Find<QLineEdit>(page, kCtlImpCounter);
        counter->setText("70000");  // no counter type: at most 65535
        tabs->setCurrentIndex(TabOf(d, "Generic"));
        EXPECT_EQ(tabs->currentIndex(), TabOf(d, "Imprinter(Endorser)"));
        EXPECT_EQ(dialog.ShownPage(), 2);
        EXPECT_EQ(counter->text(), "65535");
        EXPECT_EQ(page->focusWidget(), counter);
        EXPECT_TRUE(Shown("Input value is not acceptable."));
        // The corrected value passes.
        tabs->setCurrentIndex(TabOf(d, "Generic"));
        EXPECT_EQ(dialog.ShownPage(), 4);
    });
    EXPECT_EQ(Boxes().size(), 1u);
}

// OK checks the shown page too: a memory size out of range keeps the
// dialog open with the corrected value.
TEST_F(OptionDialog, OkChecksTheShownPage) {
    CFuncDlg dialog(nullptr);
    bool open = false;
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        Find<QTabBar>(&d, kCtlFuncTabs)->setCurrentIndex(TabOf(d, "Job/Cache"));
        auto* memory = Find<QLineEdit>(dialog.JobPage()->Window(), kCtlOptMemory);
        memory->setText("250");
        Press(&d, kCtlFuncOk);
        open = d.isVisible();
        EXPECT_EQ(memory->text(), "200");
        Press(&d, kCtlFuncOk);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(+WorkingParam.CacheSize, 200u);
}

// OK commits every page in its order; the tab changes only refresh.
TEST_F(OptionDialog, OkCommitsEveryPageAndCancelNothing) {
    CurrentModelRecord.CompressionCaps = 0x08;
    CurrentModelRecord.DoubleFeedFamily = 0x1;
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.LowSpeed = 0;
    for (int answer : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(answer);
        CFuncDlg dialog(nullptr);
        const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
            QWidget* rotation = dialog.RotationPage()->Window();
            Choose(rotation, kCtlRotDegree, 1);
            Find<QRadioButton>(rotation, kCtlRotFanfold)->setChecked(true);
            auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
            tabs->setCurrentIndex(TabOf(d, "Job/Cache"));
            Choose(dialog.JobPage()->Window(), kCtlOptMultifeed, 3);
            tabs->setCurrentIndex(TabOf(d, "Generic"));
            Find<QRadioButton>(dialog.GenericPage()->Window(), kCtlUnitMillimeters)->click();
            tabs->setCurrentIndex(TabOf(d, "Compression"));
            Find<QCheckBox>(dialog.CompressionPage()->Window(), kCtlJpegTransfer)->setChecked(true);
            Find<QCheckBox>(dialog.PanelPage()->Window(), kCtlPanelLowSpeed)->setChecked(true);
            EXPECT_EQ(+WorkingParam.Rotation, 0);  // tab changes write nothing
            Press(&d, answer == plat::IDOK ? kCtlFuncOk : kCtlFuncCancel);
        });
        EXPECT_EQ(result, answer);
        const bool ok = answer == plat::IDOK;
        EXPECT_EQ(+WorkingParam.Rotation, ok ? 1 : 0);
        EXPECT_EQ(+FrontSideStore.param.Binding, ok ? 3 : 0);
        EXPECT_EQ(+WorkingParam.DoubleFeed, ok ? 3 : 0);
        EXPECT_EQ(+BackSideStore.param.Unit, ok ? 1 : 0);
        EXPECT_EQ(+WorkingParamEx.CompressAtXfer, ok ? 6 : 0);
        EXPECT_EQ(+WorkingParamEx.LowSpeed, ok ? 1 : 0);  // the page without a tab
    }
}

// A unit clicked on the generic page re-expresses the imprinter offset at
// once; the job page's blank-page form follows the rotation page.
TEST_F(OptionDialog, PagesFollowEachOther) {
    CurrentModelRecord.ImprinterSupport = 3;
    CurrentModelRecord.EndorserFlags = 1;
    CurrentModelRecord.AutoDetectMask = 0x4;
    CurrentModelRecord.PageGuideSupport = 1;
    CurrentModelRecord.GrayForSpeedPriority = 0;
    ImprinterSettings().EndorseYOffset = 12000;
    EndorserSettings()[0].EnableEndorse = 1;
    WorkingParam.SpeedPriorityRes = 0;
    CFuncDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
        tabs->setCurrentIndex(TabOf(d, "Generic"));
        Find<QRadioButton>(dialog.GenericPage()->Window(), kCtlUnitMillimeters)->click();
        EXPECT_EQ(Find<QLineEdit>(dialog.ImprinterPage()->Window(), kCtlImpOffset)->text(), "25");
        // The rotation page's page-size detection with priority 2 reads the
        // binary page in grey: the job page takes the sensitivity form.
        tabs->setCurrentIndex(TabOf(d, "Rotation"));
        Choose(dialog.RotationPage()->Window(), kCtlRotDetection, 3);
        EXPECT_FALSE(dialog.JobPage()->MultiLevel());
        tabs->setCurrentIndex(TabOf(d, "Job/Cache"));
        EXPECT_EQ(dialog.JobPage()->MultiLevel(), ReadsMultiLevelImage(dialog.RotationPage()->Priority(), [] {
            ImageSlotParam s = WorkingParam;
            s.BorderDetection = 3;
            return s;
        }(), WorkingParamEx));
        Press(&d, kCtlFuncCancel);
    });
}

TEST_F(OptionDialog, HelpByTheFocusedControl) {
    const std::string help = plat::test::MakeTempDir("optionhelp") + "/kvrtw32.chm";
    plat::test::WriteFile(help, "help");
    const std::string savedHelp = ScanctlModule().helpPath;
    ScanctlModule().helpPath = help;
    plat::ClearOpenedHelpFiles();
    CFuncDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        d.show();
        Find<QWidget>(dialog.RotationPage()->Window(), kCtlRotDegree)->setFocus();
        dialog.OnHelp();
        Find<QWidget>(dialog.RotationPage()->Window(), kCtlRotOffset)->setFocus();  // not in the table
        dialog.OnHelp();
        Press(&d, kCtlFuncHelp);
    });
    ScanctlModule().helpPath = savedHelp;
    const auto requests = plat::OpenedHelpRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].data, 0x104CBu);
    EXPECT_EQ(requests[1].data, 0x10502u);
    EXPECT_EQ(requests[2].data, 0x10502u);
    EXPECT_EQ(OptionHelpTopic(1265), 0x10605u);
    EXPECT_EQ(OptionHelpTopic(1136), 0x10510u);
}

// A picture of every page (the operation-panel page shown by its index),
// whose labels show their mnemonics underlined.
TEST_F(OptionDialog, EveryPagePictured) {
    CurrentModelRecord.ImprinterSupport = 3;
    CurrentModelRecord.CompressionCaps = 0x08;
    CFuncDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        const char* names[7] = {"rotation", "job_cache", "imprinter", "panel", "generic", "filter", "compression"};
        for (int i = 0; i < 7; ++i) {
            dialog.ShowPage(i);
            EXPECT_EQ(dialog.ShownPage(), i);
            plat::test::TakeWindowShot(&d, std::string("scanctl_option_") + names[i]);
            EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{}) << names[i];
        }
    });
}

TEST(OptionDialogPanel, ResourceOfTheModelsPanel) {
    const ScannerTableEntry saved = CurrentModelRecord;
    const struct {
        DWORD kind;
        WORD variant;
        DWORD flags;
        DWORD source;
        int id;
    } cases[] = {{0, 0, 0, 0, 154},          {3, 1, 0, 0, 2141},     {3, 2, 0, 0, 2142},
                 {3, 4, 0, 0, 2143},         {3, 0, 0x200, 0x2, 2138}, {3, 0, 0x200, 0x3, 2137},
                 {3, 0, 0x2000, 0, 2139},    {3, 0, 0x4000, 0, 2140}, {3, 0, 0, 0, 2133}};
    for (const auto& c : cases) {
        CurrentModelRecord.ButtonStatusKind = c.kind;
        CurrentModelRecord.Word186 = c.variant;
        CurrentModelRecord.MaintenanceFlags = c.flags;
        CurrentModelRecord.SourceFlags = c.source;
        EXPECT_EQ(OperationPanelDialogId(), c.id) << c.kind << " " << c.variant << " " << c.flags;
    }
    CurrentModelRecord = saved;
}

// Through scanctl's DS_Entry with the real support library and simulated
// scanner: the main dialog's "&Option..." opens the dialog; after OK the
// application reads the new values from the capabilities, and on a model
// that keeps its power mode the device receives the power command.
class OptionDialogThroughTheSource : public scanctltest::ScanctlSession {
protected:
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
};

TEST_F(OptionDialogThroughTheSource, TheOptionCommandReachesTheCapabilitiesAndTheDevice) {
    ASSERT_TRUE(OpenSession(88, &OptionDialogThroughTheSource::Notice));
    // The application asks for no overscan; the user then turns it on.
    ASSERT_EQ(SetOneValue(ICAP_OVERSCAN, TWTY_UINT16, TWOV_NONE), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(GetOverscanCode(0) & 0xFFFF, 0u);
    TW_USERINTERFACE ui{1, 1, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    ASSERT_NE(window, nullptr);
    const ScannerTableEntry model = CurrentModelRecord;
    CurrentModelRecord.MaintenanceFlags |= 0x40;  // the power mode lives on the device
    CurrentModelRecord.DoubleFeedFamily |= 0x1;
    CurrentModelRecord.AutoDetectMask |= 0x4;  // the black background, with overscan
    ASSERT_EQ(scanctltest::SimControl("reset"), 0);
    dlgtest::ClickIntoDialog(
        Find<QAbstractButton>(window, kCtlOption), "dlg138",
        [&](QDialog& d) {
            auto pageOf = [&](int index) {
                return d.findChild<QWidget*>(QStringLiteral("pages"))->findChild<QWidget*>(
                    QStringLiteral("dlg%1").arg(index));
            };
            Choose(pageOf(139), kCtlRotDegree, 1);  // 90 degrees
            Find<QRadioButton>(pageOf(139), kCtlRotFanfold)->setChecked(true);
            Choose(pageOf(139), kCtlRotDetection, 4);
            Find<QCheckBox>(pageOf(139), kCtlRotOverscan)->setChecked(true);
            auto* tabs = Find<QTabBar>(&d, kCtlFuncTabs);
            tabs->setCurrentIndex(TabOf(d, "Job/Cache"));
            Choose(pageOf(140), kCtlOptMultifeed, 3);
            Find<QRadioButton>(pageOf(OperationPanelDialogId()), kCtlPanelLowPower)->setChecked(true);
            Press(&d, kCtlFuncOk);
        });
    EXPECT_EQ(+WorkingParam.Rotation, 1);
    EXPECT_EQ(CurrentWhole(ICAP_ROTATION), 90);
    EXPECT_EQ(CurrentItem(ICAP_FLIPROTATION) & 0xFFFF, TW_UINT32{TWFR_FANFOLD});
    EXPECT_EQ(CurrentItem(CAP_EXT_DOUBLEFEEDCONTROL) & 0xFFFF, 3u);
    // The read path follows the user's overscan, not the application's
    // earlier TWOV_NONE.
    EXPECT_EQ(+WorkingParam.DefaultOverScan, 4);
    EXPECT_NE(GetOverscanCode(0) & 0xFFFF, 0u);
    // The power command reached the device: SCANNER CONTROL, function 1
    // with the value 7 (Low Power).
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    ASSERT_NE(sim, nullptr);
    auto lastControl = reinterpret_cast<int (*)(int, uint8_t*)>(plat::GetProcAddress(sim, "SimScannerGetLastControl"));
    uint8_t control[4] = {};
    ASSERT_EQ(lastControl(0, control), 0);
    EXPECT_EQ(control[0], 0xF1);
    EXPECT_EQ(control[1] & 0x0F, 1);
    EXPECT_EQ(control[2], 7);
    plat::FreeLibrary(sim);
    CurrentModelRecord = model;
    CloseSession();
}

}  // namespace
