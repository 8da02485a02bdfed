// The "TVQ" pages of the advanced image dialog: the adaptive-threshold
// settings of black-and-white scanning. CImageTvq (dialog 136) serves most
// models; CImageTvq3 (dialog 137) the models of kinds 2 to 5. Both refresh
// from the working extension record when created and write it only when
// committed.
#pragma once

#include "vazazu/scanctl/dialogs/ImagePage.h"

#include <memory>

class CIComboBoxEx;

enum ImageTvqControl : int {
    kCtlTvqOcr = 421,
    kCtlTvqImage = 422,
    kCtlTvqCurveLabel = 1176,
    kCtlTvqSlider = 334,
    kCtlTvqCurveEdit = 1105,
    kCtlTvqLight = 424,
    kCtlTvqDark = 425,
    kCtlTvqNormal = 427,
    kCtlTvqLightDensity = 428,
    kCtlTvqEqualToWhite = 1156,
    kCtlTvqGammaCurveLabel = 429,
    kCtlTvqGammaCurve = 430,
    kCtlTvqNoiseLabel = 1157,
    kCtlTvqNoise = 1109,
    kCtlTvqBallpoint = 1108,
    kCtlTvqSmoothing = 431,
};

// The parts both threshold pages share: the slider with its edit, the
// noise-removal list, the ball-point, smoothing and Equal to White boxes.
class CThresholdPage : public CImagePage {
public:
    explicit CThresholdPage(int dialogId);
    ~CThresholdPage() override;

    virtual void Commit() = 0;
    virtual void LoadDefaults() = 0;
    WORD ModeCode() const { return modeCode_; }
    // The slider moved: the edit follows it.
    void OnSliderMoved();
    // A scan-mode radio, or the smoothing box, was clicked.
    virtual void OnScanModeClicked() {}
    virtual void OnSmoothingClicked() {}

protected:
    // Makes the controls; the full page has the scan-mode, density and
    // gamma-curve controls too.
    void MakeControls(bool fullPage, const char* smoothingText);
    // The noise list with the record's value and the two boxes before it.
    void FillNoiseList();
    void ReadControls();
    void WriteControls();
    // The record's noise value: 0 off, else 5, 4, 3 or 2 by the matrix.
    static int RecordNoiseValue();
    // The thirteen threshold fields of the default record.
    static void CopyThresholdDefaults();

    std::unique_ptr<CIComboBoxEx> noise_;
    int slider_ = 0;
    int curveEdit_ = 0;
    int ballpoint_ = 0;
    int smoothing_ = 0;
    int equalToWhite_ = 0;
    int noiseValue_ = -1;
    WORD modeCode_ = 0;
};

class CImageTvq : public CThresholdPage {
public:
    CImageTvq();
    ~CImageTvq() override;

    void Refresh();
    void Commit() override;
    void LoadDefaults() override;
    void OnScanModeClicked() override;

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override { Refresh(); }

private:
    void UpdateGammaCurve();
    void ReadOwnControls();
    void WriteOwnControls();

    std::unique_ptr<CIComboBoxEx> gammaCurve_;
    int scanMode_ = -1;
    int density_ = -1;
    int gammaCurveValue_ = -1;
    WORD rememberedOcrCurve_ = 0;
    WORD rememberedImageCurve_ = 0;
};

class CImageTvq3 : public CThresholdPage {
public:
    CImageTvq3();
    ~CImageTvq3() override;

    void Refresh();
    void Commit() override;
    void LoadDefaults() override;
    void OnSmoothingClicked() override { UpdateEnables(); }

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override { Refresh(); }

private:
    void UpdateEnables();
};
