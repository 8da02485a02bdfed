// The operation-panel page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncScannerCtrl.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>

namespace {

// Shows the scanner's panel, button, feeding and power settings as check boxes and radio pairs,
// and puts the user's choices back into the records. BuildControls makes the widgets and connects
// them, OnInitDialog loads them from the working records or from the device, and Commit reads them
// back, so the controls hold the state in between. The click handlers change which controls are
// enabled and leave the records alone. Several choices depend on model flags from dlgmodel, and an
// active carrier sheet mode clears some boxes on opening.
constexpr WORD kSettingMemoryBytes = 96;
constexpr int kPowerByte = 21;

bool DevicePowerMode() { return (dlgmodel::FeatureFlags() & 0x40) != 0; }
// Both bits are needed: 0x200 of the feature flags and bit 0 of the source flags. OnInitDialog
// uses the answer to show the box, and OnPanelClicked uses it to decide whether to touch the box.
bool FrontBackStartModel() {
    return (dlgmodel::FeatureFlags() & 0x200) != 0 && (dlgmodel::SourceFlags() & 0x1) != 0;
}
bool QualityModel() {
    const WORD k = dlgmodel::ScannerKind();
    return k == 7 || k == 8 || k == 13 || k == 14;
}
bool FuncScannerCtrlAnyCarrier() { return !IsNoCarrierSheetMode(); }

}  // namespace

// Lays the controls out from top to bottom with one running row counter. The check helper spans
// both columns and moves to the next row by itself.
void CFuncScannerCtrl::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    int row = 0;
    auto check = [&](int id, const char* text) {
        auto* c = MakeCheck(&page, id, text);
        grid->addWidget(c, row++, 0, 1, 2);
        return c;
    };
    auto* panel = check(kCtlPanelEnable, "&Enable Scanner Panel");
    check(kCtlPanelDial, "Enable Scanner D&ial");
    check(kCtlPanelDuplexButton, DialogId() == 154 ? "Enable [&Duplex] Button" : "AD&F/FB Automatic change");
    auto* scan = check(kCtlPanelScanButton, "Enable [&Scan] Button");
    check(kCtlPanelSendTo, "Enable [Send&To] Button");
    scanMode_ = std::make_unique<CIRadButton>(&page);
    // Does not advance the row, so both radios of a pair share one line in columns 0 and 1. The
    // caller must increment the row after the pair, or the next check box lands on top of it.
    auto radio = [&](CIRadButton* group, int id, const char* text, int value, int column) {
        auto* r = MakeRadio(&page, id, text);
        grid->addWidget(r, row, column);
        group->Add(r, value);
    };
    radio(scanMode_.get(), kCtlPanelScanMode, "[Scan] Button", 0, 0);
    radio(scanMode_.get(), kCtlPanelDocumentDetection, "ADF D&ocument Detection", 1, 1);
    ++row;
    check(kCtlPanelFrontBackStart, "Enable F&B Scanning Start");
    check(kCtlPanelLowSpeed, "Enable &Low Speed Feeding");
    auto* speed = check(kCtlPanelPreferSpeed, "P&refer Scanning Speed");
    auto* quality = check(kCtlPanelPreferQuality, "Prefer I&mage Quality");
    power_ = std::make_unique<CIRadButton>(&page);
    radio(power_.get(), kCtlPanelQuickStart, "&Quick Start", 0, 0);
    radio(power_.get(), kCtlPanelLowPower, "Low &Power", 1, 1);
    ++row;
    grid->setRowStretch(row, 1);
    // Qt emits clicked for a user's click but not for setChecked. Filling the page therefore
    // triggers none of these handlers, and OnInitDialog has to call them itself.
    QObject::connect(panel, &QCheckBox::clicked, &page, [this] { OnPanelClicked(); });
    QObject::connect(scan, &QCheckBox::clicked, &page, [this] { OnScanClicked(); });
    QObject::connect(quality, &QCheckBox::clicked, &page, [this] { OnPreferQualityClicked(); });
    QObject::connect(speed, &QCheckBox::clicked, &page, [this] { OnPreferSpeedClicked(); });
}

BOOL CFuncScannerCtrl::OnInitDialog() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    // The power radios start disabled, and the branch that reads the power mode from the device
    // enables them again. On other models they display the mode without letting the user change
    // it.
    EnableControls({kCtlPanelQuickStart, kCtlPanelLowPower}, false);
    auto* duplexButton = Ctl<QCheckBox>(kCtlPanelDuplexButton);
    duplexButton->setVisible(false);
    int power = -1;
    if (DevicePowerMode()) {
        duplexButton->setVisible(true);
        // The power mode is bit 0 of byte 21 of the device's setting memory;
        // a failed read leaves the zero-filled buffer (Quick Start).
        BYTE memory[kSettingMemoryBytes] = {};
        ReadDeviceSettingMemory(memory, kSettingMemoryBytes);
        power = memory[kPowerByte] & 0x1;
        EnableControls({kCtlPanelQuickStart, kCtlPanelLowPower}, true);
    } else if (dlgmodel::PanelKind() == 3) {
        // Panel kind 3 shows Low Power whatever the record holds.
        power = 1;
        if ((dlgmodel::SourceFlags() & 0x1) != 0) duplexButton->setVisible(true);
    } else {
        power = x.QuickStart;
    }
    power_->SetRadioGroupValue(power);
    Ctl<QCheckBox>(kCtlPanelLowSpeed)->setChecked(x.LowSpeed != 0);
    Ctl<QCheckBox>(kCtlPanelEnable)->setChecked(x.ScannerPanel != 0);
    auto* speed = Ctl<QCheckBox>(kCtlPanelPreferSpeed);
    auto* quality = Ctl<QCheckBox>(kCtlPanelPreferQuality);
    speed->setChecked(w.SpeedPriorityRes == 1);
    quality->setChecked(w.SpeedPriorityRes == 2);
    bool showSpeed = false, showQuality = false;
    // The display word works like two bits: 1 offers speed, 2 offers quality, 3 offers both, and
    // other values offer neither. Quality also needs one of the scanner kinds in QualityModel, so
    // a value of 3 on kind 9 leaves speed alone as a candidate.
    switch (w.SpeedPriorityDisp) {
    case 1: showSpeed = true; break;
    case 2: showQuality = QualityModel(); break;
    case 3: showSpeed = true, showQuality = QualityModel(); break;
    default: break;
    }
    // The speed box has to pass two more model checks, while the quality box does not. Scanner
    // kind 11 then hides both, whatever came before.
    showSpeed = showSpeed && dlgmodel::QualityWord() != 0 && dlgmodel::SpeedOptionWord() == 1;
    if (dlgmodel::ScannerKind() == 11) showSpeed = showQuality = false;
    speed->setVisible(showSpeed);
    quality->setVisible(showQuality);
    Ctl<QCheckBox>(kCtlPanelDial)->setChecked(x.ScannerDial != 0);
    duplexButton->setChecked(x.ADFPaperCheck != 0);
    Ctl<QCheckBox>(kCtlPanelSendTo)->setChecked(x.SendToButton != 0);
    Ctl<QCheckBox>(kCtlPanelScanButton)->setChecked(x.ScanButton != 0);
    scanMode_->SetRadioGroupValue(x.ADFReadStart);
    // Must follow the loading of the boxes from the records, which would otherwise tick them
    // again. Commit reads the cleared boxes, so the preference and ADFPaperCheck are then stored
    // as 0.
    if (FuncScannerCtrlAnyCarrier()) {
        speed->setChecked(false);
        quality->setChecked(false);
        duplexButton->setChecked(false);
    }
    auto* frontBack = Ctl<QCheckBox>(kCtlPanelFrontBackStart);
    frontBack->setVisible(FrontBackStartModel());
    if (FrontBackStartModel()) frontBack->setChecked(x.FBCoverSenser != 0);
    // Runs once every box has its value, because the three handlers work out the enabled state
    // from what is ticked now.
    OnPanelClicked();
    OnPreferQualityClicked();
    OnPreferSpeedClicked();
    return plat::TRUE;
}

void CFuncScannerCtrl::OnPanelClicked() {
    const bool panel = Ctl<QCheckBox>(kCtlPanelEnable)->isChecked();
    EnableControls({kCtlPanelDial, kCtlPanelDuplexButton, kCtlPanelSendTo, kCtlPanelScanButton}, panel);
    if (FrontBackStartModel()) Ctl<QWidget>(kCtlPanelFrontBackStart)->setEnabled(panel);
    ScanRule();
}

void CFuncScannerCtrl::OnScanClicked() { ScanRule(); }

// The two scan-mode radios need both the panel box and the [Scan] box. Both click handlers lead
// here, so a change to either box gives the same result.
void CFuncScannerCtrl::ScanRule() {
    const bool on = Ctl<QCheckBox>(kCtlPanelEnable)->isChecked() && Ctl<QCheckBox>(kCtlPanelScanButton)->isChecked();
    EnableControls({kCtlPanelScanMode, kCtlPanelDocumentDetection}, on);
}

// Speed and quality exclude each other by disabling: ticking one greys out the other until it is
// unticked. Under a carrier sheet mode both stay disabled.
void CFuncScannerCtrl::OnPreferQualityClicked() {
    Ctl<QWidget>(kCtlPanelPreferSpeed)->setEnabled(!FuncScannerCtrlAnyCarrier() && !Ctl<QCheckBox>(kCtlPanelPreferQuality)->isChecked());
}

void CFuncScannerCtrl::OnPreferSpeedClicked() {
    Ctl<QWidget>(kCtlPanelPreferQuality)->setEnabled(!FuncScannerCtrlAnyCarrier() && !Ctl<QCheckBox>(kCtlPanelPreferSpeed)->isChecked());
}

// Reads each box by its checked state alone, so a hidden or disabled box is still stored with the
// value it holds.
void CFuncScannerCtrl::Commit() {
    auto on = [this](int id) { return Ctl<QCheckBox>(id)->isChecked() ? WORD{1} : WORD{0}; };
    const int powerValue = power_->GetRadioGroupValue();
    // A negative group value is stored as 0, since the record field is an unsigned word and -1
    // would become 65535.
    const WORD power = static_cast<WORD>(powerValue < 0 ? 0 : powerValue);
    const WORD scanButton = on(kCtlPanelScanButton);
    int mode = scanMode_->GetRadioGroupValue();
    // On models with flag 0x2000, a ticked [Scan] box forces scan mode 0, the "[Scan] Button"
    // choice, even if document detection is selected.
    if ((dlgmodel::FeatureFlags() & 0x2000) != 0 && scanButton) mode = 0;
    const WORD scanMode = static_cast<WORD>(mode < 0 ? 0 : mode);
    // Speed is tested first, so the stored word is 1 for speed, 2 for quality and 0 for neither,
    // the same codes OnInitDialog compares with.
    const WORD preference = on(kCtlPanelPreferSpeed) ? 1 : on(kCtlPanelPreferQuality) ? 2 : 0;
    // One function fills every extension record, so the common extensions and the image slots
    // below receive identical values.
    auto write = [&](ImageSlotParamEx& x) {
        x.QuickStart = power;
        x.LowSpeed = on(kCtlPanelLowSpeed);
        x.ScannerPanel = on(kCtlPanelEnable);
        x.ScannerDial = on(kCtlPanelDial);
        x.ADFPaperCheck = on(kCtlPanelDuplexButton);
        x.SendToButton = on(kCtlPanelSendTo);
        x.ScanButton = scanButton;
        x.ADFReadStart = scanMode;
        x.FBCoverSenser = on(kCtlPanelFrontBackStart);
    };
    ForThreeExtensions(write);
    WorkingParam.SpeedPriorityRes = preference;
    if (DevicePowerMode() && dlgmodel::DeviceOpen()) {
        // 7 Low Power, 6 Quick Start; the result is not examined.
        BYTE value = power != 0 ? 7 : 6;
        supportlib::SC_ScannerControl(DeviceHandle, 1, &value);
    }
    // With output mode 0 the image slots are left as they are. Any other mode copies the same
    // settings and preference into them as well.
    if (GetImageOutputMode() == 0) return;
    ForSlotExtensions(write);
    SetMultiImageSlotsSpeedPriorityRes(preference);
}
