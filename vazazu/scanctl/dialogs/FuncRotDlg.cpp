// The rotation page of the Option dialog.
#include "vazazu/scanctl/dialogs/FuncRotDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Lets the user choose flip-side binding, rotation, automatic size and skew detection, its
// priority, overscan, hole-punch removal and cropping offset. OnInitDialog copies the working
// record into members and controls, and filling the lists can already change that record where a
// stored choice cannot be had. The handlers keep the members in step with the controls, regrey
// dependent controls when the detection kind changes, and work out on a copy whether the slot
// reads as grey or colour. Commit reads the controls again, settles overscan and writes the
// results to the records and the multi-image slots. The page must be filled before the enabling
// rules run, since these depend on the detection kind loaded there.
constexpr TW_UINT16 kCapLengthDetection = 0x8108;

// Callers of these kinds are held to rotation 0 with detection 1 or 6, and get detection 3 only
// with a carrier sheet.
bool HostKind3To5() {
    const WORD kind = DsCaller().CallerKind;
    return kind >= 3 && kind <= 5;
}

// The carrier-sheet tests of the rules.
struct CarrierModes {
    bool one, two, three;
    bool Any() const { return one || two || three; }
};
// Mode 1 is judged from the working record, so the result is a snapshot: methods that need it call
// this again instead of keeping it.
CarrierModes Carrier() {
    return {IsCarrierSheetMode1(WorkingParam), IsCarrierSheetMode2(), GetCarrierSheetMode3State() != 0};
}

bool FuncRotDlgWide() { return (dlgmodel::OptionWord() & 0x100000) != 0; }
// Any nonzero paper supply counts here, while FlatbedOne accepts just the value 1; a supply of 2
// passes the first test and fails the second.
bool Flatbed() { return WorkingParam.PaperSupply != 0; }
bool FlatbedOne() { return WorkingParam.PaperSupply == 1; }
bool OptionByte40() { return (dlgmodel::OptionByte() & 0x40) != 0; }
bool PageSize4() { return (dlgmodel::PageSizeWord() & 0x4) != 0; }
// Either bit raises the highest start position of the priority slider from 2 to 3 in
// FillDetection.
bool DeviceFollowsPriority() { return (dlgmodel::CapabilityWord() & 0x40000000) != 0 || (dlgmodel::OptionWord() & 0x80) != 0; }

// The value of the custom capability 0x8108 when the support library knows it.
bool LengthDetectionValue(WORD* value) {
    if (!IsSupportDllBound()) return false;
    // 0xFFFF marks "no answer": if the call leaves it in place, the function returns false and the
    // caller's variable stays untouched.
    WORD v = 0xFFFF;
    supportlib::CAP_GetSettingData(kCapLengthDetection, &v);
    if (v == 0xFFFF) return false;
    *value = v;
    return true;
}

// The picture beside a radio: its bitmap follows its enabled state.
void SetPicture(QLabel* picture, bool enabled, int enabledBitmap, int disabledBitmap) {
    if (!picture) return;
    picture->setEnabled(enabled);
    // The bitmap number is just kept as a dynamic property of the label; nothing is drawn here.
    picture->setProperty("bitmap", enabled ? enabledBitmap : disabledBitmap);
}

}  // namespace

void CFuncRotDlg::BuildControls(QWidget& page) {
    auto* grid = new QGridLayout(&page);
    auto* flip = new QGroupBox(QStringLiteral("Flip Side Rotation "), &page);
    auto* flipGrid = new QGridLayout(flip);
    auto* book = MakeLabel(flip, kCtlRotBookPicture, "[book]");
    auto* fanfold = MakeLabel(flip, kCtlRotFanfoldPicture, "[fanfold]");
    auto* bookRadio = MakeRadio(flip, kCtlRotBook, "&Book");
    auto* fanfoldRadio = MakeRadio(flip, kCtlRotFanfold, "&Fanfold");
    // The radio values 0 for book and 1 for fanfold are those of bindingValue_; OnInitDialog and
    // Commit translate them from and to the record's codes.
    binding_ = std::make_unique<CIRadButton>(&page);
    binding_->Add(bookRadio, 0);
    binding_->Add(fanfoldRadio, 1);
    flipGrid->addWidget(book, 0, 0);
    flipGrid->addWidget(bookRadio, 1, 0);
    flipGrid->addWidget(fanfold, 0, 1);
    flipGrid->addWidget(fanfoldRadio, 1, 1);
    flipGrid->addWidget(MakeWarningIcon(flip, kCtlRotBindingIcon), 1, 2);
    grid->addWidget(flip, 0, 0, 1, 3);

    auto* rotation = new QGroupBox(QStringLiteral("Rotation "), &page);
    auto* r = new QGridLayout(rotation);
    // The last widget of a row advances the counter, so a control added at the end of a row must
    // take over the increment.
    int row = 0;
    r->addWidget(new QLabel(QStringLiteral("&Rotation Degree:"), rotation), row, 0);
    auto* degree = MakeCombo(rotation, kCtlRotDegree);
    r->addWidget(degree, row++, 1);
    auto* autoDeskew = MakeCheck(rotation, kCtlRotAutoDeskew, "Auto Deskew");
    autoDeskew->setVisible(false);
    autoDeskew->setEnabled(false);
    r->addWidget(autoDeskew, row++, 1);
    auto* detectionLabel = MakeLabel(rotation, kCtlRotDetectionLabel, "Automatic Size and Skew &detection :");
    r->addWidget(detectionLabel, row, 0);
    auto* detection = MakeCombo(rotation, kCtlRotDetection);
    r->addWidget(detection, row, 1);
    r->addWidget(MakeWarningIcon(rotation, kCtlRotDetectionIcon), row++, 2);
    auto* priorityLabel = MakeLabel(rotation, kCtlRotPriorityLabel, "&Priority:");
    r->addWidget(priorityLabel, row, 0);
    auto* slider = new QSlider(Qt::Horizontal, rotation);
    // A slider made directly needs its object name set by hand, as do the edits below, because the
    // other methods fetch these controls by id.
    slider->setObjectName(CtlName(kCtlRotPriority));
    r->addWidget(slider, row++, 1);
    auto* captions = new QHBoxLayout;
    for (auto [id, text] : {std::pair{kCtlRotSpeedCaption, "Speed"}, std::pair{kCtlRotAccuracyCaption, "Accuracy"}}) {
        auto* caption = MakeLabel(rotation, id, text);
        captions->addWidget(caption);
    }
    r->addLayout(captions, row++, 1);
    auto* numbers = new QHBoxLayout;
    for (int id : {kCtlRotPriorityText, kCtlRotPriorityMin, kCtlRotPriorityMax}) {
        auto* edit = new QLineEdit(rotation);
        edit->setObjectName(CtlName(id));
        edit->setReadOnly(true);
        edit->setMaximumWidth(40);
        numbers->addWidget(edit);
    }
    r->addLayout(numbers, row++, 1);
    // The four explanation lines need consecutive ids from kCtlRotExplanation0 on; FillDetection
    // and ApplyEnablingRules count through them in the same way.
    for (int i = 0; i < 4; ++i) {
        auto* explanation = new QLineEdit(rotation);
        explanation->setObjectName(CtlName(kCtlRotExplanation0 + i));
        explanation->setReadOnly(true);
        r->addWidget(explanation, row++, 1);
    }
    auto* overscan = MakeCheck(rotation, kCtlRotOverscan, "&Overscan");
    r->addWidget(overscan, row, 1);
    r->addWidget(MakeWarningIcon(rotation, kCtlRotOverscanIcon), row++, 2);
    r->addWidget(new QLabel(QStringLiteral("&Hole punch removal:"), rotation), row, 0);
    auto* hole = MakeCombo(rotation, kCtlRotHolePunch);
    r->addWidget(hole, row++, 1);
    auto* split = MakeCheck(rotation, kCtlRotSplit, "Split Image(&V)");
    r->addWidget(split, row++, 1);
    r->addWidget(new QLabel(QStringLiteral("Cropping &offset:"), rotation), row, 0);
    auto* offset = MakeCombo(rotation, kCtlRotOffset);
    r->addWidget(offset, row++, 1);
    grid->addWidget(rotation, 1, 0, 1, 3);

    // QComboBox::activated and QCheckBox::clicked come from the user and not from setCurrentIndex
    // or setChecked, so the code can correct a control inside a handler without starting that
    // handler again.
    QObject::connect(detection, &QComboBox::activated, &page, [this] { OnDetectionChange(); });
    QObject::connect(degree, &QComboBox::activated, &page, [this] { OnRotationChange(); });
    QObject::connect(hole, &QComboBox::activated, &page, [this] { OnHolePunchChange(); });
    // Unlike the combo signals, valueChanged also fires when code moves the slider, which is why
    // the fill code blocks signals around setRange and setValue.
    QObject::connect(slider, &QSlider::valueChanged, &page, [this] { OnPriorityMoved(); });
    QObject::connect(overscan, &QCheckBox::clicked, &page, [this] { OnOverscanClicked(); });
    QObject::connect(autoDeskew, &QCheckBox::clicked, &page, [this] { OnAutoDeskewClicked(); });
}

// Loads the page in a fixed order: the two fill methods build the lists and set the members, the
// members then select the items, and the enabling rules come last because they read detection_.
BOOL CFuncRotDlg::OnInitDialog() {
    const ImageSlotParam& w = WorkingParam;
    SetPicture(Ctl<QLabel>(kCtlRotBookPicture), true, 154, 155);
    SetPicture(Ctl<QLabel>(kCtlRotFanfoldPicture), true, 156, 157);
    // Code 2 is book; any other value shows as fanfold, so a stored 0 comes back from Commit as 3.
    bindingValue_ = w.Binding == 2 ? 0 : 1;
    FillRotation();
    FillDetection();
    // Data to the controls.
    binding_->SetRadioGroupValue(bindingValue_);
    SelectComboExItemByData(static_cast<DWORD>(detection_), Ctl<QComboBox>(kCtlRotDetection));
    SelectComboExItemByData(static_cast<DWORD>(hole_), Ctl<QComboBox>(kCtlRotHolePunch));
    SelectComboExItemByData(static_cast<DWORD>(offset_), Ctl<QComboBox>(kCtlRotOffset));
    auto* slider = Ctl<QSlider>(kCtlRotPriority);
    // With signals on, setValue would run OnPriorityMoved while the page is still loading; the
    // number beside the slider is therefore written by hand below.
    const bool was = slider->blockSignals(true);
    slider->setValue(priority_);
    slider->blockSignals(was);
    Ctl<QLineEdit>(kCtlRotPriorityText)->setText(QString::number(priority_));
    EnableControls({kCtlRotBook, kCtlRotFanfold}, true);
    ApplyEnablingRules();
    // The first state can come straight from the record, which by now holds the resets made in
    // FillDetection; later changes go through RecomputeGrayOrColor.
    grayOrColor_ = IsSlotGrayOrColor(WorkingParam, WorkingParamEx);
    return plat::TRUE;
}

void CFuncRotDlg::FillRotation() {
    ImageSlotParam& w = WorkingParam;
    auto* degree = Ctl<QComboBox>(kCtlRotDegree);
    degree->clear();
    AddComboExItemRes(degree, 7350, 0);
    AddComboExItemRes(degree, 7351, 1);
    // Text ids and codes are out of step here: 7353 belongs to code 2 and 7352 to code 3.
    AddComboExItemRes(degree, 7353, 2);
    AddComboExItemRes(degree, 7352, 3);
    // Must be set before the next call, which selects the item for rotation_.
    rotation_ = w.Rotation;
    ShowRotationForDetection(w.BorderDetection);
    auto* split = Ctl<QCheckBox>(kCtlRotSplit);
    if (IsSplitImageAvailable(1) && !IsCarrierSheetMode2()) {
        split->setChecked(w.DivideMode != 0);
    } else {
        // Split images cannot be had: the record follows at once.
        split->setEnabled(false);
        split->setChecked(false);
        w.DivideMode = 0;
    }
}

// Forces the combo to 0 and greys it for detection 1 or 6 under caller kinds 3 to 5. rotation_
// keeps the user's choice, so going from detection 6 back to 0 shows, say, code 1 again, whereas
// Commit reads the combo and stores the forced 0.
void CFuncRotDlg::ShowRotationForDetection(int kind) {
    auto* degree = Ctl<QComboBox>(kCtlRotDegree);
    if ((kind == 1 || kind == 6) && HostKind3To5()) {
        SelectComboExItemByData(0, degree);
        degree->setEnabled(false);
        return;
    }
    degree->setEnabled(true);
    // A rotation without an item, such as code 4, must not appear as the first entry; the combo is
    // left without a selection, which Commit writes as 0.
    if (!SelectComboExItemByData(static_cast<DWORD>(rotation_), degree)) degree->setCurrentIndex(-1);
}

// Offers the detection kinds that device flags, paper supply, caller and carrier sheet allow, then
// loads priority, overscan, hole removal and offset. Some branches that withhold a kind also set
// the record's detection to 0, so the kind is copied to detection_ only after the last of them.
void CFuncRotDlg::FillDetection() {
    ImageSlotParam& w = WorkingParam;
    const CarrierModes carrier = Carrier();
    const DWORD det = dlgmodel::DetectionFlags();
    const WORD kind = dlgmodel::ScannerKind();
    const bool flatbed = Flatbed();
    const bool option40Flatbed = OptionByte40() && flatbed;
    const bool listed06 = dlgmodel::Listed(0x80000006);
    auto* combo = Ctl<QComboBox>(kCtlRotDetection);
    combo->clear();
    // The resets below change the working record at once, before OK.
    if (!(FuncRotDlgWide() && (carrier.one || (w.CombineMode == 3 && !flatbed)))) AddComboExItemRes(combo, 7360, 0);
    // The reset in the else branch applies to the option40Flatbed case alone; a kind withheld
    // because of a carrier sheet or the listed capability is left in the record.
    if ((det & 0x802) != 0 && !carrier.one && !carrier.three && !listed06 && !option40Flatbed)
        AddComboExItemRes(combo, 7361, 1);
    else if (option40Flatbed && (w.BorderDetection == 1 || w.BorderDetection == 6))
        w.BorderDetection = 0;
    if ((((det & 0x8) != 0 && (kind == 12 || kind == 15)) || dlgmodel::DeskewWord() != 0) && !listed06 &&
        !option40Flatbed)
        AddComboExItemRes(combo, 7362, 2);
    else if (option40Flatbed && w.BorderDetection == 2)
        w.BorderDetection = 0;
    // Carrier-sheet modes 1 and 3 make kind 3 count as available even when the device reports no
    // page size detection.
    const bool pageSize = dlgmodel::PageSizeWord() != 0 ||
                          (dlgmodel::DeskewWord() != 0 && dlgmodel::DeskewSizeWord() != 0) ||
                          dlgmodel::Listed(0x80000023) || carrier.one || carrier.three;
    // For caller kind 4, for instance, kind 3 appears with carrier mode 3, or with mode 1 if
    // FuncRotDlgWide holds; a stored 3 is otherwise reset to 0.
    const bool hostAllows = !HostKind3To5() || (FuncRotDlgWide() && carrier.one) || carrier.three;
    if (pageSize && hostAllows) AddComboExItemRes(combo, 7363, 3);
    else if (HostKind3To5() && w.BorderDetection == 3) w.BorderDetection = 0;
    if ((det & 0x4) != 0 && !carrier.one && !carrier.three && !option40Flatbed) {
        AddComboExItemRes(combo, 7364, 4);
    } else if (option40Flatbed) {
        if (w.BorderDetection == 4) w.BorderDetection = 0;
        if (w.DefaultOverScan != 0) w.DefaultOverScan = 0;
    }
    // This item carries the same value 4 as text 7364, so outside the combo the two choices are
    // one detection kind.
    if ((det & 0x40) != 0) AddComboExItemRes(combo, 7365, 4);
    if ((det & 0x80) != 0 && !flatbed) AddComboExItemRes(combo, 7366, 6);
    else if (w.BorderDetection == 6) w.BorderDetection = 0;
    // Read after the resets above, so that the member never starts with a kind they have just
    // taken away.
    detection_ = w.BorderDetection;

    // The priority slider: 0 to the device's highest detection priority.
    priorityMaximum_ = GetDetectionModeCode() & 0xFF;
    auto* slider = Ctl<QSlider>(kCtlRotPriority);
    // A new range can push the slider's old value inside it and emit valueChanged, which would
    // overwrite priority_ and the text.
    const bool was = slider->blockSignals(true);
    slider->setRange(0, priorityMaximum_);
    slider->blockSignals(was);
    // The record holds the slider position plus 2. Values 0 to 2 all give position 0, 4 gives 2,
    // and 5 gives 3 if DeviceFollowsPriority holds, else 2. Commit adds the 2 again, so a stored 0
    // is written back as 2.
    int position = std::min(std::max(0, w.BorderDetectionAcc - 2), DeviceFollowsPriority() ? 3 : 2);
    // Above 600 dpi in either direction, with feature bit 0x8 set and 0x200 clear, the position
    // comes from DummyDetectionAcc instead and stops at 2.
    if ((w.XResolution > 600 || w.YResolution > 600) && (dlgmodel::FeatureFlags() & 0x8) != 0 &&
        (dlgmodel::FeatureFlags() & 0x200) == 0)
        position = std::min(std::max(0, w.DummyDetectionAcc - 2), 2);
    priority_ = position;
    Ctl<QLineEdit>(kCtlRotPriorityText)->setText(QString::number(priority_));
    Ctl<QLineEdit>(kCtlRotPriorityMin)->setText(QStringLiteral("0"));
    Ctl<QLineEdit>(kCtlRotPriorityMax)->setText(QString::number(priorityMaximum_));
    for (int i = 0; i < 4; ++i) Ctl<QLineEdit>(kCtlRotExplanation0 + i)->setText(DsText(9050 + i));
    // The fourth line explains position 3, which exists only if the maximum exceeds 2.
    Ctl<QWidget>(kCtlRotExplanation0 + 3)->setVisible(priorityMaximum_ > 2);

    Ctl<QCheckBox>(kCtlRotOverscan)->setChecked((det & 0x44) != 0 && w.DefaultOverScan != 0);

    auto* hole = Ctl<QComboBox>(kCtlRotHolePunch);
    hole->clear();
    AddComboExItemRes(hole, 9036, 0);
    AddComboExItemRes(hole, 9037, 1);
    AddComboExItemRes(hole, 9038, 2);
    hole->setEnabled((det & 0x40) == 0 && !carrier.Any());
    hole_ = w.PunchHoleRmove;

    // The signed offset, -5 to +5 mm, from its sign code and magnitude.
    auto* offset = Ctl<QComboBox>(kCtlRotOffset);
    offset->clear();
    // The item data is unsigned, so -3 is stored as 0xFFFFFFFD; ExchangeFromControls casts it
    // through int32_t to get -3 back.
    for (int mm = -5; mm <= 5; ++mm) {
        char text[16];
        std::snprintf(text, sizeof text, mm == 0 ? "%3d mm" : "%+3d mm", mm);
        AddComboExItem(offset, QString::fromUtf8(text), static_cast<DWORD>(mm));
    }
    // The limit of 5 keeps the value within the listed items: sign code 2 with size 7 becomes -5,
    // and a sign code other than 1 or 2 gives 0 whatever the size.
    const int magnitude = std::min<int>(w.OverUnderCropSize, 5);
    offset_ = w.OverUnderCrop == 1 ? magnitude : w.OverUnderCrop == 2 ? -magnitude : 0;
}

// Greys or frees the controls from detection_, the working record and the device flags. It runs at
// load and after an accepted detection change, and leaves detection_ alone; the one value it may
// change is the overscan mark.
void CFuncRotDlg::ApplyEnablingRules() {
    const ImageSlotParamEx& x = WorkingParamEx;
    const CarrierModes carrier = Carrier();
    const DWORD det = dlgmodel::DetectionFlags();
    // The binding of the back side.
    const bool duplex = dlgmodel::DuplexCapability() != 0;
    const bool binding = duplex && !carrier.two;
    EnableControls({kCtlRotBook, kCtlRotFanfold}, binding);
    SetPicture(Ctl<QLabel>(kCtlRotBookPicture), binding, 154, 155);
    SetPicture(Ctl<QLabel>(kCtlRotFanfoldPicture), binding, 156, 157);
    // The icon stands for a device without duplex; carrier mode 2 also greys the radios but shows
    // no icon.
    Ctl<QWidget>(kCtlRotBindingIcon)->setVisible(!duplex);

    // The detection combo.
    const bool available = det != 0 || dlgmodel::DeskewWord() != 0 || dlgmodel::PageSizeWord() != 0 ||
                           dlgmodel::Listed(0x80000023) || carrier.one || carrier.three;
    bool detection = available;
    if (!PageSize4() && !OptionByte40() && FlatbedOne()) detection = false;
    // Carrier modes 1 and 3 count towards availability above, yet any carrier sheet takes the
    // choice of kind away from the user.
    if (carrier.Any()) detection = false;
    WORD length = 0;
    // When no length value can be had, this test is skipped and the combo keeps the state worked
    // out so far.
    if (LengthDetectionValue(&length) &&
        (((length == 5 || length == 7) && detection_ == 6) ||
         (length == 11 && detection_ == 1 && (dlgmodel::FlagWord() & 0x400000) != 0)))
        detection = false;
    EnableControls({kCtlRotDetection, kCtlRotDetectionLabel}, detection);
    Ctl<QWidget>(kCtlRotDetectionIcon)->setVisible(!available && !carrier.Any());

    // The priority group.
    bool priority = available && detection_ == 3;
    if (dlgmodel::DeskewSizeWord() != 0 && x.HardwareAutoCrop == 1 && (GetDetectionModeCode() >> 8) == 0xFF)
        priority = false;
    // On paper supply 1 without PageSize4, OptionByte40 keeps the group usable unless 0x80000006
    // is listed.
    if (FlatbedOne() && !PageSize4() && (dlgmodel::Listed(0x80000006) || !OptionByte40())) priority = false;
    if (carrier.Any() || (dlgmodel::OptionWord() & 0x200000) != 0) priority = false;
    EnableControls({kCtlRotPriorityLabel, kCtlRotPriority, kCtlRotSpeedCaption, kCtlRotAccuracyCaption,
                    kCtlRotPriorityText, kCtlRotPriorityMin, kCtlRotPriorityMax, kCtlRotExplanation0,
                    kCtlRotExplanation0 + 1, kCtlRotExplanation0 + 2, kCtlRotExplanation0 + 3},
                   priority);

    // Overscan.
    auto* overscan = Ctl<QCheckBox>(kCtlRotOverscan);
    const bool background = (det & 0x44) != 0;
    bool overscanOn = background && (detection_ == 4 || detection_ == 7);
    const int k = detection_;
    // Kind 2 loses its overscan mark here. Kinds 0, 1, 3 and 6 keep the mark although the box is
    // greyed, and Commit decides whether it counts.
    if (!(k == 0 || k == 1 || k == 3 || k == 4 || k == 6 || k == 7)) overscan->setChecked(false);
    if (HostKind3To5() && dlgmodel::ScannerKind() == 12) overscanOn = false;
    if (!PageSize4() && FlatbedOne()) overscanOn = false;
    overscan->setEnabled(overscanOn);
    Ctl<QWidget>(kCtlRotOverscanIcon)->setVisible(!background);

    // Hole-punch removal.
    bool hole = k == 3 || k == 4 || k == 6;
    if (FlatbedOne() && !PageSize4() && !OptionByte40()) hole = false;
    // Detection bit 0x40, a carrier sheet or the listed capability overrules the kind; greying
    // leaves the selected item as it is.
    if (carrier.Any() || (det & 0x40) != 0 || dlgmodel::Listed(0x80000006)) hole = false;
    Ctl<QWidget>(kCtlRotHolePunch)->setEnabled(hole);
}

// Applies the unsaved kind, priority and rotation to a copy, so the working record stays unchanged
// until Commit. The priority gets the same offset of 2 as there.
void CFuncRotDlg::RecomputeGrayOrColor() {
    ImageSlotParam copy = WorkingParam;
    copy.BorderDetection = static_cast<WORD>(detection_);
    copy.BorderDetectionAcc = static_cast<WORD>(priority_ + 2);
    copy.Rotation = static_cast<WORD>(rotation_);
    grayOrColor_ = IsSlotGrayOrColor(copy, WorkingParamEx);
}

// Reads binding, detection, priority, hole removal and offset into the members. A combo without a
// selection leaves its member at the last value. Rotation is absent because its combo may show a
// forced 0 that must not replace rotation_.
void CFuncRotDlg::ExchangeFromControls() {
    bindingValue_ = binding_->GetRadioGroupValue() == 1 ? 1 : 0;
    const DWORD detection = GetComboExSelData(Ctl<QComboBox>(kCtlRotDetection));
    if (detection != kComboNoSelection) detection_ = static_cast<int>(detection);
    priority_ = Ctl<QSlider>(kCtlRotPriority)->value();
    const DWORD hole = GetComboExSelData(Ctl<QComboBox>(kCtlRotHolePunch));
    if (hole != kComboNoSelection) hole_ = static_cast<int>(hole);
    const DWORD offset = GetComboExSelData(Ctl<QComboBox>(kCtlRotOffset));
    if (offset != kComboNoSelection) offset_ = static_cast<int>(static_cast<int32_t>(offset));
}

bool CFuncRotDlg::SplitImage() const { return Ctl<QCheckBox>(kCtlRotSplit)->isChecked(); }

// Checks a new kind against the colour mode first, as a refused kind must not reach the enabling
// rules. An accepted one regreys the page, may bring up warnings, and then updates the rotation
// combo and the grey or colour state.
void CFuncRotDlg::OnDetectionChange() {
    auto* combo = Ctl<QComboBox>(kCtlRotDetection);
    if (combo->currentIndex() < 0) SelectComboExItemByData(static_cast<DWORD>(detection_), combo);
    // Saved before the exchange overwrites detection_, so that a refusal can put it back.
    const int previous = detection_;
    ExchangeFromControls();
    const int kind = detection_;
    const WORD mode = WorkingParam.ImageComposition;
    const bool colour = mode >= 5 && mode <= 7;
    if (dlgmodel::ScannerKind() == 12) {
        const bool colourDetection = (dlgmodel::AutoFeatureWord() & 0x80) != 0;
        // With composition 6, kind 2 is refused either way, by message 4031 or 4040, while kind 3
        // is refused only when bit 0x80 is set.
        const int refusal = colourDetection ? ((kind == 2 || kind == 3) && colour ? 4031 : 0)
                                            : (kind == 2 && colour ? 4040 : 0);
        if (refusal) {
            ShowMessageWithLimits(static_cast<uint32_t>(refusal), window_);
            // Both member and combo go back, since setting the combo from code does not call this
            // handler.
            detection_ = previous;
            SelectComboExItemByData(static_cast<DWORD>(previous), combo);
            return;
        }
    }
    ApplyEnablingRules();
    // This message and the ones after it only warn: the kind stays selected, and kind 3 with a
    // long page can raise more than one in turn.
    if ((kind == 1 || kind == 3 || kind == 6) && CapabilityValues().UndefinedSize == 0 && DsCaller().CallerKind != 2 &&
        SourceOptions().NoWarnUndefImg == 0)
        ShowMessageWithLimits(4037, window_);
    const ImageSlotParam& w = WorkingParam;
    if ((dlgmodel::FeatureFlags() & 0x200) != 0 && kind == 3 && w.LongPage != 0 && !dlgmodel::LongLengthOverride())
        ShowMessageWithLimits(4062, window_);
    const bool feature400 = (dlgmodel::FeatureFlags2() & 0x400) != 0;
    if (dlgmodel::ScannerKind() == 15 && !feature400 && kind == 3 && w.LongPage != 0 && LongPageOverscanAllowance == 0)
        ShowMessageWithLimits(6212, window_);
    // The mark is set from code because the rules grey the overscan box for kind 3.
    if (feature400 && dlgmodel::ScannerKind() != 15 && kind == 3) Ctl<QCheckBox>(kCtlRotOverscan)->setChecked(true);
    ShowRotationForDetection(kind);
    RecomputeGrayOrColor();
}

void CFuncRotDlg::OnPriorityMoved() {
    priority_ = Ctl<QSlider>(kCtlRotPriority)->value();
    Ctl<QLineEdit>(kCtlRotPriorityText)->setText(QString::number(priority_));
    RecomputeGrayOrColor();
}

void CFuncRotDlg::OnRotationChange() {
    auto* degree = Ctl<QComboBox>(kCtlRotDegree);
    // Guards the next line, which would otherwise turn the no-selection value into a rotation
    // code.
    if (degree->currentIndex() < 0) degree->setCurrentIndex(0);
    rotation_ = static_cast<int>(GetComboExSelData(degree));
    RecomputeGrayOrColor();
}

// Only makes sure an item is selected; the value itself is fetched by ExchangeFromControls, and
// hole removal plays no part in RecomputeGrayOrColor.
void CFuncRotDlg::OnHolePunchChange() {
    auto* hole = Ctl<QComboBox>(kCtlRotHolePunch);
    if (hole->currentIndex() < 0) hole->setCurrentIndex(0);
}

// Takes back a tick on scanner kind 15 when the record has a long page, feature bit 0x400 is clear
// and the long-page allowance is 0. Clearing the box is never refused.
void CFuncRotDlg::OnOverscanClicked() {
    if (dlgmodel::ScannerKind() != 15) return;
    auto* overscan = Ctl<QCheckBox>(kCtlRotOverscan);
    if ((dlgmodel::FeatureFlags2() & 0x400) != 0 || LongPageOverscanAllowance != 0 || WorkingParam.LongPage == 0 ||
        !overscan->isChecked())
        return;
    ShowMessageWithLimits(6212, window_);
    overscan->setChecked(false);
}

void CFuncRotDlg::OnAutoDeskewClicked() {
    // Any kind other than 0 turns into 0, so 3 does not come back on a second click; that gives 1.
    detection_ = detection_ == 0 ? 1 : 0;
    SelectComboExItemByData(static_cast<DWORD>(detection_), Ctl<QComboBox>(kCtlRotDetection));
}

// Writes the page into the records. The controls are read first, overscan is settled after the
// detection kind is known, and the multi-image slots get the same values as the records, apart
// from rotation, which has its own condition.
void CFuncRotDlg::Commit() {
    ExchangeFromControls();
    // Taken from the combo and not from rotation_, so that a rotation forced to 0 by the detection
    // kind is what gets stored.
    const DWORD selected = GetComboExSelData(Ctl<QComboBox>(kCtlRotDegree));
    const int rotation = selected == kComboNoSelection ? 0 : static_cast<int>(selected);
    // Kept before the records are overwritten; the condition for the multi-image slots needs the
    // old code.
    const WORD previousRotation = WorkingParam.Rotation;
    // Code and angle are written together, here and in the multi-image slots, so they cannot drift
    // apart.
    const double angle = RotationCodeToAngle(static_cast<WORD>(rotation));
    ForThree([&](ImageSlotParam& r) {
        r.Rotation = static_cast<WORD>(rotation);
        r.RotationAngle = angle;
    });
    // Turns the slider position back into the record's value, position 1 into 3, reversing the
    // subtraction in FillDetection.
    const WORD accuracy = static_cast<WORD>(priority_ + 2);
    ForFive([&](ImageSlotParam& r) {
        r.BorderDetection = static_cast<WORD>(detection_);
        r.BorderDetectionAcc = r.DummyDetectionAcc = accuracy;
    });
    const WORD binding = bindingValue_ == 1 ? 3 : 2;
    ForThree([&](ImageSlotParam& r) { r.Binding = binding; });

    const CarrierModes carrier = Carrier();
    bool overscan = Ctl<QCheckBox>(kCtlRotOverscan)->isChecked();
    // The order sets the precedence: kind 3 with both feature bits turns overscan on, kinds 0 to 3
    // otherwise turn it off, and the carrier sheet has the last word. With kind 3, both bits and
    // carrier mode 1 the result is off.
    if ((dlgmodel::FeatureFlags() & 0x4000) != 0 && (dlgmodel::FeatureFlags2() & 0x400) != 0 && detection_ == 3)
        overscan = true;
    else if (detection_ >= 0 && detection_ <= 3)
        overscan = false;
    if (carrier.one || carrier.two) overscan = false;
    else if (carrier.three) overscan = true;
    // Overscan is stored as 4 when on, not as 1.
    const WORD overscanKind = overscan ? 4 : 0;
    ForThree([&](ImageSlotParam& r) {
        r.DefaultOverScan = overscanKind;
        r.PunchHoleRmove = static_cast<WORD>(hole_);
    });
    // The read path takes the overscan from the kept ICAP_OVERSCAN value once
    // the application has set it: the copy follows the user's choice.
    CapabilityValues().Overscan = overscanKind;
    WorkingParam.DivideMode = SplitImage() ? 1 : 0;

    const WORD mode = GetImageOutputMode();
    SetMultiImageSlotsBinding(binding);
    SetMultiImageSlotsBorderDetection(static_cast<WORD>(detection_));
    SetMultiImageSlotsBorderDetectionAcc(accuracy);
    SetMultiImageSlotsDummyDetectionAcc(accuracy);
    SetMultiImageSlotsDefaultOverScan(overscanKind);
    SetMultiImageSlotsPunchHoleRmove(static_cast<WORD>(hole_));
    // Rotation reaches the multi-image slots only if the output mode is 0 or has one of the two
    // flags, or if the user leaves rotation 4, for example from 4 to 1. Otherwise the slots keep
    // their own rotation.
    if (mode == 0 || (mode & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0 ||
        (previousRotation == 4 && rotation != 4)) {
        SetMultiImageSlotsRotation(static_cast<WORD>(rotation));
        SetMultiImageSlotsRotationAngle(angle);
    }

    // Splits the signed offset into the form FillDetection reads: -3 becomes sign 2 with size 3,
    // and 0 becomes 0 with size 0.
    const WORD sign = offset_ > 0 ? 1 : offset_ < 0 ? 2 : 0;
    const WORD magnitude = static_cast<WORD>(std::min(std::abs(offset_), 5));
    ForFive([&](ImageSlotParam& r) {
        r.OverUnderCrop = sign;
        r.OverUnderCropSize = magnitude;
    });
    SetMultiImageSlotsOverUnderCrop(sign);
    SetMultiImageSlotsOverUnderCropSize(magnitude);
}
