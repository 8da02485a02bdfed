// The "Quality" page of the advanced image dialog (CImageEmpDlg, dialog 167),
// shown for the colour image modes: the emphasis / de-screen choice (of
// which only "&None" is enabled), the white level follower and the reverse
// output of the working records.
#pragma once

#include "vazazu/scanctl/dialogs/ImagePage.h"

#include <memory>

class CIComboBoxEx;
class CIRadButton;

enum ImageEmpControl : int {
    kCtlEmpNone = 1218,
    kCtlEmpHigh = 1220,
    kCtlEmpMid = 1221,
    kCtlEmpLow = 1222,
    kCtlEmpEdgeExtract = 214,
    kCtlEmpDescreen1 = 541,
    kCtlEmpDescreen2 = 1224,
    kCtlEmpDescreen3 = 1225,
    kCtlEmpDescreen4 = 1226,
    kCtlEmpWlfLabel = 1082,
    kCtlEmpWlf = 185,
    kCtlEmpReverse = 542,
};

class CImageEmpDlg : public CImagePage {
public:
    CImageEmpDlg();
    ~CImageEmpDlg() override;

    void Refresh();
    // Reads the controls into the page's values (the advanced dialog does it
    // before a tab change and OK while the page is shown).
    void ReadControls();
    void Commit();
    void LoadDefaults();
    int Emphasis() const { return emphasis_; }

protected:
    void BuildControls(QWidget& page) override;
    void OnInitDialog() override { Refresh(); }

private:
    void WriteControls();

    std::unique_ptr<CIRadButton> group_;
    std::unique_ptr<CIComboBoxEx> wlf_;
    int reverse_ = 0;
    int emphasis_ = -1;
};
