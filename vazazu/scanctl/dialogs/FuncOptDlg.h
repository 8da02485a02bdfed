// The job and cache page of the Option dialog (CFuncOptDlg, dialog 140,
// tab "Job/Cache"): the cache mode and memory, batch and multifeed
// detection, pre-pick, the over-skew check, paper protection and blank-page
// skipping by dot ratios or, for a multi-level read, by one sensitivity.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

enum FuncOptControl : int {
    kCtlOptBlackSlider = 237,
    kCtlOptWhiteSlider = 239,
    kCtlOptBatchLabel = 301,
    kCtlOptBatch = 302,
    kCtlOptCacheLabel = 303,
    kCtlOptMultifeed = 304,
    kCtlOptPrePick = 305,
    kCtlOptBlackLabel = 308,
    kCtlOptWhiteLabel = 312,
    kCtlOptCache = 1000,
    kCtlOptBlackText = 1081,
    kCtlOptWhiteText = 1082,
    kCtlOptMegabytes = 1119,
    kCtlOptMemory = 1141,
    kCtlOptMemoryLabel = 1143,
    kCtlOptMultifeedLabel = 1144,
    kCtlOptPrePickLabel = 1145,
    kCtlOptMemorySpin = 1147,
    kCtlOptBlankIcon = 1162,
    kCtlOptMultifeedIcon = 1163,
    kCtlOptBatchIcon = 1164,
    kCtlOptOverSkewIcon = 1165,
    kCtlOptPrePickIcon = 1166,
    kCtlOptBlankGroup = 1167,
    kCtlOptBlackPercent = 1168,
    kCtlOptWhitePercent = 1169,
    kCtlOptProtectionIcon = 1170,
    kCtlOptOverSkew = 1228,
    kCtlOptPaperProtection = 1229,
    kCtlOptPrePickCheck = 1238,
    kCtlOptBlankSkip = 1286,
    kCtlOptHigh = 1287,
    kCtlOptLow = 1288,
};

// The cache choice the page made last (process-wide, outlives the dialog)
// and the settings layer's flag that the cache combo was filled or changed.
extern WORD lastCacheChoice;
extern DWORD CacheChangedFlag;

class CFuncOptDlg : public CFuncPage {
public:
    CFuncOptDlg() : CFuncPage(140) {}

    BOOL OnInitDialog() override;
    // The memory size check: null when valid, else the corrected memory
    // edit to focus.
    QWidget* Validate();
    // Writes the page into the records; `reset` clears the blank-page
    // values (the multi-level read changed with the rotation page).
    void Commit(bool reset);
    // The rotation page's unsaved detection kind and priority, and a copy of
    // the working records with its choices.
    void RefreshFromRotation(int detection, int priority, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
    // The multi-level read test of the dialog for a slot and its extension.
    bool ReadsMultiLevelImage(const ImageSlotParam& slot, const ImageSlotParamEx& ext) const;

    bool MultiLevel() const { return multiLevel_; }
    void SetMultiLevel(bool value) { multiLevel_ = value; }

    // The handlers.
    void OnSliderMoved();
    void OnCacheChange();
    void OnMultifeedChange();
    void OnBlankSkipClicked();
    void OnPrePickOrBatchChange(int comboId);

protected:
    void BuildControls(QWidget& page) override;

private:
    void FillCombos();
    void SetBlankPageForm();
    void FillCacheCombo();
    void ApplyEnablingRules();
    void ExchangeFromControls();
    void ExchangeToControls();
    void ShowSliderTexts();
    bool SensitivityForm() const;
    // A copy of the working record with this page's detection choices.
    ImageSlotParam WorkingWithPageChoices() const;

    int detection_ = 0, priority_ = 0, rotation_ = 0;
    bool multiLevel_ = false;
    int black_ = 0, white_ = 0;
    unsigned memory_ = 0;
    bool blankSkip_ = false;
    WORD passThrough_ = 0;
};

// The multi-level read test: whether the device reads the slot as a grey or
// colour image from which the output is made, with `priority` the
// detection priority the page has chosen (the compression page asks it too).
bool ReadsMultiLevelImage(int priority, const ImageSlotParam& slot, const ImageSlotParamEx& ext);

// The cache combo code of a record's fields and back: 0 none, 1 read ahead,
// 2 RAM cache, 3 the scanner's memory, 4 both.
WORD CacheCodeOfRecord(const ImageSlotParam& slot);
void CacheFieldsOfCode(WORD code, WORD* cacheMode, WORD* scannerMemory);
