// The operation-panel page of the Option dialog (CFuncScannerCtrl, dialog
// 154 or the model's variant 2133, 2137-2143): the scanner's panel, dial
// and buttons, low-speed feeding, the speed or quality preference and the
// power mode. The page has no tab, yet is made, initialised and committed
// with the others.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

#include <memory>

enum FuncScannerCtrlControl : int {
    kCtlPanelEnable = 1200,
    kCtlPanelDial = 1201,
    kCtlPanelDuplexButton = 1202,  // "ADF/FB Automatic change" outside dialog 154
    kCtlPanelLowSpeed = 1203,
    kCtlPanelSendTo = 1204,
    kCtlPanelScanButton = 1205,
    kCtlPanelScanMode = 1206,      // 1206 "[Scan] Button", 1207 "ADF Document Detection"
    kCtlPanelDocumentDetection = 1207,
    kCtlPanelQuickStart = 1208,    // 1208 "Quick Start", 1209 "Low Power"
    kCtlPanelLowPower = 1209,
    kCtlPanelPreferSpeed = 1236,
    kCtlPanelPreferQuality = 1277,
    kCtlPanelFrontBackStart = 1285,
};

class CFuncScannerCtrl : public CFuncPage {
public:
    explicit CFuncScannerCtrl(int dialogId = 154) : CFuncPage(dialogId) {}

    BOOL OnInitDialog() override;
    // Writes the page into the records; on models that set the power mode
    // on the device, sends it.
    void Commit();

    // The handlers.
    void OnPanelClicked();
    void OnScanClicked();
    void OnPreferQualityClicked();
    void OnPreferSpeedClicked();

protected:
    void BuildControls(QWidget& page) override;

private:
    void ScanRule();

    std::unique_ptr<CIRadButton> power_;
    std::unique_ptr<CIRadButton> scanMode_;
};
