// The rotation page of the Option dialog (CFuncRotDlg, dialog 139, tab
// "Rotation"): the rotation degree, the binding of the back side, the
// automatic size and skew detection with its priority, overscan, hole-punch
// removal, split image and the signed cropping offset. It reads the working
// record when it opens and writes the records only when the dialog commits;
// the other pages read its unsaved choices on every tab change.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

#include <memory>

enum FuncRotControl : int {
    kCtlRotFanfoldPicture = 1136,
    kCtlRotBookPicture = 1137,
    kCtlRotFanfold = 1138,
    kCtlRotBook = 1139,
    kCtlRotBindingIcon = 1161,
    kCtlRotDegree = 474,
    kCtlRotAutoDeskew = 475,
    kCtlRotDetection = 476,
    kCtlRotOverscan = 477,
    kCtlRotDetectionLabel = 1227,
    kCtlRotDetectionIcon = 1174,
    kCtlRotOverscanIcon = 1176,
    kCtlRotPriorityText = 1230,
    kCtlRotPriority = 1231,
    kCtlRotPriorityLabel = 1232,
    kCtlRotSpeedCaption = 1233,
    kCtlRotAccuracyCaption = 1234,
    kCtlRotPriorityMin = 1308,
    kCtlRotPriorityMax = 1309,
    kCtlRotExplanation0 = 9040,  // 9040-9043
    kCtlRotHolePunch = 809,
    kCtlRotSplit = 1307,
    kCtlRotOffset = 1310,        // the signed cropping offset, -5 to +5 mm
};

class CFuncRotDlg : public CFuncPage {
public:
    CFuncRotDlg() : CFuncPage(139) {}

    BOOL OnInitDialog() override;
    // Writes the page's values into the records (the dialog's OK).
    void Commit();

    // The values the Option dialog reads from this page.
    int DetectionKind() const { return detection_; }
    int Priority() const { return priority_; }
    int Rotation() const { return rotation_; }
    bool SplitImage() const;
    bool GrayOrColor() const { return grayOrColor_; }
    // Reads the controls into the page's values (UpdateData TRUE).
    void ExchangeFromControls();

    // The handlers.
    void OnDetectionChange();
    void OnRotationChange();
    void OnHolePunchChange();
    void OnPriorityMoved();
    void OnOverscanClicked();
    void OnAutoDeskewClicked();

protected:
    void BuildControls(QWidget& page) override;

private:
    void FillRotation();
    void FillDetection();
    void ApplyEnablingRules();
    void RecomputeGrayOrColor();
    void ShowRotationForDetection(int kind);

    std::unique_ptr<CIRadButton> binding_;
    int bindingValue_ = 0;  // 0 Book, 1 Fanfold
    int detection_ = 0;
    int priority_ = 0;
    int priorityMaximum_ = 2;
    int hole_ = 0;
    int rotation_ = 0;
    int offset_ = 0;  // -5 to +5 mm
    bool grayOrColor_ = false;
};
