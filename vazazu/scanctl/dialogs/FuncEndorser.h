// The imprinter page of the Option dialog (CFuncEndorser, dialog 141, tab
// "Imprinter(Endorser)"): which imprinter prints, its vertical offset,
// direction, font and width, the counter's start, step and direction and
// the print template with its sample and menu of tokens; the counter is
// checked against the device's counter range and the offset against the
// model's longest page. It can hand its counter and template to the
// software endorser of the filter plug-ins.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

#include <memory>

#include <string>

enum FuncEndorserControl : int {
    kCtlImpSample = 1115,
    kCtlImpOffsetLabel = 1117,
    kCtlImpOffset = 1118,
    kCtlImpOffsetUnit = 1119,
    kCtlImpDirectionLabel = 1120,
    kCtlImpFront = 1121,
    kCtlImpBack = 1122,
    kCtlImpCounterLabel = 1123,
    kCtlImpCounter = 1124,
    kCtlImpStepLabel = 1125,
    kCtlImpIncrement = 1126,
    kCtlImpDecrement = 1127,
    kCtlImpTemplateLabel = 1128,
    kCtlImpTemplate = 1129,
    kCtlImpTokenMenu = 1130,
    kCtlImpEnableCheck = 1132,
    kCtlImpDirection = 1133,
    kCtlImpStep = 1134,
    kCtlImpEnable = 1136,
    kCtlImpFontLabel = 1137,
    kCtlImpFont = 1149,
    kCtlImpWidth = 1150,
    kCtlImpTypeIcon = 1160,
    kCtlImpBoldIcon = 1161,
    kCtlImpPreImprinter = 1239,
    kCtlImpBold = 1278,
    kCtlImpDigital = 1322,
    kCtlImpSurface = 453,
    kCtlImpCounterDirection = 465,
};

class CFuncEndorser : public CFuncPage {
public:
    CFuncEndorser() : CFuncPage(141) {}

    BOOL OnInitDialog() override;
    // The counter and offset checks: null when both are valid, else the
    // edit whose (already corrected) value is to be focused.
    QWidget* Validate();
    void Commit(bool splitImage);
    // Copies the counter, step, direction and template to the software
    // endorser while the digital-endorser check is on.
    void SyncDigitalEndorser(bool splitImage);
    // Re-expresses the offset in another unit (0 inch, 1 mm, 2 pixel).
    void SetUnit(int unit);
    void UpdateSample();
    void RefreshControls();
    // A token command of the template menu (7294-7315): appends its token.
    void OnTokenCommand(int command);
    // The token menu's commands that the device's counter cannot print.
    bool IsTokenGreyed(int command) const;

    int EnableChoice() const;
    // The rotation page's split-image check, given on every tab change.
    void SetSplitImage(bool split) { split_ = split; }
    int Unit() const { return unit_; }

    // The offset between 1/1200 inch and the display unit, and its text.
    static double ToDisplayUnit(long value, int unit);
    static long FromDisplayUnit(double value, int unit);
    static std::string DisplayText(double value, int unit);

protected:
    void BuildControls(QWidget& page) override;

private:
    void LoadControls();
    void BuildFontLists(int font, int width);
    void ShowTokenMenu();
    long OffsetFromText() const;

    int unit_ = 0;
    bool split_ = false;
    std::unique_ptr<CIRadButton> side_;
    std::unique_ptr<CIRadButton> counterDirection_;
};
