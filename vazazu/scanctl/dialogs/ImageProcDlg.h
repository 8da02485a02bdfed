// The "Image Filter" page of the advanced image dialog (CImageProcDlg,
// dialog 508): edge processing (none, edge extraction, background smoothing
// or one of three emphasis levels), mirroring and the variance of the STVQ
// threshold technique, of the working front slot.
#pragma once

#include "vazazu/scanctl/dialogs/ImagePage.h"

#include <memory>

class CIRadButton;

enum ImageProcControl : int {
    kCtlProcNone = 232,
    kCtlProcEdgeExtract = 214,
    kCtlProcSmoothing = 223,
    kCtlProcHigh = 216,
    kCtlProcMid = 218,
    kCtlProcLow = 220,
    kCtlProcStvq = 227,
    kCtlProcMirror = 224,
    kCtlProcVariance = 230,
    kCtlProcVarianceEdit = 298,
    kCtlProcVarianceLabel = 1078,
    kCtlProcLowLabel = 1079,
    kCtlProcHighLabel = 1080,
    kCtlProcTitle = 1139,
    kCtlProcWarning = 1164,
};

// Edge-processing values: the emphasis level in the low byte, smoothing in
// the third and edge extraction in the top byte.
inline constexpr DWORD kEdgeNone = 0;
inline constexpr DWORD kEdgeSmoothing = 0x10000;
inline constexpr DWORD kEdgeExtraction = 0x1000000;

class CImageProcDlg : public CImagePage {
public:
    CImageProcDlg();
    ~CImageProcDlg() override;

    // Loads the page from the slot.
    void Refresh();
    // The image kind after an image-mode change (0-4): the enabling.
    void OnModeChanged(WORD imageKind);
    void Commit();
    void LoadDefaults();
    // The selected edge-processing value, as the controls show it.
    DWORD PackedValue();
    // A radio button was clicked: the enabling again.
    void OnEdgeClicked();
    void OnSliderMoved();
    WORD ImageKind() const { return imageKind_; }

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override { Refresh(); }

private:
    void ApplyEnabling();
    void ReadControls();
    void WriteControls();

    std::unique_ptr<CIRadButton> group_;
    DWORD edge_ = 0;
    int stvq_ = 0;
    int mirror_ = 0;
    int slider_ = 0;
    int variance_ = 0;
    WORD imageKind_ = 0;
};

// The image kind of the working record: 3 SEE, 4 automatic separation, else
// 2 or 1 for the grayscale and halftone modes, 0 otherwise.
WORD ImageKindOfWorkingRecord();
