// The "Color" page of the advanced image dialog (CImageOpt1Dlg, dialog 152):
// the tone curve of the working records (shadow and highlight, contrast and
// brightness, gamma and the binarisation threshold), as one common curve or
// for red, green and blue apart, the preset gamma and the sRGB output. A
// "Sample" and an "After" picture show a sample before and after the curve;
// Ctrl+V takes the sample from the clipboard.
#pragma once

#include "vazazu/scanctl/dialogs/ImagePage.h"
#include "vazazu/scanctl/dialogs/ToneCurve.h"

#include <memory>
#include <string>

class CIComboBoxEx;
class CITabCtrl;
class CNumEdit;
class QObject;
class QEvent;

enum ImageOpt1Control : int {
    kCtlOptSampleGroup = 1283,
    kCtlOptAfterGroup = 1284,
    kCtlOptSample = 1211,
    kCtlOptAfter = 1212,
    kCtlOptLabel1 = 1185,
    kCtlOptEdit1 = 1197,
    kCtlOptSlider1 = 1189,
    kCtlOptLabel2 = 1196,
    kCtlOptEdit2 = 188,
    kCtlOptSlider2 = 207,
    kCtlOptTabs = 1217,
    kCtlOptCommon = 1186,
    kCtlOptColour = 1187,
    kCtlOptRed = 1188,
    kCtlOptGreen = 1190,
    kCtlOptBlue = 1191,
    kCtlOptSrgb = 1275,
    kCtlOptPresetLabel = 1077,
    kCtlOptPreset = 540,
};

// The preview pictures' size.
inline constexpr int kTonePreviewWidth = 128;
inline constexpr int kTonePreviewHeight = 148;

class CImageOpt1Dlg : public CImagePage {
public:
    CImageOpt1Dlg();
    ~CImageOpt1Dlg() override;

    void Refresh();
    void Commit();
    void LoadDefaults();
    // The item parameter of the current tab (0 Shadow/Highlight, 1
    // Contrast/Brightness, 2 Gamma, 3 Threshold).
    int CurrentTab() const { return currentTab_; }
    // The sRGB box as it stands.
    int Srgb() const;
    // The values the page holds (for the preview and the tests).
    const ToneValues& Values() const { return values_; }

    // Control handlers.
    void OnSliderMoved(int sliderId);
    // Validates edit 1197 or 188 (on leaving it, on Return and before a tab
    // change); the edit when its value changed, else null.
    QWidget* ValidateEdit(int editId);
    // A tab change: false when it is refused (an edit held a value out of range).
    bool OnTabChanging();
    void OnTabChanged();
    void OnColourSelectClicked();
    void OnColourClicked();
    void OnSrgbClicked();
    void OnPresetChange();
    // Ctrl+V: the clipboard's bitmap becomes the sample.
    void PasteSample();
    // The sample from a bitmap (header and rows), shown in the Sample picture.
    void SetSampleImage(const plat::BITMAPINFOHEADER& header, const BYTE* bits);
    // Builds the tables and draws the After picture.
    void DrawAfter();
    const ToneTables& Tables() const { return tables_; }

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override;

private:
    void FillPresetGamma();
    void EnablePresetGamma();
    void LoadValues();
    void ShowTab();
    void UpdateEnables();
    void StoreSliders();
    void ReadControls();
    void WriteControls();
    void RebuildTabs();
    bool ValuesAllowed() const;
    bool ValueControlsEnabled() const;
    void ShowSample();
    bool HandleKey(QObject* target, QEvent* event);
    int SelectedColour() const { return colourSelect_ == 1 ? colour_ : 0; }

    std::unique_ptr<CIComboBoxEx> preset_;
    std::unique_ptr<CITabCtrl> tabs_;
    CNumEdit* edit1_ = nullptr;
    CNumEdit* edit2_ = nullptr;
    class KeyFilter;
    std::unique_ptr<KeyFilter> keys_;
    int slider1_ = 0;
    int slider2_ = 0;
    int colourSelect_ = 0;
    int colour_ = 0;
    double edit1Value_ = 0;
    int edit2Value_ = 0;
    int srgb_ = 0;
    int currentTab_ = 0;
    ToneValues values_;
    int previousTab_ = 0;
    int previousColourSelect_ = 0;
    int previousColour_ = 0;
    ToneTables tables_{};
    SampleImage sample_;
    WORD rememberedPreset_ = 0;
    bool updating_ = false;
};

// True when the stored brightness words hold 256 minus the brightness shown.
bool BrightnessReversed();
