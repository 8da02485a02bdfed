// The paper-size list dialog: the model's sizes with the user's names, the
// buttons of the selection, moving lines, the user-defined sizes edited
// through the custom paper dialog, the order stored on OK and nothing on
// Cancel; with the real support library the sizes an application allowed,
// and the chosen size reaching the source's ICAP_SUPPORTEDSIZES.
#include "vazazu/scanctl/dialogs/CustomPaperDlg.h"
#include "vazazu/scanctl/dialogs/PaperSizeDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/testsupport/WindowShot.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <cstring>
#include <vector>

namespace {

using dlgtest::Find;
using dlgtest::Press;
using dlgtest::Type;

std::vector<WORD> Codes(const WORD* list) {
    std::vector<WORD> out;
    for (; list && *list != 0xFFFF; ++list) out.push_back(*list);
    return out;
}

// Keeps the paper lists the dialog writes and gives them back.
class PaperLists {
public:
    PaperLists() {
        for (WORD type : {WORD{0}, WORD{22}, WORD{29}}) saved_.push_back({type, Codes(PaperListOfType(type))});
        std::memcpy(alt_, AlternativePaperList(false), sizeof alt_);
        std::memcpy(altCs_, AlternativePaperList(true), sizeof altCs_);
        language_ = LanguageCode;
    }
    ~PaperLists() {
        for (auto& [type, codes] : saved_) std::copy(codes.begin(), codes.end(), EditablePaperListOfType(type));
        std::memcpy(AlternativePaperList(false), alt_, sizeof alt_);
        std::memcpy(AlternativePaperList(true), altCs_, sizeof altCs_);
        LanguageCode = language_;
    }

private:
    std::vector<std::pair<WORD, std::vector<WORD>>> saved_;
    WORD alt_[kAlternativePaperListSize], altCs_[kAlternativePaperListSize];
    std::string language_;
};

std::vector<WORD> Lines(QDialog& d) {
    auto* list = Find<QListWidget>(&d, kCtlPaperList);
    std::vector<WORD> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(static_cast<WORD>(list->item(i)->data(Qt::UserRole).toUInt()));
    return out;
}

bool Enabled(QDialog& d, int id) { return Find<QPushButton>(&d, id)->isEnabled(); }

class PaperSizeList : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        CurrentModelRecord.BufferMode = 0;  // list 3, 5, 6, 7, 8, 13, 15, 16, 19, 21, 29, 31, 0, 32, 33
    }
    PaperLists lists_;
};

TEST_F(PaperSizeList, TheModelsSizesWithTheUserNamesAndTheButtons) {
    std::strcpy(WorkingParam.CustomName2, "Invoice");
    CPaperSizeDlg dialog(nullptr);
    std::vector<WORD> lines;
    QString custom2, custom3;
    bool noneUp = true, noneDown = true, noneCustom = true, firstUp = true, firstDown = false, lastDown = true,
         lastCustom = false;
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        lines = Lines(d);
        auto* list = Find<QListWidget>(&d, kCtlPaperList);
        custom2 = list->item(13)->text();
        custom3 = list->item(14)->text();
        noneUp = Enabled(d, kCtlPaperUp), noneDown = Enabled(d, kCtlPaperDown), noneCustom = Enabled(d, kCtlPaperCustom);
        list->setCurrentRow(0);
        firstUp = Enabled(d, kCtlPaperUp), firstDown = Enabled(d, kCtlPaperDown);
        list->setCurrentRow(list->count() - 1);
        lastDown = Enabled(d, kCtlPaperDown), lastCustom = Enabled(d, kCtlPaperCustom);
        plat::test::TakeWindowShot(&d, "scanctl_paper_size_list");
    });
    EXPECT_EQ(lines, Codes(PaperListOfType(0)));
    EXPECT_EQ(custom2, "Invoice");
    EXPECT_EQ(custom3, "Custom3");
    EXPECT_FALSE(noneUp || noneDown || noneCustom);  // no selection
    EXPECT_FALSE(firstUp);
    EXPECT_TRUE(firstDown);
    EXPECT_FALSE(lastDown);
    EXPECT_TRUE(lastCustom);
}

// Moving lines and OK: the model's list takes the new order, the order text
// goes into the working record and the four multi-image slots, the chosen
// line's code is the selection; with language "0409" the alternative list
// holds exactly the shown codes.
TEST_F(PaperSizeList, OkStoresTheOrderAndTheChoice) {
    LanguageCode = "0409";
    CPaperSizeDlg dialog(nullptr);
    dialog.selectedCode = 19;
    int selectedRow = -1;
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        auto* list = Find<QListWidget>(&d, kCtlPaperList);
        selectedRow = list->currentRow();
        Press(&d, kCtlPaperUp);    // Letter above B6L
        Press(&d, kCtlPaperUp);    // and above B6
        list->setCurrentRow(0);
        Press(&d, kCtlPaperDown);  // A4 below A5
        list->setCurrentRow(1);
        Press(&d, kCtlPaperListOk);
    });
    EXPECT_EQ(selectedRow, 8);
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(dialog.selectedCode, 3);
    const std::vector<WORD> order{5, 3, 6, 7, 8, 13, 19, 15, 16, 21, 29, 31, 0, 32, 33};
    EXPECT_EQ(Codes(PaperListOfType(0)), order);
    EXPECT_EQ(Codes(AlternativePaperList(false)), order);
    const std::string text = "5,3,6,7,8,13,19,15,16,21,29,31,0,32,33,-1";
    EXPECT_EQ(std::string(WorkingParam.PaperOrder), text);
    for (const ImageSlotParam& slot : MultiImageParam.Slot) EXPECT_EQ(std::string(slot.PaperOrder), text);
    EXPECT_EQ(std::string(WorkingParam.PaperOrder_cs), "");
}

TEST_F(PaperSizeList, OkWithoutSelectionKeepsTheCodeAndCancelKeepsEverything) {
    CPaperSizeDlg dialog(nullptr);
    dialog.selectedCode = 99;  // no such line
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) { Press(&d, kCtlPaperListOk); });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(dialog.selectedCode, 99);
    EXPECT_EQ(std::string(WorkingParam.PaperOrder), "3,5,6,7,8,13,15,16,19,21,29,31,0,32,33,-1");
    const std::vector<WORD> before = Codes(AlternativePaperList(false));  // "0409" not in use

    std::memset(WorkingParam.PaperOrder, 0, sizeof WorkingParam.PaperOrder);
    CPaperSizeDlg cancelled(nullptr);
    cancelled.selectedCode = 3;
    dlgtest::RunDialog(cancelled, [&](QDialog& d) {
        Find<QListWidget>(&d, kCtlPaperList)->setCurrentRow(1);
        Press(&d, kCtlPaperUp);
        Press(&d, kCtlPaperListCancel);
    });
    EXPECT_EQ(cancelled.selectedCode, 3);
    EXPECT_EQ(Codes(PaperListOfType(0)).front(), 3);
    EXPECT_EQ(std::string(WorkingParam.PaperOrder), "");
    EXPECT_EQ(Codes(AlternativePaperList(false)), before);
}

// "Custom..." edits the selected user-defined size: the size goes into the
// three side records, a new name shows in the line at its place.
TEST_F(PaperSizeList, CustomEditsTheSelectedUserDefinedSize) {
    WorkingParam.CustomWidth3 = 102000;
    WorkingParam.CustomLength3 = 132000;
    CPaperSizeDlg dialog(nullptr);
    dialog.selectedCode = 33;
    QString line;
    std::vector<WORD> lines;
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        auto* list = Find<QListWidget>(&d, kCtlPaperList);
        Press(&d, kCtlPaperUp);  // Custom3 above Custom2: the refilled list has the model's order
        dlgtest::ClickIntoDialog(
            Find<QAbstractButton>(&d, kCtlPaperCustom), "dlg104",
            [](QDialog& c) {
                Type(Find<QLineEdit>(&c, kCtlWidthEdit), "5");
                Type(Find<QLineEdit>(&c, kCtlLengthEdit), "7");
                Find<QLineEdit>(&c, kCtlPaperName)->setText("Receipt");
                Press(&c, kCtlSizeOk);
            });
        line = list->currentItem()->text();
        lines = Lines(d);
    });
    EXPECT_EQ(line, "Receipt");
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[13], 32);
    EXPECT_EQ(lines[14], 33);
    for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        EXPECT_EQ(+r->CustomWidth3, 60000u);
        EXPECT_EQ(+r->CustomLength3, 84000u);
    }
    EXPECT_STREQ(WorkingParam.CustomName3, "Receipt");
}

// Carrier-sheet mode 3 lists nothing, and its OK keeps the lists and the
// carrier-sheet order.
TEST_F(PaperSizeList, CarrierSheetModeThreeKeepsItsOrder) {
    CurrentModelRecord.CapabilityWord3 = 0x100000;
    WorkingParam.CombineMode = 3;
    std::strcpy(WorkingParam.PaperOrder_cs, "39,40,-1");
    const std::vector<WORD> before = Codes(PaperListOfType(29));
    CPaperSizeDlg dialog(nullptr);
    std::vector<WORD> lines{1};
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        lines = Lines(d);
        Press(&d, kCtlPaperListOk);
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(std::string(WorkingParam.PaperOrder_cs), "39,40,-1");
    EXPECT_EQ(Codes(PaperListOfType(29)), before);
}

TEST(PaperCodeInfo, OrientationSizeCodeAndName) {
    EXPECT_EQ(GetPaperCodeInfo(3).orientation, 0);
    EXPECT_EQ(GetPaperCodeInfo(3).supportedSize, TWSS_A4);
    EXPECT_EQ(GetPaperCodeInfo(4).orientation, 3);
    EXPECT_EQ(GetPaperCodeInfo(32).supportedSize, 0);
    EXPECT_EQ(GetPaperCodeInfo(32).name, "Custom2");
    EXPECT_EQ(GetPaperCodeInfo(500).name, "");
}

// Through scanctl's DS_Entry with the real support library and simulated
// scanner: an application that allows only A4 and Letter sees only those
// offered, and the size chosen from the main dialog's command is the
// application's current ICAP_SUPPORTEDSIZES.
class PaperSizeListThroughTheSource : public scanctltest::ScanctlSession {
protected:
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
    TW_UINT16 SetSizes(std::initializer_list<TW_UINT16> sizes) {
        const size_t bytes = sizeof(TW_ENUMERATION) + sizes.size() * sizeof(TW_UINT16);
        TW_CAPABILITY cap{ICAP_SUPPORTEDSIZES, TWON_ENUMERATION, plat::GlobalAlloc(plat::GHND, bytes)};
        auto* e = static_cast<TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer));
        e->ItemType = TWTY_UINT16;
        e->NumItems = static_cast<TW_UINT32>(sizes.size());
        e->CurrentIndex = e->DefaultIndex = 0;
        std::memcpy(e->ItemList, sizes.begin(), sizes.size() * sizeof(TW_UINT16));
        plat::GlobalUnlock(cap.hContainer);
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        plat::GlobalFree(cap.hContainer);
        return rc;
    }
    PaperLists lists_;
};

TEST_F(PaperSizeListThroughTheSource, AllowedSizesAreOfferedAndTheChoiceReachesTheSource) {
    ASSERT_TRUE(OpenSession(85, &PaperSizeListThroughTheSource::Notice));
    ASSERT_EQ(SetSizes({TWSS_A4, TWSS_USLETTER}), TWRC_SUCCESS) << Condition();
    TW_USERINTERFACE ui{1, 1, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    ASSERT_NE(window, nullptr);
    std::vector<WORD> lines;
    dlgtest::ClickIntoDialog(
        Find<QAbstractButton>(window, kCtlCustomPaper), "dlg2135",
        [&](QDialog& d) {
            lines = Lines(d);
            auto* list = Find<QListWidget>(&d, kCtlPaperList);
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->data(Qt::UserRole).toUInt() == 19) list->setCurrentRow(i);
            Press(&d, kCtlPaperListOk);
        });
    EXPECT_EQ(lines, (std::vector<WORD>{3, 19}));
    EXPECT_EQ(SizeLimitFlag, 1);
    // The model's list: the shown sizes first, the hidden ones after them in
    // their old order, none lost or doubled.
    EXPECT_EQ(Codes(PaperListOfType(CurrentModelRecord.BufferMode)),
              (std::vector<WORD>{3, 19, 5, 6, 7, 8, 13, 15, 16, 21, 29, 31, 0, 32, 33}));
    EXPECT_EQ(+WorkingParam.PaperSize, 19);
    EXPECT_EQ(CurrentItem(ICAP_SUPPORTEDSIZES) & 0xFFFF, TW_UINT32{TWSS_USLETTER});
    CloseSession();
}

}  // namespace
