// The generic, compression and operation-panel pages of the Option dialog
// on their own, and the hardware JPEG quantisation tables.
#include "vazazu/scanctl/dialogs/FuncCompDlg.h"
#include "vazazu/scanctl/dialogs/FuncGeneric.h"
#include "vazazu/scanctl/dialogs/FuncScannerCtrl.h"
#include "vazazu/scanctl/dialogs/JpegQuantTables.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <cstring>

#include <memory>

namespace {

// Opens one Option dialog page at a time under a bare parent widget, drives its controls and
// compares the global records before and after a commit. Tests set the model and working records
// first, since a page is filled from them in Open, and then read the result from the working
// record, the front and back stores or the multi-image slots. The last committed JPEG quality is
// global state too, so the fixture saves and restores it around each test. The quantisation table
// test stands apart: it needs no fixture and calls the lookup function directly.
class SmallPages : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        parent_ = std::make_unique<QWidget>();
        savedQuality_ = lastJpegQuality;
    }
    void TearDown() override {
        // A compression page's commit writes this global (65 in the levels test), so without the
        // restore a later test would start from that value.
        lastJpegQuality = savedQuality_;
        // Pages are locals of the test body and so are already destroyed when the parent they were
        // created under goes.
        parent_.reset();
        DialogState::TearDown();
    }
    template <typename Page>
    std::unique_ptr<Page> Open(Page* page) {
        // The unique_ptr takes the raw page before anything else runs, so callers pass a fresh new
        // and never delete it. Create must come before OnInitDialog, and the records a test wants
        // shown must be set before the call.
        std::unique_ptr<Page> p(page);
        p->Create(parent_.get());
        p->OnInitDialog();
        return p;
    }
    std::unique_ptr<QWidget> parent_;
    WORD savedQuality_ = 75;
};

TEST_F(SmallPages, GenericUnitNoticeAndCommit) {
    // Code 2 shows as pixels and code 1 is committed for millimetres.
    WorkingParam.Unit = 2;
    auto page = Open(new CFuncGeneric);
    EXPECT_TRUE(page->Ctl<QRadioButton>(kCtlUnitPixels)->isChecked());
    int notice = 0;
    page->onUnitNotice = [&](int id) { notice = id; };
    // In Qt click() emits clicked as a user's press does, while setChecked() would only change the
    // state.
    page->Ctl<QRadioButton>(kCtlUnitMillimeters)->click();
    EXPECT_EQ(notice, kCtlUnitMillimeters);
    EXPECT_EQ(+WorkingParam.Unit, 2);  // nothing before the commit
    page->Commit();
    EXPECT_EQ(+WorkingParam.Unit, 1);
    EXPECT_EQ(+BackSideStore.param.Unit, 1);
    for (const ImageSlotParam& s : MultiImageParam.Slot) EXPECT_EQ(+s.Unit, 1);
}

TEST_F(SmallPages, CompressionWithoutTheModelsJpeg) {
    WorkingParam.ImageComposition = 2;
    WorkingParamEx.JpegQuality = 95;
    // Differs from the record's 95, so the 75 expected after the commit can only have come from
    // here.
    lastJpegQuality = 75;
    auto page = Open(new CFuncCompDlg);
    EXPECT_FALSE(page->Ctl<QCheckBox>(kCtlJpegTransfer)->isEnabled());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlJpegQuality)->isEnabled());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlJpegIcon)->isHidden());
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.JpegQuality, 75);  // the last committed quality
    EXPECT_EQ(+FrontSideStore.ex.CompressAtXfer, 0);
}

TEST_F(SmallPages, CompressionLevelsAndTransfer) {
    CurrentModelRecord.CompressionCaps = 0x08;  // option 5: the hardware JPEG
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.CompressAtXfer = 6;
    WorkingParamEx.JpegQuality = 40;
    auto page = Open(new CFuncCompDlg);
    auto* slider = page->Ctl<QSlider>(kCtlJpegQuality);
    EXPECT_TRUE(page->Ctl<QCheckBox>(kCtlJpegTransfer)->isChecked());
    // The record holds a percentage and the slider a level: 40 is shown as level 1, and level 4 is
    // committed as 65.
    EXPECT_EQ(slider->value(), 1);  // 40 percent is level 1
    EXPECT_TRUE(slider->isEnabled());
    slider->setValue(4);
    EXPECT_EQ(page->Ctl<QLineEdit>(kCtlJpegQualityText)->text(), "4");
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.JpegQuality, 65);
    EXPECT_EQ(+FrontSideStore.ex.JpegQuality, 65);
    // The checked transfer box writes the code 6 again; unchecked, it writes 0.
    EXPECT_EQ(+BackSideStore.ex.CompressAtXfer, 6);
    EXPECT_EQ(lastJpegQuality, 65);

    // The check off: the quality controls follow it.
    page->Ctl<QCheckBox>(kCtlJpegTransfer)->click();
    EXPECT_FALSE(slider->isEnabled());
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.CompressAtXfer, 0);

    // A binary read is no JPEG page, unless the rotation page's page-size
    // detection reads it in grey.
    WorkingParam.ImageComposition = 0;
    // The assignment destroys the first page once the new one is open, so slider must not be used
    // from here on.
    page = Open(new CFuncCompDlg);
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlJpegTransfer)->isEnabled());
    // The detection kind goes into a copy, so the page learns of a choice that is not yet in the
    // working record.
    ImageSlotParam copy = WorkingParam;
    copy.BorderDetection = 3;
    page->RefreshFromRotation(copy, WorkingParamEx, 3, 1);
    EXPECT_TRUE(page->Ctl<QWidget>(kCtlJpegTransfer)->isEnabled());
    // Only the third argument differs from the call before, 0 in place of 3, and that alone
    // disables the check again.
    page->RefreshFromRotation(copy, WorkingParamEx, 0, 1);
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlJpegTransfer)->isEnabled());

    // A quality the application controls is neither shown nor edited.
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.JpegCompressionControl = 1;
    page = Open(new CFuncCompDlg);
    EXPECT_TRUE(page->Ctl<QWidget>(kCtlJpegQuality)->isHidden());
}

TEST_F(SmallPages, OperationPanelValues) {
    WorkingParamEx.ScannerPanel = 1;
    WorkingParamEx.ScanButton = 1;
    WorkingParamEx.ADFReadStart = 1;
    WorkingParamEx.QuickStart = 1;
    WorkingParam.SpeedPriorityRes = 2;
    WorkingParam.SpeedPriorityDisp = 3;
    CurrentModelRecord.FamilyCode = 13;
    CurrentModelRecord.GrayForSpeedPriority = 1;
    // All four bytes are cleared first, so the 1 set next is the only non-zero byte of the word.
    std::memset(CurrentModelRecord.Reserved430, 0, 4);
    CurrentModelRecord.Reserved430[0] = 1;  // the speed-option word
    auto page = Open(new CFuncScannerCtrl(2133));
    EXPECT_TRUE(page->Ctl<QRadioButton>(kCtlPanelLowPower)->isChecked());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelLowPower)->isEnabled());  // set on the device only
    EXPECT_TRUE(page->Ctl<QWidget>(kCtlPanelDuplexButton)->isHidden());
    EXPECT_EQ(page->Ctl<QCheckBox>(kCtlPanelDuplexButton)->text(), "AD&F/FB Automatic change");
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelPreferSpeed)->isHidden());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelPreferQuality)->isHidden());
    EXPECT_TRUE(page->Ctl<QCheckBox>(kCtlPanelPreferQuality)->isChecked());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelPreferSpeed)->isEnabled());  // quality preferred
    EXPECT_TRUE(page->Ctl<QRadioButton>(kCtlPanelDocumentDetection)->isEnabled());
    // The panel off takes its buttons and the scan mode with it.
    page->Ctl<QCheckBox>(kCtlPanelEnable)->click();
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelScanButton)->isEnabled());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelScanMode)->isEnabled());
    // The preference was loaded from SpeedPriorityRes 2, so this click unchecks it and the commit
    // stores 0.
    page->Ctl<QCheckBox>(kCtlPanelPreferQuality)->click();
    page->Ctl<QCheckBox>(kCtlPanelLowSpeed)->setChecked(true);
    page->Commit();
    for (const ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
        EXPECT_EQ(+x->ScannerPanel, 0);
        EXPECT_EQ(+x->LowSpeed, 1);
        // Turning the panel off leaves the low-power and read-start values as they were loaded.
        EXPECT_EQ(+x->QuickStart, 1);
        EXPECT_EQ(+x->ADFReadStart, 1);
    }
    EXPECT_EQ(+WorkingParam.SpeedPriorityRes, 0);

    // Panel kind 3: Low Power, the duplex button on a flatbed model; the
    // scan button's mode is the scan button on models with flag 0x2000.
    CurrentModelRecord.ButtonStatusKind = 3;
    CurrentModelRecord.MaintenanceFlags = 0x2000;
    WorkingParamEx.QuickStart = 0;
    WorkingParamEx.ScanButton = 1;
    page = Open(new CFuncScannerCtrl(154));
    EXPECT_TRUE(page->Ctl<QRadioButton>(kCtlPanelLowPower)->isChecked());
    EXPECT_FALSE(page->Ctl<QWidget>(kCtlPanelDuplexButton)->isHidden());
    EXPECT_EQ(page->Ctl<QCheckBox>(kCtlPanelDuplexButton)->text(), "Enable [&Duplex] Button");
    page->Commit();
    // The first commit left this at 1; with panel kind 3 and flag 0x2000 the second one clears it.
    EXPECT_EQ(+WorkingParamEx.ADFReadStart, 0);
}

TEST(JpegQuantTables, TellingValuesLevelsAndSets) {
    const BYTE *a = nullptr, *b = nullptr;
    WORD sa = 0, sb = 0;
    // The function hands out pointers and sizes through its arguments and returns 1 on success.
    ASSERT_EQ(GetJpegQuantTables(4, 129, &a, &sa, &b, &sb), 1);
    EXPECT_EQ(sa, 64);
    EXPECT_EQ(sb, 64);
    EXPECT_EQ(std::vector<BYTE>(a, a + 8), (std::vector<BYTE>{8, 5, 6, 7, 6, 5, 8, 7}));
    EXPECT_EQ(std::vector<BYTE>(b, b + 8), (std::vector<BYTE>{8, 9, 9, 12, 10, 12, 23, 13}));
    // The chroma table is flat from entry 16 to the end.
    for (int i = 16; i < 64; ++i) EXPECT_EQ(b[i], 49) << i;
    const BYTE *a0 = nullptr, *b0 = nullptr;
    ASSERT_EQ(GetJpegQuantTables(0, 129, &a0, &sa, &b0, &sb), 1);
    // The pointers are compared, not the bytes: both levels give the very same table.
    EXPECT_EQ(a0, a);  // level 0 is level 4
    EXPECT_EQ(b0, b);
    const BYTE *a1 = nullptr, *a7 = nullptr, *other = nullptr;
    GetJpegQuantTables(1, 129, &a1, &sa, &other, &sb);
    GetJpegQuantTables(7, 129, &a7, &sa, &other, &sb);
    // JPEG divides each coefficient by its table entry, so a larger entry drops more detail. Level
    // 1 therefore starts above level 4, and level 7 below it.
    EXPECT_GT(a1[0], a[0]);  // a lower level compresses harder
    EXPECT_LT(a7[0], a[0]);
    const BYTE *set1 = nullptr, *set2 = nullptr, *chroma1 = nullptr, *chroma2 = nullptr;
    GetJpegQuantTables(4, 130, &set1, &sa, &chroma1, &sb);
    GetJpegQuantTables(4, 131, &set2, &sa, &chroma2, &sb);
    EXPECT_NE(chroma1, b);
    EXPECT_NE(chroma2, chroma1);
    // The address of a local serves as a marker that no table can share, so an overwritten pointer
    // would show. Level 8 is refused with 0 and leaves the marker in place.
    const BYTE* untouched = reinterpret_cast<const BYTE*>(&sa);
    const BYTE* kept = untouched;
    EXPECT_EQ(GetJpegQuantTables(8, 129, &kept, &sa, &kept, &sb), 0);
    EXPECT_EQ(kept, untouched);
}

}  // namespace
