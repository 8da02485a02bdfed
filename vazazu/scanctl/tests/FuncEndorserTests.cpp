// The imprinter page of the Option dialog on its own: the imprinter choices
// of each position kind, the offset in each unit, the counter checked
// against the device's counter type (the support library's answer replaced
// in a real session) and the offset against the longest page, the font
// lists, the token menu and sample, the commit and the software endorser.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/FuncEndorser.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <vector>

namespace {

class ImprinterPage : public dlgtest::PageTest<CFuncEndorser> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        CurrentModelRecord.ImprinterSupport = 3;
        CurrentModelRecord.EndorserFlags = 3;
        CurrentModelRecord.ImprinterSides = 1;
        CurrentModelRecord.ImprinterRange[0] = 40;
        CurrentModelRecord.ImprinterRange[1] = 40;
        optionSaved_ = SideSelectedImprinterOption;
        // Each test starts from empty imprinter records (a dialog of an
        // earlier test of the program may have committed its own).
        imprinterSaved_ = ImprinterSettings();
        endorserSaved_ = EndorserSettings()[0];
        ImprinterSettings() = {};
        EndorserSettings()[0] = {};
    }
    void TearDown() override {
        SideSelectedImprinterOption = optionSaved_;
        ImprinterSettings() = imprinterSaved_;
        EndorserSettings()[0] = endorserSaved_;
        PageTest::TearDown();
    }
    int32_t optionSaved_ = 0;
    ImprinterSettingsBlock imprinterSaved_{};
    EndorserSettingRecord endorserSaved_{};
};

TEST_F(ImprinterPage, ImprinterChoicesOfThePositionKinds) {
    CurrentModelRecord.EndorserFlags = 2;
    EndorserSettings()[0].EnableEndorse = 2;
    Open();
    EXPECT_EQ(Items(kCtlImpEnable), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 1);  // normalised at once
    EXPECT_EQ(Ctl<QComboBox>(kCtlImpEnable)->currentData().toUInt(), 1u);

    // Position kind 3 with the side-selected option: the pre-imprinter is the
    // back side's.
    CurrentModelRecord.EndorserFlags = 3;
    SideSelectedImprinterOption = 1;
    EndorserSettings()[0].EnableEndorse = 2;
    Open();
    EXPECT_EQ(Items(kCtlImpEnable), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Ctl<QComboBox>(kCtlImpEnable)->currentData().toUInt(), 2u);
    EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 1);
    page_->Commit(false);
    EXPECT_EQ(+EndorserSettings()[0].EnableEndorse, 1);
    EXPECT_EQ(+EndorserSettings()[0].EndorseSurface, 0);  // the back side

    // Without an imprinter type of 2 or more nothing is available.
    CurrentModelRecord.ImprinterSupport = 1;
    Open();
    EXPECT_FALSE(Ctl<QWidget>(kCtlImpCounter)->isEnabled());
    EXPECT_FALSE(Ctl<QWidget>(kCtlImpTypeIcon)->isHidden());
}

TEST_F(ImprinterPage, OffsetInEachUnitAndSwitchingUnits) {
    ImprinterSettings().EndorseYOffset = 12000;  // one inch
    EndorserSettings()[0].EnableEndorse = 1;
    Open();
    EXPECT_EQ(Ctl<QLineEdit>(kCtlImpOffset)->text(), "1.000");
    EXPECT_EQ(Ctl<QLabel>(kCtlImpOffsetUnit)->text(), "inch");
    page_->SetUnit(1);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlImpOffset)->text(), "25");  // 25.4 + 0.555 truncated
    EXPECT_EQ(Ctl<QLabel>(kCtlImpOffsetUnit)->text(), "mm");
    page_->SetUnit(2);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlImpOffset)->text(), "295");  // 25 mm at 300 dpi
    page_->Commit(false);
    EXPECT_EQ(ImprinterSettings().EndorseYOffset, 11800u);
    EXPECT_EQ(CFuncEndorser::FromDisplayUnit(-0.0001, 0), 0);  // towards zero
}

// An offset of -1 becomes 0 and is refused once; the second check passes.
// An offset past the longest page becomes that page's length.
TEST_F(ImprinterPage, OffsetOutsideThePageIsCorrected) {
    EndorserSettings()[0].EnableEndorse = 1;
    CurrentModelRecord.BufferMode = 0;  // 14-inch pages
    Open();
    auto* offset = Ctl<QLineEdit>(kCtlImpOffset);
    offset->setText("-1");
    EXPECT_EQ(page_->Validate(), offset);
    EXPECT_EQ(offset->text(), "0.000");
    EXPECT_EQ(page_->Validate(), nullptr);
    offset->setText("15");
    EXPECT_EQ(page_->Validate(), offset);
    EXPECT_EQ(offset->text(), "14.000");
}

TEST_F(ImprinterPage, FontListsAndWidths) {
    CurrentModelRecord.ImprinterFlags = 0x2 | 0x4 | 0x8;
    ImprinterSettings().EndorseFont = 1;
    ImprinterSettings().EndorseBoldFont = 4;
    Open();
    EXPECT_EQ(Items(kCtlImpFont), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(Items(kCtlImpWidth), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Ctl<QComboBox>(kCtlImpWidth)->currentData().toUInt(), 1u);
    EXPECT_TRUE(Ctl<QWidget>(kCtlImpBold)->isHidden());
    Choose(kCtlImpWidth, 2);
    page_->Commit(false);
    EXPECT_EQ(+ImprinterSettings().EndorseFont, 1);
    EXPECT_EQ(+ImprinterSettings().EndorseBoldFont, 8);

    // The font lists of imprinter type 16: narrow is no width of the
    // vertical font, and vertical no font of the narrow width.
    CurrentModelRecord.ImprinterSupport = 16;
    ImprinterSettings().EndorseFont = 0;
    ImprinterSettings().EndorseBoldFont = 0;
    Open();
    Choose(kCtlImpFont, 1);
    EXPECT_EQ(Items(kCtlImpWidth), (std::vector<unsigned>{0, 1}));
    // The bold check of the flag-word models; the narrow font clears it.
    CurrentModelRecord.ImprinterSupport = 3;
    CurrentModelRecord.CapabilityWord3 = 0x1000;
    Open();
    EXPECT_FALSE(Ctl<QWidget>(kCtlImpBold)->isHidden());
    EXPECT_EQ(Items(kCtlImpFont), (std::vector<unsigned>{0, 1, 2}));
    Choose(kCtlImpFont, 2);
    EXPECT_FALSE(Ctl<QCheckBox>(kCtlImpBold)->isEnabled());
    page_->Commit(false);
    EXPECT_EQ(+ImprinterSettings().EndorseBoldFont, 0);
}

TEST_F(ImprinterPage, TokensAndSample) {
    EndorserSettings()[0].EnableEndorse = 1;
    std::strcpy(EndorserSettings()[0].EndorseString, "No.");
    Open();
    page_->OnTokenCommand(7309);
    page_->OnTokenCommand(7312);  // "%05ud"
    EXPECT_EQ(Ctl<QLineEdit>(kCtlImpTemplate)->text(), "No./%05ud");
    EXPECT_FALSE(Ctl<QLineEdit>(kCtlImpSample)->text().isEmpty());
    EXPECT_NE(Ctl<QLineEdit>(kCtlImpSample)->text(), Ctl<QLineEdit>(kCtlImpTemplate)->text());
    EXPECT_FALSE(page_->IsTokenGreyed(7315));  // no device: every token offered
    page_->Commit(false);
    EXPECT_STREQ(EndorserSettings()[0].EndorseString, "No./%05ud");
}

// The software endorser takes the counter and template while the check is
// on; split images or multi-image output keep the check off.
TEST_F(ImprinterPage, DigitalEndorserFollowsTheImprinter) {
    EndorserSettings()[0].EnableEndorse = 1;
    ModuleSettings().EndorseSync = 1;
    Open();
    EXPECT_TRUE(Ctl<QCheckBox>(kCtlImpDigital)->isChecked());
    Ctl<QLineEdit>(kCtlImpCounter)->setText("500");
    Ctl<QRadioButton>(kCtlImpDecrement)->setChecked(true);
    Ctl<QLineEdit>(kCtlImpTemplate)->setText("A%04ud");
    page_->Commit(false);
    for (const ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
        EXPECT_EQ(+x->DEndoCount, 500u);
        EXPECT_EQ(+x->DEndoMode, 1);
        EXPECT_EQ(+x->DigitalEndorser, 1);
        EXPECT_STREQ(x->DEndoString, "A%04ud");
    }
    EXPECT_EQ(+ModuleSettings().EndorseSync, 1);

    Open();
    page_->SyncDigitalEndorser(true);
    EXPECT_FALSE(Ctl<QWidget>(kCtlImpDigital)->isEnabled());
    page_->Commit(true);
    EXPECT_EQ(+ModuleSettings().EndorseSync, 0);
}

// The counter's maximum by the device's counter type, in a session with
// the real support library whose answer to the counter type is replaced.
class DeviceCounterRange : public scanctltest::ScanctlSession {
protected:
    static inline DWORD type_ = 0;
    static DWORD FakeCounterType(void*) { return type_; }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
};

TEST_F(DeviceCounterRange, MaximumOfTheDevicesCounterType) {
    ASSERT_TRUE(OpenSession(86, &DeviceCounterRange::Notice));
    ASSERT_TRUE(plat::PrepareWidgetThread());
    ASSERT_NE(DeviceHandle, nullptr);
    const EntryProc saved = ScEntryTable[kEntry_SC_SupportEndoCounterType].proc;
    ScEntryTable[kEntry_SC_SupportEndoCounterType].proc = reinterpret_cast<EntryProc>(&FakeCounterType);
    const ScannerTableEntry model = CurrentModelRecord;
    CurrentModelRecord.ImprinterSupport = 3;
    CurrentModelRecord.EndorserFlags = 1;
    const EndorserSettingRecord endorser = EndorserSettings()[0];
    const ImprinterSettingsBlock imprinter = ImprinterSettings();
    EndorserSettings()[0].EnableEndorse = 1;
    ImprinterSettings().EndorseYOffset = 0;
    const struct {
        DWORD type;
        const char* tmpl;
        const char* counter;
        const char* corrected;  // null: accepted
    } cases[] = {
        {0x202, "%05ud", "100000", "99999"}, {0x202, "%06ud", "16777215", nullptr},
        {0x202, "%06ud", "16777216", "16777215"}, {0x404, "", "99999999", nullptr},
        {0x404, "%03ud", "1000", "999"}, {0, "%08ud", "65536", "65535"},
    };
    QWidget parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tmpl) + " " + c.counter);
        type_ = c.type;
        CFuncEndorser page;
        page.Create(&parent);
        page.OnInitDialog();
        page.Ctl<QLineEdit>(kCtlImpTemplate)->setText(c.tmpl);
        auto* counter = page.Ctl<QLineEdit>(kCtlImpCounter);
        counter->setText(c.counter);
        QWidget* refused = page.Validate();
        if (c.corrected) {
            EXPECT_EQ(refused, counter);
            EXPECT_EQ(counter->text().toStdString(), c.corrected);
        } else {
            EXPECT_EQ(refused, nullptr);
        }
    }
    // The token menu greys what the counter cannot print.
    type_ = 0x202;
    CFuncEndorser page;
    page.Create(&parent);
    page.OnInitDialog();
    EXPECT_TRUE(page.IsTokenGreyed(7306));
    EXPECT_FALSE(page.IsTokenGreyed(7315));
    EXPECT_FALSE(page.IsTokenGreyed(7312));
    type_ = 0;
    EXPECT_TRUE(page.IsTokenGreyed(7315));
    ScEntryTable[kEntry_SC_SupportEndoCounterType].proc = saved;
    CurrentModelRecord = model;
    EndorserSettings()[0] = endorser;
    ImprinterSettings() = imprinter;
    CloseSession();
}

}  // namespace
