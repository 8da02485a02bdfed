// The "Gray" page of the advanced image dialog (CImageDensityDlg, dialog
// 134): the gamma pattern with its custom gamma, the white level follower,
// the dropout colour and the reverse output of the working records; and the
// editor of the three custom dropout colours, which runs luttool's dropout
// dialog on a LUT file in the settings folder.
#pragma once

#include "vazazu/scanctl/dialogs/ImagePage.h"

#include <memory>
#include <string>

class CIComboBoxEx;
class CNumEdit;
class QWidget;

enum ImageDensityControl : int {
    kCtlGammaGroupLabel = 1282,
    kCtlGammaPatternLabel = 1077,
    kCtlGammaPattern = 411,
    kCtlCustomGammaLabel = 1155,
    kCtlCustomGamma = 483,
    kCtlCustomGammaSpin = 484,
    kCtlWlfLabel = 1082,
    kCtlWlf = 185,
    kCtlDropoutLabel = 503,
    kCtlDropout = 295,
    kCtlDropoutWarning = 1165,
    kCtlReverse = 234,
};

class CImageDensityDlg : public CImagePage {
public:
    CImageDensityDlg();
    ~CImageDensityDlg() override;

    // Reads the page's values from the working records and shows them.
    void Refresh();
    // The advanced dialog's mode code (0 black and white, 1 halftone, 2
    // grayscale, 3 SEE, 4 automatic separation, 8 4-bit grayscale): the
    // enabling of the gamma, white-level-follower, dropout and reverse controls.
    void OnModeChanged(WORD modeCode);
    // Clamps the custom gamma to 0.1-10.0; the edit when it had to, else null.
    QWidget* ValidateCustomGamma();
    // Writes the page's values into the working records.
    void Commit();
    // Takes the page's settings from the default records, then refreshes.
    void LoadDefaults();

    // The control handlers.
    void OnGammaPatternChange();
    void OnCustomGammaChange();
    void OnCustomGammaSpin(int position);
    void OnCustomGammaKillFocus();
    void OnDropoutColourChange();

    WORD ModeCode() const { return modeCode_; }
    int RememberedDropoutColour() const { return rememberedDropout_; }
    // The dropout combo (the advanced dialog selects its first item after a
    // SEE choice that drops the colour).
    CIComboBoxEx& DropoutCombo() { return *dropout_; }

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override;

private:
    void FillGammaPattern();
    void FillDropoutColor();
    void EnableGammaControls();
    void EnableDropout();
    void EnableReverse();
    void ReadControls();
    void WriteControls();
    // Clamps the edit's value in tenths to the spin range; true when it had to.
    bool ClampCustomGamma();
    // The custom-colour editor for values 7-9; false when the choice is refused.
    bool EditCustomColour(DWORD value);

    std::unique_ptr<CIComboBoxEx> gammaPattern_;
    std::unique_ptr<CIComboBoxEx> wlf_;
    std::unique_ptr<CIComboBoxEx> dropout_;
    std::unique_ptr<CIComboBoxEx> secondCombo_;  // never attached to a window
    CNumEdit* customGammaEdit_ = nullptr;
    std::string customGammaText_;
    int reverse_ = 0;
    WORD modeCode_ = 0;
    WORD rememberedGamma_ = 0;
    int rememberedDropout_ = 0;
    bool updating_ = false;
};

// The folder and name of luttool as scanctl loads it, and the kept entry
// point (null until a call bound it).
std::string LutToolLibraryPath();
