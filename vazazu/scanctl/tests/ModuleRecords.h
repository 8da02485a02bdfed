// The module-wide records and settings of scanctl that tests read and write
// directly: taken and put back as one. The test program puts back the
// records as they were at its start before every test (ModuleRecords.cpp),
// so that no test sees what an earlier one left in them.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include <string>

namespace scanctltest {

// Take, Restore and the private members are three parallel lists: a record added to one must be
// added to the other two. One that Restore writes but Take skips would be overwritten before each
// test with the member's initial value instead of the program's own.
class ModuleRecords {
public:
    void Take() {
        // A plain assignment copies pointers in the record, such as DefaultTables, as addresses.
        // The tables they point at are not saved and must still be loaded when the record is put
        // back and used.
        model_ = CurrentModelRecord;
        modelId_ = SelectedModelId;
        working_ = {WorkingParam, WorkingParamEx};
        front_ = FrontSideStore;
        back_ = BackSideStore;
        setA_ = CarrierSheetSetA;
        setB_ = CarrierSheetSetB;
        // MultiImageParam keeps params and their extensions in two arrays; slot i of both goes
        // into one pair here. CurrentSlot is not copied, so a test that moves it sets it back
        // itself, as MultiImageSheetTest does in TearDown.
        for (int i = 0; i < 4; ++i) slots_[i] = {MultiImageParam.Slot[i], MultiImageParam.SlotEx[i]};
        outputMode_ = MultiImageParam.OutputMode;
        variant_ = ModelVariant();
        imprinter_ = ImprinterSettings();
        for (int i = 0; i < kEndorserSettingCopies; ++i) endorser_[i] = EndorserSettings()[i];
        module_ = ModuleSettings();
        options_ = SourceOptions();
        luts_ = LutNames();
        settingsPath_ = g_SettingsPath;
        facts_ = ScanctlModule();
        view_ = CarrierSheetView;
        caller_ = DsCaller();
        scan_ = ScanState();
        start_ = ScanStart();
        stop_ = TransferStopRequested;
        phase_ = TransferPhase;
        skew_ = SkewAngle;
    }
    // Needs an earlier Take, and leaves the copies unchanged, so one Take serves every later
    // Restore.
    void Restore() const {
        CurrentModelRecord = model_;
        SelectedModelId = modelId_;
        WorkingParam = working_.param;
        WorkingParamEx = working_.ex;
        FrontSideStore = front_;
        BackSideStore = back_;
        CarrierSheetSetA = setA_;
        CarrierSheetSetB = setB_;
        // The comma keeps both assignments inside the unbraced loop body, so slot i gets its param
        // and its extension together.
        for (int i = 0; i < 4; ++i) MultiImageParam.Slot[i] = slots_[i].param, MultiImageParam.SlotEx[i] = slots_[i].ex;
        MultiImageParam.OutputMode = outputMode_;
        ModelVariant() = variant_;
        ImprinterSettings() = imprinter_;
        for (int i = 0; i < kEndorserSettingCopies; ++i) EndorserSettings()[i] = endorser_[i];
        ModuleSettings() = module_;
        SourceOptions() = options_;
        LutNames() = luts_;
        g_SettingsPath = settingsPath_;
        ScanctlModule() = facts_;
        CarrierSheetView = view_;
        DsCaller() = caller_;
        ScanState() = scan_;
        ScanStart() = start_;
        TransferStopRequested = stop_;
        TransferPhase = phase_;
        SkewAngle = skew_;
    }

private:
    ScannerTableEntry model_{};
    // This and the other initial values hold only until Take overwrites them.
    WORD modelId_ = 0xFFFF;
    ImageSlotPair working_, front_, back_, setA_, setB_, slots_[4];
    DWORD outputMode_ = 0;
    ModelVariantState variant_;
    ImprinterSettingsBlock imprinter_{};
    EndorserSettingRecord endorser_[kEndorserSettingCopies];
    ModuleSettingValues module_;
    SourceOptionsBlock options_{};
    LutNameBlock luts_{};
    // Holds the path alone; changes a test makes to the file's contents are not undone by Restore.
    std::string settingsPath_;
    ModuleFacts facts_;
    WORD view_ = 0;
    CallerFacts caller_{};
    ScanStateWords scan_;
    ScanStartState start_;
    int stop_ = 0;
    WORD phase_ = 0;
    LONG skew_ = kNoSkewAngle;
};

}  // namespace scanctltest
