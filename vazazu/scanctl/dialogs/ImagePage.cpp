// The base of the child pages and their shared pieces.
#include "vazazu/scanctl/dialogs/ImagePage.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"


#include <QWidget>

// Supplies the creation step of the image pages and helpers that move values between list, working
// records and default records. Create makes the window before OnInitDialog runs; a repeated call
// returns true without initialising again. The white level helpers share one coding of two record
// words, so filling, storing and defaults must change together.
bool CImagePage::Create(QWidget* parent) {
    if (window_) return true;
    if (!MakeWindow(parent)) return false;
    OnInitDialog();
    // Initialisation can call DestroyParentWindow, so the window is tested again here.
    return window_ != nullptr;
}

void CImagePage::DestroyParentWindow() {
    if (destroyParent) destroyParent();
}

void FillWhiteLevelFollower(CIComboBoxEx& combo) {
    combo.ResetContent();
    AddComboExItemRes(combo, 14, 2);
    AddComboExItemRes(combo, 15, 1);
    AddComboExItemRes(combo, 23, 0);
    // wlfDisabled and wlfSpecified are the background-compensation words.
    ImageSlotParam& w = WorkingParam;
    // BackGroundAuto is tested first: with Auto 0 and Compensate 1 the value is 2, and storing
    // that 2 clears Compensate as well.
    DWORD value = w.BackGroundAuto == 0 ? 2 : w.BackGroundCompensate == 0 ? 1 : 0;
    if (dlgmodel::WlfLocked()) {
        // Under the lock, merely filling the list changes the working record.
        w.BackGroundCompensate = w.BackGroundAuto = 1;
        value = 0;
    }
    SelectComboExItemByData(value, combo);
}

void StoreWhiteLevelFollower(int value) {
    ImageSlotParam& w = WorkingParam;
    switch (value) {
    case 0: w.BackGroundCompensate = 1, w.BackGroundAuto = 1; break;
    case 1: w.BackGroundCompensate = 0, w.BackGroundAuto = 1; break;
    case 2: w.BackGroundCompensate = 0, w.BackGroundAuto = 0; break;
    // An unknown value leaves both words as they were.
    default: break;
    }
}

void LoadWhiteLevelFollowerDefaults() {
    ImageSlotParam& w = WorkingParam;
    if (dlgmodel::WlfLocked()) {
        w.BackGroundCompensate = w.BackGroundAuto = 1;
        return;
    }
    w.BackGroundCompensate = DefaultSlotParam.BackGroundCompensate;
    w.BackGroundAuto = DefaultSlotParam.BackGroundAuto;
}

void CopyDefaultFields(std::initializer_list<WORD ImageSlotParam::*> fields) {
    for (auto field : fields) WorkingParam.*field = DefaultSlotParam.*field;
}

void CopyDefaultFields(std::initializer_list<WORD ImageSlotParamEx::*> fields) {
    for (auto field : fields) WorkingParamEx.*field = DefaultSlotParamEx.*field;
}

void SaveCarrierSheetBackup() {
    const ImageSlotParam& w = WorkingParam;
    if (!dlgmodel::Option(0x100000) || !(IsCarrierSheetMode1(w) || (w.CombineMode == 3 && w.PaperSupply == 0))) return;
    // Any view other than 7 or 8 leaves the backup untouched.
    if (CarrierSheetView == 7 || CarrierSheetView == 8) ExchangeSlotBackup(CarrierSheetView);
}

bool IsColourImageMode(WORD mode) { return mode >= 5 && mode <= 7; }

bool SoftwareOptionApp() { return DsCaller().PackageCaller != 0; }
